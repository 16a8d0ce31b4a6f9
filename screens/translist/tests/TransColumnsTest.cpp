// The transaction lists' column tables, and the cells they make of the data
// layer's records.

#include "screens/translist/TransColumns.h"
#include "screens/translist/tests/TransListFixture.h"

#include "core/Settings.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace sorami::test {

namespace {

// One expected entry of a column table. The title is a plain UTF-16 pointer, so a u"" literal can
// stand in the braces and becomes a QString only when compared.
struct ColumnCase {
    const char16_t* title;
    CellKind kind;
    int format;
};

// Record is deduced from the span, so one check serves both tables although their record types
// differ.
template <class Record>
void ExpectColumns(std::span<const RecordColumn<Record>> table, std::initializer_list<ColumnCase> expected)
{
    // The sizes must agree before the loop, because the index runs over the expected list and
    // would leave a shorter table. ASSERT_EQ ends this helper only; the calling test goes on with
    // its next table.
    ASSERT_EQ(table.size(), expected.size());
    int c = 0;
    for (const ColumnCase& e : expected) {
        // Adds the column index to a failure message, since the lines below are the same for every
        // column.
        SCOPED_TRACE(c);
        EXPECT_EQ(table[size_t(c)].column.title, QString::fromUtf16(e.title));
        EXPECT_EQ(table[size_t(c)].column.kind, e.kind);
        EXPECT_EQ(table[size_t(c)].column.format, e.format);
        ++c;
    }
}

} // namespace

TEST(TransColumns, EachListHasItsColumnTable)
{
    using translist::Col;
    using translist::LedgerCol;
    using translist::TransCol;
    // The order matters as much as the content: an entry's place in the table is the column index
    // that the cells and Col() use. Only the two amounts are right-aligned here.
    ExpectColumns(translist::TransColumns(),
                  {{u"*", CellKind::Text, LVCFMT_LEFT},
                   {u"날짜", CellKind::Date, LVCFMT_LEFT},
                   {u"대분류", CellKind::Text, LVCFMT_LEFT},
                   {u"소분류", CellKind::Text, LVCFMT_LEFT},
                   {u"출금액", CellKind::Money, LVCFMT_RIGHT},
                   {u"입금액", CellKind::Money, LVCFMT_RIGHT},
                   {u"참고", CellKind::Text, LVCFMT_LEFT},
                   {u"출금계정", CellKind::Text, LVCFMT_LEFT},
                   {u"입금계정", CellKind::Text, LVCFMT_LEFT},
                   {u"메모", CellKind::Text, LVCFMT_LEFT},
                   {u"누가", CellKind::Text, LVCFMT_LEFT}});
    // The ledger: every column left-aligned, the balance right after the amounts.
    ExpectColumns(translist::LedgerColumns(),
                  {{u"*", CellKind::Text, LVCFMT_LEFT},
                   {u"날짜", CellKind::Date, LVCFMT_LEFT},
                   {u"대분류", CellKind::Text, LVCFMT_LEFT},
                   {u"소분류", CellKind::Text, LVCFMT_LEFT},
                   {u"출금액", CellKind::Money, LVCFMT_LEFT},
                   {u"입금액", CellKind::Money, LVCFMT_LEFT},
                   {u"잔액", CellKind::Money, LVCFMT_LEFT},
                   {u"참고", CellKind::Text, LVCFMT_LEFT},
                   {u"출금계정", CellKind::Text, LVCFMT_LEFT},
                   {u"입금계정", CellKind::Text, LVCFMT_LEFT},
                   {u"메모", CellKind::Text, LVCFMT_LEFT},
                   {u"누가", CellKind::Text, LVCFMT_LEFT}});
    // The balance takes index 6 in the ledger and pushes the note from 6 to 7. An index made from
    // TransCol is therefore wrong for the ledger from that column on.
    EXPECT_EQ(Col(LedgerCol::Balance), 6);
    EXPECT_EQ(Col(TransCol::Note), 6);
    EXPECT_EQ(Col(LedgerCol::Note), 7);
    // The kind and the note print whole in both.
    for (const int c : {Col(TransCol::Kind), Col(TransCol::Note)})
        EXPECT_TRUE(translist::TransColumns()[size_t(c)].whole) << c;
    // The flag is looked up by LedgerCol here, as index 6 of this table is the balance and not the
    // note.
    for (const int c : {Col(LedgerCol::Kind), Col(LedgerCol::Note)})
        EXPECT_TRUE(translist::LedgerColumns()[size_t(c)].whole) << c;
}

