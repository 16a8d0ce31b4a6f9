/*
 * Runs a dialog that records several expenses in one go, either typed by hand or ticked from
 * fetched phone entries or workbook rows. The grid holds the working data: visible texts sit
 * beside hidden key columns, and saving reads the keys, not the names. Opening the dialog first
 * settles the date, then builds columns, choice lists and rows, in that order, since each step
 * uses the one before. Templates, the context menu and the row buttons edit grid cells, and those
 * that could collide with an open cell editor commit it first. Saving checks the rows, turns them
 * into transfer records and hands them over in a single call; a refusal leaves the dialog open
 * with the grid as it was.
 */
#include "screens/entry/DlgOutgoings.h"

#include "screens/ShellContext.h"
#include "screens/common/AutoCompPopup.h"
#include "screens/common/Fillers.h"
#include "screens/entry/CategoryLookup.h"

#include "DB/AccountDao.h"
#include "DB/InputDao.h"
#include "DB/ItemDao.h"
#include "DB/TransferBatch.h"
#include "DB/UsersDao.h"
#include "DB/autocomp/ItemAutoComp.h"
#include "controls/Appearance.h"
#include "controls/DbEdit.h"
#include "controls/PeriodNav.h"
#include "controls/SmallControls.h"
#include "controls/SmallDialogs.h"
#include "core/Amount.h"
#include "core/AppServices.h"
#include "core/Settings.h"
#include "core/Utility.h"

#include <QApplication>
#include <QDate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace sorami::screens {

namespace {

const QString kCaption = u"소라미2"_s;
// Placeholder shown in the category cell of a new row. Because this text is not empty, code that
// asks whether a row has a category looks at COL_HIGHKEY, which stays empty until one is set.
const QString kNewHigh = u"..."_s;
const QString kSimpleExpense = u"단순 지출"_s;

// The five expense properties the grid offers ("지출 제외" is not one).
const struct {
    // The name is what the cell shows, the code is what lands in COL_PROPERTYCODE and then in the
    // saved record. New rows start with the first pair, written out again where rows are made, so
    // a change to it must be made there too.
    const char16_t* name;
    int code;
} kProperties[] = {{u"단순 지출", 2}, {u"고정 지출", 7}, {u"저축/투자", 8}, {u"실수 지출", 3}, {u"1회성 지출", 4}};

// Wait cursor tied to a scope, so an early return or an exception still restores it. Qt stacks
// override cursors, so each set needs its one restore.
struct Busy {
    Busy() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~Busy() { QApplication::restoreOverrideCursor(); }
};

// Connects the grid's auto-completion cell editor to the popup: its picks
// reach the grid's OnAutoCompletePick.
void ConnectGridAutoComplete(CEditList* grid)
{
    // The guarded pointer lets the handler refer to the grid without keeping a raw pointer in
    // callbacks that the shared popup may hold longer than the grid lives.
    grid->SetAutoCompleteKeyHandler([owner = QPointer<CEditList>(grid)](QLineEdit* edit, int transferType,
                                                                        QKeyEvent* event) {
        const int key = event->key();
        CNacWnd* p = CNacWnd::Instance();
        // Arrow keys move the selection only when the popup is open for this very edit; if it is
        // hidden or serves another field, they are dropped here and do not open it.
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            if (p->isVisible() && p->Target() == edit)
                p->OnAutoCompKey(key);
            return;
        }
        // These keys end or leave the cell edit, so they must not start a new search for
        // suggestions.
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape || key == Qt::Key_PageDown)
            return;
        p->transactionType = transferType;
        // The popup is a single shared instance, so it is pointed at this edit again on each key
        // before the key is passed on. A pick made after the grid is gone finds a null owner and
        // does nothing.
        p->SetTarget(edit, [owner](int lowKey) {
            if (owner)
                owner->OnAutoCompletePick(lowKey);
        });
        p->OnAutoCompKey(key);
    });
}

} // namespace

