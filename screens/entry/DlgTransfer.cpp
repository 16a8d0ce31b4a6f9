/*
 * Shows one income, expense or transfer for entry or editing and writes it through the data access
 * classes. Controls are built in the constructor and filled when the dialog opens; after that
 * ReadEntry turns the controls into a record, ShowEntry does the reverse, and templates and saving
 * both go through these. The date and category also live in members, which must be changed
 * together with their fields. Focus moves go through two short timers, and function keys act on
 * release through an event filter. A second small dialog edits a memo of several lines.
 */
#include "screens/entry/DlgTransfer.h"

#include "screens/CommandIds.h"
#include "screens/Services.h"
#include "screens/ShellContext.h"
#include "screens/common/AutoCompPopup.h"
#include "screens/common/Fillers.h"
#include "screens/entry/DlgAddInput.h"

#include "DB/AutoDao.h"
#include "DB/InputDao.h"
#include "DB/ItemDao.h"
#include "DB/SMDao.h"
#include "DB/autocomp/ItemAutoComp.h"
#include "controls/Appearance.h"
#include "controls/DateCalc.h"
#include "controls/DbEdit.h"
#include "controls/ListHelpers.h"
#include "controls/SmallDialogs.h"
#include "core/Amount.h"
#include "core/AppServices.h"
#include "core/FormatString.h"
#include "core/Settings.h"
#include "core/Utility.h"

#include <QComboBox>
#include <QDate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include <cmath>

using namespace Qt::Literals::StringLiterals;
using namespace sorami;

namespace sorami::screens {

namespace {

// Top left corner of the client area at the last successful save, in screen coordinates, shared by
// all dialogs of this class while the program runs. (-1, -1) means no place is remembered yet.
QPoint g_lastPosition(-1, -1);
// Caps the preferred width only; the minimum size hint still wins where it is larger.
constexpr int kOpeningWidth = 760;

// The first and last dates the dialog can show.
const QDate kFirstDate(1, 1, 1);
const QDate kLastDate(9999, 12, 31);

// Put above the first-payment question that SaveEntry asks before it writes an instalment
// purchase.
const QString kInstalmentNote = u"할부거래의 개월수와 수수료의 수정은 불가능하오니\n수정을 원하시면 거래를 삭제하고 다시 입력하세요.\n\n"
                                u"할부이자는 (전체금액 * 남은개월수/할부개월수) * 이자율 / 12  만큼 매월 자동거래시에 추가 지출됩니다.\n"
                                u"자세한 공식은 도움말 참조하세요\n\n"
                                u"할부거래는 다음 달 거래일 이후에 소라미를 실행하면 자동으로 입력창이 뜹니다."_s;

// Translates the transaction type into the kind of category the pickers offer. A type that is
// neither income nor transfer counts as an expense.
int ItemKindOf(int type)
{
    switch (type) {
    case Code(TransferType::Income):
        return Code(ItemKind::Income);
    case Code(TransferType::Transfer):
        return Code(ItemKind::Transfer);
    default:
        return Code(ItemKind::Expense);
    }
}

// The test for no selection matters: currentData() would then be an invalid variant whose toInt()
// is 0, and 0 is a real code (the first income property). Callers treat -1 as nothing chosen.
int ComboData(const QComboBox* combo)
{
    return combo->currentIndex() < 0 ? -1 : combo->currentData().toInt();
}

QLabel* MakeLabel(QWidget* parent, const QString& text, std::optional<ControlId> id = std::nullopt)
{
    auto* l = new QLabel(text, parent);
    if (id)
        CDialog::SetId(l, *id);
    return l;
}

// Binds a remembered setting to the current user. Call it before Get or Set, or the value is read
// from or written to whatever section the variable had last.
void SetUserSection(CIntVariable& v)
{
    v.SetSection(g_CurrentUserId);
}

} // namespace

// Appends the choices of the type without clearing the combo, so a refill must clear it first, and
// returns the combo's whole count. The code sits in the item data and is not the index: among the
// expenses, index 1 carries code 7. Select by data, never by position. An unknown type adds
// nothing.
int FillPropertyCombo(QComboBox* combo, int type)
{
    struct Entry {
        const char16_t* text;
        int code;
    };
    static const Entry income[] = {{u"단순 수입", 0}, {u"투자 수입", 1}, {u"수입 제외", 10}};
    static const Entry expense[] = {{u"단순 지출", 2}, {u"고정 지출", 7}, {u"저축/투자", 8},
                                    {u"실수 지출", 3}, {u"1회성 지출", 4}, {u"지출 제외", 9}};
    static const Entry transfer[] = {{u"단순 이체", 5}, {u"투자 이체", 6}, {u"부채 이체", 11}};
    const auto add = [combo](const auto& entries) {
        for (const Entry& e : entries) {
            combo->addItem(QString::fromUtf16(e.text), e.code);
            combo->setItemData(combo->count() - 1, QSize(0, 18), Qt::SizeHintRole);
        }
    };
    switch (type) {
    case Code(TransferType::Income):
        add(income);
        break;
    case Code(TransferType::Expense):
        add(expense);
        break;
    case Code(TransferType::Transfer):
        add(transfer);
        break;
    default:
        break;
    }
    return combo->count();
}

// ---- CDlgTransfer ---------------------------------------------------------------------

CDlgTransfer::CDlgTransfer(int type, int key, QWidget* parent) : CDialog(parent), m_nKey(key), m_nType(type)
{
    // The constructor only builds the widgets. Lists, record and preset values are read in
    // OnInitDialog, so a preset date or category must be set before the dialog opens.
    SetId(this, IDD);
    setWindowTitle(u"지출,이동"_s);
    BuildControls();
}

CDlgTransfer::~CDlgTransfer() = default;

QPoint CDlgTransfer::LastPosition() { return g_lastPosition; }
void CDlgTransfer::SetLastPosition(const QPoint& p) { g_lastPosition = p; }

// 100 is the timer that moves the focus to the amount; any other id gives the one for the memo.
QTimer* CDlgTransfer::FocusTimer(int id) const { return id == 100 ? m_timer100 : m_timer101; }

// Creates widgets, layouts, timers and connections, but no data. The event filter has to be
// installed at the very end, because findChildren returns only the children that exist by then; a
// control added after that loop would miss the key handling.
void CDlgTransfer::BuildControls()
{
    auto* grid = new QGridLayout;
    int row = 0;

    // Date.
    m_year = new QLineEdit(this);
    m_month = new QLineEdit(this);
    m_day = new QLineEdit(this);
    SetId(m_year, TransferId::Year);
    SetId(m_month, TransferId::Month);
    SetId(m_day, TransferId::Day);
    for (QLineEdit* e : {m_year, m_month, m_day}) {
        // Read-only, so the texts come from ShowDate alone and can be parsed back as numbers by
        // ReadEntry and StepDate. Click focus keeps them out of the Tab order.
        e->setReadOnly(true);
        e->setAlignment(Qt::AlignRight);
        e->setFocusPolicy(Qt::ClickFocus);
    }
    // Room for one digit more than the longest value, plus 12 pixels for the frame.
    m_year->setFixedWidth(m_year->fontMetrics().horizontalAdvance(u"00000"_s) + 12);
    m_month->setFixedWidth(m_month->fontMetrics().horizontalAdvance(u"000"_s) + 12);
    m_day->setFixedWidth(m_day->fontMetrics().horizontalAdvance(u"000"_s) + 12);
    QPushButton* pickDate = MakeButton(this, TransferId::PickDate, u".."_s);
    QPushButton* back = MakeButton(this, TransferId::PrevDay, u"<"_s);
    QPushButton* forward = MakeButton(this, TransferId::NextDay, u">"_s);
    for (QPushButton* b : {pickDate, back, forward})
        b->setFixedWidth(b->fontMetrics().horizontalAdvance(u"<<"_s) + 18);
    auto* dateRow = new QHBoxLayout;
    dateRow->addWidget(m_year);
    dateRow->addWidget(MakeLabel(this, u"년"_s));
    dateRow->addWidget(m_month);
    dateRow->addWidget(MakeLabel(this, u"월"_s));
    dateRow->addWidget(m_day);
    dateRow->addWidget(MakeLabel(this, u"일"_s));
    dateRow->addWidget(pickDate);
    dateRow->addWidget(back);
    dateRow->addWidget(forward);
    dateRow->addStretch(1);
    grid->addWidget(MakeLabel(this, u"날짜"_s), row, 0);
    grid->addLayout(dateRow, row++, 1, 1, 2);

    // Category.
    m_highName = new QLineEdit(this);
    m_lowName = new QLineEdit(this);
    SetId(m_highName, TransferId::HighItem);
    SetId(m_lowName, TransferId::LowItem);
    for (QLineEdit* e : {m_highName, m_lowName}) {
        // The names are display only; what gets saved is m_nLowKey, so typing here could never
        // change the category.
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::ClickFocus);
    }
    QPushButton* pickItem = MakeButton(this, TransferId::PickItem, u".."_s);
    pickItem->setFixedWidth(pickItem->fontMetrics().horizontalAdvance(u"<<"_s) + 18);
    m_quick = MakeButton(this, TransferId::Quick, u"빠른"_s);
    auto* itemRow = new QHBoxLayout;
    itemRow->addWidget(m_highName, 1);
    itemRow->addWidget(MakeLabel(this, u">"_s));
    itemRow->addWidget(m_lowName, 1);
    itemRow->addWidget(pickItem);
    itemRow->addWidget(m_quick);
    grid->addWidget(MakeLabel(this, u"항목"_s), row, 0);
    grid->addLayout(itemRow, row++, 1, 1, 2);

