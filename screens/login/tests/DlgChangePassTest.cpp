// The password dialog: its checks in order, the wrong current password, and
// the stored form afterwards (judged by opening the file again).

#include "screens/login/DlgChangePass.h"
#include "LoginTestFixture.h"

#include <QLineEdit>
#include <QPushButton>

using namespace Qt::Literals::StringLiterals;

using namespace sorami;
using namespace sorami::screens;
using sorami::test::LoginDialogTest;

// Each test starts with alice's ledger created under "old-pw" and already open in GetDB(), because
// the dialog works on the open ledger.
class DlgChangePassTest : public LoginDialogTest {
protected:
    void SetUp() override
    {
        LoginDialogTest::SetUp();
        ASSERT_TRUE(MakeUser(u"alice"_s, u"old-pw"_s));
        test::ScriptedMessageBox quiet;
        // The password goes in as its hash, in the third argument; the second stays empty.
        ASSERT_TRUE(GetDB()->OpenUserDb(u"alice"_s, QString(), HashPassword(u"old-pw"_s)));
    }

    // Fills all three fields and clicks OK. A refusal keeps the dialog on screen and gives -1;
    // otherwise the dialog's own result comes back, so IDOK means the change was accepted.
    int Change(CDlgChangePass& dlg, const QString& current, const QString& next, const QString& again)
    {
        dlg.Item<QLineEdit>(ChangePassId::Current)->setText(current);
        dlg.Item<QLineEdit>(ChangePassId::New)->setText(next);
        dlg.Item<QLineEdit>(ChangePassId::Again)->setText(again);
        QTest::mouseClick(dlg.Item<QPushButton>(CDialog::IDOK), Qt::LeftButton);
        return dlg.isVisible() ? -1 : dlg.result();
    }
};

TEST_F(DlgChangePassTest, RefusesInTheOrderOfItsChecks)
{
    // An empty message stands for a refusal without a box. Each row passes the checks that the
    // rows before it fail on, which pins their order.
    struct Case {
        QString current, next, again, message;
    } cases[] = {
        {QString(), u"new-pw"_s, u"new-pw"_s, QString()},
        {u"old-pw"_s, QString(), u"new-pw"_s, QString()},
        {u"old-pw"_s, u"new-pw"_s, u"new-px"_s, u"새 비밀번호가 서로 다릅니다."_s},
        {u"old-pw"_s, u"abc"_s, u"abc"_s, u"비밀번호는 최소 4글자 이상으로 하여야 합니다."_s},
        // The same text is refused before the current password is tested.
        {u"wrong1"_s, u"wrong1"_s, u"wrong1"_s, u"현 비밀번호와 새 비밀번호가 같습니다."_s},
        {u"wrong1"_s, u"new-pw"_s, u"new-pw"_s, u"현재 비밀번호가 틀립니다.."_s},
    };
    // One dialog serves all the rows: a refusal leaves it open, and Change() overwrites every
    // field, so nothing carries over from the row before.
    CDlgChangePass dlg;
    dlg.show();
    Shot(&dlg, u"DlgChangePass"_s);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        boxes.clear();
        EXPECT_EQ(Change(dlg, c.current, c.next, c.again), -1);
        if (c.message.isEmpty()) {
            EXPECT_EQ(boxes.count(), 0);
        } else {
            ASSERT_EQ(boxes.count(), 1);
            EXPECT_EQ(boxes.lastText(), c.message);
        }
    }
    // The open ledger is let go first, so that PasswordOpens() judges by the file and not by the
    // connection.
    GetDB()->Close();
    EXPECT_TRUE(PasswordOpens(u"alice"_s, u"old-pw"_s));
    EXPECT_FALSE(PasswordOpens(u"alice"_s, u"new-pw"_s));
}

TEST_F(DlgChangePassTest, ChangesTheStoredPassword)
{
    CDlgChangePass dlg;
    dlg.show();
    // Apostrophes are allowed here.
    EXPECT_EQ(Change(dlg, u"old-pw"_s, u"it's new"_s, u"it's new"_s),
              int(CDialog::IDOK));
    EXPECT_EQ(boxes.count(), 0);
    GetDB()->Close();
    EXPECT_TRUE(PasswordOpens(u"alice"_s, u"it's new"_s));
    // The old password has to stop working too; a ledger that opened with both would pass the
    // check above.
    EXPECT_FALSE(PasswordOpens(u"alice"_s, u"old-pw"_s));
}

TEST_F(DlgChangePassTest, CancelChangesNothing)
{
    CDlgChangePass dlg;
    dlg.show();
    dlg.Item<QLineEdit>(ChangePassId::Current)->setText(u"old-pw"_s);
    dlg.Item<QLineEdit>(ChangePassId::New)->setText(u"new-pw"_s);
    dlg.Item<QLineEdit>(ChangePassId::Again)->setText(u"new-pw"_s);
    // The input is valid and complete, so only the Escape key can be what keeps the password
    // unchanged.
    QTest::keyClick(&dlg, Qt::Key_Escape);
    EXPECT_EQ(dlg.result(), int(CDialog::IDCANCEL));
    GetDB()->Close();
    EXPECT_TRUE(PasswordOpens(u"alice"_s, u"old-pw"_s));
}
