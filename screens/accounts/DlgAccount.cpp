/*
 * Shows the accounts in a list with five totals above and an editor below, and carries edits from
 * the editor to the ledger. Selecting a row reads that account afresh and puts it in the editor;
 * Add and Modify go the other way, checking the amounts and then the name before they write. The
 * editor remembers the account it last showed, so that amounts nobody touched are saved exactly.
 * After a write the handlers patch the affected rows and recompute the totals, while Refresh
 * reloads everything in the stored order.
 */
#include "screens/accounts/DlgAccount.h"
#include "screens/export/ExportList.h"

#include "screens/ShellContext.h"
#include "screens/accounts/AccountDialogs.h"
#include "screens/accounts/DlgAccountKind.h"
#include "screens/common/Fillers.h"
#include "screens/Services.h"

#include "DB/AccountTypeDao.h"
#include "controls/Appearance.h"
#include "controls/DbEdit.h"
#include "controls/DbListCtrl.h"
#include "controls/ListHelpers.h"
#include "controls/SmallDialogs.h"
#include "core/Amount.h"
#include "core/AppServices.h"
#include "core/Utility.h"
#include "print/ListCtrlPrint.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace sorami;
using namespace Qt::Literals::StringLiterals;

namespace sorami::screens {

namespace {

// The memo as the list shows it (the same form as the list filler's).
QString ListMemo(const QString& memo)
{
    AccountListRow r;
    r.memo = memo;
    return r.listMemo();
}

} // namespace

CDlgAccount::CDlgAccount(QWidget* parent) : CResizingDialog(IDD, parent)
{
    // With a parent the dialog is a plain child widget inside a panel; without one it stays a
    // window of its own.
    if (parent)
        setWindowFlags(Qt::Widget);
    SetRememberSize(false);
    auto* outer = new QVBoxLayout(this);

    m_head = new QBoxLayout(QBoxLayout::LeftToRight);
    m_totalsRow = new QHBoxLayout;
    // The order must match the texts of GetBalanceSummary, since UpdateTotals pairs the two by
    // index.
    const AccountId totalIds[5] = {AccountId::Capital, AccountId::Debt, AccountId::Valuation, AccountId::LongTerm,
                                   AccountId::Net};
    for (int i = 0; i < 5; ++i) {
        m_totals[i] = new QLineEdit(this);
        SetId(m_totals[i], totalIds[i]);
        m_totals[i]->setReadOnly(true);
        m_totalsRow->addWidget(m_totals[i], 1);
    }
    QPushButton* help = MakeButton(this, AccountId::Help, u"? (도움말)"_s);
    QPushButton* hidden = MakeButton(this, AccountId::Hidden, u"숨긴 계좌"_s);
    m_up = MakeButton(this, AccountId::Up, u"↑"_s);
    m_down = MakeButton(this, AccountId::Down, u"↓"_s);
    m_up->setMaximumWidth(40);
    m_down->setMaximumWidth(40);
    m_headButtons = new QHBoxLayout;
    m_headButtons->addStretch(1);
    m_headButtons->addWidget(help);
    m_headButtons->addWidget(hidden);
    m_headButtons->addWidget(m_up);
    m_headButtons->addWidget(m_down);
    m_head->addLayout(m_totalsRow, 1);
    m_head->addLayout(m_headButtons, 0);
    outer->addLayout(m_head);
    FitTotals();

    m_list = new CDbListCtrl(this);
    SetId(m_list, AccountId::List);
    m_list->SetSingleSelection(true);
    outer->addWidget(m_list, 1);

    auto* form = new QGridLayout;
    auto label = [&](AccountId id, const QString& text, int row, int col) {
        auto* l = new QLabel(text, this);
        SetId(l, id);
        form->addWidget(l, row, col);
    };
    auto edit = [&](AccountId id, int row, int col) {
        auto* e = new QLineEdit(this);
        SetId(e, id);
        form->addWidget(e, row, col);
        return e;
    };
    auto amount = [&](AccountId id, int row, int col) {
        auto* e = new CDbEdit(this);
        SetId(e, id);
        e->setAlignment(Qt::AlignRight);
        form->addWidget(e, row, col);
        return e;
    };
    label(AccountId::KindLabel, u"자산종류"_s, 0, 0);
    m_kind = new QComboBox(this);
    SetId(m_kind, AccountId::Kind);
    auto* kindRow = new QHBoxLayout;
    kindRow->addWidget(m_kind, 1);
    QPushButton* kinds = MakeButton(this, AccountId::EditKinds, u".."_s);
    kinds->setMaximumWidth(32);
    kindRow->addWidget(kinds);
    form->addLayout(kindRow, 0, 1);
    label(AccountId::NameLabel, u"이름(간단설명)"_s, 1, 0);
    m_name = edit(AccountId::Name, 1, 1);
    label(AccountId::NumberLabel, u"계좌,카드번호"_s, 2, 0);
    m_number = edit(AccountId::Number, 2, 1);
    m_check = MakeButton(this, AccountId::CheckLink, u"체크연결계좌"_s);
    // Disabled until OnRowSelected finds an account whose kind is a check card.
    m_check->setEnabled(false);
    form->addWidget(m_check, 3, 1, Qt::AlignLeft);
    label(AccountId::BalanceLabel, u"잔고"_s, 0, 2);
    m_balance = amount(AccountId::Balance, 0, 3);
    label(AccountId::RateLabel, u"이율(수익율)"_s, 1, 2);
    m_rate = edit(AccountId::Rate, 1, 3);
    label(AccountId::TermLabel, u"계약기간(개월)"_s, 2, 2);
    m_term = edit(AccountId::Term, 2, 3);
    label(AccountId::MaturityLabel, u"만기일"_s, 3, 2);
    m_maturity = edit(AccountId::Maturity, 3, 3);
    label(AccountId::MonthlyLabel, u"월 납입액"_s, 0, 4);
    m_monthly = amount(AccountId::Monthly, 0, 5);
    label(AccountId::ProfitLabel, u"이익금"_s, 1, 4);
    m_profit = amount(AccountId::Profit, 1, 5);
    label(AccountId::TransferDayLabel, u"이체일"_s, 2, 4);
    m_transDay = edit(AccountId::TransferDay, 2, 5);
    label(AccountId::ValuationAmountLabel, u"평가금"_s, 3, 4);
    m_valuation = amount(AccountId::ValuationAmount, 3, 5);
    label(AccountId::MemoLabel, u"메모"_s, 0, 6);
    m_memo = new QPlainTextEdit(this);
    SetId(m_memo, AccountId::Memo);
    m_memo->setTabChangesFocus(true);
    m_memo->setMinimumWidth(100);
    // Room for about four lines: with a line height of 16 pixels the limit is 4 * 16 + 24 = 88.
    // The memo spans three rows of the form and would otherwise stretch it at the cost of the
    // list.
    m_memo->setMaximumHeight(4 * m_memo->fontMetrics().height() + 24);
    form->addWidget(m_memo, 1, 6, 3, 1);
    for (int c : {1, 3, 5})
        form->setColumnStretch(c, 1);
    form->setColumnStretch(6, 2);
    outer->addLayout(form);

    auto* buttons = new QHBoxLayout;
    struct B {
        AccountId id;
        const char16_t* text;
    };
    using enum AccountId;
    const B specs[] = {{Add, u"추가(&A)"},     {Modify, u"수정(&S)"}, {Delete, u"삭제(&D)"},     {Print, u"인쇄"},
                       {Export, u"내보내기"}, {Hide, u"숨기기"},     {Track, u"잔고 추적하기"}};
    // Keeps the buttons by id, so the connections below do not depend on their order in the table.
    QMap<AccountId, QPushButton*> made;
    for (const B& b : specs) {
        made[b.id] = MakeButton(this, b.id, QString::fromUtf16(b.text));
        buttons->addWidget(made[b.id]);
        if (b.id == Delete)
            buttons->addSpacing(16);
    }
    buttons->addStretch(1);
    outer->addLayout(buttons);

    connect(made[Add], &QPushButton::clicked, this, [this] { OnAdd(); });
    connect(made[Modify], &QPushButton::clicked, this, [this] { OnModify(); });
    connect(made[Delete], &QPushButton::clicked, this, [this] { OnDelete(); });
    connect(made[Print], &QPushButton::clicked, this,
            [this] { PrintListCtrl(this, m_list, u"_DATE_  계좌현황"_s); });
    connect(made[Export], &QPushButton::clicked, this, [this] {
        // 2, 3, 5 and 7 are the indexes of the money columns set in OnInitDialog. A change in the
        // column order has to be made here, there and in SetRowTexts together.
        screens::ExportListCtrl(this, m_list, u"자산 현황"_s, {2, 3, 5, 7, screens::kExportWideNumeric});
    });
    connect(made[Hide], &QPushButton::clicked, this, [this] { OnHide(); });
    connect(made[Track], &QPushButton::clicked, this, [this] {
        const int row = GetSelectedRow(m_list, false);
        if (row < 0)
            return;
        // The key is taken before the tracker runs, because Refresh refills the list and a row
        // number from before may then mean another account. The loop finds the row again by its
        // key.
        const int key = int(m_list->GetItemData(row));
        screens::RunBalanceTracker(this, key);
        // Balances may have moved there.
        Refresh();
        for (int i = 0; i < m_list->GetItemCount(); ++i)
            if (m_list->GetItemData(i) == key)
                SelectListRow(m_list, i, true);
    });
    connect(m_up, &QPushButton::clicked, this, [this] { OnMove(true); });
    connect(m_down, &QPushButton::clicked, this, [this] { OnMove(false); });
    connect(hidden, &QPushButton::clicked, this, [this] { OnHiddenAccounts(); });
    connect(kinds, &QPushButton::clicked, this, [this] { OnKinds(); });
    connect(m_check, &QPushButton::clicked, this, [this] { OnCheckLink(); });
    connect(help, &QPushButton::clicked, this, [] { ShowHelp(0); });
    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { OnRowSelected(); });
    // A header sort: the visible order is no longer the stored one.
    connect(m_list, &CDbListCtrl::afterSort, this, [this] {
        // OnMove stores the whole list in its visible order, so one step after a sort would
        // overwrite the user's own order with the sorted one. Refresh brings back the stored order
        // and enables the buttons again.
        m_up->setEnabled(false);
        m_down->setEnabled(false);
    });
    resize(980, 560);
}