    // Memo.
    m_memo = new CEdit_Auto(this);
    SetId(m_memo, TransferId::Memo);
    QPushButton* memoButton = MakeButton(this, TransferId::MemoButton, u"메모"_s);
    grid->addWidget(MakeLabel(this, u"간단메모"_s), row, 0);
    grid->addWidget(m_memo, row, 1);
    grid->addWidget(memoButton, row++, 2);

    // Amount.
    m_amount = new CDbEdit(this);
    SetId(m_amount, TransferId::Amount);
    m_amount->setAlignment(Qt::AlignRight);
    grid->addWidget(MakeLabel(this, u"얼마나"_s), row, 0);
    grid->addWidget(m_amount, row++, 1);

    // Accounts.
    m_from = new QComboBox(this);
    m_to = new QComboBox(this);
    SetId(m_from, TransferId::From);
    SetId(m_to, TransferId::To);
    // Long account names widen the lists that drop down, not the dialog.
    for (QComboBox* c : {m_from, m_to}) {
        c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        c->setMinimumContentsLength(12);
    }
    m_fromLabel = MakeLabel(this, u"어디서"_s, TransferId::FromLabel);
    m_toLabel = MakeLabel(this, u"어디로"_s, TransferId::ToLabel);
    QPushButton* switchButton = MakeButton(this, TransferId::SwitchWindow, u"창 전환"_s);
    grid->addWidget(m_fromLabel, row, 0);
    grid->addWidget(m_from, row++, 1);
    grid->addWidget(m_toLabel, row, 0);
    grid->addWidget(m_to, row, 1);
    grid->addWidget(switchButton, row++, 2);

    // Property.
    m_property = new QComboBox(this);
    SetId(m_property, TransferId::Property);
    grid->addWidget(MakeLabel(this, u"속성"_s), row, 0);
    grid->addWidget(m_property, row++, 1);

    // Card installments.
    m_installment = new QComboBox(this);
    SetId(m_installment, TransferId::Installment);
    m_rate = new QLineEdit(this);
    SetId(m_rate, TransferId::Rate);
    m_rate->setAlignment(Qt::AlignRight);
    m_rate->setFixedWidth(m_rate->fontMetrics().horizontalAdvance(u"00.00"_s) + 16);
    m_installmentLabel = MakeLabel(this, u"카드할부"_s, TransferId::InstallmentLabel);
    m_rateLabel = MakeLabel(this, u"할부수수료"_s, TransferId::RateLabel);
    m_rateUnit = MakeLabel(this, u"%"_s, TransferId::RateUnit);
    auto* instRow = new QHBoxLayout;
    instRow->addWidget(m_installment, 1);
    instRow->addWidget(m_rateLabel);
    instRow->addWidget(m_rate);
    instRow->addWidget(m_rateUnit);
    grid->addWidget(m_installmentLabel, row, 0);
    grid->addLayout(instRow, row++, 1, 1, 2);

    // Fee.
    m_fee = new CDbEdit(this);
    SetId(m_fee, TransferId::Fee);
    m_fee->setAlignment(Qt::AlignRight);
    m_feeLabel = MakeLabel(this, u"수수료"_s, TransferId::FeeLabel);
    grid->addWidget(m_feeLabel, row, 0);
    grid->addWidget(m_fee, row++, 1);
    grid->setColumnStretch(1, 1);
    // row is now one past the last used row. This empty row takes the spare height, which keeps
    // the fields together at the top.
    grid->setRowStretch(row, 1);

    // Frequent entries.
    auto* right = new QVBoxLayout;
    right->addWidget(MakeLabel(this, u"자주 쓰는 거래 내역 (F1, F2~F10으로 선택가능) :"_s, TransferId::TemplatesLabel));
    m_templates = new QListWidget(this);
    SetId(m_templates, TransferId::Templates);
    m_templates->setMinimumWidth(260);
    right->addWidget(m_templates, 1);
    auto* tplButtons = new QHBoxLayout;
    QPushButton* up = MakeButton(this, TransferId::TemplateUp, u"↑"_s);
    QPushButton* down = MakeButton(this, TransferId::TemplateDown, u"↓"_s);
    for (QPushButton* b : {up, down})
        b->setFixedWidth(b->fontMetrics().horizontalAdvance(u"↑"_s) + 24);
    QPushButton* saveTpl = MakeButton(this, TransferId::SaveTemplate, u"자주쓰는 거래 저장"_s);
    QPushButton* editTpl = MakeButton(this, TransferId::EditTemplate, u"수정"_s);
    QPushButton* deleteTpl = MakeButton(this, TransferId::DeleteTemplate, u"삭제"_s);
    for (QPushButton* b : {saveTpl, editTpl, deleteTpl})
        b->setMinimumWidth(b->fontMetrics().horizontalAdvance(b->text()) + 24);
    tplButtons->addWidget(up);
    tplButtons->addWidget(down);
    tplButtons->addStretch(1);
    tplButtons->addWidget(saveTpl);
    tplButtons->addWidget(editTpl);
    tplButtons->addWidget(deleteTpl);
    right->addLayout(tplButtons);