// Phone entries win over workbook rows: if both pointers are given, the rows are dropped, so at
// most one of m_entries and m_rows is set from here on. With neither, the dialog is for typing.
// The controls are built here, but the grid gets its columns and rows only in OnInitDialog.
CDlgOutgoings::CDlgOutgoings(std::vector<_tagMobileEntry>* entries, CExcelImportData* rows, QWidget* parent)
    : CResizingDialog(IDD, parent), m_entries(entries), m_rows(entries ? nullptr : rows), m_userKey(g_CurrentCoUser)
{
    setWindowTitle(u"여러 지출을 한 번에 입력하기"_s);
    if (m_entries) {
        m_largestMobileIndex = 0;
    } else if (m_rows) {
        // A workbook brings its own user, and its records are saved under that user instead of the
        // current one.
        m_userKey = m_rows->userKey;
    }

    auto* outer = new QVBoxLayout(this);

    // The date, the row buttons, the total and the help.
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(u"날짜 :"_s, this));
    // The date fields are read-only: year, month and day are the real values, and ShowDate copies
    // them into the fields after each change.
    const auto dateEdit = [this](OutgoingsId id, int width) {
        auto* e = new QLineEdit(this);
        SetId(e, id);
        e->setReadOnly(true);
        e->setFixedWidth(width);
        e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return e;
    };
    m_year = dateEdit(OutgoingsId::Year, 52);
    m_month = dateEdit(OutgoingsId::Month, 32);
    m_day = dateEdit(OutgoingsId::Day, 32);
    top->addWidget(m_year);
    top->addWidget(new QLabel(u"년"_s, this));
    top->addWidget(m_month);
    top->addWidget(new QLabel(u"월"_s, this));
    top->addWidget(m_day);
    top->addWidget(new QLabel(u"일"_s, this));
    QPushButton* pick = MakeButton(this, OutgoingsId::PickDate, u".."_s);
    QPushButton* back = MakeButton(this, OutgoingsId::PrevDay, u"<"_s);
    QPushButton* forward = MakeButton(this, OutgoingsId::NextDay, u">"_s);
    for (QPushButton* b : {pick, back, forward}) {
        b->setFixedWidth(28);
        top->addWidget(b);
    }
    top->addSpacing(12);
    QPushButton* add = MakeButton(this, OutgoingsId::Add, u"지출 추가"_s);
    QPushButton* remove = MakeButton(this, OutgoingsId::Remove, u"지출 삭제"_s);
    top->addWidget(add);
    top->addWidget(remove);
    top->addStretch(1);
    top->addWidget(new QLabel(u"총지출액 :"_s, this));
    m_total = new CDbEdit(this);
    SetId(m_total, OutgoingsId::Total);
    m_total->setReadOnly(true);
    m_total->setEnabled(false);
    m_total->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_total->setFixedWidth(120);
    top->addWidget(m_total);
    outer->addLayout(top);

    // The grid and the templates beside it.
    auto* middle = new QHBoxLayout;
    m_grid = new CEditList(this);
    SetId(m_grid, OutgoingsId::Grid);
    // The memo cell proposes categories through the suggestion popup.
    ConnectGridAutoComplete(m_grid);
    // Three quarters of the width for the grid, whose columns take 780
    // pixels: on a small screen it scrolls sideways rather than pushing the
    // dialog off the screen.
    m_grid->setMinimumWidth(360);
    middle->addWidget(m_grid, 3);
    auto* side = new QVBoxLayout;
    side->addWidget(new QLabel(u"자주 쓰는 거래 내역 :"_s, this));
    m_templates = new QListWidget(this);
    SetId(m_templates, OutgoingsId::Templates);
    side->addWidget(m_templates, 1);
    middle->addLayout(side, 1);
    outer->addLayout(middle, 1);

    auto* bottom = new QHBoxLayout;
    m_deleteZero = MakeButton(this, OutgoingsId::DeleteZero, u"금액이 0, 마이너스 거래 삭제"_s);
    m_uncheckAll = MakeButton(this, OutgoingsId::UncheckAll, u"모두 언체크"_s);
    bottom->addWidget(m_deleteZero);
    bottom->addWidget(m_uncheckAll);
    bottom->addStretch(1);
    // Help sits here rather than beside the total: the top row then fits
    // a screen 800 pixels wide.
    QPushButton* help = MakeButton(this, OutgoingsId::Help, u"도움말.."_s);
    bottom->addWidget(help);
    m_save = MakeButton(this, OutgoingsId::Save, u"지출 입력"_s);
    QPushButton* close = MakeButton(this, OutgoingsId::Close, u"닫기"_s);
    bottom->addWidget(m_save);
    bottom->addWidget(close);
    outer->addLayout(bottom);

    connect(pick, &QPushButton::clicked, this, [this] { PickDialogDate(); });
    connect(back, &QPushButton::clicked, this, [this] { MoveDate(-1); });
    connect(forward, &QPushButton::clicked, this, [this] { MoveDate(1); });
    connect(add, &QPushButton::clicked, this, [this] { AddExpenseRow(); });
    connect(remove, &QPushButton::clicked, this, [this] { DeleteExpenseRow(); });
    connect(help, &QPushButton::clicked, this, [] { ShowHelp(5); });
    connect(m_deleteZero, &QPushButton::clicked, this, [this] { DeleteZeroOrNegative(); });
    connect(m_uncheckAll, &QPushButton::clicked, this, [this] { UncheckAll(); });
    connect(m_save, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(close, &QPushButton::clicked, this, [this] { OnCancel(); });
    // Making a template current applies it at once. Qt reports row -1 when no item is current, for
    // instance after the list is cleared, and that must not reach ApplyTemplate.
    connect(m_templates, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0)
            ApplyTemplate(row);
    });
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_grid, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) { OnGridRightClick(pos); });
    // The designed size, the least the dialog takes, fits a screen of
    // 800x600 with the window's frame; the user may widen it.
    resize(760, 520);
}

CDlgOutgoings::~CDlgOutgoings() = default;

