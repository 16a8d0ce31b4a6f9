// The read loop shared by the data functions: every row, an early stop, the
// first row only, and the database error path on a failure.

#include "DB/DaoUtil.h"
#include "DB/tests/DaoTestLedger.h"

using namespace Qt::Literals::StringLiterals;

namespace {

const QString kSource = u".\\DB\\Test"_s;

class ReadRowsTest : public DaoTestLedger {
protected:
    void SetUp() override
    {
        DaoTestLedger::SetUp();
        Exec(u"insert into t_users (pkey, name) values (1, '가'), (2, '나'), (3, '다')"_s);
    }
    const QString sql = u"select pkey, name from t_users where pkey >= ?1 order by pkey"_s;
};

TEST_F(ReadRowsTest, EveryRowOrUntilTheRowFunctionSaysStop)
{
    QStringList names;
    EXPECT_TRUE(ReadRows(kSource, __LINE__, sql, {1}, [&](const SqlQuery& q) { names << q.getStringField(1); }));
    EXPECT_EQ(names, (QStringList{u"가"_s, u"나"_s, u"다"_s}));

    names.clear();
    EXPECT_TRUE(ReadRows(kSource, __LINE__, sql, {1}, [&](const SqlQuery& q) {
        names << q.getStringField(1);
        return names.size() < 2;
    }));
    EXPECT_EQ(names.size(), 2);

    int key = 0;
    EXPECT_TRUE(ReadFirstRow(kSource, __LINE__, sql, {2}, [&](const SqlQuery& q) { key = q.getIntField(0); }));
    EXPECT_EQ(key, 2);
    EXPECT_FALSE(ReadFirstRow(kSource, __LINE__, sql, {9}, [&](const SqlQuery&) { key = -1; }));
    EXPECT_EQ(key, 2);
    EXPECT_EQ(m_boxes->count(), 0);
}

TEST_F(ReadRowsTest, AFailureTakesTheDatabaseErrorPathAndKeepsWhatWasRead)
{
    // A query that cannot be prepared.
    EXPECT_FALSE(ReadRows(kSource, __LINE__, u"select nothing from nowhere"_s, {},
                          [](const SqlQuery&) { FAIL(); }));
    ASSERT_EQ(m_boxes->count(), 1);
    EXPECT_TRUE(m_boxes->lastText().startsWith(u"DB처리중 에러발생!\n\nselect nothing from nowhere"_s));

    // A row read that fails part-way (a column that does not exist).
    QStringList names;
    EXPECT_FALSE(ReadRows(kSource, __LINE__, sql, {1}, [&](const SqlQuery& q) {
        names << q.getStringField(1);
        if (names.size() == 2)
            q.getStringField(7);
    }));
    EXPECT_EQ(names.size(), 2);
    EXPECT_EQ(m_boxes->count(), 2);
    EXPECT_FALSE(ReadFirstRow(kSource, __LINE__, sql, {1}, [&](const SqlQuery& q) { q.getIntField(9); }));
    EXPECT_EQ(m_boxes->count(), 3);
}

} // namespace