bool CDlgAccount::OnInitDialog()
{
    CResizingDialog::OnInitDialog();
    const CellKind text = CellKind::Text, money = CellKind::Money;
    // The columns must exist before Refresh fills them and before their saved widths are applied.
    // Column 1, the name, is also what the delete and hide questions quote.
    m_list->SetColumns({{u"자산종류"_s, 120, LVCFMT_LEFT, text},
                        {u"이름"_s, 130, LVCFMT_LEFT, text},
                        {u"잔고(원금)"_s, 130, LVCFMT_RIGHT, money},
                        {u"평가금"_s, 130, LVCFMT_RIGHT, money},
                        {u"이율"_s, 130, LVCFMT_LEFT, text},
                        {u"이자(이익금)"_s, 130, LVCFMT_RIGHT, money},
                        {u"계좌(카드)번호"_s, 130, LVCFMT_LEFT, text},
                        {u"월 납입액"_s, 130, LVCFMT_RIGHT, money},
                        {u"메모"_s, 500, LVCFMT_LEFT, text}});
    m_list->SetGridLines(true);
    m_list->horizontalHeader()->setSectionsMovable(true);
    m_list->verticalHeader()->setDefaultSectionSize(20);
    m_list->PersistColumnWidths(true, u"Account"_s);
    Refresh();
    GetFontManager().RegisterWindow(this);
    return true;
}