    auto* columns = new QHBoxLayout;
    columns->addLayout(grid, 3);
    columns->addSpacing(8);
    columns->addLayout(right, 2);

    // Bottom buttons.
    QPushButton* help = MakeButton(this, TransferId::Help, u"? (도움말)"_s);
    QPushButton* saveAgain = MakeButton(this, TransferId::SaveAgain, u"저장후 다시 입력"_s);
    QPushButton* save = MakeButton(this, TransferId::Save, u"저 장"_s);
    QPushButton* close = MakeButton(this, TransferId::Close, u"닫기"_s);
    // Enter thus means save and go on with another entry, as OnOK does too.
    saveAgain->setDefault(true);
    saveAgain->setMinimumWidth(saveAgain->fontMetrics().horizontalAdvance(saveAgain->text()) + 24);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(help);
    bottom->addStretch(1);
    bottom->addWidget(saveAgain);
    bottom->addWidget(save);
    bottom->addWidget(close);

    auto* outer = new QVBoxLayout(this);
    outer->addLayout(columns, 1);
    outer->addLayout(bottom);
    // It opens no wider than a screen of 800 pixels holds, window frame
    // included; the user may widen it.
    resize(std::max(minimumSizeHint().width(), std::min(sizeHint().width(), kOpeningWidth)), sizeHint().height());

    // Single-shot timers of 50 ms: the focus moves after the key or combo event that asked for it
    // has been dealt with.
    m_timer100 = new QTimer(this);
    m_timer101 = new QTimer(this);
    for (QTimer* t : {m_timer100, m_timer101}) {
        t->setSingleShot(true);
        t->setInterval(50);
    }
    connect(m_timer100, &QTimer::timeout, this, [this] { OnFocusTimer(100); });
    connect(m_timer101, &QTimer::timeout, this, [this] { OnFocusTimer(101); });

    connect(pickDate, &QPushButton::clicked, this, [this] { PickDate(); });
    connect(back, &QPushButton::clicked, this, [this] { StepDate(-1); });
    connect(forward, &QPushButton::clicked, this, [this] { StepDate(1); });
    connect(pickItem, &QPushButton::clicked, this, [this] { PickCategory(); });
    connect(m_quick, &QPushButton::clicked, this, [this] { QuickCategoryMenu(); });
    connect(memoButton, &QPushButton::clicked, this, [this] { EditMemo(); });
    connect(switchButton, &QPushButton::clicked, this, [this] { SwitchToAccounts(); });
    // activated fires only when the user chooses. Code that calls setCurrentIndex must call
    // OnFromAccountChanged itself, as SelectAccount does, or the instalment controls keep the
    // state of the former account.
    connect(m_from, &QComboBox::activated, this, [this] { OnFromAccountChanged(); });
    connect(m_to, &QComboBox::activated, this, [this] { OnToAccountChanged(); });
    // Selecting a row applies its template at once. Code that rebuilds or reorders the list
    // therefore holds a QSignalBlocker, or the entry being typed would be overwritten.
    connect(m_templates, &QListWidget::itemSelectionChanged, this, [this] {
        if (!m_templates->signalsBlocked())
            ApplyTemplate();
    });
    connect(up, &QPushButton::clicked, this, [this] { MoveTemplateUp(); });
    connect(down, &QPushButton::clicked, this, [this] { MoveTemplateDown(); });
    connect(saveTpl, &QPushButton::clicked, this, [this] { SaveTemplate(); });
    connect(editTpl, &QPushButton::clicked, this, [this] { EditTemplate(); });
    connect(deleteTpl, &QPushButton::clicked, this, [this] { DeleteTemplate(); });
    connect(help, &QPushButton::clicked, this, [] { ShowHelp(3); });
    connect(saveAgain, &QPushButton::clicked, this, [this] { SaveEntry(); });
    connect(save, &QPushButton::clicked, this, [this] { SaveAndClose(); });
    connect(close, &QPushButton::clicked, this, [this] { OnCancel(); });
    // The key that comes with the signal is the low category's key.
    connect(m_memo, &CEdit_Auto::autoCompletePicked, this, [this](int key) { OnCategoryPicked(key); });

    // Keys act on their release: every control reports its releases here.
    installEventFilter(this);
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
}

// ---- opening ---------------------------------------------------------------------------------

