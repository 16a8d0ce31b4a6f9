// The password dialog: its checks in order, the wrong current password, and
// the stored form afterwards (judged by opening the file again).

#include "screens/login/DlgChangePass.h"
#include "LoginTestFixture.h"

#include <QLineEdit>
#include <QPushButton>

using namespace sorami;
using namespace sorami::app;
using sorami::test::LoginDialogTest;

class DlgChangePassTest : public LoginDialogTest {
protected:
    void SetUp() override
    {
        LoginDialogTest::SetUp();
        ASSERT_TRUE(MakeUser(QStringLiteral("alice"), QStringLiteral("old-pw")));
        test::ScriptedMessageBox quiet;
        ASSERT_TRUE(GetDB()->OpenUserDb(QStringLiteral("alice"), QString(), HashPassword(QStringLiteral("old-pw"))));
    }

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
    struct Case {
        QString current, next, again, message;
    } cases[] = {
        {QString(), QStringLiteral("new-pw"), QStringLiteral("new-pw"), QString()},
        {QStringLiteral("old-pw"), QString(), QStringLiteral("new-pw"), QString()},
        {QStringLiteral("old-pw"), QStringLiteral("new-pw"), QStringLiteral("new-px"), QStringLiteral("새 비밀번호가 서로 다릅니다.")},
        {QStringLiteral("old-pw"), QStringLiteral("abc"), QStringLiteral("abc"), QStringLiteral("비밀번호는 최소 4글자 이상으로 하여야 합니다.")},
        // The same text is refused before the current password is tested.
        {QStringLiteral("wrong1"), QStringLiteral("wrong1"), QStringLiteral("wrong1"), QStringLiteral("현 비밀번호와 새 비밀번호가 같습니다.")},
        {QStringLiteral("wrong1"), QStringLiteral("new-pw"), QStringLiteral("new-pw"), QStringLiteral("현재 비밀번호가 틀립니다..")},
    };
    CDlgChangePass dlg;
    dlg.show();
    Shot(&dlg, QStringLiteral("DlgChangePass"));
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
    GetDB()->Close();
    EXPECT_TRUE(PasswordOpens(QStringLiteral("alice"), QStringLiteral("old-pw")));
    EXPECT_FALSE(PasswordOpens(QStringLiteral("alice"), QStringLiteral("new-pw")));
}

TEST_F(DlgChangePassTest, ChangesTheStoredPassword)
{
    CDlgChangePass dlg;
    dlg.show();
    // Apostrophes are allowed here.
    EXPECT_EQ(Change(dlg, QStringLiteral("old-pw"), QStringLiteral("it's new"), QStringLiteral("it's new")),
              int(CDialog::IDOK));
    EXPECT_EQ(boxes.count(), 0);
    GetDB()->Close();
    EXPECT_TRUE(PasswordOpens(QStringLiteral("alice"), QStringLiteral("it's new")));
    EXPECT_FALSE(PasswordOpens(QStringLiteral("alice"), QStringLiteral("old-pw")));
}

TEST_F(DlgChangePassTest, CancelChangesNothing)
{
    CDlgChangePass dlg;
    dlg.show();
    dlg.Item<QLineEdit>(ChangePassId::Current)->setText(QStringLiteral("old-pw"));
    dlg.Item<QLineEdit>(ChangePassId::New)->setText(QStringLiteral("new-pw"));
    dlg.Item<QLineEdit>(ChangePassId::Again)->setText(QStringLiteral("new-pw"));
    QTest::keyClick(&dlg, Qt::Key_Escape);
    EXPECT_EQ(dlg.result(), int(CDialog::IDCANCEL));
    GetDB()->Close();
    EXPECT_TRUE(PasswordOpens(QStringLiteral("alice"), QStringLiteral("old-pw")));
}
