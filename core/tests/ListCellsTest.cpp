// A row's cells keep only the texts between the first and last one; every
// operation must still behave exactly as a plain list of all the cells.

#include "core/ListCells.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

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

} // namespace
