// Command 32820 from end to end: the co-users with a mobile key, the fetch
// from a real HTTP server on 127.0.0.1, the review dialog, and the last
// fetched index stored with the saved rows.

#include "screens/entry/tests/OutgoingsFixture.h"

#include "screens/CommandIds.h"
#include "screens/ScreenRegistry.h"

#include "qpx/Config.h"
#include "qpx/tests/TestServer.h"

#include <QPushButton>

using namespace sorami;
using namespace sorami::screens;
using namespace sorami::test;
using namespace Qt::Literals::StringLiterals;

namespace sorami::screens {
void RegisterOutgoingsScreens(ScreenRegistry& registry);
}

namespace {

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

const std::string kEntries = "[OK]\n"
                             "[money=8000\rmemo=분식\ritem=점심\rdate=1765929600\raccount=지갑\rindex=4\r]\n"
                             "[money=15000\rmemo=택시\rdate=1765929600\rindex=6\r]\n"
                             "[money=500\rmemo=껌\rdate=1765929600\rindex=5\r]\n";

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
        dlg->findChild<QPushButton*>(u"1"_s)->click();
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