bool CDlgTransfer::OnInitDialog()
{
    // The order of the steps below counts: the property and account lists must be filled before
    // anything is selected in them, and the record, preset category or last account comes after
    // the default selections it replaces.
    CDialog::OnInitDialog();
    if (g_lastPosition != QPoint(-1, -1)) {
        // The remembered place is the client area's, kept and restored as
        // such: the window manager's frame is not known yet here.
        const QRect client(g_lastPosition, size());
        // The frame is added so that the title bar is kept on the screen as well, then taken off
        // again. With margins of 8 left and 30 top, a client corner at (-20, 5) gives a frame
        // corner at (-28, -25); if the clamp moves that to (0, 0), the client goes to (8, 30).
        const QMargins margins = FrameMargins(this);
        const QRect r = ClampRectToScreen(client.marginsAdded(margins));
        setGeometry(QRect(r.topLeft() + QPoint(margins.left(), margins.top()), size()));
    }
    m_bWriteAgain = true;

    // Disabling a combo is more than looks: ReadEntry returns -1 for a disabled account, so an
    // income has no source account and an expense no target account.
    switch (m_nType) {
    case Code(TransferType::Income):
        setWindowTitle(u"수입 입력"_s);
        m_from->setEnabled(false);
        m_fromLabel->setEnabled(false);
        m_toLabel->setText(u"수입계좌"_s);
        break;
    case Code(TransferType::Expense):
        setWindowTitle(u"지출 입력"_s);
        m_to->setEnabled(false);
        m_fromLabel->setText(u"지출계좌"_s);
        m_toLabel->setEnabled(false);
        break;
    default:
        setWindowTitle(u"계좌이체 입력"_s);
        break;
    }
    // Cleared first because FillPropertyCombo only appends.
    m_property->clear();
    FillPropertyCombo(m_property, m_nType);
    if (m_nType != Code(TransferType::Expense))
        EnableInstallment(false);
    if (m_nType == Code(TransferType::Income)) {
        m_feeLabel->setEnabled(false);
        m_fee->setEnabled(false);
    }

    // A preset date outside the calendar counts as none.
    if (m_nYear == -1 || !QDate(m_nYear, m_nMonth, m_nDay).isValid()) {
        const QDate today = Today();
        m_nYear = today.year();
        m_nMonth = today.month();
        m_nDay = today.day();
    }
    ShowDate();

    // Holds the account kinds by combo index. AccountKind looks them up by position, so this list
    // and the combos must be filled together and the combos never reordered on their own.
    m_accountKinds.clear();
    if (AccountDao::FillAccountCombos(m_from, m_to, &m_accountKinds, nullptr) <= 0 || m_from->count() == 0) {
        m_bNoAccount = true;
        AppMessageBox(u"계정이 하나도 없습니다. 적어도 하나는 있어야 합니다. 계정설정 화면으로 이동합니다."_s);
        // Queued because the dialog is still being initialised here; it closes once its event loop
        // runs. Until then m_bNoAccount makes SaveEntry return without doing anything.
        QMetaObject::invokeMethod(this, [this] { EndDialog(IDCANCEL); }, Qt::QueuedConnection);
        screens::Shell().PostCommand(screens::cmd::PanelAccounts);
        return true;
    }
    // A single account is chosen at once. With several, none is, which lets an unforced
    // SelectAccount see that the user has not chosen yet.
    for (QComboBox* c : {m_from, m_to})
        c->setCurrentIndex(c->count() == 1 ? 0 : -1);

    m_property->setCurrentIndex(m_property->count() > 0 ? 0 : -1);
    // setCurrentIndex above does not emit activated, so the instalment controls are brought in
    // line with the preselected account here.
    OnFromAccountChanged();

    m_installment->clear();
    // The item data is the number of months, 0 for payment in one sum. SaveEntry builds a schedule
    // only from 2 months up.
    m_installment->addItem(u"일시불"_s, 0);
    for (int n = 2; n <= 49; ++n)
        m_installment->addItem(FormatString(u"%02d 개월 할부"_s, n), n);
    m_installment->setCurrentIndex(0);

    if (IsEditMode()) {
        setWindowTitle(windowTitle() + u" 수정"_s);
        _tagTransfer t;
        if (TransferDao::GetTransfer(m_nKey, t)) {
            // ReadEntry takes the months and rate of an edited record from this copy and not from
            // the disabled controls, so an update writes them back unchanged.
            m_stored = t;
            ShowEntry(t, false);
        }
        // Although disabled, the field still holds the stored fee shown by ShowEntry, and
        // ReadEntry passes it on with the update.
        m_fee->setEnabled(false);
        // The months and rate of a stored purchase stay as they are: its
        // schedule was written with them.
        EnableInstallment(false);
    } else if (m_nLowKey >= 0) {
        // Opened with a preset category: its default account and property are filled in. The
        // account is not forced, so the only account, already selected above, stays.
        int accountKey = -1, property = -1;
        if (ItemDao::GetItem(m_nLowKey, &m_nHighKey, &m_strHighName, &m_strLowName, &accountKey, &property)) {
            m_highName->setText(m_strHighName);
            m_lowName->setText(m_strLowName);
            SelectAccount(accountKey, false);
            SelectProperty(property);
        } else {
            // A key that is not found counts as no category, so it cannot be saved with the entry.
            m_nHighKey = m_nLowKey = -1;
        }
    } else {
        // Without a category the account last used by the current user is offered. If that account
        // is no longer in the list, SelectAccount leaves the selection as it is. Transfers
        // remember no account.
        if (m_nType == Code(TransferType::Income)) {
            SetUserSection(lastIncomeAccount);
            SelectAccount(lastIncomeAccount.Get(), true);
        } else if (m_nType == Code(TransferType::Expense)) {
            SetUserSection(lastPayAccount);
            SelectAccount(lastPayAccount.Get(), true);
        }
    }

    // Opens with no template selected, so none is applied until the user picks one.
    FillTemplateList(-1);
    FocusLater(bTransMoneyFocus.Get() == 1);
    m_memo->transferType = m_nType;
    // A suggestion popup that already exists is switched to this dialog's type too; none is
    // created here.
    if (CNacWnd* popup = CNacWnd::Existing())
        popup->transactionType = m_nType;
    m_memo->enabled = bUseItemAutocomp.Get() == 1 ? 1 : 0;
    GetFontManager().ApplyFont(this);
    return true;
}

// Must follow each change of m_nYear, m_nMonth and m_nDay: ReadEntry and StepDate read the fields,
// not the members, so a change that is not shown is not saved.
void CDlgTransfer::ShowDate()
{
    m_year->setText(QString::number(m_nYear));
    m_month->setText(QString::number(m_nMonth));
    m_day->setText(QString::number(m_nDay));
}

// ---- reading and showing a record ------------------------------------------------------

int CDlgTransfer::AccountKind(int comboIndex) const
{
    // No selection (-1) or an index past the list gives -1 instead of reading outside it.
    return comboIndex >= 0 && comboIndex < m_accountKinds.size() ? m_accountKinds[comboIndex] : -1;
}

bool CDlgTransfer::InstallmentAllowed() const
{
    // Only a new expense paid from a credit card is bought in installments.
    return m_nType == Code(TransferType::Expense) && !IsEditMode() && m_from->currentIndex() >= 0
        && AccountKind(m_from->currentIndex()) == Code(AccountTypeCode::CreditCard);
}

// The enabled state of the combo, set by EnableInstallment, is itself the flag. ReadEntry relies
// on it, so it must be up to date before an entry is read.
bool CDlgTransfer::InstalmentEnabled() const { return m_installment->isEnabled(); }

// Builds a record from what the controls show, checking nothing; the checks are in SaveEntry. The
// key is left unset, so an update has to fill it in. The category comes from m_nLowKey and not
// from the name fields.
_tagTransfer CDlgTransfer::ReadEntry()
{
    _tagTransfer t;
    t.year = m_year->text().toInt();
    t.month = m_month->text().toInt();
    t.day = m_day->text().toInt();
    t.item = m_nLowKey;
    t.memo = m_memo->text();
    t.from = m_from->isEnabled() ? ComboData(m_from) : -1;
    t.to = m_to->isEnabled() ? ComboData(m_to) : -1;
    t.money = ParseDouble(m_amount->text());
    t.type = m_nType;
    t.property = ComboData(m_property);
    if (IsEditMode()) {
        t.halbu = m_stored.halbu;
        t.halburate = m_stored.halburate;
        // Unlike the months and rate, the card mark follows the account chosen now, so moving an
        // edited expense between a card and another account updates it.
        t.card = m_nType == Code(TransferType::Expense) && AccountKind(m_from->currentIndex()) == Code(AccountTypeCode::CreditCard) ? 1 : 0;
    } else if (m_nType == Code(TransferType::Expense) && InstalmentEnabled()) {
        // Three cases result for a new entry: a card expense in one sum has card 1 and halbu 0,
        // one over 3 months has card 1 and halbu 3, and an entry without a card has card 0 and
        // halbu -1.
        t.halbu = ComboData(m_installment);
        t.halburate = m_rate->text();
        t.card = 1;
    } else {
        t.halbu = -1;
        t.halburate.clear();
        t.card = 0;
    }
    t.fee = ParseDouble(m_fee->text());
    return t;
}

