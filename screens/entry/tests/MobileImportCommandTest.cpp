// Command 32820 from end to end: the co-users with a mobile key, the fetch
// from a real HTTP server on 127.0.0.1, the review dialog, and the last
// fetched index stored with the saved rows.

#include "screens/entry/tests/OutgoingsFixture.h"

#include "screens/CommandIds.h"
#include "screens/ScreenRegistry.h"

#include "qpx/Config.h"
#include "qpx/tests/TestServer.h"

#include "controls/WaitDialog.h"

#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <string>

using namespace sorami;
using namespace sorami::screens;
using namespace sorami::test;
using namespace Qt::Literals::StringLiterals;

namespace {

const std::string kEntries = "[OK]\n"
                             "[money=8000\rmemo=분식\ritem=점심\rdate=1765929600\raccount=지갑\rindex=4\r]\n"
                             "[money=15000\rmemo=택시\rdate=1765929600\rindex=6\r]\n"
                             "[money=500\rmemo=껌\rdate=1765929600\rindex=5\r]\n";

class MobileImportTest : public OutgoingsTest {
protected:
    void SetUp() override
    {
        OutgoingsTest::SetUp();
        ASSERT_TRUE(server.Start());
        qpx::SetMobileServiceAddress(server.base());
        RegisterOutgoingsScreens(registry);
    }
    void TearDown() override
    {
        qpx::SetMobileServiceAddress(QString());
        OutgoingsTest::TearDown();
    }

    void Reply(const std::string& text, int status = 200)
    {
        server.SetHandler([text, status](const httplib::Request&, httplib::Response& res) {
            res.status = status;
            res.set_content(text, "text/plain; charset=utf-8");
        });
    }
    // A service that drips the entries' reply, one byte every 300 ms
    // (about half a minute in all), made the service address.
    std::unique_ptr<qpxtest::DripServer> SlowService()
    {
        auto slow = std::make_unique<qpxtest::DripServer>(qpxtest::DripServer::Head("Content-Type: text/plain\r\n"),
                                                          QByteArray::fromStdString(kEntries), 300);
        EXPECT_TRUE(slow->Start());
        qpx::SetMobileServiceAddress(slow->base());
        return slow;
    }
    void Run()
    {
        const CommandRow* row = registry.FindCommand(cmd::MobileImport);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->counterKey, u"mnu.mobile"_s);
        row->handler(Shell());
    }

    ScreenRegistry registry;
    qpxtest::TestHttpServer server;
};

} // namespace

TEST_F(MobileImportTest, WithoutAMobileKeyPointsToTheCoUserManagement)
{
    Exec(u"update t_users set googlekey = ''"_s);
    boxes.answer(IDCANCEL);
    Run();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.lastText(), u"[사용자 > 함께쓰기 관리]에서 모바일 키를 등록하고,\n\n휴대폰에서 저장을 한 후 가져오기를 합니다."_s);
    EXPECT_EQ(server.count(), 0u);
}

// No phone server address: a co-user with a mobile key is told that no
// address is set (not that the server failed); without a key, registering
// one comes first. Nothing is sent.
TEST_F(MobileImportTest, WithoutAServerAddressSaysNoAddressIsSet)
{
    const QList<QPair<QString, QString>> cases = {
        {u"K1"_s, u"휴대폰 서버 주소가 설정되어 있지 않습니다."_s},
        {QString(), u"[사용자 > 함께쓰기 관리]에서 모바일 키를 등록하고,\n\n휴대폰에서 저장을 한 후 가져오기를 합니다."_s},
    };
    // Every co-user holds the key: the first is picked.
    shell.popupMenu = [](QWidget*, const QStringList&) { return 0; };
    for (const auto& [key, text] : cases) {
        SCOPED_TRACE(key.toStdString());
        GetDB()->Connection().execDML(u"update t_users set googlekey = ?1"_s, {key});
        for (const QString& address : {QString(), u"   "_s}) {
            qpx::SetMobileServiceAddress(address);
            boxes.clear();
            boxes.answer(IDCANCEL);
            Run();
            ASSERT_EQ(boxes.count(), 1);
            EXPECT_EQ(boxes.lastText(), text);
            EXPECT_EQ(server.count(), 0u);
        }
    }
}

