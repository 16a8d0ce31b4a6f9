// Co-users: rows, mobile keys and the last fetched index.

#include "DB/UsersDao.h"
#include "DB/DataChange.h"
#include "DB/tests/DaoTestLedger.h"

#include <QRegularExpression>
#include <QSet>

using namespace Qt::Literals::StringLiterals;

using UsersDaoTest = DaoTestLedger;

// Checks UsersDao against a SQLite database by writing through it, reading back through it or by
// direct SQL, and comparing. Keys such as 1 and 2 are written as literals and rest on the order of
// the inserts, the first co-user getting 1. State carries over within a test, so adding or moving
// a step changes later expectations.
TEST_F(UsersDaoTest, RowsAreKeptAsTyped)
{
    int self = 0, other = 0;
    ASSERT_TRUE(UsersDao::InsertUser(u"본인"_s, self));
    ASSERT_TRUE(UsersDao::InsertUser(u"O'Brien"_s, other));
    EXPECT_EQ(self, 1);
    EXPECT_EQ(other, 2);

    _tagUser u;
    ASSERT_TRUE(UsersDao::GetUser(1, u));
    EXPECT_EQ(u.key, 1);
    EXPECT_EQ(u.name, u"본인"_s);
    EXPECT_EQ(u.lastIndex, -1);
    EXPECT_TRUE(u.mobileKey.isEmpty());

    // The quotes and semicolon would end a string literal if the name were spliced into SQL text,
    // so reading it back unchanged shows it is stored as data.
    ASSERT_TRUE(UsersDao::RenameUser(other, u"'엄마'; drop table t_users;--"_s));
    std::vector<_tagUser> all{_tagUser{}};  // appended to, not emptied
    ASSERT_TRUE(UsersDao::LoadAllUsers(all));
    // One placeholder plus two co-users gives 3, so index 2 is the second co-user.
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[2].name, u"'엄마'; drop table t_users;--"_s);

    ASSERT_TRUE(UsersDao::DeleteUser(other));
    EXPECT_FALSE(UsersDao::GetUser(other, u));
    EXPECT_EQ(m_boxes->count(), 0);
}

TEST_F(UsersDaoTest, MobileKeysAndLastIndex)
{
    int key = 0;
    ASSERT_TRUE(UsersDao::InsertUser(u"본인"_s, key));
    // Starts non-empty, so the empty result below shows that the call wrote to it.
    QString mk = u"unset"_s;
    ASSERT_TRUE(UsersDao::GetMobileKey(key, mk));
    EXPECT_EQ(mk, QString());
    EXPECT_FALSE(UsersDao::GetMobileKey(99, mk));

    // Lower-case version 4 UUID: 32 hex digits and 4 hyphens make 36 characters, with 4 opening
    // the third group and 8, 9, a or b the fourth.
    const QRegularExpression form(u"^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"_s);
    QSet<QString> seen;
    for (int i = 0; i < 200; ++i) {
        const QString k = UsersDao::NewMobileKey();
        ASSERT_EQ(k.size(), 36);
        EXPECT_TRUE(form.match(k).hasMatch()) << k.toStdString();
        seen.insert(k);
    }
    EXPECT_EQ(seen.size(), 200);

    const QString fresh = UsersDao::NewMobileKey();
    ASSERT_TRUE(UsersDao::SetMobileKey(key, fresh, 0));
    ASSERT_TRUE(UsersDao::GetMobileKey(key, mk));
    EXPECT_EQ(mk, fresh);
    ASSERT_TRUE(UsersDao::SetLastIndex(key, 42));
    _tagUser u;
    ASSERT_TRUE(UsersDao::GetUser(key, u));
    EXPECT_EQ(u.lastIndex, 42);
    EXPECT_EQ(u.mobileKey, fresh);
}

// Deleting a co-user gives its transactions to the first co-user in the same
// transaction, and says so once it is final: the co-user gone and, when rows
// moved, the transactions changed.
TEST_F(UsersDaoTest, DeleteGivesTheTransactionsToTheFirstCoUserAndAnnouncesIt)
{
    int key = 0;
    for (const char* name : {"본인", "배우자", "아이"})
        ASSERT_TRUE(UsersDao::InsertUser(QString::fromUtf8(name), key));
    for (int user : {2, 2, 3, 1})
        Exec(u"insert into t_transfer (t_date, t_money, t_type, t_user) values ('2024-05-01', 1000, 1, ?1)"_s,
             SqlParams{user});
    DataChanges heard;
    // Subscribed after the inserts, so the setup is not heard; declared after heard, so it is
    // destroyed before the vector its lambda refers to.
    DataChangeSubscription sub([&](const DataChanges& changes) { heard.insert(heard.end(), changes.begin(), changes.end()); });

    int count = -1;
    ASSERT_TRUE(UsersDao::CountTransactions(2, count));
    EXPECT_EQ(count, 2);
    ASSERT_TRUE(UsersDao::DeleteUser(2));
    // Order counts in this comparison: the moved transactions come before the deleted co-user.
    EXPECT_EQ(heard, (DataChanges{{DataKind::Transaction, kManyRows, ChangeOp::Updated},
                                  {DataKind::CoUser, 2, ChangeOp::Deleted}}));
    const auto judge = [&](const QString& sql) { return sorami::test::SqliteAnswer(m_path, sql); };
    // Co-user 1 had one row and takes over two from co-user 2, giving 3; co-user 3 keeps its one.
    EXPECT_EQ(judge(u"select t_user, count(*) from t_transfer group by t_user order by t_user"_s),
              u"1|3\n3|1"_s);
    EXPECT_EQ(judge(u"select pkey from t_users order by pkey"_s), u"1\n3"_s);
    ASSERT_TRUE(UsersDao::CountTransactions(2, count));
    EXPECT_EQ(count, 0);

    // Nothing to move: only the co-user is announced.
    heard.clear();
    Exec(u"delete from t_transfer where t_user=3"_s);
    ASSERT_TRUE(UsersDao::DeleteUser(3));
    EXPECT_EQ(heard, (DataChanges{{DataKind::CoUser, 3, ChangeOp::Deleted}}));

    // A failing delete keeps the transactions where they were and says nothing.
    ASSERT_TRUE(UsersDao::InsertUser(u"손님"_s, key));
    Exec(u"insert into t_transfer (t_date, t_money, t_type, t_user) values ('2024-05-02', 5, 1, ?1)"_s,
         SqlParams{key});
    // Makes the change to the co-user's own row fail, so the checks below show whether its
    // transaction stayed with it.
    FailChangesOf(u"t_users"_s, u"pkey"_s, key);
    heard.clear();
    m_boxes->clear();
    EXPECT_FALSE(UsersDao::DeleteUser(key));
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(judge(u"select t_user from t_transfer where t_money=5"_s), QString::number(key));
    EXPECT_EQ(judge(u"select count(*) from t_users where pkey=%1"_s.arg(key)), u"1"_s);
}