// Tells the grid which cell editor a column gets. Columns not named here, the date and the hidden
// keys among them, are edited as plain text.
int CDlgOutgoings::GetOutgoingsColumnKind(int column)
{
    switch (column) {
    case COL_HIGH:
    case COL_LOW:
    case COL_ACCOUNT:
    case COL_PROPERTY:
        return CEditList::KIND_CHOICE;
    case COL_MEMO:
        return CEditList::KIND_AUTO;
    case COL_AMOUNT:
        return CEditList::KIND_AMOUNT;
    default:
        return CEditList::KIND_TEXT;
    }
}

bool CDlgOutgoings::OnInitDialog()
{
    CResizingDialog::OnInitDialog();
    // A year of -1 means the caller set no date. This has to be settled before SetupGrid, because
    // the first empty row takes its date from these fields.
    if (year == -1) {
        const QDate today = Today();
        year = today.year();
        month = today.month();
        day = today.day();
    }
    ShowDate();
    m_grid->verticalHeader()->setDefaultSectionSize(18);
    m_grid->verticalHeader()->setMinimumSectionSize(18);
    m_grid->SetGridLines(true);
    // Check boxes exist only when rows are reviewed. They are switched on before SetupGrid, which
    // ticks the rows as it adds them, and AddEmptyRow asks for them too.
    m_grid->SetCheckBoxes(m_entries || m_rows);
    m_grid->SetOwner(this);
    m_grid->SetCategoryLookup(LookupEditListCategory);
    SetupGrid();
    // The header view holds the section sizes and hidden flags, so it is replaced before the
    // widths are applied; the other way round, the hidden key columns would show again.
    auto* header = new CNoDragHeaderCtrl(Qt::Horizontal, m_grid);
    m_grid->setHorizontalHeader(header);
    header->show(); // made while the dialog comes up
    // Pressing a header does not have to take the focus from an open cell editor, so its text is
    // committed explicitly.
    connect(header, &QHeaderView::sectionPressed, m_grid, [this](int) { m_grid->CommitPendingEdit(); });
    // The widths are the grid's design; the hidden data columns stay hidden.
    static const int widths[] = {100, 0, 100, 0, 120, 0, 80, 0, 200, 100, 80};
    for (int c = 0; c < 11; ++c) {
        m_grid->SetColumnWidth(c, widths[c]);
        // A width of 0 marks a key column. The table must keep the column order of SetupGrid, one
        // width per column.
        m_grid->setColumnHidden(c, widths[c] == 0);
    }
    header->setSectionResizeMode(QHeaderView::Fixed);
    FillTemplateList();
    GetFontManager().ApplyFont(this);
    return true;
}

void CDlgOutgoings::ShowDate()
{
    m_year->setText(QString::number(year));
    m_month->setText(QString::number(month));
    m_day->setText(QString::number(day));
}

// Moves the date by whole days across month and year ends: 1 March 2024 with -1 becomes 29
// February 2024. Rows already in the grid keep their dates; only rows added later take the new
// one.
void CDlgOutgoings::MoveDate(int days)
{
    const QDate d = QDate(year, month, day).addDays(days);
    if (!d.isValid())
        return;
    year = d.year();
    month = d.month();
    day = d.day();
    ShowDate();
}

void CDlgOutgoings::PickDialogDate()
{
    // The picker works on copies, so a cancelled pick leaves the dialog's date untouched.
    int y = year, m = month, d = day;
    if (!ui::PickDate(y, m, d))
        return;
    year = y;
    month = m;
    day = d;
    ShowDate();
}

// Builds the columns, then the choice lists, then the rows. The kind callback is set before there
// is a row to edit.
void CDlgOutgoings::SetupGrid()
{
    m_grid->InsertColumn(COL_HIGH, u"대분류"_s, LVCFMT_LEFT, 100);
    m_grid->InsertColumn(COL_HIGHKEY, QString(), LVCFMT_LEFT, 0);
    m_grid->InsertColumn(COL_LOW, u"소분류"_s, LVCFMT_LEFT, 100);
    m_grid->InsertColumn(COL_LOWKEY, QString(), LVCFMT_LEFT, 0);
    m_grid->InsertColumn(COL_ACCOUNT, u"지출계정"_s, LVCFMT_LEFT, 120);
    m_grid->InsertColumn(COL_ACCOUNTKEY, QString(), LVCFMT_LEFT, 0);
    m_grid->InsertColumn(COL_PROPERTY, u"지출속성"_s, LVCFMT_LEFT, 80);
    m_grid->InsertColumn(COL_PROPERTYCODE, QString(), LVCFMT_LEFT, 0);
    m_grid->InsertColumn(COL_MEMO, u"메모"_s, LVCFMT_LEFT, 200);
    // The amount and the date hold values (a text only when what came or
    // was typed is no amount or no day: saving refuses it, naming the row).
    m_grid->InsertColumn(COL_AMOUNT, ListColumn{u"지출액"_s, 100, LVCFMT_RIGHT, CellKind::Money});
    m_grid->InsertColumn(COL_DATE, ListColumn{u"날짜"_s, 80, LVCFMT_LEFT, CellKind::Date});
    m_grid->SetColumnKindCallback(&CDlgOutgoings::GetOutgoingsColumnKind);
    LoadChoices();

    // Whether m_source is set is what SaveAll later uses to tell reviewed rows, which count only
    // when ticked, from typed rows, which all count.
    if (m_entries)
        m_source = std::make_unique<MobileReviewSource>(*m_entries, m_userKey);
    else if (m_rows)
        m_source = std::make_unique<ExcelReviewSource>(*m_rows);
    if (m_source) {
        AppendReviewRows(*m_source);
        UpdateTotal();
    } else {
        AddEmptyRow();
        m_uncheckAll->hide();
    }
}