void CDlgAccount::Refresh()
{
    if (!IsInitialised())
        return; // the set-up refreshes
    // The editor holds what was last shown or typed: a reload (the panel
    // shown again, or a change made elsewhere, as a check card's link)
    // keeps its kind where that kind still exists.
    const int kind = m_kind->currentIndex() >= 0 ? m_kind->currentData().toInt() : -1;
    // Fills the combo and also the two maps from kind to name and to type. SetRowTexts and
    // OnRowSelected read those maps, so they have to be renewed together with the combo.
    AccountTypeDao::FillTypeCombo(m_kind, &m_kindNames, &m_kindTypes);
    if (kind >= 0)
        SelectComboByData(m_kind, kind);
    AccountDao::FillAccountList(m_list);
    UpdateTotals();
    // The list has just been filled in its stored order, so a sort mark would be wrong and moving
    // rows makes sense again.
    m_list->ClearSortMark();
    m_up->setEnabled(true);
    m_down->setEnabled(true);
}

void CDlgAccount::UpdateTotals()
{
    QString texts[5];
    AccountDao::GetBalanceSummary(texts);
    for (int i = 0; i < 5; ++i)
        m_totals[i]->setText(texts[i]);
    // New texts can be wider than the old ones, so the boxes are measured again.
    FitTotals();
}

