/*
 * Builds a form with three masked fields and swaps the ledger's password once the entries pass a
 * chain of checks. The constructor routes both buttons to the dialog's OnOK and OnCancel, and
 * OnInitDialog applies the font and puts the cursor in the first field. OnOK tests the typed text
 * first, then hashes it and turns to the database, closing the dialog only after the write
 * succeeds. Every earlier exit leaves the dialog open with the entries intact.
 */
#include "screens/login/DlgChangePass.h"

#include "core/AppServices.h"
#include "controls/Appearance.h"
#include "DB/SMDao.h"
#include "core/Crypto.h"
#include "core/Utility.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace sorami::screens {

CDlgChangePass::CDlgChangePass(QWidget* parent) : CDialog(parent)
{
    setWindowTitle(u"비밀번호 변경.."_s);
    auto makeEdit = [this](ChangePassId id) {
        auto* e = new QLineEdit(this);
        SetId(e, id);
        e->setEchoMode(QLineEdit::Password);
        return e;
    };
    m_current = makeEdit(ChangePassId::Current);
    m_new = makeEdit(ChangePassId::New);
    m_again = makeEdit(ChangePassId::Again);

    auto* change = new QPushButton(u"변경하기"_s, this);
    SetId(change, ChangePassId::Change);
    change->setDefault(true);
    auto* cancel = new QPushButton(u"취소"_s, this);
    SetId(cancel, ChangePassId::Cancel);
    cancel->setAutoDefault(false);
    connect(change, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(cancel, &QPushButton::clicked, this, [this] { OnCancel(); });

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(u"현 비밀번호 :"_s, this), 0, 0);
    grid->addWidget(m_current, 0, 1);
    grid->addWidget(new QLabel(u"새 비밀번호 :"_s, this), 1, 0);
    grid->addWidget(m_new, 1, 1);
    grid->addWidget(new QLabel(u"새 비밀번호 확인 :"_s, this), 2, 0);
    grid->addWidget(m_again, 2, 1);
    grid->setColumnStretch(1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(change);
    buttons->addWidget(cancel);
    // Passing this installs the layout on the dialog; grid and buttons have no parent until
    // addLayout hands them over.
    auto* top = new QVBoxLayout(this);
    top->addLayout(grid);
    top->addLayout(buttons);
}

bool CDlgChangePass::OnInitDialog()
{
    CDialog::OnInitDialog();
    GetFontManager().ApplyFont(this);
    m_current->setFocus();
    return true;
}

void CDlgChangePass::OnOK()
{
    const QString current = m_current->text();
    const QString newPassword = m_new->text();
    const QString again = m_again->text();
    // An empty field ends the attempt silently, without a message.
    if (current.isEmpty() || newPassword.isEmpty() || again.isEmpty())
        return;
    if (newPassword != again) {
        AppMessageBox(u"새 비밀번호가 서로 다릅니다."_s);
        return;
    }
    // size() counts UTF-16 units, so "abc" (3) is refused and "abcd" (4) passes.
    if (newPassword.size() < 4) {
        AppMessageBox(u"비밀번호는 최소 4글자 이상으로 하여야 합니다."_s);
        return;
    }
    if (current == newPassword) {
        AppMessageBox(u"현 비밀번호와 새 비밀번호가 같습니다."_s);
        return;
    }
    const QString currentForm = HashPassword(current);
    // The short circuit keeps CheckPassword from running on a closed database, which gets the same
    // message as a wrong password.
    if (!GetDB()->IsOpen() || !GetDB()->CheckPassword(currentForm, currentForm)) {
        AppMessageBox(u"현재 비밀번호가 틀립니다.."_s);
        return;
    }
    // A failed write has been reported by the file layer; the dialog stays.
    if (!GetDB()->ChangePassword(g_CurrentUserId, currentForm, currentForm, HashPassword(newPassword)))
        return;
    EndDialog(IDOK);
}

} // namespace sorami::screens