// Keeps both keys and both names in step. A negative or unknown key clears all four, so a name
// never stands there without its key. Account and property are left to the caller.
void CDlgTransfer::SetCategory(int lowKey)
{
    int highKey = -1;
    QString highName, lowName;
    if (lowKey >= 0 && ItemDao::GetItem(lowKey, &highKey, &highName, &lowName, nullptr)) {
        m_nLowKey = lowKey;
        m_nHighKey = highKey;
        m_highName->setText(highName);
        m_lowName->setText(lowName);
    } else {
        m_nLowKey = m_nHighKey = -1;
        m_highName->clear();
        m_lowName->clear();
    }
}

// Puts a record into the controls, for an edited transaction as well as for a template. The
// category's default account and property are set first and the record's own values after them; in
// the other order the defaults would cover the record. forceAccount lets the category's default
// replace an account already chosen.
void CDlgTransfer::ShowEntry(const _tagTransfer& t, bool forceAccount)
{
    // A record without a real date, such as month 0, leaves the shown date alone.
    if (QDate(t.year, t.month, t.day).isValid()) {
        m_nYear = t.year;
        m_nMonth = t.month;
        m_nDay = t.day;
        ShowDate();
    }
    SetCategory(t.item);
    // Not when editing: a stored transaction must show its own account and property, not the
    // present defaults of its category.
    if (!IsEditMode() && m_nLowKey >= 0) {
        int accountKey = -1, property = -1;
        ItemDao::GetItem(m_nLowKey, nullptr, nullptr, nullptr, &accountKey, &property);
        SelectAccount(accountKey, forceAccount);
        SelectProperty(property);
    }
    m_memo->setText(t.memo);
    // A memo with line breaks is locked in this one-line field; it can then be changed only
    // through EditMemo.
    m_memo->setEnabled(!t.memo.contains(u'\r') && !t.memo.contains(u'\n'));
    SelectComboByData(m_from, t.from);
    SelectComboByData(m_to, t.to);
    // A zero amount is shown as an empty field, ready for typing.
    m_amount->setText(t.money == 0 ? QString() : FormatMoney(t.money));
    SelectProperty(t.property);
    SelectComboByData(m_installment, t.halbu);
    m_rate->setText(t.halburate);
    m_fee->setText(FormatMoney(t.fee));
    // The selection of the account by code emitted no activated signal, so the instalment controls
    // are set again here. When editing they stay disabled.
    if (!IsEditMode())
        OnFromAccountChanged();
}

// ---- accounts, property, focus ---------------------------------------------------------------

void CDlgTransfer::SelectAccount(int accountKey, bool force)
{
    // The account a category presets is the source of an expense and the target of an income or a
    // transfer.
    QComboBox* combo = m_nType == Code(TransferType::Expense) ? m_from : m_to;
    // Unforced, this only fills a gap: an account already chosen is kept.
    if (!force && combo->currentIndex() >= 0)
        return;
    // A negative key (no default account) or one missing from the list changes nothing, not even
    // when forced.
    const int index = combo->findData(accountKey);
    if (accountKey < 0 || index < 0)
        return;
    combo->setCurrentIndex(index);
    OnFromAccountChanged();
}

void CDlgTransfer::SelectProperty(int code)
{
    // A negative code means there is no default property; the current choice stays.
    if (code < 0)
        return;
    SelectComboByData(m_property, code);
}

void CDlgTransfer::EnableInstallment(bool on)
{
    for (QWidget* w : std::initializer_list<QWidget*>{m_installment, m_rate, m_rateLabel, m_installmentLabel, m_rateUnit})
        w->setEnabled(on);
}

void CDlgTransfer::OnFromAccountChanged()
{
    // Runs after a choice by the user and after one made by code. The second part moves the focus,
    // which OnCategoryPicked prevents by clearing m_bAccountFocus for the time of its call.
    EnableInstallment(InstallmentAllowed());
    if (m_bAccountFocus)
        FocusByMemoRule();
}

void CDlgTransfer::OnToAccountChanged()
{
    if (m_bAccountFocus)
        FocusByMemoRule();
}

void CDlgTransfer::FocusByMemoRule()
{
    // With a memo already written, or with the setting on, the amount is next; otherwise the memo.
    FocusLater(!m_memo->text().isEmpty() || bTransMoneyFocus.Get() == 1);
}

void CDlgTransfer::FocusLater(bool toAmount)
{
    // Both timers are stopped first, so the last request wins: a move to the memo followed within
    // 50 ms by one to the amount ends in the amount only.
    m_timer100->stop();
    m_timer101->stop();
    (toAmount ? m_timer100 : m_timer101)->start();
}

void CDlgTransfer::OnFocusTimer(int id)
{
    // The text is selected along with the focus, so typing replaces what is there.
    if (id == 100) {
        m_timer100->stop();
        m_amount->setFocus();
        m_amount->selectAll();
    } else {
        m_timer101->stop();
        m_memo->setFocus();
        if (!m_memo->text().isEmpty())
            m_memo->selectAll();
    }
}

// ---- category ---------------------------------------------------------------------------------

void CDlgTransfer::PickCategory()
{
    screens::PickedCategory picker;
    if (!screens::PickCategory(this, ItemKindOf(m_nType), picker))
        return;
    m_nHighKey = picker.highKey;
    m_nLowKey = picker.lowKey;
    m_highName->setText(picker.highName);
    m_lowName->setText(picker.lowName);
    // Starting at -1 makes a failed lookup harmless: SelectProperty and SelectAccount ignore
    // negative values.
    int accountKey = -1, property = -1;
    ItemDao::GetItem(m_nLowKey, nullptr, nullptr, nullptr, &accountKey, &property);
    SelectProperty(property);
    // Forced, because the user picked this category on purpose: its default account replaces the
    // one shown.
    SelectAccount(accountKey, true);
    FocusByMemoRule();
    if (bUseItemAutocomp.Get() == 1)
        LoadItemAutoComp(m_nType);
}

// Opens the menu at the upper right corner of its button, also when called by F11. The category is
// looked up completely before anything is changed, so a cancelled menu or a failed lookup leaves
// the entry as it was.
void CDlgTransfer::QuickCategoryMenu()
{
    int key = -1;
    const QPoint at = m_quick->mapToGlobal(QPoint(m_quick->width(), 0));
    if (!ItemDao::ShowQuickItemMenu(&key, ItemKindOf(m_nType), at, this))
        return;
    int highKey = -1, accountKey = -1, property = -1;
    QString highName, lowName;
    if (!ItemDao::GetItem(key, &highKey, &highName, &lowName, &accountKey, &property))
        return;
    m_nLowKey = key;
    m_nHighKey = highKey;
    m_highName->setText(highName);
    m_lowName->setText(lowName);
    SelectAccount(accountKey, true);
    SelectProperty(property);
    FocusByMemoRule();
}

