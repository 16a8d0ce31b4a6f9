// The new-user dialog: the order of its checks and messages, ids that cannot
// be a file or section name, ids taken already, and the file it makes.

#include "screens/login/DlgNewUser.h"
#include "LoginTestFixture.h"
#include "testsupport/ScreenCheck.h"
#include "testsupport/WindowFrame.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::Literals::StringLiterals;

using namespace sorami;
using namespace sorami::screens;
using sorami::test::LoginDialogTest;

namespace {

// One row of the table below: what goes into the three fields and the box expected back. The texts
// are UTF-8 and pass through QString::fromUtf8 before use. The message "file" is a marker, not a
// text to look for: the loop swaps it for kFileNameMessage.
struct Typed {
    const char* id;
    const char* password;
    const char* confirm;
    const char* message; // nullptr: no box at all
};

// Compared as a whole, so the tab, the double blanks and the blank at the end must match the
// dialog's own text exactly.
const QString kFileNameMessage =
    u"파일명으로 사용 할 수 없는 문자는 ID에 사용할 수 없습니다.\n\n\t \\ / :  * ? \" < > | "_s;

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
        // A refused dialog stays open, which is told apart here as -1. The caller must have called
        // show() first: a dialog never shown is not visible either, and a refusal would then come
        // back as its plain result().
        return dlg.isVisible() ? -1 : dlg.result();
    }
};

TEST_F(DlgNewUserTest, RefusesWithTheMessagesInOrder)
{
    // Rows with more than one fault fix the order of the checks. "a/b" with "abc" and "xyz" has a
    // bad id, a short password and a differing confirmation, yet the id's message must come. In
    // "ab`c" the length is exactly 4, so only the character can be refused.
    const Typed cases[] = {
        {"", "abcd", "abcd", "아이디를 입력하세요."},
        {"", "", "", "아이디를 입력하세요."}, // the first empty field is named
        {"eve", "", "abcd", "비밀번호를 입력하세요."},
        {"eve", "", "", "비밀번호를 입력하세요."},
        {"eve", "abcd", "", "비밀번호 확인을 입력하세요."},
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
        SCOPED_TRACE(u"%1 / %2"_s.arg(QString::fromUtf8(c.id), QString::fromUtf8(c.password)).toStdString());
        // The boxes are gathered for the whole test, so without this the count of 1 below would
        // hold for the first row only.
        boxes.clear();
        CDlgNewUser dlg;
        dlg.show();
        EXPECT_EQ(Create(dlg, QString::fromUtf8(c.id), QString::fromUtf8(c.password), QString::fromUtf8(c.confirm)), -1);
        if (!c.message) {
            EXPECT_EQ(boxes.count(), 0);
        } else {
            ASSERT_EQ(boxes.count(), 1);
            // qstrcmp gives 0 for equal texts, so a "file" row expects the long message and
            // another row its own text.
            const QString expected = qstrcmp(c.message, "file") == 0 ? kFileNameMessage : QString::fromUtf8(c.message);
            EXPECT_EQ(boxes.lastText(), expected);
        }
        EXPECT_FALSE(GetDB()->IsOpen());
    }
    // Asked once after the loop: the test began with an empty data folder, so a file left by one
    // of the rows would still show here.
    EXPECT_TRUE(QDir(SMDao::GetUserDbFolder(true)).entryList(QDir::Files).isEmpty());
}