// The cells hold the day and the amounts as values in the columns that show
// them; a stored date that is no plain day stays its text.
TEST(TransColumns, CellsHoldDaysAndAmountsAsValues)
{
    // The day as a Julian day number. It is a double because number() is compared with it below,
    // and a whole number of this size is exact in a double.
    const double may11 = double(QDate(2024, 5, 11).toJulianDay());
    TransListRow expense;
    expense.type = 1;
    expense.date = u"2024-05-11"_s;
    expense.day = int(may11);
    expense.money = 45000.5;
    // The copy keeps the amount of 45000.5, so only the type decides that it moves from column 4
    // to column 5.
    TransListRow income = expense;
    income.type = 0;
    income.date = u"2024-05-11 09:30"_s;
    // A day of 0 goes with a date text that has a time in it; the date cell then has text and no
    // value.
    income.day = 0;
    AccountLedgerRow ledger;
    // Assigns just the base part of the ledger row, so that it shows the same expense; the balance
    // is its own field and is set after it.
    static_cast<TransListRow&>(ledger) = expense;
    ledger.balance = -120000;
    const struct {
        const char* name;
        ListCells cells;
        std::vector<std::pair<int, double>> money; // column, amount
        int dateColumn;                            // -1: no day
        int size;
    } cases[] = {
        {"expense", translist::TransListCells(expense), {{4, 45000.5}}, 1, 11},
        {"income, a date with a time", translist::TransListCells(income), {{5, 45000.5}}, -1, 11},
        {"ledger", translist::AccountLedgerCells(ledger), {{4, 45000.5}, {6, -120000}}, 1, 12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.cells.size(), c.size);
        int values = 0;
        // Counting the values over the whole row also finds one in a column that should have none:
        // 2 for the expense, 1 for the income, 3 for the ledger row.
        for (qsizetype i = 0; i < c.cells.size(); ++i)
            values += c.cells.hasValue(i) ? 1 : 0;
        EXPECT_EQ(values, int(c.money.size()) + (c.dateColumn >= 0 ? 1 : 0));
        for (const auto& [column, amount] : c.money) {
            EXPECT_EQ(c.cells.kind(column), CellKind::Money) << column;
            // Comparing doubles for equality works here, since 45000.5 and -120000 have exact
            // binary forms.
            EXPECT_EQ(c.cells.number(column), amount) << column;
        }
        if (c.dateColumn >= 0) {
            EXPECT_EQ(c.cells.kind(c.dateColumn), CellKind::Date);
            EXPECT_EQ(c.cells.number(c.dateColumn), may11);
        }
    }
    EXPECT_EQ(translist::TransListCells(income)[1], u"2024-05-11 09:30"_s);
}

// The amount texts follow the grouping and decimal settings at once, the
// same amount shown again included.
TEST(TransColumns, AmountTextsFollowTheMoneySettings)
{
    TransListRow r;
    r.type = 1;
    r.money = 1234567.5;
    // Holds r by reference and builds the cells anew at each call, so every check sees the amount
    // and the settings of that moment.
    const auto out = [&r] { return translist::TransListCells(r)[4]; };
    EXPECT_EQ(out(), u"1,234,567.5"_s);
    Money4Digit.Set(1);
    // Groups of four digits from the right: 1234567.5 becomes 123 and 4567, with the decimal kept.
    EXPECT_EQ(out(), u"123,4567.5"_s);
    Money4Digit.Set(0);
    bDollorDot.Set(1);
    r.money = 1234567;
    // With the setting on, a whole amount gets two decimals.
    EXPECT_EQ(out(), u"1,234,567.00"_s);
    bDollorDot.Set(0);
    // The amount is the same as in the check before and only the setting has changed, so a text
    // kept by amount alone would still read 1,234,567.00.
    EXPECT_EQ(out(), u"1,234,567"_s);
    // Negative zero equals zero but carries a sign bit, which plain number formatting would print
    // as "-0".
    r.money = -0.0;
    EXPECT_EQ(out(), u"0"_s);
}

// Rows as the data layer reads them, shown: names, the note with "(카드)" on
// a card expense only, and notes shared by the rows that show one.
TEST_F(TransListTest, RowsOfTheLedgerAsTheListShowsThem)
{
    const QDate may11(2025, 5, 11);
    // The arguments run type, date, category, from-account, to-account, amount, property and memo;
    // -1 stands for no account.
    const int spent = Tx(1, may11, food, cardAcc, -1, 45000, 3, u"마트"_s);
    const int moved = Tx(2, may11, saving, bankAcc, cashAcc, 1000, 5);
    _tagTransfer income;
    ASSERT_TRUE(TransferDao::GetTransfer(Tx(0, may11, salary, -1, bankAcc, 10, 0), income));
    income.card = 1; // a card flag on income shows nothing
    ASSERT_TRUE(TransferDao::UpdateTransfer(income));
    const int second = Tx(1, may11, grocery, cardAcc, -1, 500, 3);
    std::vector<TransListRow> rows;
    // Both ends of the range are the same day, so the list holds just the four rows made above.
    ASSERT_TRUE(TransferDao::LoadTransferList(2025, 5, 11, 2025, 5, 11, 0, {}, 0, rows));
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].key, spent);
    EXPECT_EQ(rows[1].key, moved);
    EXPECT_EQ(rows[3].key, second);
    // The whole row is compared, so a value in the wrong column shows up too. The user name is
    // taken from the row itself, as this test does not set one.
    EXPECT_EQ(translist::TransListCells(rows[0]).toList(),
              (QStringList{u"지출"_s, u"2025-05-11"_s, u"식비"_s, u"외식"_s, u"45,000"_s, QString(),
                           u"실수지출(카드)"_s, u"신용카드"_s, QString(), u"마트"_s, rows[0].userName}));
    EXPECT_EQ(translist::TransListCells(rows[1]).toList(),
              (QStringList{u"이체"_s, u"2025-05-11"_s, u"저축"_s, u"적금"_s, QString(), u"1,000"_s, u"이체"_s,
                           u"월급통장"_s, u"지갑"_s, QString(), rows[1].userName}));
    // The income has its card flag stored by now, yet its note is the bare property name.
    EXPECT_EQ(translist::TransListCells(rows[2])[6], GetTransferPropertyName(0));
    const ListCells first = translist::TransListCells(rows[0]);
    const ListCells fourth = translist::TransListCells(rows[3]);
    // A pointer to the cell's own string, because the check below is about its storage and not
    // just its text.
    const QString* note = first.textAt(6);
    const QString* again = fourth.textAt(6);
    ASSERT_TRUE(note && again);
    // True only when both strings use one buffer. Two equal texts made separately for the two card
    // expenses would fail here.
    EXPECT_TRUE(note->isSharedWith(*again));
}

} // namespace sorami::test