TEST_F(MobileImportTest, FetchesReviewsAndStoresTheLastIndexWithTheRows)
{
    Reply(kEntries);
    QStringList shown;
    OnNextModal([&](QWidget* w) {
        auto* dlg = qobject_cast<CDlgOutgoings*>(w);
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->User(), 2);
        EXPECT_EQ(dlg->LargestMobileIndex(), 6);
        for (int r = 0; r < dlg->Grid()->GetItemCount(); ++r)
            shown << dlg->Grid()->GetItemText(r, 8);
        dlg->Grid()->SetCheck(2, false); // not saved, not fetched again
        dlg->findChild<QPushButton*>(IdName(OutgoingsId::Save))->click();
    });
    Run();
    EXPECT_EQ(shown, (QStringList{u"분식"_s, u"택시"_s, u"껌"_s}));
    ASSERT_EQ(server.count(), 1u);
    EXPECT_EQ(server.requests()[0].path, "/get_spendhistory");
    EXPECT_EQ(server.requests()[0].body, "id=0f8fad5b%2Dd9cb%2D469f%2Da165%2D70867728950e&from=3");
    EXPECT_EQ(boxes.count(), 0) << boxes.lastText().toStdString();
    EXPECT_EQ(Cli(u"select t_memo, t_money, t_from, t_low, t_user from t_transfer order by t_key"_s),
              u"분식|8000.0|10|2|2\n택시|15000.0|-1|5|2"_s);
    EXPECT_EQ(Cli(u"select lastindex from t_users where pkey=2"_s), u"6"_s);
    EXPECT_EQ(Cli(u"select a_money from t_account where a_key=10"_s), u"92000.0"_s);

    // The next fetch starts from there; closing the review keeps the index.
    OnNextModal([](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
    Run();
    EXPECT_EQ(server.requests().back().body, "id=0f8fad5b%2Dd9cb%2D469f%2Da165%2D70867728950e&from=6");
    EXPECT_EQ(Cli(u"select lastindex from t_users where pkey=2"_s), u"6"_s);
    EXPECT_EQ(Cli(u"select count(*) from t_transfer"_s), u"2"_s);
}

TEST_F(MobileImportTest, SeveralKeysOfferAMenuAndFailuresAreTold)
{
    Exec(u"update t_users set googlekey = 'aaaaaaaa-bbbb-4ccc-8ddd-eeeeeeeeeeee', lastindex = -1 where pkey = 1"_s);
    QStringList offered;
    shell.popupMenu = [&](QWidget*, const QStringList& texts) {
        offered = texts;
        return -1;
    };
    Run();
    EXPECT_EQ(offered, (QStringList{u"[본인] 휴대폰에서 저장한 내역 가져오기"_s, u"[엄마] 휴대폰에서 저장한 내역 가져오기"_s}));
    EXPECT_EQ(server.count(), 0u);

    shell.popupMenu = [&](QWidget*, const QStringList&) { return 0; };
    Reply("[OK]\n");
    Run();
    EXPECT_EQ(boxes.lastText(), u"사용내역이 없습니다.^^"_s);
    EXPECT_EQ(server.requests().back().body, "id=aaaaaaaa%2Dbbbb%2D4ccc%2D8ddd%2Deeeeeeeeeeee&from=-1");

    Reply("[FAIL]\nerror=3\n");
    Run();
    EXPECT_EQ(boxes.lastText(), u"사용내역을 가져오지 못 했습니다.\n\n서버응답 에러코드: 3\n"_s);
    Reply("nope", 503);
    Run();
    EXPECT_EQ(boxes.lastText(), u"사용내역을 가져오지 못 했습니다.\n\n서버에 접속할 수 없거나, 서버에러입니다.\n\ner:7, httpResponse:503, lastError=0"_s);
    EXPECT_EQ(Cli(u"select lastindex from t_users order by pkey"_s), u"-1\n3"_s);
}

// A slow service no longer holds the window: the fetch runs off its thread
// behind a wait the user can cancel (a real click), and cancelling ends the
// command with nothing shown and nothing stored.
TEST_F(MobileImportTest, ASlowServiceRunsBehindAWaitTheUserCancels)
{
    const auto slow = SlowService();
    int ticks = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
    tick.start(10);
    QString modal;
    int ticksWhenShown = -1;
    OnNextModal([&](QWidget* w) {
        modal = w->objectName();
        ticksWhenShown = ticks;
        if (auto* box = qobject_cast<ui::CWaitDialog*>(w)) {
            Shot(box, u"mobile_wait"_s);
            QTest::mouseClick(box->CancelButton(), Qt::LeftButton);
        } else {
            static_cast<QDialog*>(w)->reject();
        }
    });
    Run();
    EXPECT_EQ(modal, u"waitDialog"_s);
    EXPECT_GT(ticksWhenShown, 0); // the window's thread ran on meanwhile
    EXPECT_EQ(boxes.count(), 0) << boxes.lastText().toStdString();
    EXPECT_LT(slow->sent(), qint64(kEntries.size()));
    EXPECT_EQ(Cli(u"select count(*) from t_transfer"_s), u"0"_s);
    EXPECT_EQ(Cli(u"select lastindex from t_users where pkey=2"_s), u"3"_s);
}

// Without the user, a service that never finishes its reply is given up
// after the service's limit (shortened here), as a transport failure.
TEST_F(MobileImportTest, AServiceSlowerThanItsLimitIsGivenUp)
{
    const auto slow = SlowService();
    qpx::SetMobileRequestSeconds(1);
    bool reviewed = false;
    OnNextModal([&](QWidget* w) {
        if (qobject_cast<CDlgOutgoings*>(w)) {
            reviewed = true;
            static_cast<QDialog*>(w)->reject();
        }
    });
    Run();
    qpx::SetMobileRequestSeconds(0);
    EXPECT_FALSE(reviewed);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.lastText().startsWith(u"사용내역을 가져오지 못 했습니다.\n\n서버에 접속할 수 없거나, 서버에러입니다."_s))
        << boxes.lastText().toStdString();
    EXPECT_EQ(Cli(u"select lastindex from t_users where pkey=2"_s), u"3"_s);
}