// Takes over the category of a suggestion picked in the memo field. More careful than the other
// two ways of picking: the account is filled only if none is chosen, and the focus stays where the
// user is typing.
void CDlgTransfer::OnCategoryPicked(int lowKey)
{
    int highKey = -1, accountKey = -1, property = -1;
    QString highName, lowName;
    if (!ItemDao::GetItem(lowKey, &highKey, &highName, &lowName, &accountKey, &property))
        return;
    m_nLowKey = lowKey;
    m_nHighKey = highKey;
    m_highName->setText(highName);
    m_lowName->setText(lowName);
    SelectProperty(property);
    // SelectAccount ends in OnFromAccountChanged, which would send the focus to the amount as soon
    // as the memo has text. The flag must be true again afterwards, or later account choices no
    // longer move the focus.
    m_bAccountFocus = false;
    SelectAccount(accountKey, false);
    m_bAccountFocus = true;
}

// ---- date, memo, accounts panel ---------------------------------------------------------

void CDlgTransfer::PickDate()
{
    // The dialog works on its own copy of the date; the members change only after OK and only for
    // a real calendar date, so 30 February is ignored.
    CDlgCal cal(this);
    cal.m_nYear = m_nYear;
    cal.m_nMonth = m_nMonth;
    cal.m_nDay = m_nDay;
    if (cal.DoModal() != IDOK)
        return;
    if (!QDate(cal.m_nYear, cal.m_nMonth, cal.m_nDay).isValid())
        return;
    m_nYear = cal.m_nYear;
    m_nMonth = cal.m_nMonth;
    m_nDay = cal.m_nDay;
    ShowDate();
}

void CDlgTransfer::StepDate(int days)
{
    // Starts from the date on screen. QDate handles month ends and leap years: one day after 28
    // February 2024 is 29 February, and one day after 31 December is 1 January of the next year.
    const QDate shown(m_year->text().toInt(), m_month->text().toInt(), m_day->text().toInt());
    if (!shown.isValid())
        return;
    const QDate next = shown.addDays(days);
    // At either end of the calendar the date stays.
    if (!next.isValid() || next < kFirstDate || next > kLastDate)
        return;
    m_nYear = next.year();
    m_nMonth = next.month();
    m_nDay = next.day();
    ShowDate();
}

void CDlgTransfer::EditMemo()
{
    // The memo dialog writes to this local copy, and only on OK, so cancelling leaves the field
    // untouched.
    QString memo = m_memo->text();
    CTRMemoDlg dlg(&memo, this);
    if (dlg.DoModal() != IDOK)
        return;
    m_memo->setText(memo);
    m_memo->setEnabled(!memo.contains(u'\r') && !memo.contains(u'\n'));
}

// Closes as cancelled, so what was typed is dropped, and then posts the command that shows the
// accounts panel.
void CDlgTransfer::SwitchToAccounts()
{
    EndDialog(IDCANCEL);
    screens::Shell().PostCommand(screens::cmd::PanelAccounts);
}

// ---- keys ---------------------------------------------------------------------------------------

void CDlgTransfer::keyPressEvent(QKeyEvent* event)
{
    // A held Enter must not save entry after entry.
    if (event->isAutoRepeat() && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        event->accept();
        return;
    }
    CDialog::keyPressEvent(event);
}

// Sees the events of the dialog and its controls before they do; returning true keeps an event
// from its receiver. Repeated Enter presses are stopped here for a focused control, such as a
// button.
bool CDlgTransfer::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        if (k->isAutoRepeat() && (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter))
            return true;
    }
    if (event->type() == QEvent::KeyRelease) {
        auto* k = static_cast<QKeyEvent*>(event);
        // While a key is held, repeated releases may arrive too. They never trigger an action, so
        // holding F12 moves the date by one day, at the real release. Those of the function keys
        // are swallowed, the others passed on.
        if (k->isAutoRepeat())
            return k->key() >= Qt::Key_F1 && k->key() <= Qt::Key_F12;
        if (HandleKeyRelease(watched, k->key(), k->modifiers()))
            return true;
    }
    return CDialog::eventFilter(watched, event);
}

// Carries out the shortcut of a released key and returns true if the key is used up. The date
// steps and the quick menu are queued, so the event filter has returned before they run; the menu
// would otherwise wait for the user inside it.
bool CDlgTransfer::HandleKeyRelease(QObject* watched, int key, Qt::KeyboardModifiers mods)
{
    switch (key) {
    case Qt::Key_PageDown:
        FocusLater(true);
        return true;
    case Qt::Key_PageUp:
        m_memo->setFocus();
        return true;
    case Qt::Key_F12:
        // F12 goes a day forward, Ctrl+F12 a day back.
        if (mods & Qt::ControlModifier)
            QMetaObject::invokeMethod(this, [this] { StepDate(-1); }, Qt::QueuedConnection);
        else
            QMetaObject::invokeMethod(this, [this] { StepDate(1); }, Qt::QueuedConnection);
        return true;
    case Qt::Key_F11:
        QMetaObject::invokeMethod(this, [this] { QuickCategoryMenu(); }, Qt::QueuedConnection);
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down: {
        // The arrows walk through the templates only from the amount, or from the memo while
        // suggestions are off; with suggestions on, they are left to the memo field. Elsewhere, as
        // in the combos, they keep their usual meaning.
        const bool inAmount = watched == m_amount;
        const bool inMemo = watched == m_memo && bUseItemAutocomp.Get() != 1;
        if (!inAmount && !inMemo)
            return false;
        const int n = m_templates->count();
        if (n == 0)
            return true;
        const int cur = m_templates->currentRow();
        const bool selected = cur >= 0 && m_templates->item(cur)->isSelected();
        // Wraps around at both ends. With 5 templates, Down on row 4 goes to 0 and Up on row 0
        // goes to 4; with none selected, Down starts at 0 and Up at 4.
        int next;
        if (key == Qt::Key_Down)
            next = (!selected || cur >= n - 1) ? 0 : cur + 1;
        else
            next = (!selected || cur <= 0) ? n - 1 : cur - 1;
        SelectTemplate(next, true);
        return true;
    }
    default:
        // F1 to F10 stand for rows 0 to 9. A key without a template does nothing but is still used
        // up.
        if (key >= Qt::Key_F1 && key <= Qt::Key_F10) {
            const int position = key - Qt::Key_F1;
            if (m_templates->count() > position)
                SelectTemplate(position, true);
            return true;
        }
        return false;
    }
}

// ---- saving ------------------------------------------------------------------------------------

void CDlgTransfer::OnOK() { SaveEntry(); }

// Saves in the same way as SaveEntry, which closes the dialog with IDOK in both cases. Only
// m_bWriteAgain differs, so opening the dialog again for the next entry is up to its caller.
void CDlgTransfer::SaveAndClose()
{
    m_bWriteAgain = false;
    SaveEntry();
}

