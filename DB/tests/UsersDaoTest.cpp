// Co-users: rows, mobile keys and the last fetched index.

#include "DB/UsersDao.h"
#include "DB/DataChange.h"
#include "DB/tests/DaoTestLedger.h"

#include <QRegularExpression>
#include <QSet>

using UsersDaoTest = DaoTestLedger;

TEST_F(UsersDaoTest, RowsAreKeptAsTyped)
{
    int self = 0, other = 0;
    ASSERT_TRUE(UsersDao::InsertUser(QStringLiteral("본인"), self));
    ASSERT_TRUE(UsersDao::InsertUser(QStringLiteral("O'Brien"), other));
    EXPECT_EQ(self, 1);
    EXPECT_EQ(other, 2);

    _tagUser u;
    ASSERT_TRUE(UsersDao::GetUser(1, u));
    EXPECT_EQ(u.key, 1);
    EXPECT_EQ(u.name, QStringLiteral("본인"));
    EXPECT_EQ(u.lastIndex, -1);
    EXPECT_TRUE(u.mobileKey.isEmpty());

    ASSERT_TRUE(UsersDao::RenameUser(other, QStringLiteral("'엄마'; drop table t_users;--")));
    std::vector<_tagUser> all{_tagUser{}};  // appended to, not emptied
    ASSERT_TRUE(UsersDao::LoadAllUsers(all));
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[2].name, QStringLiteral("'엄마'; drop table t_users;--"));

    ASSERT_TRUE(UsersDao::DeleteUser(other));
    EXPECT_FALSE(UsersDao::GetUser(other, u));
    EXPECT_EQ(m_boxes->count(), 0);
}

TEST_F(UsersDaoTest, MobileKeysAndLastIndex)
{
    int key = 0;
    ASSERT_TRUE(UsersDao::InsertUser(QStringLiteral("본인"), key));
    QString mk = QStringLiteral("unset");
    ASSERT_TRUE(UsersDao::GetMobileKey(key, mk));
    EXPECT_EQ(mk, QString());
    EXPECT_FALSE(UsersDao::GetMobileKey(99, mk));

    const QRegularExpression form(QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));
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
        Exec(QStringLiteral("insert into t_transfer (t_date, t_money, t_type, t_user) values ('2024-05-01', 1000, 1, ?1)"),
             SqlParams{user});
    DataChanges heard;
    DataChangeSubscription sub([&](const DataChanges& changes) { heard.insert(heard.end(), changes.begin(), changes.end()); });

    int count = -1;
    ASSERT_TRUE(UsersDao::CountTransactions(2, count));
    EXPECT_EQ(count, 2);
    ASSERT_TRUE(UsersDao::DeleteUser(2));
    EXPECT_EQ(heard, (DataChanges{{DataKind::Transaction, kManyRows, ChangeOp::Updated},
                                  {DataKind::CoUser, 2, ChangeOp::Deleted}}));
    const auto judge = [&](const QString& sql) { return sorami::test::SqliteAnswer(m_path, sql); };
    EXPECT_EQ(judge(QStringLiteral("select t_user, count(*) from t_transfer group by t_user order by t_user")),
              QStringLiteral("1|3\n3|1"));
    EXPECT_EQ(judge(QStringLiteral("select pkey from t_users order by pkey")), QStringLiteral("1\n3"));
    ASSERT_TRUE(UsersDao::CountTransactions(2, count));
    EXPECT_EQ(count, 0);

    // Nothing to move: only the co-user is announced.
    heard.clear();
    Exec(QStringLiteral("delete from t_transfer where t_user=3"));
    ASSERT_TRUE(UsersDao::DeleteUser(3));
    EXPECT_EQ(heard, (DataChanges{{DataKind::CoUser, 3, ChangeOp::Deleted}}));

    // A failing delete keeps the transactions where they were and says nothing.
    ASSERT_TRUE(UsersDao::InsertUser(QStringLiteral("손님"), key));
    Exec(QStringLiteral("insert into t_transfer (t_date, t_money, t_type, t_user) values ('2024-05-02', 5, 1, ?1)"),
         SqlParams{key});
    FailChangesOf(QStringLiteral("t_users"), QStringLiteral("pkey"), key);
    heard.clear();
    m_boxes->clear();
    EXPECT_FALSE(UsersDao::DeleteUser(key));
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(judge(QStringLiteral("select t_user from t_transfer where t_money=5")), QString::number(key));
    EXPECT_EQ(judge(QStringLiteral("select count(*) from t_users where pkey=%1").arg(key)), QStringLiteral("1"));
}
