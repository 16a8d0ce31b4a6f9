// The new-user dialog: the order of its checks and messages, ids that cannot
// be a file or section name, ids taken already, and the file it makes.

#include "screens/login/DlgNewUser.h"
#include "LoginTestFixture.h"

#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>

using namespace sorami;
using namespace sorami::app;
using sorami::test::LoginDialogTest;

namespace {

struct Typed {
    const char* id;
    const char* password;
    const char* confirm;
    const char* message; // nullptr: no box at all
};

const QString kFileNameMessage =
    QStringLiteral("파일명으로 사용 할 수 없는 문자는 ID에 사용할 수 없습니다.\n\n\t \\ / :  * ? \" < > | ");

} // namespace

class DlgNewUserTest : public LoginDialogTest {
protected:
    // Types the three fields, presses "생성"; the dialog's result.
    int Create(CDlgNewUser& dlg, const QString& id, const QString& pw, const QString& confirm)
    {
        dlg.Item<QLineEdit>(NewUserId::Name)->setText(id);
        dlg.Item<QLineEdit>(NewUserId::Password)->setText(pw);
        dlg.Item<QLineEdit>(NewUserId::Confirm)->setText(confirm);
        QTest::mouseClick(dlg.Item<QPushButton>(CDialog::IDOK), Qt::LeftButton);
        return dlg.isVisible() ? -1 : dlg.result();
    }
};

TEST_F(DlgNewUserTest, RefusesWithTheMessagesInOrder)
{
    const Typed cases[] = {
        {"", "abcd", "abcd", nullptr},
        {"eve", "", "abcd", nullptr},
        {"eve", "abcd", "", nullptr},
        {"a/b", "abc", "xyz", "file"},       // the id is checked first
        {"a\\b", "abcd", "abcd", "file"},
        {"a:b", "abcd", "abcd", "file"},
        {"a*b", "abcd", "abcd", "file"},
        {"a?b", "abcd", "abcd", "file"},
        {"a\"b", "abcd", "abcd", "file"},
        {"a<b", "abcd", "abcd", "file"},
        {"a>b", "abcd", "abcd", "file"},
        {"a|b", "abcd", "abcd", "file"},
        {"eve", "abcd", "abce", "비밀번호가 서로 틀립니다."},
        {"eve", "abc", "abc", "비밀번호는 최소 4글자 이상이어야 합니다."},
        {"eve", "ab'cd", "ab'cd", "비밀번호로 ' 문자와 ` 문자는 사용할 수 없습니다."},
        {"eve", "ab`c", "ab`c", "비밀번호로 ' 문자와 ` 문자는 사용할 수 없습니다."},
    };
    for (const Typed& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 / %2").arg(QString::fromUtf8(c.id), QString::fromUtf8(c.password)).toStdString());
        boxes.clear();
        CDlgNewUser dlg;
        dlg.show();
        EXPECT_EQ(Create(dlg, QString::fromUtf8(c.id), QString::fromUtf8(c.password), QString::fromUtf8(c.confirm)), -1);
        if (!c.message) {
            EXPECT_EQ(boxes.count(), 0);
        } else {
            ASSERT_EQ(boxes.count(), 1);
            const QString expected = qstrcmp(c.message, "file") == 0 ? kFileNameMessage : QString::fromUtf8(c.message);
            EXPECT_EQ(boxes.lastText(), expected);
        }
        EXPECT_FALSE(GetDB()->IsOpen());
    }
    EXPECT_TRUE(QDir(SMDao::GetUserDbFolder(true)).entryList(QDir::Files).isEmpty());
}

TEST_F(DlgNewUserTest, UnsafeAndExistingIdsAreRefusedWithoutTouchingFiles)
{
    ASSERT_TRUE(MakeUser(QStringLiteral("alice"), QStringLiteral("pass1")));
    const QByteArray before = [] {
        QFile f(LedgerPath(QStringLiteral("alice")));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    // Each one: refused with a message, no file made, alice's file unchanged.
    const QStringList ids{QStringLiteral(".."),        QStringLiteral(" bob"),  QStringLiteral("bob "),
                          QStringLiteral("a[b]"),      QStringLiteral("a=b"),   QStringLiteral("."),
                          QStringLiteral("alice"),     QStringLiteral("ALICE"), QString(300, u'x')};
    for (const QString& id : ids) {
        SCOPED_TRACE(id.toStdString());
        boxes.clear();
        CDlgNewUser dlg;
        dlg.show();
        EXPECT_EQ(Create(dlg, id, QStringLiteral("pw1234"), QStringLiteral("pw1234")), -1);
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_FALSE(boxes.lastText().isEmpty());
        EXPECT_FALSE(GetDB()->IsOpen());
    }
    EXPECT_EQ(QDir(SMDao::GetUserDbFolder(true)).entryList(QDir::Files), QStringList{QStringLiteral("alice.db")});
    QFile f(LedgerPath(QStringLiteral("alice")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
}

TEST_F(DlgNewUserTest, CreatesTheLedgerAndLogsIn)
{
    CDlgNewUser dlg;
    dlg.show();
    Shot(&dlg, QStringLiteral("DlgNewUser_empty"));
    EXPECT_EQ(Create(dlg, QStringLiteral("김철수"), QStringLiteral("비밀번호1"), QStringLiteral("비밀번호1")),
              int(CDialog::IDOK));
    EXPECT_EQ(boxes.shown().last().type, unsigned(MB_OK | MB_ICONWARNING));
    EXPECT_TRUE(GetDB()->IsOpen());
    EXPECT_EQ(g_CurrentUserId, QStringLiteral("김철수"));
    GetDB()->Close();
    const QString path = LedgerPath(QStringLiteral("김철수"));
    EXPECT_EQ(Sqlite(path, QStringLiteral("pragma integrity_check")), QStringLiteral("ok"));
    EXPECT_EQ(Sqlite(path, QStringLiteral("select pkey, name from t_users")), QStringLiteral("1|본인"));
    EXPECT_TRUE(PasswordOpens(QStringLiteral("김철수"), QStringLiteral("비밀번호1")));
    EXPECT_FALSE(PasswordOpens(QStringLiteral("김철수"), QStringLiteral("비밀번호2")));
}

TEST_F(DlgNewUserTest, CancelMakesNothing)
{
    CDlgNewUser dlg;
    dlg.show();
    dlg.Item<QLineEdit>(NewUserId::Name)->setText(QStringLiteral("frank"));
    QTest::mouseClick(dlg.Item<QPushButton>(CDialog::IDCANCEL), Qt::LeftButton);
    EXPECT_EQ(dlg.result(), int(CDialog::IDCANCEL));
    EXPECT_FALSE(QFileInfo::exists(LedgerPath(QStringLiteral("frank"))));
    EXPECT_EQ(boxes.count(), 0);
}