// Finds the category for a text and reports it through the reference parameters, which stay
// untouched when the result is false. An empty text never matches.
bool CDlgOutgoings::Match(const QString& text, bool textsOnly, QString& high, int& highKey, QString& low,
                          int& lowKey)
{
    if (text.isEmpty())
        return false;
    // Results are cached per text, misses included, so a statement naming the same shop fifty
    // times costs one search. The two modes can give different answers for one text, hence a cache
    // for each.
    QHash<QString, Found>& cache = m_matches[textsOnly ? 1 : 0];
    auto it = cache.find(text);
    if (it == cache.end()) {
        Found f;
        f.ok = MatchItemAutoComp(text, &f.high, &f.low, &f.lowKey, textsOnly);
        if (f.ok)
            ItemDao::GetItem(f.lowKey, &f.highKey, nullptr, nullptr, nullptr);
        it = cache.insert(text, f);
    }
    if (!it->ok)
        return false;
    high = it->high;
    highKey = it->highKey;
    low = it->low;
    lowKey = it->lowKey;
    return true;
}

// Adds a ticked row for each source row and fills in what can be recognised. Whatever is not
// recognised keeps the starting values, so the user can complete it in the grid.
void CDlgOutgoings::AppendReviewRows(const IReviewSource& source)
{
    // Accounts by name (a later account of the same name wins), and the
    // source's own account when it knows its key.
    QHash<QString, int> accountByName;
    QString knownName;
    int knownKey = -1;
    if (source.KnowsAccountKey()) {
        // A source that knows its account uses one for all its rows, so the key is read from the
        // first row and the name is looked up once.
        if (source.RowCount() > 0) {
            knownKey = source.Row(0).accountKey;
            _tagAccount a;
            if (knownKey >= 0 && AccountDao::GetAccount(knownKey, a))
                knownName = a.name;
        }
    } else {
        std::vector<_tagAccount> accounts;
        AccountDao::LoadAllAccounts(accounts);
        for (const _tagAccount& a : accounts)
            accountByName.insert(a.name, a.key);
    }
    // Kept for SaveAll, which passes it on with the records of fetched phone entries.
    m_largestMobileIndex = source.LargestIndex();

    const int n = source.RowCount();
    for (int i = 0; i < n; ++i) {
        const ReviewRow r = source.Row(i);
        const int row = m_grid->InsertItem(m_grid->GetItemCount(), kNewHigh);
        // A key of -1 means nothing chosen yet. COL_HIGHKEY is left empty instead, which
        // LoadLowItemChoices and ApplyTemplate read as no category.
        m_grid->SetItemText(row, COL_LOWKEY, u"-1"_s);
        m_grid->SetItemText(row, COL_ACCOUNTKEY, u"-1"_s);
        m_grid->SetItemText(row, COL_PROPERTY, kSimpleExpense);
        m_grid->SetItemText(row, COL_PROPERTYCODE, u"2"_s);
        m_grid->SetItemText(row, COL_MEMO, r.memo);
        // An amount that is no number shows as it came (or as FormatMoney
        // writes NaN), never as 0: saving refuses it, naming the row.
        if (!std::isnan(r.amount))
            m_grid->SetItemValue(row, COL_AMOUNT, r.amount);
        else
            m_grid->SetItemText(row, COL_AMOUNT,
                                r.amountText.trimmed().isEmpty() ? FormatMoney(r.amount) : r.amountText.trimmed());
        // Likewise a date that is no day.
        if (r.day.isValid())
            m_grid->SetItemValue(row, COL_DATE, double(r.day.toJulianDay()));
        else
            m_grid->SetItemText(row, COL_DATE, r.date);
        m_grid->SetCheck(row, true);

        QString high, low;
        int highKey = -1, lowKey = -1;
        // The source's own category text is tried first; the memo is only the fallback, and always
        // with the wider search.
        bool found = Match(r.category, r.categoryTextsOnly, high, highKey, low, lowKey);
        if (!found)
            found = Match(r.memo, false, high, highKey, low, lowKey);
        if (found) {
            m_grid->SetItemText(row, COL_HIGH, high);
            m_grid->SetItemText(row, COL_HIGHKEY, QString::number(highKey));
            m_grid->SetItemText(row, COL_LOW, low);
            m_grid->SetItemText(row, COL_LOWKEY, QString::number(lowKey));
        }
        if (source.KnowsAccountKey()) {
            m_grid->SetItemText(row, COL_ACCOUNT, knownName);
            m_grid->SetItemText(row, COL_ACCOUNTKEY, QString::number(knownKey));
        } else if (!r.accountName.isEmpty()) {
            // A name that fits no account leaves the cell blank and the key at -1, so the user
            // sees that an account is still to be picked.
            const auto a = accountByName.constFind(r.accountName);
            if (a != accountByName.constEnd()) {
                m_grid->SetItemText(row, COL_ACCOUNT, r.accountName);
                m_grid->SetItemText(row, COL_ACCOUNTKEY, QString::number(*a));
            }
        }
    }
}