// Gives each total enough width for its text, then decides whether the buttons fit beside the
// totals or go below them. It runs after every change of the texts or of the panel's width.
void CDlgAccount::FitTotals()
{
    int totals = 0;
    for (QLineEdit* box : m_totals) {
        // The text and the room the box keeps round it (frame and margins),
        // as its own hint holds them round the seventeen letters it assumes.
        const QFontMetrics fm = box->fontMetrics();
        // If the hint is 150 and an x is 7 wide, 150 - 17 * 7 leaves 31 for the frame and margins;
        // a text of 200 then needs a box of 231.
        const int around = box->sizeHint().width() - 17 * fm.horizontalAdvance(u'x');
        box->setMinimumWidth(fm.horizontalAdvance(box->text().isEmpty() ? u"자본: 0"_s : box->text()) + around);
        totals += box->minimumWidth() + m_totalsRow->spacing();
    }
    const QMargins margins = layout()->contentsMargins();
    // With margins of 9, totals of 700, a spacing of 6 and buttons of 250, one row needs 974: a
    // panel 980 wide keeps one row, one of 960 stacks the two parts.
    const int oneRow = margins.left() + totals + m_head->spacing() + m_headButtons->sizeHint().width() + margins.right();
    const auto direction = width() >= oneRow ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    // Changing the direction makes the layout work again, so it is left alone while the answer
    // stays the same during a resize.
    if (m_head->direction() != direction)
        m_head->setDirection(direction);
}

void CDlgAccount::resizeEvent(QResizeEvent* event)
{
    CResizingDialog::resizeEvent(event);
    FitTotals();
}

// The account keys from top to bottom as the list stands now; OnMove saves this sequence as the
// accounts' order.
QList<int> CDlgAccount::ListKeys() const
{
    QList<int> keys;
    for (int i = 0; i < m_list->GetItemCount(); ++i)
        keys.append(int(m_list->GetItemData(i)));
    return keys;
}

_tagAccount CDlgAccount::ReadEditor() const
{
    _tagAccount a;
    // -1 stands for no kind chosen.
    a.kind = m_kind->currentIndex() >= 0 ? m_kind->currentData().toInt() : -1;
    a.name = m_name->text();
    a.number = m_number->text();
    a.rate = m_rate->text();
    a.month = m_term->text();
    a.outday = m_maturity->text();
    a.transday = ParseInt(m_transDay->text());
    a.memo = m_memo->toPlainText();
    // An amount left as it was shown is the stored value itself (the shown
    // text may be rounded); a typed one is read from the text.
    const CDbEdit* edits[4] = {m_balance, m_monthly, m_profit, m_valuation};
    // edits, stored and m_shownTexts run in the same order: balance, monthly payment, profit,
    // valuation. ShowAccount fills the texts in that order too, and a change in one place would
    // save an amount under another field.
    const double stored[4] = {m_shown.money, m_shown.money_month, m_shown.money_plus, m_shown.valuemoney};
    double values[4];
    // The comparison is by text, so typing the shown text again also gives the stored value.
    // Before any account has been shown, every box is parsed.
    for (int i = 0; i < 4; ++i)
        values[i] = (m_hasShown && edits[i]->text() == m_shownTexts[i]) ? stored[i] : ParseDouble(edits[i]->text());
    a.money = values[0];
    a.money_month = values[1];
    a.money_plus = values[2];
    a.valuemoney = values[3];
    return a;
}

