/*
 * Lets the user bring hidden accounts back and choose the bank account behind a check card. Both
 * dialogs build their controls in the constructor, load them from AccountDao in OnInitDialog, and
 * write to the ledger only in OnOK, so Cancel changes nothing. The account key travels as the data
 * of a list or combo entry, never as its text.
 */
#include "screens/accounts/AccountDialogs.h"

#include "screens/ShellContext.h"
#include "screens/common/Fillers.h"

#include "DB/AccountDao.h"
#include "controls/ListHelpers.h"
#include "core/AppServices.h"
#include "core/Utility.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

using namespace sorami;

namespace sorami::screens {

CAccountShowDlg::CAccountShowDlg(QWidget* parent) : CDialog(parent)
{
    setWindowTitle(u"계좌 다시 보이기"_s);
    auto* layout = new QVBoxLayout(this);
    m_list = new QListWidget(this);
    SetId(m_list, AccountShowId::List);
    layout->addWidget(m_list, 1);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    QPushButton* ok = MakeButton(this, AccountShowId::Show, u"보이기"_s);
    QPushButton* cancel = MakeButton(this, AccountShowId::Cancel, u"취 소"_s);
    row->addWidget(ok);
    row->addWidget(cancel);
    layout->addLayout(row);
    connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(cancel, &QPushButton::clicked, this, [this] { OnCancel(); });
    resize(300, 280);
}

bool CAccountShowDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_list->clear();
    AccountDao::FillHiddenAccountList(m_list);
    for (int i = 0; i < m_list->count(); ++i) {
        QListWidgetItem* item = m_list->item(i);
        // The check box appears once an item has a check state, and the flag lets the user toggle
        // it. Items start unchecked, so OK without a tick shows no account again.
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    return true;
}

void CAccountShowDlg::OnOK()
{
    // Only ticked rows are written. The account panel reloads its list after IDOK, which is how
    // the accounts reappear there.
    for (int i = 0; i < m_list->count(); ++i)
        if (m_list->item(i)->checkState() == Qt::Checked)
            AccountDao::SetVisible(ListWidgetData(m_list, i), true);
    EndDialog(IDOK);
}

CDlgCheck::CDlgCheck(int cardKey, QWidget* parent) : CDialog(parent), m_card(cardKey)
{
    setWindowTitle(u"체크카드 연결계좌 설정"_s);
    auto* layout = new QVBoxLayout(this);
    // A small fixed dialog: nothing in it gains from another size, and a
    // window manager draws no resize handle (an empty strip) under it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    m_combo = new QComboBox(this);
    SetId(m_combo, CheckLinkId::Account);
    m_combo->setMinimumWidth(320);
    layout->addWidget(m_combo);
    auto* text = new QLabel(u"체크카드의 결제계좌는 \"통장\"타입의 계정이 있어야 합니다."_s, this);
    text->setWordWrap(true);
    layout->addWidget(text);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    QPushButton* ok = MakeButton(this, CheckLinkId::Ok, u"확인"_s);
    QPushButton* cancel = MakeButton(this, CheckLinkId::Cancel, u"취소"_s);
    row->addWidget(ok);
    row->addWidget(cancel);
    layout->addLayout(row);
    connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(cancel, &QPushButton::clicked, this, [this] { OnCancel(); });
}

bool CDlgCheck::OnInitDialog()
{
    CDialog::OnInitDialog();
    AccountDao::FillBankAccountCombo(m_combo);
    // A combo box selects its first entry by itself when filled. Clearing that first means a
    // linked account that is not listed leaves the box empty, instead of showing some other bank
    // account that OK would then save as the link.
    m_combo->setCurrentIndex(-1);
    SelectComboByData(m_combo, AccountDao::GetCheckAccount(m_card));
    return true;
}

void CDlgCheck::OnOK()
{
    // Nothing chosen (no bank account listed, or the linked one is hidden):
    // the link stays as it is.
    if (m_combo->currentIndex() < 0) {
        EndDialog(IDOK);
        return;
    }
    const int bank = m_combo->currentData().toInt();
    // The link is read again at this point, so the comparison is with what the ledger holds now
    // and not with what the box showed at the start.
    const int current = AccountDao::GetCheckAccount(m_card);
    if (bank != current) {
        AccountDao::CardRowEffect effect;
        // The effect has to be known before the user can agree to it, so a failed read stops here
        // with the dialog open and the link untouched.
        if (!AccountDao::GetCardRowEffect(m_card, effect))
            return;
        // The question comes only when the link changes and transactions depend on it. Going from
        // account 12 to 15 with 3 card transactions asks; with none, or with 12 chosen again, it
        // goes straight to the write. Any answer but Yes returns to the open dialog.
        if (effect.rows > 0
            && AppMessageBox(u"이 체크카드로 입력한 거래 %1건(합계 %2)의 잔고 반영이 새 연결계좌로 옮겨집니다."
                                            "\n\n계속 진행하겠습니까?"_s
                                 .arg(effect.rows)
                                 .arg(FormatMoney(effect.sum)),
                             MB_YESNO | MB_ICONQUESTION)
                   != IDYES)
            return;
    }
    // A failed write keeps the dialog open (its error has been shown).
    if (!AccountDao::ChangeCheckAccount(m_card, bank))
        return;
    EndDialog(IDOK);
}

} // namespace sorami::screens
