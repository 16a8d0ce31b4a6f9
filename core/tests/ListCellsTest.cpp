// A row's cells keep only the texts between the first and last one; every
// operation must still behave exactly as a plain list of all the cells.

#include "core/ListCells.h"

#include <QDate>
#include <QRandomGenerator>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

void ExpectSame(const ListCells& cells, const QList<QString>& plain, int step)
{
    ASSERT_EQ(cells.size(), plain.size()) << "step " << step;
    EXPECT_EQ(cells.toList(), plain) << "step " << step;
    for (qsizetype i = -1; i <= plain.size() + 1; ++i)
        EXPECT_EQ(cells.value(i), plain.value(i)) << "step " << step << " cell " << i;
}

TEST(ListCellsTest, BehavesAsAPlainListUnderEveryOperation)
{
    QRandomGenerator rng(4242);
    const QStringList texts = {"", "", "", "2024-03-05", "식당(점심)", "12,000", "식비"};
    ListCells cells;
    QList<QString> plain;
    for (int step = 0; step < 4000; ++step) {
        const QString text = texts[rng.bounded(texts.size())];
        const int at = rng.bounded(10);
        switch (rng.bounded(7)) {
        case 6: {
            QList<QString> run;
            for (int i = rng.bounded(1, 5); i > 0; --i)
                run.append(texts[rng.bounded(texts.size())]);
            cells.setRun(at, run);
            if (plain.size() < at + run.size())
                plain.resize(at + run.size());
            for (int i = 0; i < run.size(); ++i)
                plain[at + i] = run[i];
            break;
        }
        case 0:
            cells.set(at, text);
            if (plain.size() <= at)
                plain.resize(at + 1);
            plain[at] = text;
            break;
        case 1:
            cells.resize(at);
            plain.resize(at);
            break;
        case 2:
            cells.insert(at, text);
            if (at <= plain.size())
                plain.insert(at, text);
            break;
        case 3:
            cells.removeAt(at);
            if (at < plain.size())
                plain.removeAt(at);
            break;
        case 4:
            cells.append(text);
            plain.append(text);
            break;
        default: {
            QList<QString> row;
            for (int i = rng.bounded(9); i > 0; --i)
                row.append(texts[rng.bounded(texts.size())]);
            cells = row;
            plain = row;
            break;
        }
        }
        ExpectSame(cells, plain, step);
        if (HasFailure())
            return;
    }
}

// A statement row of eight cells with an expense line only keeps the four
// texts; the empty cells read as empty texts.
TEST(ListCellsTest, HalfEmptyRowsKeepOnlyTheirTexts)
{
    ListCells expense(QList<QString>{"", "", "", "", "식비", "2024-03-05", "식당", "12,000"});
    EXPECT_EQ(expense.size(), 8);
    EXPECT_EQ(expense[0], "");
    EXPECT_TRUE(expense[3].isNull() || expense[3].isEmpty());
    EXPECT_EQ(expense[7], "12,000");
    ListCells income(QList<QString>{"급여", "2024-03-25", "월급", "3,000,000", "", "", "", ""});
    EXPECT_EQ(income.size(), 8);
    EXPECT_EQ(income[3], "3,000,000");
    EXPECT_EQ(income[4], "");
    ListCells none(QList<QString>(9));
    EXPECT_EQ(none.size(), 9);
    EXPECT_FALSE(none.isEmpty());
    EXPECT_EQ(none[8], "");
}

