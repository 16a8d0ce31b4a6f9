/*
 * Asks for an id and a password typed twice, checks them, and has the file layer create the
 * ledger. OnOK runs the checks from the simplest to the most specific and stops at the first that
 * fails, so the user sees one message at a time and the dialog stays open. The password is passed
 * on only as its HashPassword value, the same form CDlgLogin tries when it opens a ledger.
 */
#include "screens/login/DlgNewUser.h"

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

CDlgNewUser::CDlgNewUser(QWidget* parent) : CDialog(parent)
{
    setWindowTitle(u"소라미 새 사용자 생성.."_s);
    m_id = new QLineEdit(this);
    SetId(m_id, NewUserId::Name);
    m_password = new QLineEdit(this);
    SetId(m_password, NewUserId::Password);
    m_password->setEchoMode(QLineEdit::Password);
    m_confirm = new QLineEdit(this);
    SetId(m_confirm, NewUserId::Confirm);
    m_confirm->setEchoMode(QLineEdit::Password);

    auto* create = new QPushButton(u"생성"_s, this);
    SetId(create, NewUserId::Create);
    create->setDefault(true);
    auto* cancel = new QPushButton(u"취소"_s, this);
    SetId(cancel, NewUserId::Cancel);
    // With autoDefault off, moving the focus to the cancel button does not take the Enter key away
    // from the create button.
    cancel->setAutoDefault(false);
    connect(create, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(cancel, &QPushButton::clicked, this, [this] { OnCancel(); });

    auto* intro = new QLabel(u"입력하신 아이디로 사용자 데이타 파일을 생성합니다."_s, this);
    auto* warn = new QLabel(u"높은 수준의 암호화가 되지 않으니 데이타 파일을 공유하지 마십시요."_s, this);
    warn->setWordWrap(true);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(u"아이디"_s, this), 0, 0);
    grid->addWidget(m_id, 0, 1);
    grid->addWidget(new QLabel(u"비밀번호"_s, this), 1, 0);
    grid->addWidget(m_password, 1, 1);
    // The same minimum is enforced in OnOK; the two have to change together.
    grid->addWidget(new QLabel(u"(최소 4글자)"_s, this), 1, 2);
    grid->addWidget(new QLabel(u"비밀번호 확인"_s, this), 2, 0);
    grid->addWidget(m_confirm, 2, 1);
    grid->setColumnStretch(1, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(create);
    buttons->addWidget(cancel);

    auto* top = new QVBoxLayout(this);
    // A small fixed dialog: nothing in it gains from another size, and a
    // window manager draws no resize handle (an empty strip) under it.
    top->setSizeConstraint(QLayout::SetFixedSize);
    top->addWidget(intro);
    top->addLayout(grid);
    top->addWidget(warn);
    top->addLayout(buttons);
}

bool CDlgNewUser::OnInitDialog()
{
    CDialog::OnInitDialog();
    GetFontManager().ApplyFont(this);
    m_id->setFocus();
    return true;
}

void CDlgNewUser::OnOK()
{
    const QString id = m_id->text();
    const QString password = m_password->text();
    const QString confirm = m_confirm->text();
    // A field left empty is named, and the cursor put in it.
    const struct {
        QLineEdit* edit;
        const char16_t* message;
    } required[] = {{m_id, u"아이디를 입력하세요."},
                    {m_password, u"비밀번호를 입력하세요."},
                    {m_confirm, u"비밀번호 확인을 입력하세요."}};
    // Goes through the fields in their order on screen and stops at the first empty one. Nothing
    // is trimmed, so a single blank counts as filled in here.
    for (const auto& field : required) {
        if (field.edit->text().isEmpty()) {
            AppMessageBox(QString::fromUtf16(field.message));
            field.edit->setFocus();
            return;
        }
    }

    // The message below lists these characters again for the user, so both need the same set. An
    // id such as "a/b" stops at the slash.
    static const QString kFileNameChars = u"\\/:*?\"<>|"_s;
    for (const QChar c : id) {
        if (kFileNameChars.contains(c)) {
            AppMessageBox(u"파일명으로 사용 할 수 없는 문자는 ID에 사용할 수 없습니다.\n\n\t \\ / :  * ? \" < > | "_s);
            m_id->setFocus();
            return;
        }
    }
    // Compared exactly, letter case included, and before the length: "abc" against "abd" is
    // reported as different, not as too short.
    if (password != confirm) {
        AppMessageBox(u"비밀번호가 서로 틀립니다."_s);
        return;
    }
    // size() counts UTF-16 units: "abc" gives 3 and is refused, "abcd" gives 4 and passes.
    if (password.size() < 4) {
        AppMessageBox(u"비밀번호는 최소 4글자 이상이어야 합니다."_s);
        return;
    }
    if (password.contains(u'\'') || password.contains(u'`')) {
        AppMessageBox(u"비밀번호로 ' 문자와 ` 문자는 사용할 수 없습니다."_s);
        return;
    }
    // The file layer refuses the other ids that cannot be a file or an ini
    // section name (blanks at the ends, "..", "[", "=", ...) and ids taken
    // already, each with its own message.
    if (!GetDB()->CreateUserDb(id, HashPassword(password), false))
        return;
    // Shown only once the file exists, so it informs and offers no way back.
    AppMessageBox(u"가계부 데이타 파일의 정보는\n\n암호화되지 않습니다.\n\n데이타 파일을 공유하지 마십시요.\n\n"
                                 "중요한 정보는 여기에 저장하지 마십시요.\n\n소라미2는 사용자 PC에 데이타를 저장하므로 "
                                 "OS재설치시 반드시 백업하시기 바랍니다."_s,
                  MB_OK | MB_ICONWARNING);
    // IDOK tells CDlgLogin::OnNewUser that the ledger is open, and it then ends the login dialog
    // too.
    EndDialog(IDOK);
}

} // namespace sorami::screens