// Checks the entry, writes it, then remembers it and closes. Each return before the end leaves the
// dialog open with its input. Use count, last account and position are updated only after the
// write has succeeded.
void CDlgTransfer::SaveEntry()
{
    if (m_bNoAccount)
        return;
    // Enter that picked a suggestion must not also save.
    const qint64 pick = CNacWnd::PickTime();
    // Enter within 200 ms of a pick is ignored: a pick at 1000 and a save at 1150 gives 150 and
    // stops, a save at 1300 goes through. A negative difference, as after the clock was set back,
    // does not block saving.
    const qint64 since = Now().toMSecsSinceEpoch() - pick;
    if (pick > 0 && since >= 0 && since < 200)
        return;

    // The amount and the fee keep the amount rule before anything else.
    const struct {
        CDbEdit* edit;
        QString name;
    } amounts[] = {{m_amount, u"금액"_s}, {m_fee, u"수수료"_s}};
    for (const auto& a : amounts) {
        if (!IsAmountTextInRange(a.edit->text())) {
            AppMessageBox(AmountOutOfRangeMessage(a.name), MB_OK | MB_ICONWARNING);
            a.edit->setFocus();
            a.edit->selectAll();
            return;
        }
    }

    _tagTransfer t = ReadEntry();
    // With the setting off, a zero amount needs the user's consent; without it the focus returns
    // to the amount and nothing is saved.
    if (bAllowZero.Get() == 0 && t.money == 0 && !AskToAllowZeroAmounts()) {
        FocusLater(true);
        return;
    }

    // Both combos are enabled for a transfer, so -1 here means that nothing was chosen.
    if (t.type == Code(TransferType::Transfer)) {
        if (t.from < 0 || t.to < 0) {
            AppMessageBox(u"계정을 지정하지 않았습니다."_s);
            return;
        }
        if (t.from == t.to) {
            AppMessageBox(u"같은 계정끼리 이체는 불가능합니다.."_s);
            return;
        }
    }

    if (IsEditMode()) {
        // ReadEntry sets no key, and the update needs it to find its record. The instalment
        // calculation below is for new entries only, so an edited amount is written as typed.
        t.key = m_nKey;
        if (!TransferDao::UpdateTransfer(t)) {
            AppMessageBox(u"거래 수정에 실패하였습니다."_s);
            return;
        }
    } else {
        const bool instalment = t.type == Code(TransferType::Expense) && t.card && t.halbu >= 2;
        QString title;
        double monthly = 0;
        // The full price has to be kept here, because t.money is replaced by the first payment
        // further down.
        const double total = t.money;
        if (instalment) {
            // An instalment needs a title for its schedule, so an empty memo takes the name of the
            // low category, if there is one.
            if (t.memo.isEmpty()) {
                QString lowName;
                if (t.item >= 0)
                    ItemDao::GetItem(t.item, nullptr, nullptr, &lowName, nullptr);
                t.memo = lowName;
            }
            // Taken before the suffix is added: the schedule gets the plain title, while only this
            // first transaction is marked as 1 of n.
            title = t.memo;
            // For 3 months at a rate of 5 the suffix begins with 1/3 and ends with 5%, the total
            // standing between them; the doubled percent sign in the format prints one.
            const QString suffix = FormatString(u"(1/%d개월 %s %s%%)"_s, t.halbu, FormatMoney(total), t.halburate);
            monthly = InstalmentPrincipal(total, t.halbu);
            // Both month counts are the same since nothing has been paid yet. By the formula in
            // kInstalmentNote, 300,000 over 3 months at 12% bears a first interest of 300,000 *
            // 3/3 * 0.12 / 12 = 3,000, added to the monthly share of the price.
            const double first = InstalmentPayment(monthly, total, t.halbu, t.halbu, t.halburate);
            t.memo += suffix;
            t.money = first;
            const QString question = FormatString(u"%s\n\n첫 달 지출금액은 %s 으로 자동계산되었습니다. 입력하겠습니까?"_s,
                                                  kInstalmentNote, FormatMoney(first));
            // Saying no is without effect on the form: memo and amount were changed in the local
            // record only.
            if (AppMessageBox(question, MB_YESNO | MB_ICONQUESTION) != IDYES)
                return;
        }
        m_dLastFee = t.fee;
        // The transaction, its fee row and its schedule are written together
        // or not at all.
        const bool ok = instalment ? AutoDao::InsertInstalmentPurchase(t, title, monthly, total)
                                   : TransferDao::InsertTransfer(t);
        if (!ok) {
            AppMessageBox(u"거래입력에 실패하였습니다."_s);
            return;
        }
    }

    // Passes the account on the side that SelectAccount presets: the source of an expense,
    // otherwise the target.
    if (m_nLowKey >= 0)
        ItemDao::IncrementUse(m_nLowKey, t.type == Code(TransferType::Expense) ? t.from : t.to, t.property);

    // Left for the caller to read after IDOK. For an instalment purchase m_savedEntry holds what
    // was written, that is the first payment and the memo with its suffix, not the amount typed.
    m_nYear = t.year;
    m_nMonth = t.month;
    m_nDay = t.day;
    m_strHighName = m_highName->text();
    m_strLowName = m_lowName->text();
    m_savedEntry = t;

    // Written only when it changes: entry after entry from one account
    // costs no settings write.
    if (t.type == Code(TransferType::Income) && t.to >= 0) {
        SetUserSection(lastIncomeAccount);
        if (lastIncomeAccount.Get() != t.to)
            lastIncomeAccount.Set(t.to);
    } else if (t.type == Code(TransferType::Expense) && t.from >= 0) {
        SetUserSection(lastPayAccount);
        if (lastPayAccount.Get() != t.from)
            lastPayAccount.Set(t.from);
    }

    // geometry() leaves out the window frame, which matches how OnInitDialog restores the place. A
    // cancelled dialog does not change it.
    g_lastPosition = geometry().topLeft();
    EndDialog(IDOK);
}

// ---- frequent entries -------------------------------------------------------------------------

void CDlgTransfer::FillTemplateList(int select)
{
    // Blocked because clearing the list and setting the row would otherwise count as a selection
    // and apply a template over the current entry.
    const QSignalBlocker block(m_templates);
    m_templates->clear();
    std::vector<InputListEntry> entries;
    InputDao::LoadInputList(m_nType, entries);
    int position = 1;
    for (const InputListEntry& e : entries) {
        // The number is the place in the list, counted from 1, and not part of the title; it is
        // made anew at each fill. The key in the item data is what identifies the template.
        auto* item = new QListWidgetItem(FormatString(u"%02d %s"_s, position++, e.title), m_templates);
        item->setData(Qt::UserRole, e.key);
    }
    // A row outside the list selects nothing, which callers use on purpose: -1 comes from opening
    // the dialog and from deleting the first row.
    if (select >= 0 && select < m_templates->count())
        m_templates->setCurrentRow(select);
    else
        m_templates->setCurrentRow(-1);
}

// Selects by code with the list's signal blocked, so the template is applied once, by the call
// below. It does not depend on the selection changing: pressing F1 again applies the first
// template again.
void CDlgTransfer::SelectTemplate(int row, bool apply)
{
    {
        const QSignalBlocker block(m_templates);
        m_templates->setCurrentRow(row);
    }
    m_templates->viewport()->update();
    if (apply)
        ApplyTemplate();
}

// Takes the order on screen as the new one, so callers change the list first. After storing, the
// list is loaded again, which renews the numbers and selects the given row.
void CDlgTransfer::StoreTemplateOrder(int select)
{
    std::vector<int> keys;
    for (int i = 0; i < m_templates->count(); ++i)
        keys.push_back(ListWidgetData(m_templates, i));
    // A failure has been shown; the list keeps its order on screen.
    if (!InputDao::UpdateOrder(keys))
        return;
    FillTemplateList(select);
}