// Fills the drop-down lists of the grid. Slot 0 holds the main categories, 1 the subcategories, 2
// the accounts and 3 the properties. Texts and data run in parallel: entry i of one belongs to
// entry i of the other, so they must be cleared and filled together. Slot 1 depends on the row and
// is filled by LoadLowItemChoices.
void CDlgOutgoings::LoadChoices()
{
    QList<ItemDao::ItemEntry> highs;
    ItemDao::LoadItemList(0, -1, highs);
    m_grid->m_choiceTexts[0].clear();
    m_grid->m_choiceData[0].clear();
    for (const auto& h : highs) {
        m_grid->m_choiceTexts[0] << h.name;
        m_grid->m_choiceData[0] << uint(h.key);
    }
    if (highs.isEmpty())
        return;
    if (LoadAccountChoiceList() == 0)
        return;
    m_grid->m_choiceTexts[3].clear();
    m_grid->m_choiceData[3].clear();
    for (const auto& p : kProperties) {
        m_grid->m_choiceTexts[3] << QString::fromUtf16(p.name);
        m_grid->m_choiceData[3] << uint(p.code);
    }
}

// Rebuilds the account list and returns its size, or 0 with the old list kept when there are no
// accounts. It counts the grid's current rows, so the labels are only as fresh as the last call.
int CDlgOutgoings::LoadAccountChoiceList()
{
    QList<AccountChoice> accounts;
    if (AccountDao::LoadAccountChoices(false, accounts) == 0 || accounts.isEmpty())
        return 0;
    // What the grid's rows (ticked or not) take from each account.
    QHash<int, double> taken;
    const auto& rows = m_grid->listModel()->rows();
    for (const ListRow& r : rows) {
        if (r.cells.size() <= COL_AMOUNT)
            continue;
        const int key = ParseInt(r.cells[COL_ACCOUNTKEY]);
        if (key >= 0)
            taken[key] += r.cells.number(COL_AMOUNT);
    }
    m_grid->m_choiceTexts[2].clear();
    m_grid->m_choiceData[2].clear();
    for (const AccountChoice& a : accounts) {
        // The balance shown is what would remain after the grid's rows: with 50,000 in the account
        // and rows of 12,000 and 3,000 on it, the label says 35,000.
        m_grid->m_choiceTexts[2] << u"%1 (%2, %3)"_s.arg(a.name, a.kindName, FormatMoney(a.balance - taken.value(a.key)));
        m_grid->m_choiceData[2] << uint(a.key);
    }
    return int(accounts.size());
}

// Fills slot 1 with the subcategories of the row's main category. With no category yet, the empty
// key text fails to convert and the list stays as it was, as it also does when the category has no
// children.
void CDlgOutgoings::LoadLowItemChoices(int row)
{
    if (row < 0 || row >= m_grid->GetItemCount())
        return;
    const QString keyText = m_grid->GetItemText(row, COL_HIGHKEY);
    bool ok = false;
    const int highKey = keyText.toInt(&ok);
    if (!ok || highKey < 0)
        return;
    QList<ItemDao::ItemEntry> lows;
    if (!ItemDao::LoadChildList(highKey, lows) || lows.isEmpty())
        return;
    m_grid->m_choiceTexts[1].clear();
    m_grid->m_choiceData[1].clear();
    for (const auto& l : lows) {
        m_grid->m_choiceTexts[1] << l.name;
        m_grid->m_choiceData[1] << uint(l.key);
    }
}

// Separates three cases: a held number is returned as it is, a blank cell counts as 0, and a text
// that is no amount gives nullopt. Callers must keep the last two apart, since a blank may be
// deleted as zero while a wrong text is refused.
std::optional<double> CDlgOutgoings::RowAmount(int row) const
{
    double amount = 0;
    if (m_grid->GetItemValue(row, COL_AMOUNT, amount))
        return amount;
    if (m_grid->GetItemText(row, COL_AMOUNT).trimmed().isEmpty())
        return 0.0;
    return std::nullopt;
}

// Date cells hold the Julian day as a number, so 1 January 2000 is 2451545. A cell holding only
// text gives an invalid date, which callers have to test for.
QDate CDlgOutgoings::RowDate(int row) const
{
    double day = 0;
    return m_grid->GetItemValue(row, COL_DATE, day) ? QDate::fromJulianDay(qint64(day)) : QDate();
}

// Adds up the whole grid, unticked rows included, so in a review the total can be higher than what
// will be saved.
void CDlgOutgoings::UpdateTotal()
{
    double sum = 0;
    for (const ListRow& r : m_grid->listModel()->rows())
        sum += r.cells.number(COL_AMOUNT); // a text that is no amount adds nothing
    m_total->setText(FormatMoney(sum));
}

