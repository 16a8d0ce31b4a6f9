// Co-users: rows, mobile keys and the last fetched index.

#include "DB/UsersDao.h"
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
