/*
 * Exercises the click counters and the log sender against an HTTP server run by the test and a
 * registry kept in memory, so that stored counts and posted bodies can both be compared. A typical
 * test seeds counters with Put or Increment, triggers a send, then reads the recorded requests and
 * the store. The registry store, the counter settings, the marker and the base address belong to
 * the whole process, so a test that changes one must put it back. The last tests need neither
 * server nor store and check address joining and line formatting directly.
 */
#include "qpx/ClickStat.h"
#include "qpx/Config.h"
#include "qpx/Log.h"
#include "qpx/tests/TestServer.h"

#include <QElapsedTimer>
#include <QMap>
#include <QMutex>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

using namespace qpxtest;

namespace {

// A registry in memory: subkey -> name -> (type, dword).
class MemoryStore : public qpx::IRegistryStore {
public:
    // A missing name and a value of another type both give false and leave the output untouched.
    // The call is counted in reads before the lookup, so failed reads count too, while lastRoot
    // changes only on success.
    bool ReadDword(quintptr root, const QString& subkey, const QString& name, quint32* value) override
    {
        QMutexLocker l(&lock);
        ++reads;
        auto k = keys.find(subkey.toLower());
        if (k == keys.end() || !k->contains(name.toLower()))
            return false;
        const auto v = k->value(name.toLower());
        if (v.first != qpx::REG_DWORD_TYPE)
            return false;
        *value = v.second;
        lastRoot = root;
        return true;
    }
    bool WriteDword(quintptr root, const QString& subkey, const QString& name, quint32 value) override
    {
        QMutexLocker l(&lock);
        keys[subkey.toLower()][name.toLower()] = {qpx::REG_DWORD_TYPE, value};
        // A rewritten name moves to the end and stays listed once: with a, b stored, writing a
        // gives b, a.
        order[subkey.toLower()].removeAll(name.toLower());
        order[subkey.toLower()].append(name.toLower());
        lastRoot = root;
        return true;
    }
    // Lists values in order of writing, with their lower-cased names. An unknown subkey gives
    // false and leaves the list as it was.
    bool EnumValues(quintptr, const QString& subkey, QList<QPair<QString, int>>* values) override
    {
        QMutexLocker l(&lock);
        auto k = keys.find(subkey.toLower());
        if (k == keys.end())
            return false;
        for (const QString& n : order.value(subkey.toLower()))
            values->append({n, k->value(n).first});
        return true;
    }
    // Seeds a value of any type, which WriteDword cannot do. Put a name only once, because a
    // second Put would list it twice in order.
    void Put(const QString& subkey, const QString& name, int type, quint32 v)
    {
        QMutexLocker l(&lock);
        keys[subkey.toLower()][name.toLower()] = {type, v};
        order[subkey.toLower()].append(name.toLower());
    }
    // A missing value comes back as type -1, which keeps "never written" apart from a stored 0.
    QPair<int, quint32> Get(const QString& subkey, const QString& name)
    {
        QMutexLocker l(&lock);
        return keys.value(subkey.toLower()).value(name.toLower(), {-1, 0});
    }
    // Needed because the store is also reached from other threads: by the server's handler in
    // UsesDuringThePostAreKept and by the asynchronous send.
    QMutex lock;
    QMap<QString, QMap<QString, QPair<int, quint32>>> keys;
    // Kept beside keys because a QMap sorts its names and would lose the order of writing.
    QMap<QString, QStringList> order;
    int reads = 0;
    quintptr lastRoot = 0;
};

const QString kSub = u"Software\\Sorami2\\ClickStat"_s;

class ClickStatTest : public ::testing::Test {
protected:
    // The server has to be started before its address can go into the settings. Tests that want
    // another address call SetClickStatConfig again.
    void SetUp() override
    {
        qpx::SetDefaultTimeoutSeconds(5);
        ASSERT_TRUE(server.Start());
        qpx::SetRegistryStore(&store);
        qpx::SetClickStatConfig(qpx::kCurrentUserRoot, kSub, server.url(u"qpx/clickstat.php?proj=SM2"_s));
    }
    void TearDown() override
    {
        // Must come first: a sending thread may still use the store, which is a member of the
        // fixture and dies with it.
        EXPECT_TRUE(qpx::WaitForClickStatThreads(10000));
        qpx::SetRegistryStore(nullptr);
        qpx::SetClickStatConfig(0, QString(), QString());
        qpx::SetDefaultTimeoutSeconds(qpx::kDefaultTimeoutSeconds);
    }
    TestHttpServer server;
    MemoryStore store;
};

// Of three values only mnu.report=3 travels: mnu.memo is 0, and note is a string value, so its 7
// is neither posted nor reset.
TEST_F(ClickStatTest, CollectedCountersArePostedAndThenReset)
{
    store.Put(kSub, u"mnu.report"_s, qpx::REG_DWORD_TYPE, 3);
    store.Put(kSub, u"mnu.memo"_s, qpx::REG_DWORD_TYPE, 0);
    store.Put(kSub, u"note"_s, qpx::REG_SZ_TYPE, 7); // not a counter
    EXPECT_TRUE(qpx::SendAllClickStat(nullptr));
    const auto reqs = server.requests();
    ASSERT_EQ(reqs.size(), 1u);
    EXPECT_EQ(reqs[0].method, "POST");
    EXPECT_EQ(reqs[0].target, "/qpx/clickstat.php?proj=SM2");
    EXPECT_EQ(reqs[0].body, "mnu.report=3");
    EXPECT_EQ(reqs[0].header("CLICKSTAT"), "ItsClickStatistics");
    EXPECT_EQ(reqs[0].header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(store.Get(kSub, u"mnu.report"_s).second, 0u);
    EXPECT_EQ(store.Get(kSub, u"mnu.memo"_s).second, 0u);
    EXPECT_EQ(store.Get(kSub, u"note"_s), qMakePair(int(qpx::REG_SZ_TYPE), 7u));
    EXPECT_EQ(store.lastRoot, qpx::kCurrentUserRoot);

    // Nothing above 0 and no extra pairs: nothing is posted.
    EXPECT_FALSE(qpx::SendAllClickStat(nullptr));
    EXPECT_EQ(server.count(), 1u);
}

// The registry's 2 wins over the 99 passed for the same key, and the key appears once. The body is
// sorted by name, which puts app before mnu.tracker although it was given second.
TEST_F(ClickStatTest, ExtraPairOfTheSameKeyTakesTheCount)
{
    store.Put(kSub, u"mnu.tracker"_s, qpx::REG_DWORD_TYPE, 2);
    const qpx::ClickStatParam extra{{u"mnu.tracker"_s, u"99"_s},
                                    {u"app"_s, u"setup"_s}};
    EXPECT_TRUE(qpx::SendAllClickStat(&extra));
    const auto reqs = server.requests();
    ASSERT_EQ(reqs.size(), 1u);
    EXPECT_EQ(reqs[0].body, "app=setup&mnu.tracker=2");
}

// Counters may be reset only after a successful answer. Three failures are tried in turn: status
// 500, a port nobody listens on, and an empty address. Only the first reaches the server, hence
// the final count of 1.
TEST_F(ClickStatTest, AFailedPostLosesNothing)
{
    store.Put(kSub, u"mnu.report"_s, qpx::REG_DWORD_TYPE, 4);
    server.SetHandler([](const httplib::Request&, httplib::Response& res) { res.status = 500; });
    EXPECT_FALSE(qpx::SendAllClickStat(nullptr));
    EXPECT_EQ(store.Get(kSub, u"mnu.report"_s).second, 4u);

    qpx::SetClickStatConfig(qpx::kCurrentUserRoot, kSub, u"http://127.0.0.1:%1/c"_s.arg(ClosedPort()));
    EXPECT_FALSE(qpx::SendAllClickStat(nullptr));
    EXPECT_EQ(store.Get(kSub, u"mnu.report"_s).second, 4u);

    // No server address at all: nothing sent, nothing lost.
    qpx::SetClickStatConfig(qpx::kCurrentUserRoot, kSub, qpx::ServerUrl(u"qpx/clickstat.php"_s));
    EXPECT_FALSE(qpx::SendAllClickStat(nullptr));
    EXPECT_EQ(store.Get(kSub, u"mnu.report"_s).second, 4u);
    EXPECT_EQ(server.count(), 1u);
}

TEST_F(ClickStatTest, UsesDuringThePostAreKept)
{
    store.Put(kSub, u"mnu.report"_s, qpx::REG_DWORD_TYPE, 5);
    // The handler runs before the reply is sent, so both increments fall between reading the
    // counter and settling it. The store goes from 5 to 7, and taking off the 5 that were sent
    // leaves 2; a plain reset to 0 would lose them.
    server.SetHandler([](const httplib::Request&, httplib::Response& res) {
        // The user goes on working while the counters travel.
        qpx::ClickStat(u"mnu.report"_s).Increment();
        qpx::ClickStat(u"mnu.report"_s).Increment();
        res.set_content("OK", "text/plain");
    });
    EXPECT_TRUE(qpx::SendAllClickStat(nullptr));
    EXPECT_EQ(server.requests().at(0).body, "mnu.report=5");
    EXPECT_EQ(store.Get(kSub, u"mnu.report"_s).second, 2u);
}

TEST_F(ClickStatTest, IncrementCreatesAndCounts)
{
    qpx::ClickStat c(u"version.execute"_s);
    EXPECT_EQ(c.Increment(), 1u);
    EXPECT_EQ(c.Increment(), 2u);
    EXPECT_EQ(store.Get(kSub, u"version.execute"_s), qMakePair(int(qpx::REG_DWORD_TYPE), 2u));
    // Before the configuration nothing is written and the result is 1.
    qpx::SetClickStatConfig(0, QString(), QString());
    EXPECT_EQ(qpx::ClickStat(u"x"_s).Increment(), 1u);
    // Type -1 proves that no value was created under the empty subkey either.
    EXPECT_EQ(store.Get(QString(), u"x"_s).first, -1);
}

TEST_F(ClickStatTest, SendNowPostsOneCounter)
{
    qpx::ClickStat(u"version.90"_s).Send(1);
    qpx::SendClickStatNow(0, u"zero"_s); // nothing for 0
    ASSERT_EQ(server.count(), 1u);
    EXPECT_EQ(server.requests()[0].body, "version.90=1");
    EXPECT_EQ(server.requests()[0].header("CLICKSTAT"), "ItsClickStatistics");
    EXPECT_EQ(store.reads, 0); // the registry is not touched

    // The address is valid here, so it is the empty subkey alone that stops the send.
    qpx::SetClickStatConfig(qpx::kCurrentUserRoot, QString(), server.url(u"c"_s));
    qpx::SendClickStatNow(3, u"nosubkey"_s);
    EXPECT_EQ(server.count(), 1u);
}

TEST_F(ClickStatTest, AsyncSendRunsOnItsOwnThread)
{
    store.Put(kSub, u"mnu.memo"_s, qpx::REG_DWORD_TYPE, 1);
    qpx::SendAllClickStatAsync(nullptr);
    ASSERT_TRUE(server.WaitFor(1));
    // The request arrives before the counter is reset, so the thread must have ended before the
    // store is checked.
    ASSERT_TRUE(qpx::WaitForClickStatThreads(10000));
    EXPECT_EQ(server.requests()[0].body, "mnu.memo=1");
    EXPECT_EQ(store.Get(kSub, u"mnu.memo"_s).second, 0u);
}

TEST_F(ClickStatTest, SendLogFieldsAndOrder)
{
    qpx::SendLog(server.url(u"qpx/logging.php?proj=SM2"_s), u"Sorami.exe"_s,
                 u"2.3.0.90"_s, u".\\DB\\AccountDao.cpp"_s, 147, u"Linux 6"_s,
                 QString(), u"실패 & 다시"_s);
    const auto reqs = server.requests();
    ASSERT_EQ(reqs.size(), 1u);
    EXPECT_EQ(reqs[0].method, "POST");
    EXPECT_EQ(reqs[0].target, "/qpx/logging.php?proj=SM2");
    EXPECT_EQ(reqs[0].header("CLICKSTAT"), "ItsClickStatistics");
    // Fields are sorted by name and an empty msg is still sent. Dots and backslashes are
    // percent-encoded, a space becomes "+", and Korean text is encoded as UTF-8 bytes.
    EXPECT_EQ(reqs[0].body, "file=%2E%5CDB%5CAccountDao%2Ecpp&line=147&module=Sorami%2Eexe&msg=&tag=Linux+6"
                            "&text=%EC%8B%A4%ED%8C%A8+%26+%EB%8B%A4%EC%8B%9C&version=2%2E3%2E0%2E90");
    // A marker set as a setting replaces the built-in one.
    qpx::SetClickStatMarker(u"OtherMarker"_s);
    qpx::SendLog(server.url(u"l"_s), {}, {}, {}, 0, {}, {}, {});
    // The marker outlives the test, and the other tests expect the default one.
    qpx::SetClickStatMarker(QString::fromLatin1(qpx::kDefaultClickStatMarker));
    EXPECT_EQ(server.requests().at(1).header("CLICKSTAT"), "OtherMarker");
}

TEST(SendLogNoServer, ReturnsAtOnceWhenNoAddressIsSet)
{
    qpx::SetServerBaseAddress(QString());
    QElapsedTimer t;
    t.start();
    qpx::SendLog(qpx::ServerUrl(u"qpx/logging.php?proj=SM2"_s), u"Sorami.exe"_s, {}, {}, 1,
                 {}, {}, {});
    EXPECT_LT(t.elapsed(), 1000);
}

// Exactly one slash joins the parts, whether it comes from the base or from the path. Without a
// base the result is empty, which the senders take as "do not send"; the test ends in that state
// for the tests that follow.
TEST(ServerUrl, JoinsBaseAndPath)
{
    qpx::SetServerBaseAddress(u"http://example.test/base/"_s);
    EXPECT_EQ(qpx::ServerUrl(u"qpx/clickstat.php?proj=SM2"_s),
              u"http://example.test/base/qpx/clickstat.php?proj=SM2"_s);
    qpx::SetServerBaseAddress(u"http://example.test"_s);
    EXPECT_EQ(qpx::ServerUrl(u"/sm2/version.ini"_s), u"http://example.test/sm2/version.ini"_s);
    qpx::SetServerBaseAddress(QString());
    EXPECT_TRUE(qpx::ServerUrl(u"sm2/version.ini"_s).isEmpty());
    EXPECT_TRUE(qpx::MobileServiceUrl(u"x"_s).isEmpty());
}

// The newline is added after the cut, so 600 characters become 511, or 512 with it. A text that
// already ends in a newline gets no second one, and an empty text stays empty.
TEST(FormatLine, CutsAt511AndAddsTheNewline)
{
    EXPECT_EQ(qpx::FormatLine(false, "%s=%d", u"가"_s, 5), u"가=5"_s);
    EXPECT_EQ(qpx::FormatLine(true, "%s", "x"), u"x\n"_s);
    EXPECT_EQ(qpx::FormatLine(true, "x\n"), u"x\n"_s);
    EXPECT_EQ(qpx::FormatLine(true, "%s", ""), QString());
    const QString longText(600, u'a');
    const QString cut = qpx::FormatLine(false, "%s", longText);
    EXPECT_EQ(cut, QString(511, u'a'));
    EXPECT_EQ(qpx::FormatLine(true, "%s", longText).size(), 512);
}

} // namespace