// Stops at the first amount out of range, names it and selects its text for retyping. OnAdd and
// OnModify call it before ReadEditor, so nothing is written from such a text. A stored amount that
// is itself out of range does not block saving other fields while it is left alone.
bool CDlgAccount::TypedAmountsKeepTheRule()
{
    const struct {
        CDbEdit* edit;
        QString name;
    } amounts[4] = {{m_balance, u"잔고"_s}, {m_monthly, u"월 납입액"_s},
                    {m_profit, u"이익금"_s}, {m_valuation, u"평가금"_s}};
    for (int i = 0; i < 4; ++i) {
        // An amount left as shown is the stored value, not something typed.
        const QString text = amounts[i].edit->text();
        if ((m_hasShown && text == m_shownTexts[i]) || IsAmountTextInRange(text))
            continue;
        AppMessageBox(AmountOutOfRangeMessage(amounts[i].name), MB_OK | MB_ICONWARNING);
        amounts[i].edit->setFocus();
        amounts[i].edit->selectAll();
        return false;
    }
    return true;
}

void CDlgAccount::ShowAccount(const _tagAccount& a)
{
    // A kind that the combo does not list falls back to the last entry. In an empty combo count()
    // - 1 is -1, which means no selection.
    if (!SelectComboByData(m_kind, a.kind))
        m_kind->setCurrentIndex(m_kind->count() - 1);
    m_name->setText(a.name);
    m_number->setText(a.number);
    m_rate->setText(a.rate);
    m_term->setText(a.month);
    m_maturity->setText(a.outday);
    m_transDay->setText(IntToString(a.transday));
    m_memo->setPlainText(a.memo);
    CDbEdit* edits[4] = {m_balance, m_monthly, m_profit, m_valuation};
    const double values[4] = {a.money, a.money_month, a.money_plus, a.valuemoney};
    for (int i = 0; i < 4; ++i) {
        edits[i]->SetText(FormatMoney(values[i]));
        // Read back from the box instead of keeping the formatted string, because later checks
        // compare with text() and the box may hold the text in its own form.
        m_shownTexts[i] = edits[i]->text();
    }
    // The account and its four texts belong together: ReadEditor takes a value from here only
    // while the matching text is unchanged.
    m_shown = a;
    m_hasShown = true;
}

void CDlgAccount::OnRowSelected()
{
    const int row = GetSelectedRow(m_list, false);
    // Losing the selection, as when the list is refilled, leaves the editor and what was typed in
    // it alone.
    if (row < 0)
        return;
    _tagAccount a;
    // Read from the ledger and not from the row, whose cells hold formatted amounts and the list
    // form of the memo.
    if (!AccountDao::GetAccount(int(m_list->GetItemData(row)), a))
        return;
    // An unknown kind is tested for first, since value() would return a default type for it that
    // could be taken for a real one.
    m_check->setEnabled(m_kindTypes.contains(a.kind) && m_kindTypes.value(a.kind) == Code(AccountTypeCode::CheckCard));
    ShowAccount(a);
}

// Writes one row in the column order of OnInitDialog. It serves new and changed rows, so neither
// needs a reload that would drop a header sort.
void CDlgAccount::SetRowTexts(int row, const _tagAccount& a)
{
    m_list->SetItemText(row, 0, m_kindNames.value(a.kind));
    m_list->SetItemText(row, 1, a.name);
    m_list->SetItemText(row, 2, FormatMoney(a.money));
    m_list->SetItemText(row, 3, FormatMoney(a.valuemoney));
    m_list->SetItemText(row, 4, a.rate);
    m_list->SetItemText(row, 5, FormatMoney(a.money_plus));
    m_list->SetItemText(row, 6, a.number);
    m_list->SetItemText(row, 7, FormatMoney(a.money_month));
    m_list->SetItemText(row, 8, ListMemo(a.memo));
}