void CDlgTransfer::ApplyTemplate()
{
    const int row = m_templates->currentRow();
    // A list can have a current row that is not selected, hence the second test.
    if (row < 0 || !m_templates->item(row)->isSelected())
        return;
    QString datas;
    if (!InputDao::GetDatas(ListWidgetData(m_templates, row), datas))
        return;
    // The template is parsed over the entry as it stands, so a field that ParseDatas does not set
    // keeps what the user has already entered.
    _tagTransfer t = ReadEntry();
    InputDao::ParseDatas(datas, t);
    ShowEntry(t, true);
    FocusLater(true);
}

void CDlgTransfer::SaveTemplate()
{
    // The new template is made from the entry on screen, which itself is neither checked nor saved
    // here.
    const _tagTransfer t = ReadEntry();
    CDlgAddInput dlg(m_nType, t, true, this);
    dlg.m_strCategory = m_lowName->text();
    if (dlg.DoModal() != IDOK)
        return;
    {
        const QSignalBlocker block(m_templates);
        // Appended without a number; StoreTemplateOrder below stores its place at the end and
        // reloads the list with numbers.
        auto* item = new QListWidgetItem(AutoDao::TemplateTitle(dlg.m_strResult), m_templates);
        item->setData(Qt::UserRole, dlg.m_nInputKey);
    }
    StoreTemplateOrder(m_templates->count() - 1);
}

void CDlgTransfer::EditTemplate()
{
    const int row = m_templates->currentRow();
    if (row < 0 || !m_templates->item(row)->isSelected()) {
        AppMessageBox(u"수정할 자주쓰는 거래를 먼저 선택하세요."_s);
        return;
    }
    const int key = ListWidgetData(m_templates, row);
    QString datas;
    if (!InputDao::GetDatas(key, datas))
        return;
    // Starts from an empty record, not from the controls: the stored template is edited, and the
    // entry on screen plays no part.
    _tagTransfer t;
    InputDao::ParseDatas(datas, t);
    CDlgAddInput dlg(m_nType, t, false, this);
    dlg.m_nInputKey = key;
    dlg.m_strTitle = AutoDao::TemplateTitle(datas);
    if (dlg.DoModal() != IDOK)
        return;
    // The place in the list does not change, so only this row's text is renewed, with its number:
    // row 0 shows 01. The blocker keeps the edited template from being applied.
    const QSignalBlocker block(m_templates);
    m_templates->item(row)->setText(FormatString(u"%02d %s"_s, row + 1, AutoDao::TemplateTitle(dlg.m_strResult)));
    m_templates->setCurrentRow(row);
}

void CDlgTransfer::DeleteTemplate()
{
    const int row = m_templates->currentRow();
    if (row < 0 || !m_templates->item(row)->isSelected()) {
        AppMessageBox(u"항목을 선택하세요.."_s);
        return;
    }
    if (AppMessageBox(m_templates->item(row)->text() + u"\n을 정말로 삭제하겠습니까?"_s, MB_YESNO) != IDYES)
        return;
    // The stored template goes first. If that fails, the row stays in the list and still matches
    // the stored data.
    if (!InputDao::DeleteInput(ListWidgetData(m_templates, row)))
        return;
    {
        const QSignalBlocker block(m_templates);
        // takeItem hands the item over to the caller, so it has to be deleted here.
        delete m_templates->takeItem(row);
    }
    // Closes the gap in the numbering and selects the row above. Deleting row 0 passes -1, which
    // selects nothing.
    StoreTemplateOrder(row - 1);
}

void CDlgTransfer::MoveTemplateUp()
{
    const int row = m_templates->currentRow();
    // Covers no current row (-1) as well as the top row, which cannot go higher.
    if (row <= 0 || !m_templates->item(row)->isSelected())
        return;
    {
        const QSignalBlocker block(m_templates);
        // Taking the item out shifts the current row, which without the blocker would apply a
        // neighbouring template in the middle of the move.
        QListWidgetItem* item = m_templates->takeItem(row);
        m_templates->insertItem(row - 1, item);
    }
    StoreTemplateOrder(row - 1);
}

void CDlgTransfer::MoveTemplateDown()
{
    const int row = m_templates->currentRow();
    if (row < 0 || row >= m_templates->count() - 1 || !m_templates->item(row)->isSelected())
        return;
    {
        const QSignalBlocker block(m_templates);
        QListWidgetItem* item = m_templates->takeItem(row);
        // The index counts after the removal: with A, B, C and row 0, taking A leaves B, C, and
        // inserting at 1 gives B, A, C.
        m_templates->insertItem(row + 1, item);
    }
    StoreTemplateOrder(row + 1);
}

// ---- CTRMemoDlg ------------------------------------------------------------------------------

CTRMemoDlg::CTRMemoDlg(QString* memo, QWidget* parent) : CResizingDialog(IDD, parent), m_pMemo(memo)
{
    // m_pMemo points to the caller's string and is not owned, so that string must outlive the
    // dialog. It is read at opening and written on OK.
    setWindowTitle(u"거래 상세 메모"_s);
    m_edit = new QPlainTextEdit(this);
    SetId(m_edit, TRMemoId::Text);
    m_edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QPushButton* ok = MakeButton(this, TRMemoId::Ok, u"확 인"_s);
    QPushButton* cancel = MakeButton(this, TRMemoId::Cancel, u"취 소"_s);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_edit, 1);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(ok);
    row->addWidget(cancel);
    layout->addLayout(row);
    resize(360, 240);
    connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(cancel, &QPushButton::clicked, this, [this] { OnCancel(); });
}

void CTRMemoDlg::SetupAnchors()
{
    AddAnchor(TRMemoId::Text, 14);
    AddAnchor(TRMemoId::Ok, 3);
    AddAnchor(TRMemoId::Cancel, 3);
}

bool CTRMemoDlg::OnInitDialog()
{
    CResizingDialog::OnInitDialog();
    QString text = m_pMemo ? *m_pMemo : QString();
    // Brings all line ends to a single line feed. The pairs must go first: replacing the lone
    // carriage returns before them would turn each pair into two line breaks.
    text.replace(u"\r\n"_s, u"\n"_s);
    text.replace(u'\r', u'\n');
    m_edit->setPlainText(text);
    m_edit->setFocus();
    GetFontManager().ApplyFont(this);
    return true;
}

// The only place that writes to the caller's string; cancelling leaves it as it was, and a null
// pointer is skipped.
void CTRMemoDlg::OnOK()
{
    if (m_pMemo) {
        QString text = m_edit->toPlainText();
        // Pairs are reduced first so that the next step cannot double a carriage return. The memo
        // thus goes back with CR LF line ends, whatever it came with, and those are what lock the
        // one-line field in the transaction dialog.
        text.replace(u"\r\n"_s, u"\n"_s);
        text.replace(u"\n"_s, u"\r\n"_s);
        *m_pMemo = text;
    }
    EndDialog(IDOK);
}

} // namespace sorami::screens
