// The program as a user meets it: first start without users (the new-user
// dialog opens by itself), a user is created and logged in, every panel is
// shown, the options are opened, the user logs out and in again and quits.
// Each step leaves a screenshot under the build folder (screenshots/), for
// a person to look at. Run under Xvfb with QT_QPA_PLATFORM=xcb for pictures
// of the whole screen.

#include "ShellFixture.h"

#include "DB/AccountDao.h"
#include "DB/TransferDao.h"
#include "screens/login/DlgLogin.h"
#include "screens/login/DlgNewUser.h"
#include "screens/options/DlgOption.h"
#include "app/StatusBarCtrlEx.h"
#include "core/DataFolder.h"
#include "core/Registry.h"
#include "core/Settings.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QToolBar>

using namespace sorami;
using namespace sorami::test;
using namespace Qt::Literals::StringLiterals;

namespace {

QString ShotFolder()
{
    const QString dir = QStringLiteral(SORAMI_BINARY_DIR) + u"/screenshots"_s;
    QDir().mkpath(dir);
    return dir;
}

void Shot(QWidget* w, const QString& name)
{
    QCoreApplication::processEvents();
    QPixmap pix;
    if (QGuiApplication::platformName() == u"xcb"_s)
        pix = QGuiApplication::primaryScreen()->grabWindow(0);
    else
        pix = w->window()->grab();
    pix.save(ShotFolder() + u"/shell-"_s + name + u".png"_s);
}

void Type(QWidget* dialog, ControlId id, const QString& text)
{
    auto* edit = dialog->findChild<QLineEdit*>(id.Name());
    ASSERT_NE(edit, nullptr) << id.Number();
    edit->setFocus();
    edit->clear();
    bool ascii = true;
    for (QChar c : text)
        ascii = ascii && c.unicode() < 0x80;
    if (ascii)
        QTest::keyClicks(edit, text);
    else
        edit->insert(text); // what an input method commits
}

void Click(QWidget* dialog, ControlId id)
{
    auto* button = dialog->findChild<QPushButton*>(id.Name());
    ASSERT_NE(button, nullptr) << id.Number();
    QTest::mouseClick(button, Qt::LeftButton);
}

} // namespace

TEST_F(ShellTest, TourAsAUser)
{
    app::ResetShellRegistry(); // the program's own login
    // A data folder of its own, as on a first start.
    TempFolder data;
    SetDataFolder(data.path());
    PinnedClock clock(QDate::currentDate());
    QStringList seen;
    QTimer driver;
    driver.setInterval(30);
    QObject::connect(&driver, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        if (qobject_cast<screens::CDlgNewUser*>(modal) && !seen.contains(u"newuser"_s)) {
            seen << u"newuser"_s;
            Type(modal, screens::NewUserId::Name, u"홍길동"_s);
            Type(modal, screens::NewUserId::Password, u"secret1"_s);
            Type(modal, screens::NewUserId::Confirm, u"secret1"_s);
            Shot(modal, u"1-new-user"_s);
            Click(modal, screens::NewUserId::Create);
        } else if (auto* login = qobject_cast<screens::CDlgLogin*>(modal)) {
            if (seen.contains(u"newuser"_s) && !seen.contains(u"relogin"_s) && seen.contains(u"options"_s)) {
                seen << u"relogin"_s;
                Type(modal, screens::LoginId::Password, u"secret1"_s);
                Shot(modal, u"5-login-again"_s);
                Click(modal, screens::LoginId::Login);
            } else if (!seen.contains(u"newuser"_s) && !seen.contains(u"asked"_s)) {
                seen << u"asked"_s;
                Shot(login, u"0-login"_s);
                Click(modal, screens::LoginId::NewUser); // 새 사용자
            }
        } else if (qobject_cast<screens::CDlgOption*>(modal) && !seen.contains(u"options"_s)) {
            seen << u"options"_s;
            Shot(modal, u"4-options"_s);
            static_cast<QDialog*>(modal)->reject();
        }
    });
    driver.start();

    app::CMainFrame* f = Start();
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(seen.contains(u"newuser"_s));
    EXPECT_EQ(g_CurrentUserId, u"홍길동"_s);
    EXPECT_TRUE(f->windowTitle().contains(u"홍길동"_s));
    f->resize(1200, 760);

    // Some books, and the wallet's balance in the status bar.
    QList<AccountChoice> accounts;
    AccountDao::LoadAccountChoices(false, accounts);
    ASSERT_FALSE(accounts.isEmpty());
    _tagTransfer t;
    const QDate today = QDate::currentDate();
    t.year = today.year();
    t.month = today.month();
    t.day = today.day();
    t.type = 1;
    t.property = 2;
    t.money = 12500;
    t.from = accounts.first().key;
    t.memo = u"점심"_s;
    ASSERT_TRUE(TransferDao::InsertTransfer(t));
    iJango1.Set(accounts.first().key);
    f->RequestStatusRefresh();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !f->timer(101)->isActive() && !f->timer(102)->isActive() && f->statusBarEx()->summary()->text().contains(u"지출(12,500)"_s); }, 10000)); // timers 101 and 102, then the refresh
    QApplication::processEvents();
    EXPECT_TRUE(f->statusBarEx()->summary()->text().contains(u"지출(12,500)"_s));
    Shot(f, u"2-main-frame"_s);

    const QList<QPair<int, QString>> panels = {{32775, u"items"_s},   {32774, u"calendar"_s}, {32777, u"kinds"_s},
                                               {32781, u"accounts"_s}, {32785, u"grid"_s},     {32791, u"report"_s},
                                               {32795, u"budget"_s}};
    for (const auto& [id, name] : panels) {
        QTest::mouseClick(f->toolBar()->widgetForAction(f->action(id)), Qt::LeftButton);
        EXPECT_TRUE(f->action(id)->isChecked()) << id;
        Shot(f, u"3-panel-"_s + name);
    }

    f->action(32787)->trigger(); // options
    EXPECT_TRUE(seen.contains(u"options"_s));

    f->action(32815)->trigger(); // log out, log in again
    EXPECT_TRUE(seen.contains(u"relogin"_s));
    EXPECT_TRUE(f->isVisible());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !f->timer(101)->isActive(); }, 10000)); // timer 101 has fired
    QApplication::processEvents();
    EXPECT_EQ(f->view()->currentPanelId(), PanelId::Budget); // back on the budget panel
    Shot(f, u"6-after-relogin"_s);

    iJango1.Set(-1);
    f->action(57665)->trigger();
    EXPECT_FALSE(f->isVisible());
    app::TheApp().ExitInstance();
    SetDataFolder(QString());
}