// A stored index the service's entries never reached (a last index it gave
// that no entry followed) does not stop later fetches: when a fetch finds
// nothing, the index is brought back to the service's last one, and the
// entries stored after that come with the next fetch.
TEST_F(MobileImportTest, AStoredIndexAheadOfTheServiceDoesNotStopLaterFetches)
{
    // The service holds entries 1 to serviceLast and answers "from" as it should.
    std::atomic<int> serviceLast{5};
    server.SetHandler([&serviceLast](const httplib::Request& req, httplib::Response& res) {
        if (req.path == "/validate_user") {
            res.set_content("[OK]\nlastIndex=" + std::to_string(serviceLast) + "\n", "text/plain");
            return;
        }
        const int from = std::stoi(req.body.substr(req.body.find("from=") + 5));
        std::string reply = "[OK]\n";
        for (int i = std::max(from + 1, 1); i <= serviceLast; ++i)
            reply += "[money=" + std::to_string(i * 100) + "\rmemo=e" + std::to_string(i)
                     + "\rdate=1765929600\rindex=" + std::to_string(i) + "\r]\n";
        res.set_content(reply, "text/plain");
    });
    Exec(u"update t_users set lastindex = 1000 where pkey = 2"_s);

    // Nothing new: the index comes back to the service's last.
    Run();
    EXPECT_EQ(boxes.lastText(), u"사용내역이 없습니다.^^"_s);
    EXPECT_EQ(Cli(u"select lastindex from t_users where pkey=2"_s), u"5"_s);

    // Two entries later, they come.
    serviceLast = 7;
    QStringList shown;
    OnNextModal([&](QWidget* w) {
        auto* dlg = qobject_cast<CDlgOutgoings*>(w);
        ASSERT_NE(dlg, nullptr);
        for (int r = 0; r < dlg->Grid()->GetItemCount(); ++r)
            shown << dlg->Grid()->GetItemText(r, 8);
        dlg->findChild<QPushButton*>(IdName(OutgoingsId::Save))->click();
    });
    Run();
    EXPECT_EQ(shown, (QStringList{u"e6"_s, u"e7"_s}));
    EXPECT_EQ(Cli(u"select group_concat(t_memo) from t_transfer"_s), u"e6,e7"_s);
    EXPECT_EQ(Cli(u"select lastindex from t_users where pkey=2"_s), u"7"_s);

    // An index at the service's last stays as it is when nothing is new.
    boxes.clear();
    Run();
    EXPECT_EQ(boxes.lastText(), u"사용내역이 없습니다.^^"_s);
    EXPECT_EQ(Cli(u"select lastindex from t_users where pkey=2"_s), u"7"_s);
}

// A phone date outside 1900-2100 is a bad date: the review names its row
// and saves nothing until it is fixed or left out.
TEST_F(MobileImportTest, APhoneDateOutsideTheCenturiesIsRefusedAsABadDate)
{
    Reply("[OK]\n[money=8000\rmemo=a\rdate=1765929600\rindex=4\r]\n"
          "[money=500\rmemo=b\rdate=-5000000000\rindex=5\r]\n");
    QString firstTry;
    OnNextModal([&](QWidget* w) {
        auto* dlg = qobject_cast<CDlgOutgoings*>(w);
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->Grid()->GetItemText(1, 10), QString());
        dlg->SaveAll();
        firstTry = boxes.lastText();
        dlg->Grid()->SetCheck(1, false);
        dlg->SaveAll();
    });
    Run();
    EXPECT_EQ(firstTry, u"2번째 줄의 날짜()가 올바른 날짜가 아닙니다.\n\n날짜를 고친 후 다시 입력하세요. 아무 거래도 입력하지 않았습니다."_s);
    EXPECT_EQ(Cli(u"select t_memo from t_transfer"_s), u"a"_s);
    EXPECT_EQ(Cli(u"select lastindex from t_users where pkey=2"_s), u"5"_s);
}