// Appends a row with the default property and the dialog's date. COL_HIGHKEY stays empty, which
// marks the row as free for ApplyTemplate.
void CDlgOutgoings::AddEmptyRow()
{
    const int row = m_grid->InsertItem(m_grid->GetItemCount(), kNewHigh);
    m_grid->SetItemText(row, COL_LOWKEY, u"-1"_s);
    m_grid->SetItemText(row, COL_ACCOUNTKEY, u"-1"_s);
    m_grid->SetItemText(row, COL_PROPERTY, kSimpleExpense);
    m_grid->SetItemText(row, COL_PROPERTYCODE, u"2"_s);
    m_grid->SetItemValue(row, COL_DATE, double(QDate(year, month, day).toJulianDay()));
    if (m_grid->HasCheckBoxes())
        m_grid->SetCheck(row, true);
}

void CDlgOutgoings::AddExpenseRow()
{
    AddEmptyRow();
    const int n = m_grid->GetItemCount();
    // The new row takes over the account of the row above. After adding to a grid of three, n is
    // 4, so row 2 is copied to row 3. Only a real account, with a name and a key of 0 or more, is
    // copied.
    if (n >= 2) {
        const QString account = m_grid->GetItemText(n - 2, COL_ACCOUNT);
        const int key = ParseInt(m_grid->GetItemText(n - 2, COL_ACCOUNTKEY));
        if (!account.isEmpty() && key >= 0) {
            m_grid->SetItemText(n - 1, COL_ACCOUNT, account);
            m_grid->SetItemText(n - 1, COL_ACCOUNTKEY, QString::number(key));
        }
    }
}

void CDlgOutgoings::DeleteExpenseRow()
{
    // Committing comes before the row count and the deletion, so an open editor cannot write its
    // text into a row that has moved or gone.
    m_grid->CommitPendingEdit();
    const int n = m_grid->GetItemCount();
    if (n == 0)
        return;
    const QList<int> selected = m_grid->GetSelectedRows();
    // Removes one row per click: the first of the selection, or the last row when nothing is
    // selected.
    m_grid->DeleteItem(selected.isEmpty() ? n - 1 : selected.first());
    UpdateTotal();
}