TEST_F(DlgNewUserTest, UnsafeAndExistingIdsAreRefusedWithoutTouchingFiles)
{
    // A real ledger has to exist first, both for the ids already taken and to show that a refusal
    // leaves its bytes alone.
    ASSERT_TRUE(MakeUser(u"alice"_s, u"pass1"_s));
    const QByteArray before = [] {
        QFile f(LedgerPath(u"alice"_s));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    // Each one: refused with a message, no file made, alice's file unchanged.
    const QStringList ids{u".."_s,        u" bob"_s,  u"bob "_s,
                          u"a[b]"_s,      u"a=b"_s,   u"."_s,
                          u"alice"_s,     u"ALICE"_s, QString(300, u'x')};
    // Blanks at either end are refused rather than trimmed, so " bob" does not quietly become bob.
    // "ALICE" counts as taken because it differs from alice in case only.
    for (const QString& id : ids) {
        SCOPED_TRACE(id.toStdString());
        boxes.clear();
        CDlgNewUser dlg;
        dlg.show();
        // The password is long enough, has no quote character and matches its confirmation, so the
        // refusal can only come from the id.
        EXPECT_EQ(Create(dlg, id, u"pw1234"_s, u"pw1234"_s), -1);
        ASSERT_EQ(boxes.count(), 1);
        // Just some text is required here; the exact wording is left open for these ids.
        EXPECT_FALSE(boxes.lastText().isEmpty());
        EXPECT_FALSE(GetDB()->IsOpen());
    }
    EXPECT_EQ(QDir(SMDao::GetUserDbFolder(true)).entryList(QDir::Files), QStringList{u"alice.db"_s});
    QFile f(LedgerPath(u"alice"_s));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
}

TEST_F(DlgNewUserTest, CreatesTheLedgerAndLogsIn)
{
    CDlgNewUser dlg;
    dlg.show();
    Shot(&dlg, u"DlgNewUser_empty"_s);
    // Hangul in both the id and the password takes the text through the file name and the hashing,
    // not just through the fields.
    EXPECT_EQ(Create(dlg, u"김철수"_s, u"비밀번호1"_s, u"비밀번호1"_s),
              int(CDialog::IDOK));
    EXPECT_EQ(boxes.shown().last().type, unsigned(MB_OK | MB_ICONWARNING));
    EXPECT_TRUE(GetDB()->IsOpen());
    EXPECT_EQ(g_CurrentUserId, u"김철수"_s);
    // Closed before the file is examined from outside; PasswordOpens below also opens and closes
    // this same GetDB() object.
    GetDB()->Close();
    const QString path = LedgerPath(u"김철수"_s);
    EXPECT_EQ(Sqlite(path, u"pragma integrity_check"_s), u"ok"_s);
    // A new ledger starts with one co-user, key 1, named 본인. The co-user tests count on that row.
    EXPECT_EQ(Sqlite(path, u"select pkey, name from t_users"_s), u"1|본인"_s);
    EXPECT_TRUE(PasswordOpens(u"김철수"_s, u"비밀번호1"_s));
    // Differs from the right password in its last character only. The successful opening just
    // before shows that the file itself can be opened, so this failure is about the password.
    EXPECT_FALSE(PasswordOpens(u"김철수"_s, u"비밀번호2"_s));
}

// 생성 with a field left empty says which one and puts the cursor there,
// whether clicked or pressed with Enter.
TEST_F(DlgNewUserTest, AnEmptyFieldIsNamedAndGetsTheCursor)
{
    const struct {
        const char* id;
        const char* password;
        NewUserId empty;
        const char* message;
    } cases[] = {
        {"", "", NewUserId::Name, "아이디를 입력하세요."},
        {"eve", "", NewUserId::Password, "비밀번호를 입력하세요."},
    };
    for (const auto& c : cases) {
        // Two rows, each clicked and then pressed with Enter, make four runs with a fresh dialog
        // each.
        for (const bool enter : {false, true}) {
            SCOPED_TRACE(std::string(c.message) + (enter ? " (Enter)" : " (click)"));
            boxes.clear();
            CDlgNewUser dlg;
            dlg.show();
            // Keyboard focus needs a window that is really shown and active, so the test waits for
            // it before it looks at the cursor.
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
            dlg.activateWindow();
            dlg.Item<QLineEdit>(NewUserId::Name)->setText(QString::fromUtf8(c.id));
            dlg.Item<QLineEdit>(NewUserId::Password)->setText(QString::fromUtf8(c.password));
            // The cursor starts in the confirmation field, which no row expects it to end in.
            // Focus found in c.empty must therefore have been moved there by the dialog.
            dlg.Item<QLineEdit>(NewUserId::Confirm)->setFocus();
            if (enter)
                QTest::keyClick(dlg.Item<QLineEdit>(NewUserId::Confirm), Qt::Key_Return);
            else
                QTest::mouseClick(dlg.Item<QPushButton>(CDialog::IDOK), Qt::LeftButton);
            ASSERT_EQ(boxes.count(), 1);
            EXPECT_EQ(boxes.lastText(), QString::fromUtf8(c.message));
            EXPECT_TRUE(dlg.isVisible());
            // Focus may change only once events have run, so this polls instead of asking once.
            EXPECT_TRUE(QTest::qWaitFor([&] { return dlg.Item<QLineEdit>(c.empty)->hasFocus(); }));
        }
    }
    EXPECT_TRUE(QDir(SMDao::GetUserDbFolder(true)).entryList(QDir::Files).isEmpty());
}

// A small fixed window: no empty strip under its buttons, nothing cut.
// CTest runs it under a window manager too.
TEST_F(DlgNewUserTest, TheDialogIsASmallFixedWindow)
{
    CDlgNewUser dlg;
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    sorami::test::ExpectShowsWell(&dlg, {u"아이디"_s, u"비밀번호 확인"_s, u"(최소 4글자)"_s, u"생성"_s});
    sorami::test::ExpectFixedWithoutResizeHandle(&dlg);
    Shot(&dlg, u"DlgNewUser_fixed"_s);
}

TEST_F(DlgNewUserTest, CancelMakesNothing)
{
    CDlgNewUser dlg;
    dlg.show();
    // With an id typed in, a file made by mistake would have a known path to look for.
    dlg.Item<QLineEdit>(NewUserId::Name)->setText(u"frank"_s);
    QTest::mouseClick(dlg.Item<QPushButton>(CDialog::IDCANCEL), Qt::LeftButton);
    EXPECT_EQ(dlg.result(), int(CDialog::IDCANCEL));
    EXPECT_FALSE(QFileInfo::exists(LedgerPath(u"frank"_s)));
    EXPECT_EQ(boxes.count(), 0);
}