// Values mixed with texts: every operation behaves as on a plain list of
// (kind, text, value) cells, a value reads back as itself and shows as its
// kind's display text, and a copy keeps its cells when the other changes.
TEST(ListCellsTest, ValuesBehaveAsCellsUnderEveryOperation)
{
    struct Plain {
        CellKind kind = CellKind::Text;
        QString text;
        double value = 0;
        QString shown() const { return kind == CellKind::Text ? text : CellText(kind, value); }
    };
    QRandomGenerator rng(99);
    const QStringList texts = {"", "", "식비", "점심"};
    const struct {
        CellKind kind;
        double value;
    } values[] = {{CellKind::Money, 12000}, {CellKind::Money, -1234.5}, {CellKind::Date, 2460000},
                  {CellKind::Count, 42}, {CellKind::Money, 0}};
    ListCells cells;
    std::vector<Plain> plain;
    for (int step = 0; step < 4000; ++step) {
        const int at = rng.bounded(9);
        const ListCells before = cells;
        const QList<QString> beforeShown = cells.toList();
        switch (rng.bounded(7)) {
        case 0: {
            const auto& v = values[rng.bounded(int(std::size(values)))];
            cells.setValue(at, v.kind, v.value);
            if (int(plain.size()) <= at)
                plain.resize(size_t(at) + 1);
            plain[size_t(at)] = {v.kind, QString(), v.value};
            break;
        }
        case 1: {
            const QString text = texts[rng.bounded(texts.size())];
            cells.set(at, text);
            if (int(plain.size()) <= at)
                plain.resize(size_t(at) + 1);
            plain[size_t(at)] = {CellKind::Text, text, 0};
            break;
        }
        case 2:
            cells.insert(at, u"새"_s);
            if (at <= int(plain.size()))
                plain.insert(plain.begin() + at, Plain{CellKind::Text, u"새"_s, 0});
            break;
        case 3:
            cells.removeAt(at);
            if (at < int(plain.size()))
                plain.erase(plain.begin() + at);
            break;
        case 4:
            cells.resize(at);
            plain.resize(size_t(at));
            break;
        case 5: {
            // A run of a value between texts, as a report writes its rows.
            const auto& v = values[rng.bounded(int(std::size(values)))];
            const QString text = texts[rng.bounded(texts.size())];
            ListCells::Entry run[] = {{CellKind::Text, text, 0}, ListCells::Entry::Of(v.kind, v.value),
                                      {CellKind::Text, QString(), 0}};
            if (rng.bounded(2)) // held by the caller, or handed over
                cells.setRun(at, std::span<ListCells::Entry>(run));
            else
                cells.setRun(at, std::vector<ListCells::Entry>(std::begin(run), std::end(run)));
            if (int(plain.size()) < at + 3)
                plain.resize(size_t(at) + 3);
            plain[size_t(at)] = {CellKind::Text, text, 0};
            plain[size_t(at) + 1] = {v.kind, QString(), v.value};
            plain[size_t(at) + 2] = {};
            break;
        }
        default: {
            QList<QString> run = {texts[rng.bounded(texts.size())], u"x"_s};
            cells.setRun(at, run);
            if (int(plain.size()) < at + 2)
                plain.resize(size_t(at) + 2);
            plain[size_t(at)] = {CellKind::Text, run[0], 0};
            plain[size_t(at) + 1] = {CellKind::Text, run[1], 0};
            break;
        }
        }
        // The copy taken before the step still shows what it showed.
        ASSERT_EQ(before.toList(), beforeShown) << "step " << step;
        ASSERT_EQ(cells.size(), qsizetype(plain.size())) << "step " << step;
        for (int i = 0; i <= int(plain.size()); ++i) {
            const Plain p = i < int(plain.size()) ? plain[size_t(i)] : Plain{};
            ASSERT_EQ(cells[i], p.shown()) << "step " << step << " cell " << i;
            ASSERT_EQ(cells.kind(i), p.kind) << "step " << step << " cell " << i;
            ASSERT_EQ(cells.number(i), p.kind == CellKind::Text ? 0 : p.value) << "step " << step;
            ASSERT_EQ(cells.textAt(i) != nullptr && !cells.textAt(i)->isEmpty(), !p.text.isEmpty() && p.kind == CellKind::Text);
        }
    }
}

// A value shows in its kind's display form; a text stays the text it is,
// whatever it looks like.
TEST(ListCellsTest, ValuesShowInTheirKindsFormAndTextsStayTexts)
{
    const struct {
        CellKind kind;
        double value;
        const char16_t* shown;
    } cases[] = {
        {CellKind::Money, 1234, u"1,234"},
        {CellKind::Money, -1234567.5, u"-1,234,567.5"},
        {CellKind::Money, -0.0, u"0"},
        {CellKind::Date, double(QDate(2025, 6, 1).toJulianDay()), u"2025-06-01"},
        {CellKind::Count, 42, u"42"},
        {CellKind::Percent, 12.5, u"12.5%"},
        {CellKind::Percent, 0, u"0.0%"},
        {CellKind::Percent, 100, u"100.0%"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.shown).toStdString());
        ListCells cells;
        cells.setValue(1, c.kind, c.value);
        EXPECT_EQ(cells[1], QString::fromUtf16(c.shown));
        EXPECT_EQ(cells.kind(1), c.kind);
        EXPECT_EQ(cells.number(1), c.value);
        // The same text set as a text is a text: it holds no value.
        cells.set(2, QString::fromUtf16(c.shown));
        EXPECT_EQ(cells.kind(2), CellKind::Text);
        EXPECT_FALSE(cells.hasValue(2));
        EXPECT_EQ(cells.number(2), 0);
    }
}

} // namespace