namespace {

// Whether an account may be named so (oldName: its name before, none for a
// new account); otherwise the user is told why.
bool AcceptAccountName(const QString& name, const std::optional<QString>& oldName)
{
    QStringList names;
    // A failed read of the names also refuses, because the name could then not be compared with
    // those in use.
    return AccountDao::LoadAccountNames(names) && AcceptName(name, oldName, names);
}

} // namespace

void CDlgAccount::OnAdd()
{
    if (!TypedAmountsKeepTheRule())
        return;
    const _tagAccount a = ReadEditor();
    if (!AcceptAccountName(a.name, std::nullopt))
        return;
    int key = -1;
    // Fills in the key of the new account, which the row must carry for later selecting, editing
    // and moving.
    if (!AccountDao::InsertAccount(key, a))
        return;
    const int row = m_list->InsertItem(m_list->GetItemCount(), m_kindNames.value(a.kind), key);
    SetRowTexts(row, a);
    // Selecting the new row leads to OnRowSelected, which reads the account back, so the editor
    // then remembers the new account as the one shown.
    SelectListRow(m_list, row, true);
    UpdateTotals();
}

void CDlgAccount::OnModify()
{
    const int row = GetSelectedRow(m_list, true);
    if (row < 0)
        return;
    const int key = int(m_list->GetItemData(row));
    if (!TypedAmountsKeepTheRule())
        return;
    const _tagAccount a = ReadEditor();
    _tagAccount stored;
    const bool read = AccountDao::GetAccount(key, stored);
    // The name before the change goes along, so that keeping it can be told from taking a name
    // already in use. If the account could not be read, the name is judged like a new one.
    if (!AcceptAccountName(a.name, read ? std::optional<QString>(stored.name) : std::nullopt))
        return;
    // An exact comparison works because ReadEditor returns the stored double for an untouched
    // balance. It also asks when the balance was changed elsewhere after the editor showed it,
    // since saving would then put the older amount back.
    if (read && stored.money != a.money
        && AppMessageBox(u"잔고(원금)을 변경하려고 합니다. 계속 진행하겠습니까?"_s, MB_YESNO | MB_ICONQUESTION)
               != IDYES)
        return;
    if (!AccountDao::UpdateAccount(key, a))
        return;
    SetRowTexts(row, a);
    // The editor now shows what is stored.
    _tagAccount now;
    // The selection does not change here, so OnRowSelected does not run and the editor has to be
    // reloaded by hand. Amounts just typed become the shown ones.
    if (AccountDao::GetAccount(key, now))
        ShowAccount(now);
    UpdateTotals();
}

void CDlgAccount::OnDelete()
{
    const int row = GetSelectedRow(m_list, true);
    if (row < 0)
        return;
    const int key = int(m_list->GetItemData(row));
    // The question says how many transactions name the account; when some
    // do, No (keeping it) is the default.
    int used = 0;
    // The questions and the counts they need come before the only write, so a failed read or a No
    // at any step leaves the ledger as it was.
    if (!AccountDao::CountAccountTransactions(key, used))
        return;
    if (used == 0) {
        if (!ConfirmDelete(m_list->GetItemText(row, 1)))
            return;
    } else if (AppMessageBox(u"%1\n\n이 계좌로 입력한 거래가 %2건 있습니다. 삭제하면 이 거래들의 계좌가 "
                                            "보이지 않게 됩니다.\n\n정말로 삭제하겠습니까?"_s
                                 .arg(m_list->GetItemText(row, 1))
                                 .arg(used),
                             MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2)
               != IDYES) {
        return;
    }
    // Check cards paid through this account then post to themselves.
    AccountDao::CardRowEffect effect;
    // This is asked separately from the account's own transactions: an account without any can
    // still have linked cards whose transactions are affected.
    if (!AccountDao::GetLinkedCardsEffect(key, effect))
        return;
    if (effect.rows > 0
        && AppMessageBox(u"이 계좌에 연결된 체크카드의 거래 %1건(합계 %2)은 앞으로 체크카드 자신의 잔고에 "
                                        "반영됩니다.\n\n계속 진행하겠습니까?"_s
                             .arg(effect.rows)
                             .arg(FormatMoney(effect.sum)),
                         MB_YESNO | MB_ICONQUESTION)
               != IDYES)
        return;
    if (!AccountDao::DeleteAccountWithLinks(key))
        return;
    m_list->DeleteItem(row);
    const int count = m_list->GetItemCount();
    int next = row;
    // count is what remains. Of five rows, deleting row 1 selects row 1 again, now the account
    // that followed; deleting row 4 steps back to 3. Deleting the only row leaves nothing to
    // select.
    if (next >= count - 1)
        next = row - 1;
    if (count > 0 && next >= 0)
        SelectListRow(m_list, next, true);
    UpdateTotals();
}