void CDlgOutgoings::DeleteZeroOrNegative()
{
    m_grid->CommitPendingEdit();
    const QPoint at = m_deleteZero->mapToGlobal(QPoint(0, m_deleteZero->height() + 2));
    const int choice = Shell().PopupMenuAt(this, {{.text = u"금액이 0인 거래 삭제"_s, .id = 1},
                                                  {.text = u"금액이 -(마이너스)인 거래 삭제"_s, .id = 2}},
                                           at);
    if (choice != 1 && choice != 2)
        return;
    const QString question = choice == 1 ? u"금액이 0이 모든 거래를 삭제하겠습니까?"_s
                                         : u"금액이 -(마이너스)인 거래를 삭제하겠습니까?"_s;
    if (ShowMessageBox(question, kCaption, MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
        return;
    // Runs from the bottom up, because deleting a row shifts those below it. Removing row 2 moves
    // row 3 into its place, and row 3 has been checked already.
    for (int row = m_grid->GetItemCount() - 1; row >= 0; --row) {
        // A text that is no amount is neither: the user corrects it.
        const std::optional<double> amount = RowAmount(row);
        // A blank amount counts as 0 here, so the first choice also removes rows where no amount
        // was entered.
        if (amount && ((choice == 1 && *amount == 0) || (choice == 2 && *amount < 0)))
            m_grid->DeleteItem(row);
    }
    UpdateTotal();
}

// Only clears the ticks; the rows stay in the grid and SaveAll passes over them until they are
// ticked again.
void CDlgOutgoings::UncheckAll()
{
    for (int row = 0; row < m_grid->GetItemCount(); ++row)
        m_grid->SetCheck(row, false);
}

void CDlgOutgoings::PickRowDate(int row)
{
    if (row < 0 || row >= m_grid->GetItemCount())
        return;
    // It opens on the row's date, or on today.
    QDate shown = RowDate(row);
    if (!shown.isValid())
        shown = Today();
    int y = shown.year(), m = shown.month(), d = shown.day();
    if (!ui::PickDate(y, m, d))
        return;
    m_grid->SetItemValue(row, COL_DATE, double(QDate(y, m, d).toJulianDay()));
}

void CDlgOutgoings::FillTemplateList()
{
    m_templates->clear();
    std::vector<InputListEntry> entries;
    if (!InputDao::LoadInputList(1, entries))
        return;
    // Signals are held back while filling, so that a change of the current item cannot apply a
    // template nobody chose.
    const QSignalBlocker quiet(m_templates);
    for (size_t i = 0; i < entries.size(); ++i) {
        // The shown text is only a running number and the title, such as "01 " before the first.
        // The key travels in the item's user data, and ApplyTemplate reads it from there.
        auto* item = new QListWidgetItem(QString::asprintf("%02d ", int(i) + 1) + entries[i].title, m_templates);
        item->setData(Qt::UserRole, entries[i].key);
    }
}

// Writes a stored template into the grid and opens the cell the user is likely to fill next.
// Fields the template leaves out, marked by a negative key, an empty memo or an amount of 0, do
// not overwrite what the row holds.
void CDlgOutgoings::ApplyTemplate(int listRow)
{
    QListWidgetItem* item = m_templates->item(listRow);
    if (!item)
        return;
    m_grid->CommitPendingEdit();
    QString datas;
    if (!InputDao::GetDatas(item->data(Qt::UserRole).toInt(), datas))
        return;
    _tagTransfer t;
    InputDao::ParseDatas(datas, t);
    int row = m_grid->GetItemCount() - 1;
    // The last row is reused while it has no category, so a fresh empty row is filled rather than
    // left behind; otherwise a new row is added.
    if (row < 0 || !m_grid->GetItemText(row, COL_HIGHKEY).isEmpty()) {
        AddEmptyRow();
        row = m_grid->GetItemCount() - 1;
    }
    if (t.item >= 0) {
        int highKey = -1;
        QString highName, lowName;
        if (ItemDao::GetItem(t.item, &highKey, &highName, &lowName, nullptr)) {
            m_grid->SetItemText(row, COL_HIGH, highName);
            m_grid->SetItemText(row, COL_HIGHKEY, QString::number(highKey));
            m_grid->SetItemText(row, COL_LOW, lowName);
            m_grid->SetItemText(row, COL_LOWKEY, QString::number(t.item));
        }
    }
    // The slots 2 and 3 used here are those of the account and property lists in LoadChoices, not
    // grid columns.
    if (t.from >= 0)
        m_grid->SetCellData(row, 2, uint(t.from));
    if (t.property >= 0)
        m_grid->SetCellData(row, 3, uint(t.property));
    if (!t.memo.isEmpty())
        m_grid->SetItemText(row, COL_MEMO, t.memo);
    if (t.money != 0)
        m_grid->SetItemValue(row, COL_AMOUNT, t.money);
    UpdateTotal();
    // The setting decides whether typing goes on in the amount or in the memo.
    m_grid->EditCell(row, bTransMoneyFocus.Get() == 1 ? COL_AMOUNT : COL_MEMO);
}

void CDlgOutgoings::OnGridRightClick(const QPoint& pos)
{
    // For a scroll area Qt gives the menu position in viewport coordinates, which is why the menu
    // below is mapped through the viewport and not the grid.
    const int row = m_grid->HitTestRow(pos);
    if (row < 0 || row >= m_grid->GetItemCount())
        return;
    // An open editor is committed before the menu, so its text cannot later overwrite the category
    // set here.
    m_grid->CommitPendingEdit();
    int key = -1;
    if (!ItemDao::ShowQuickItemMenu(&key, 0, m_grid->viewport()->mapToGlobal(pos), this))
        return;
    int highKey = -1;
    QString highName, lowName;
    if (!ItemDao::GetItem(key, &highKey, &highName, &lowName, nullptr))
        return;
    m_grid->SetItemText(row, COL_HIGH, highName);
    m_grid->SetItemText(row, COL_HIGHKEY, QString::number(highKey));
    m_grid->SetItemText(row, COL_LOW, lowName);
    m_grid->SetItemText(row, COL_LOWKEY, QString::number(key));
}

// Replaces the default accept: the dialog closes only when SaveAll gets through to EndDialog, so a
// refused save keeps the user's rows.
void CDlgOutgoings::OnOK() { SaveAll(); }

void CDlgOutgoings::SaveAll()
{
    m_grid->CommitPendingEdit();
    const int n = m_grid->GetItemCount();
    if (n == 0)
        return;
    const bool review = m_source != nullptr;

    // A workbook recorded before: the user decides.
    const QString workbook = m_source ? m_source->HistoryPath() : QString();
    bool recorded = false;
    if (m_rows && !workbook.isEmpty()) {
        recorded = WasImportedBefore(workbook);
        if (recorded) {
            // The message shows just the lower-cased file name: "C:/Docs/March.xls" becomes
            // "march.xls". Without a slash the search gives -1, and the whole text is kept.
            QString name = workbook.toLower();
            name = name.mid(name.lastIndexOf(u'/') + 1);
            if (ShowMessageBox(name + u"\n\n최근에 입력했던 엑셀파일명과 동일한 파일명입니다. 중복으로 입력할 수 "
                                      u"있습니다. 계속 진행하겠습니까?"_s,
                               kCaption, MB_OKCANCEL | MB_ICONWARNING) != IDOK)
                return;
        }
    }

    // Every amount that is to be saved keeps the amount rule, whether it was
    // typed, read from a statement or fetched from the phone.
    for (int row = 0; row < n; ++row) {
        if (review && !m_grid->GetCheck(row))
            continue;
        const std::optional<double> amount = RowAmount(row);
        // Both a text that is no amount and a number out of range stop the save. The row is
        // selected and named counting from 1, so grid row 0 is reported as 1.
        if (!amount || !IsAmountInRange(*amount)) {
            m_grid->SelectRow(row, true);
            ShowMessageBox(AmountOutOfRangeMessage(u"%1번째 줄"_s.arg(row + 1))
                               + u"\n\n금액을 고친 후 다시 입력하세요. 아무 거래도 입력하지 않았습니다."_s,
                           kCaption, MB_OK | MB_ICONWARNING);
            return;
        }
    }

    // Negative amounts: income, or expenses below zero.
    bool asIncome = false;
    // The question comes once: the first negative amount ends the scan, and the answer holds for
    // each negative record built below. Cancel leaves without saving.
    for (int row = 0; row < n; ++row) {
        if (RowAmount(row).value_or(0) < 0) {
            const int answer = ShowMessageBox(
                u"금액이 -(마이너스)인 거래가 있습니다.\n\n분류와 거래속성을 입력되지 않습니다. 이 거래를 수입거래로 "
                u"입력하겠습니까?"_s,
                kCaption, MB_YESNOCANCEL | MB_ICONQUESTION);
            if (answer == IDCANCEL)
                return;
            asIncome = answer == IDYES;
            break;
        }
    }

    // The records, in grid order; a ticked row must have a real date.
    std::vector<_tagTransfer> records;
    // Maps a record's position back to its grid row, as unticked rows leave gaps. With rows 0, 2
    // and 5 ticked, a failure at record 1 points to grid row 2, shown to the user as 3. Both
    // vectors must grow together.
    std::vector<int> gridRows;
    records.reserve(size_t(n));
    for (int row = 0; row < n; ++row) {
        if (review && !m_grid->GetCheck(row))
            continue;
        _tagTransfer t;
        const QDate date = RowDate(row);
        if (!date.isValid()) {
            m_grid->SelectRow(row, true);
            ShowMessageBox(u"%1번째 줄의 날짜(%2)가 올바른 날짜가 아닙니다.\n\n날짜를 고친 후 다시 입력하세요. "
                           u"아무 거래도 입력하지 않았습니다."_s.arg(row + 1).arg(m_grid->GetItemText(row, COL_DATE)),
                           kCaption, MB_OK | MB_ICONWARNING);
            // Leaving from inside the loop is harmless to the stored data, since nothing is
            // written until all records are built.
            return;
        }
        t.year = date.year();
        t.month = date.month();
        t.day = date.day();
        t.item = ParseInt(m_grid->GetItemText(row, COL_LOWKEY));
        t.from = ParseInt(m_grid->GetItemText(row, COL_ACCOUNTKEY));
        t.type = Code(TransferType::Expense);
        t.property = ParseInt(m_grid->GetItemText(row, COL_PROPERTYCODE));
        t.memo = m_grid->GetItemText(row, COL_MEMO).left(255);
        // The earlier pass has already refused rows without a usable amount, so the 0 stands only
        // for a blank cell.
        t.money = RowAmount(row).value_or(0);
        t.user = m_userKey;
        // Turns a negative expense into income: -5,000 from account 3 becomes 5,000 to account 3,
        // without a category. The account is copied to the receiving side before the paying side
        // is cleared; swapping those two lines would lose it.
        if (asIncome && t.money < 0) {
            t.money = -t.money;
            t.to = t.from;
            t.from = -1;
            t.item = -1;
            t.type = Code(TransferType::Income);
            t.property = Code(TransferProperty::Income);
        }
        records.push_back(t);
        gridRows.push_back(row);
    }

    std::optional<TransferDao::FetchedIndex> fetched;
    // For phone entries the highest fetched index goes along in the same call as the records.
    // Typed and workbook rows pass none.
    if (m_entries)
        fetched = TransferDao::FetchedIndex{m_userKey, m_largestMobileIndex};
    int failed = -1;
    bool saved = false;
    {
        // The inner block ends the wait cursor before a failure message can appear.
        Busy busy;
        saved = TransferDao::InsertTransfers(records, &failed, fetched);
    }
    if (!saved) {
        QString text;
        // An index of a record means that record failed; if it is still -1, the failure belongs to
        // no single row and the general message is shown.
        if (failed >= 0 && failed < int(gridRows.size())) {
            m_grid->SelectRow(gridRows[size_t(failed)], true);
            text = u"%1번째 줄의 거래를 입력하지 못했습니다.\n\n아무 거래도 입력하지 않았습니다. 그 줄을 고친 후 "
                   u"다시 입력하세요."_s.arg(gridRows[size_t(failed)] + 1);
        } else {
            text = u"거래입력에 실패하였습니다.\n\n아무 거래도 입력하지 않았습니다."_s;
        }
        ShowMessageBox(text, kCaption, MB_OK | MB_ICONWARNING);
        return;
    }
    // The workbook is remembered only after a successful save, so a failed attempt brings no
    // duplicate warning next time. One that is already known is not recorded again.
    if (m_rows && !workbook.isEmpty() && !recorded)
        RecordImport(workbook);
    EndDialog(IDOK);
}

} // namespace sorami::screens