void CDlgAccount::OnMove(bool up)
{
    const int row = GetSelectedRow(m_list, false);
    if (row < 0)
        return;
    const int other = up ? row - 1 : row + 1;
    // The first row has nothing above it and the last nothing below, so such a move does nothing.
    if (other < 0 || other >= m_list->GetItemCount())
        return;
    _tagAccount a, b;
    // Both accounts must still be readable before the rows trade places; their contents are not
    // used further.
    if (!AccountDao::GetAccount(int(m_list->GetItemData(row)), a)
        || !AccountDao::GetAccount(int(m_list->GetItemData(other)), b))
        return;
    // The rows' cells trade places as they are (the amounts stay values).
    const ListCells cells = m_list->GetItemCells(row);
    m_list->SetItemCells(row, m_list->GetItemCells(other));
    m_list->SetItemCells(other, cells);
    // The key has to move with the cells. Otherwise a row would show one account while edits and
    // deletes went to the other.
    const qintptr d = m_list->GetItemData(row);
    m_list->SetItemData(row, m_list->GetItemData(other));
    m_list->SetItemData(other, d);
    SelectListRow(m_list, other, true);
    // Must follow the swap, as ListKeys reads the rows as they stand. With keys 7, 9, 4, moving
    // row 1 up saves 9, 7, 4.
    AccountDao::UpdateAllOrder(ListKeys());
}

void CDlgAccount::OnHide()
{
    const int row = GetSelectedRow(m_list, false);
    if (row < 0)
        return;
    if (AppMessageBox(u"%1\n\n숨기겠습니까?"_s.arg(m_list->GetItemText(row, 1)), MB_YESNO) != IDYES)
        return;
    // Hiding keeps the account in the ledger; only its row goes, and only after the write
    // succeeded. The hidden accounts dialog can bring it back.
    if (AccountDao::SetVisible(int(m_list->GetItemData(row)), false)) {
        m_list->DeleteItem(row);
        if (row - 1 >= 0)
            SelectListRow(m_list, row - 1, true);
    }
    UpdateTotals();
}

void CDlgAccount::OnFilePrint()
{
    PrintListCtrlNow(this, m_list);
}

void CDlgAccount::OnHiddenAccounts()
{
    CAccountShowDlg dlg(this);
    if (dlg.DoModal() == IDOK)
        Refresh();
}

void CDlgAccount::OnKinds()
{
    CDlgAcctypeModal dlg(this);
    dlg.DoModal();
    // Runs however the dialog was closed, so the combo and its maps follow the kinds as they are
    // now. The selected account is then shown again from the ledger, which replaces anything typed
    // but not saved.
    AccountTypeDao::FillTypeCombo(m_kind, &m_kindNames, &m_kindTypes);
    const int row = GetSelectedRow(m_list, false);
    _tagAccount a;
    if (row >= 0 && AccountDao::GetAccount(int(m_list->GetItemData(row)), a))
        ShowAccount(a);
}

void CDlgAccount::OnCheckLink()
{
    const int row = GetSelectedRow(m_list, true);
    if (row < 0)
        return;
    // The dialog reads and writes the link itself, so its result is not needed here.
    CDlgCheck dlg(int(m_list->GetItemData(row)), this);
    dlg.DoModal();
}

} // namespace sorami::screens
