// The mobile-entry client against a real HTTP server on 127.0.0.1: request
// bodies, the replies of the three commands, entry lines, the in-memory
// ceiling, the transport texts, and that the key never reaches a log.

#include "qpx/Config.h"
#include "qpx/MobileClient.h"
#include "qpx/tests/TestServer.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStringList>
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <limits>
#include <mutex>

using namespace Qt::Literals::StringLiterals;

using namespace qpxtest;

namespace {

// The hyphens make the raw key differ from its form-encoded spelling, so a search for the key in a
// log has to look for both.
const QString kKey = u"0f8fad5b-d9cb-469f-a165-70867728950e"_s;
// kKey as it stands in a request body, each "-" written as %2D. It is spelled out by hand, so the
// body checks do not lean on UrlEncodeUtf8; change it together with kKey.
const std::string kKeyBody = "0f8fad5b%2Dd9cb%2D469f%2Da165%2D70867728950e";

// Each test gets its own server on a free port, and the client is pointed at it through the global
// service address.
class MobileClientTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here keeps gtest from running the test body, so no test talks to a
        // server that did not start.
        ASSERT_TRUE(server.Start());
        // This has to follow Start(), because base() contains the port and the port is known only
        // after the bind.
        qpx::SetMobileServiceAddress(server.base());
    }
    // The address outlives the fixture object, so it is emptied here; otherwise a later test could
    // still call the port of a stopped server.
    void TearDown() override { qpx::SetMobileServiceAddress(QString()); }

    void Reply(const std::string& text, int status = 200)
    {
        // The lambda runs on a server thread after Reply() has returned, so text and status are
        // captured by value. A later Reply() replaces the handler for the requests that follow.
        server.SetHandler([text, status](const httplib::Request&, httplib::Response& res) {
            res.status = status;
            res.set_content(text, "text/plain; charset=utf-8");
        });
    }
    TestHttpServer server;
};

// A time zone for the length of a scope.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* tz)
    {
        const char* old = std::getenv("TZ");
        m_had = old != nullptr;
        // The text is copied before setenv(), which may invalidate the pointer that getenv()
        // returned.
        if (old)
            m_old = old;
        setenv("TZ", tz, 1);
        // Makes the C library read TZ again; changing the variable alone need not affect local
        // time conversions.
        tzset();
    }
    ~ScopedTimeZone()
    {
        // An unset TZ and an empty TZ mean different things, so m_had decides between restoring
        // the text and removing the variable.
        if (m_had)
            setenv("TZ", m_old.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    bool m_had = false;
    std::string m_old;
};

// Every message Qt's logging sees while it lives.
class LogCatcher {
public:
    LogCatcher()
    {
        // The list is static and may still hold the messages of an earlier catcher.
        s_lines.clear();
        // Qt takes a plain function pointer, so the lambda can capture nothing and has to write to
        // static members. While it is installed, messages are collected and not passed on to the
        // previous handler.
        m_previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
            // Qt may call the handler from several threads at once.
            std::lock_guard<std::mutex> l(s_lock);
            s_lines << text;
        });
    }
    ~LogCatcher() { qInstallMessageHandler(m_previous); }
    QStringList lines()
    {
        std::lock_guard<std::mutex> l(s_lock);
        // Returns a copy made under the lock, so the caller can walk it while messages still
        // arrive.
        return s_lines;
    }

private:
    QtMessageHandler m_previous;
    // Shared by all instances, so only one catcher may live at a time: a second one would empty
    // the list of the first.
    static inline std::mutex s_lock;
    static inline QStringList s_lines;
};

} // namespace

TEST(MobileWireFormat, EncodingAndReplyCheck)
{
    // The Korean syllable becomes its three UTF-8 bytes EA B9 80 and the space becomes "+". Even
    // "-", "_", "." and "~", which many encoders leave alone, are escaped.
    EXPECT_EQ(qpx::UrlEncodeUtf8(u"김 a-1_.~"_s), QByteArray("%EA%B9%80+a%2D1%5F%2E%7E"));
    EXPECT_EQ(qpx::UrlEncodeUtf8(u"Az09"_s), QByteArray("Az09"));
    EXPECT_EQ(qpx::UrlEncodeUtf8(QString()), QByteArray());

    // Success needs a first line of exactly "[OK]" ended by "\n". Otherwise the code is the
    // leading number after "=" in the second line: " 12abc" gives 12 and "x" gives 0. With no
    // usable "=" in that line the error text is not touched.
    struct Case {
        const char* reply;
        bool ok;
        const char* error; // after the call; "unchanged" when left alone
    } cases[] = {
        {"[OK]\n", true, "unchanged"},
        {"[OK]\nrest", true, "unchanged"},
        {"[ERR]\nerror=3\n", false, "서버응답 에러코드: 3\n"},
        {"[ERR]\nerror=3", false, "서버응답 에러코드: 3\n"},
        {"[ERR]\nerror= 12abc\nmore=4\n", false, "서버응답 에러코드: 12\n"},
        {"[ERR]\nerror=x\n", false, "서버응답 에러코드: 0\n"},
        {"[OK]", false, "unchanged"},      // no line end
        {"[OK]\r\n", false, "unchanged"},
        {" [OK]\n", false, "unchanged"},
        {"garbage\n=5", false, "unchanged"}, // "=" at the start of the line
        {"garbage\nnothing\nerror=5\n", false, "unchanged"},
        {"", false, "unchanged"},
    };
    for (const Case& c : cases) {
        // A marker text, since an empty string could not show whether the call left the error
        // alone or cleared it.
        QString error = u"unchanged"_s;
        EXPECT_EQ(qpx::CheckMobileReply(QString::fromUtf8(c.reply), error), c.ok) << c.reply;
        EXPECT_EQ(error, QString::fromUtf8(c.error)) << c.reply;
    }
}

TEST_F(MobileClientTest, CreateUserSendsTheEncodedFormAndNeedsOk)
{
    Reply("[OK]\n");
    QString error;
    EXPECT_TRUE(qpx::MobileCreateUser(kKey, u"엄마 김"_s, u"a.b@x.kr"_s, error));
    // Fatal, because the next line indexes the first request.
    ASSERT_EQ(server.count(), 1u);
    const Recorded r = server.requests()[0];
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.path, "/create_user");
    EXPECT_EQ(r.version, "HTTP/1.0");
    EXPECT_EQ(r.header("Content-Type"), "application/x-www-form-urlencoded");
    // The fields go out in the order id, name, email, each value encoded by itself: the space in
    // the name becomes "+", "." becomes %2E and "@" becomes %40, while the separating "&" and "="
    // stay plain.
    EXPECT_EQ(r.body, "id=" + kKeyBody + "&name=%EC%97%84%EB%A7%88+%EA%B9%80&email=a%2Eb%40x%2Ekr");

    Reply("[ERR]\nerror=7\n");
    EXPECT_FALSE(qpx::MobileCreateUser(kKey, u"n"_s, u"e"_s, error));
    EXPECT_EQ(error, u"서버응답 에러코드: 7\n"_s);
}

TEST_F(MobileClientTest, ValidateUserReadsTheLastIndex)
{
    // The number may have blanks or line ends around it, and its "=" may even stand on a later
    // line than the name. Text that is no number still succeeds with 0, whereas a missing name or
    // "=" fails and leaves lastIndex as it was.
    struct Case {
        const char* reply;
        bool ok;
        int lastIndex; // -99: untouched
    } cases[] = {
        {"[OK]\nlastIndex = 17\r\n", true, 17},
        {"[OK]\nlastIndex=0\n", true, 0},
        {"[OK]\nlastIndex=-1", true, -1},
        {"[OK]\nname=a\nlastIndex\n=\n 42 \n", true, 42},
        {"[OK]\nlastIndex=abc\n", true, 0},
        {"[OK]\nnothing here\n", false, -99},
        {"[OK]\nlastIndex but no sign\n", false, -99},
        {"[NO]\nerror=2\n", false, -99},
    };
    for (const Case& c : cases) {
        Reply(c.reply);
        QString error = u"unchanged"_s;
        int lastIndex = -99;
        EXPECT_EQ(qpx::MobileValidateUser(kKey, error, lastIndex), c.ok) << c.reply;
        EXPECT_EQ(lastIndex, c.lastIndex) << c.reply;
        // An "[OK]" reply without an index makes the call fail yet sets no error text, so a caller
        // cannot rely on the text to notice that failure. The rfind() from position 0 is a test
        // for the prefix.
        if (c.ok || std::string(c.reply).rfind("[OK]", 0) == 0) {
            EXPECT_EQ(error, u"unchanged"_s) << c.reply;
        }
    }
    EXPECT_EQ(server.requests().back().body, "id=" + kKeyBody);
    EXPECT_EQ(server.requests().back().path, "/validate_user");
}

TEST_F(MobileClientTest, SpendHistoryParsesEntryLinesAndSkipsTheRest)
{
    // Entry dates are local dates: 1700000000 is 22:13 on 14 November in UTC but 07:13 on 15
    // November in Seoul, the day expected below.
    ScopedTimeZone seoul("Asia/Seoul");
    // "\r" ends each pair and "\n" ends each entry line. "[]" is skipped here, although
    // ParseMobileEntry given an empty text appends a default entry.
    const std::string reply =
        "[OK]\n"
        "[money=12000\rmemo=점심 김밥\ritem=식비\rdate=1700000000\raccount=현금\rindex=5\r]\n"
        "not an entry\n"
        "[]\n"
        "[x]\n"                             // an entry without pairs: index -1
        "[money=1.5e3\rmemo=a=b=c\rindex=6\rextra=ignored\rmemo=later wins\r]\n"
        "[money=700\rindex=-2\r]\n"          // index below -1: dropped
        "[money=300\rmemo=no index\r]\n"     // appended with index -1
        "[money=9\rmemo=last pair lost\rindex=8]\n"
        "[money=1\rindex=9\r]";             // no closing line feed: ignored
    Reply(reply);
    // The one entry already present shows that the call does not clear the vector, so parsed
    // entries start at position 1.
    std::vector<_tagMobileEntry> entries(1); // entries are appended
    QString error;
    ASSERT_TRUE(qpx::MobileGetSpendHistory(kKey, 4, &entries, error));
    EXPECT_EQ(server.requests().back().body, "id=" + kKeyBody + "&from=4");
    EXPECT_EQ(server.requests().back().path, "/get_spendhistory");
    // One entry from before plus five parsed ones: the lines with 12000, "x", 1.5e3, "no index"
    // and "last pair lost".
    ASSERT_EQ(entries.size(), 6u);
    EXPECT_EQ(entries[1].money, 12000);
    EXPECT_EQ(entries[1].memo, u"점심 김밥"_s);
    EXPECT_EQ(entries[1].item, u"식비"_s);
    EXPECT_EQ(entries[1].date, u"2023-11-15"_s);
    EXPECT_EQ(entries[1].account, u"현금"_s);
    EXPECT_EQ(entries[1].index, 5);
    EXPECT_EQ(entries[2].money, 0);
    EXPECT_TRUE(entries[2].memo.isEmpty());
    EXPECT_EQ(entries[2].index, -1);
    EXPECT_EQ(entries[3].money, 1500);
    // The first memo pair would give "a=b=c", but a repeated key overwrites the earlier value.
    EXPECT_EQ(entries[3].memo, u"later wins"_s);
    EXPECT_EQ(entries[3].index, 6);
    EXPECT_EQ(entries[4].memo, u"no index"_s);
    EXPECT_EQ(entries[4].index, -1);
    EXPECT_EQ(entries[5].memo, u"last pair lost"_s);
    EXPECT_EQ(entries[5].index, -1); // its "index" pair had no "\r"

    // Only "[OK]": true, nothing added.
    Reply("[OK]\n");
    std::vector<_tagMobileEntry> none;
    EXPECT_TRUE(qpx::MobileGetSpendHistory(kKey, -1, &none, error));
    EXPECT_TRUE(none.empty());
    // The minus sign of the number goes out plain, unlike the hyphens of the key.
    EXPECT_EQ(server.requests().back().body, "id=" + kKeyBody + "&from=-1");

    // A service error and a transport error.
    Reply("[FAIL]\nerror=3\n[money=1\rindex=1\r]\n");
    EXPECT_FALSE(qpx::MobileGetSpendHistory(kKey, 0, &none, error));
    EXPECT_EQ(error, u"서버응답 에러코드: 3\n"_s);
    // The entry line after the failed status line is well formed, so the empty vector shows that
    // parsing stops at the status.
    EXPECT_TRUE(none.empty());
    Reply("[OK]\n[money=1\rindex=1\r]\n", 500);
    EXPECT_FALSE(qpx::MobileGetSpendHistory(kKey, 0, &none, error));
    // The status decides before the text does: the body begins with "[OK]" and is still refused.
    // The value after "er:" is 7, the step MobileRequestTest expects for any status other than
    // 200.
    EXPECT_EQ(error, u"서버에 접속할 수 없거나, 서버에러입니다.\n\ner:7, httpResponse:500, lastError=0"_s);
    EXPECT_TRUE(none.empty());
}

TEST_F(MobileClientTest, ReplyIsReadWholeUpToTheInMemoryCeiling)
{
    // A reply of exactly the ceiling is read and parsed whole: its last entry
    // stands at the very end.
    const std::string entry = "[money=5\rindex=77\r]\n";
    std::string big = "[OK]\n";
    // What remains between the 5 bytes of "[OK]\n" and the 20 bytes of the entry, that is, the
    // ceiling less 25.
    const size_t pad = size_t(qpx::kMaxInMemoryBody) - big.size() - entry.size();
    // One byte of the padding is kept for the line feed below, which makes the filler a single
    // line that is no entry and lets the real entry start on its own line.
    big.append(pad - 1, 'x');
    big.append("\n");
    big.append(entry);
    ASSERT_EQ(qint64(big.size()), qpx::kMaxInMemoryBody);
    Reply(big);
    std::vector<_tagMobileEntry> entries;
    QString error;
    ASSERT_TRUE(qpx::MobileGetSpendHistory(kKey, 0, &entries, error)) << error.toStdString();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].index, 77);

    // One byte more fails as a transport failure; nothing is parsed from
    // the part that was read.
    big.insert(5, "y");
    Reply(big);
    // Emptied first, because the entry of the successful call would hide whether this one added
    // something.
    entries.clear();
    error.clear();
    EXPECT_FALSE(qpx::MobileGetSpendHistory(kKey, 0, &entries, error));
    EXPECT_TRUE(entries.empty());
    // Step 8 with status 200 means that the head was good and the body was not taken whole. The
    // number after "lastError=" is left open.
    EXPECT_TRUE(error.startsWith(u"서버에 접속할 수 없거나, 서버에러입니다.\n\ner:8, httpResponse:200, lastError="_s))
        << error.toStdString();
}

TEST_F(MobileClientTest, TheKeyNeverReachesALog)
{
    // Installed before the first call, so messages of the successful request are checked too.
    LogCatcher log;
    QString error;
    int lastIndex = 0;
    std::vector<_tagMobileEntry> entries;
    Reply("[OK]\n[money=1\rindex=1\r]\n");
    EXPECT_TRUE(qpx::MobileGetSpendHistory(kKey, 0, &entries, error));
    Reply("no", 404);
    EXPECT_FALSE(qpx::MobileValidateUser(kKey, error, lastIndex));
    EXPECT_FALSE(qpx::MobileCreateUser(kKey, u"n"_s, u"e"_s, error));
    // Nothing listens on this port, which adds the connection failure to the log after the status
    // failures. TearDown resets the address.
    qpx::SetMobileServiceAddress(u"http://127.0.0.1:%1/"_s.arg(ClosedPort()));
    EXPECT_FALSE(qpx::MobileGetSpendHistory(kKey, 0, &entries, error));
    EXPECT_FALSE(error.contains(kKey));
    const QStringList lines = log.lines();
    // Without this check the loop below would pass on an empty list and prove nothing.
    EXPECT_FALSE(lines.isEmpty()); // the failures were logged ...
    for (const QString& line : lines) {
        EXPECT_FALSE(line.contains(kKey)) << line.toStdString(); // ... without the key
        EXPECT_FALSE(line.contains(QString::fromStdString(kKeyBody))) << line.toStdString();
        // Both spellings of the key begin with this group, so a shortened key is caught as well.
        EXPECT_FALSE(line.contains(u"0f8fad5b"_s)) << line.toStdString();
    }
}

TEST(MobileEntryParse, CaseTable)
{
    // NaN stands for a money pair whose text is no number, as opposed to 0 for an entry with no
    // money pair.
    const double kNoNumber = std::numeric_limits<double>::quiet_NaN();
    ScopedTimeZone seoul("Asia/Seoul");
    struct Case {
        const char* pairs;
        // False only where the index is below -1; the columns after it are then not compared.
        bool appended;
        double money;
        const char* memo;
        const char* date;
        // A missing index is -1, text that is no number is 0, and a value too large for an int is
        // held at 2147483647.
        int index;
    } cases[] = {
        {"", true, 0, "", "", -1},
        {"\rmoney=5\r", true, 0, "", "", -1},              // an empty first pair ends the parse
        {"money=5\r\rindex=3\r", true, 5, "", "", -1},     // so does an empty later pair
        {"money=5", true, 0, "", "", -1},                  // no "\r": nothing
        {"=5\rmemo=x\r", true, 0, "x", "", -1},            // empty key ignored
        {"money\rmemo=x\r", true, 0, "x", "", -1},         // no "=" ignored
        {"money=abc\rindex=xyz\r", true, kNoNumber, "", "", 0}, // no number: NaN (index: 0)
        {"money= -12.5원\rindex= +4\r", true, -12.5, "", "", 4},
        {"money=1,000\r", true, 1, "", "", -1},            // stops at the comma
        // No number is never 0: the review refuses the entry.
        {"money=inf\rmoney=nan\r", true, kNoNumber, "", "", -1},
        {"money=nan\r", true, kNoNumber, "", "", -1},
        {"money=-inf\r", true, kNoNumber, "", "", -1},
        {"money=Infinity\r", true, kNoNumber, "", "", -1},
        {"money=\r", true, kNoNumber, "", "", -1},
        {"money=nan\rmoney=7\r", true, 7, "", "", -1},
        // Huge amounts stay huge (the review refuses them), never 0.
        {"money=1.7e308\r", true, 1.7e308, "", "", -1},
        {"money=1e400\r", true, std::numeric_limits<double>::max(), "", "", -1},
        {"money=-1e400\r", true, -std::numeric_limits<double>::max(), "", "", -1},
        {"money=1e-400\r", true, 0, "", "", -1},
        {"money=--5\r", true, kNoNumber, "", "", -1},
        {"index=-1\r", true, 0, "", "", -1},
        {"index=-2\r", false, 0, "", "", 0},
        {"index=99999999999\r", true, 0, "", "", 2147483647},
        {"Money=5\rMEMO=x\r", true, 0, "", "", -1},        // keys are compared exactly
        {"date=0\r", true, 0, "", "1970-01-01", -1},
        {"date=abc\r", true, 0, "", "1970-01-01", -1},     // non-numeric: 0
        {"date=4102444800\r", true, 0, "", "2100-01-01", -1}, // past 32 bits
        {"date=-86400\r", true, 0, "", "1969-12-31", -1},
        {"date=99999999999999999999\r", true, 0, "", "", -1}, // no calendar date
        {"memo=a\rb\r", true, 0, "a", "", -1},
    };
    for (const Case& c : cases) {
        std::vector<_tagMobileEntry> out;
        qpx::ParseMobileEntry(QString::fromUtf8(c.pairs), &out);
        // Fatal, since out[0] is read below.
        ASSERT_EQ(out.size(), c.appended ? 1u : 0u) << c.pairs;
        if (!c.appended)
            continue;
        // NaN is not equal to itself, so EXPECT_EQ would fail even on the right result.
        if (std::isnan(c.money))
            EXPECT_TRUE(std::isnan(out[0].money)) << c.pairs;
        else
            EXPECT_EQ(out[0].money, c.money) << c.pairs;
        EXPECT_EQ(out[0].memo, QString::fromUtf8(c.memo)) << c.pairs;
        EXPECT_EQ(out[0].date, QString::fromUtf8(c.date)) << c.pairs;
        EXPECT_EQ(out[0].index, c.index) << c.pairs;
    }
}

// Dates outside 1900-2100 are bad dates: no date text, which the review
// refuses to save like any other bad date.
TEST(MobileEntryParse, DatesOutsideTheCenturiesTheLedgerKeepsAreBad)
{
    // In UTC the limits fall exactly on midnight: -2208988800 is the first second of 1900 and
    // 4133980799 the last of 2100, so one second either way gives no text.
    ScopedTimeZone utc("UTC");
    const struct {
        qint64 seconds;
        const char* date;
    } cases[] = {
        {-2208988800, "1900-01-01"}, {-2208988801, ""},      {4133980799, "2100-12-31"},
        {4133980800, ""},            {-62135596800, ""},     {253402300799, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(qpx::MobileDateText(c.seconds), QString::fromLatin1(c.date)) << c.seconds;
    std::vector<_tagMobileEntry> out;
    // The seconds lie before 1900. A bad date empties only the date text; the entry is still
    // appended with its money.
    qpx::ParseMobileEntry(u"money=1000\rdate=-5000000000\rindex=7\r"_s, &out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].date, QString());
    EXPECT_EQ(out[0].money, 1000);
}

TEST(MobileEntryParse, DateIsTheLocalCalendarDate)
{
    {
        // The inner blocks restore one zone before the next is set. Second 0 is 16:00 on 31
        // December 1969 here and 09:00 on 1 January 1970 in Seoul.
        ScopedTimeZone la("America/Los_Angeles");
        EXPECT_EQ(qpx::MobileDateText(0), u"1969-12-31"_s);
        EXPECT_EQ(qpx::MobileDateText(1700000000), u"2023-11-14"_s);
    }
    {
        ScopedTimeZone seoul("Asia/Seoul");
        EXPECT_EQ(qpx::MobileDateText(0), u"1970-01-01"_s);
        EXPECT_EQ(qpx::MobileDateText(1700000000), u"2023-11-15"_s);
    }
}

// Random pair texts: the parser never fails, appends at most one entry, and
// agrees with a plain re-statement of the rules.
TEST(MobileEntryParse, Fuzzed)
{
    ScopedTimeZone seoul("Asia/Seoul");
    // The fixed seed gives the same texts on each run, so a failure can be repeated.
    QRandomGenerator rng(20261217);
    QStringList pieces;
    // Key names and separators are whole pieces, so that joining them at random often yields real
    // pairs.
    for (const char* p : {"money", "memo", "item", "date", "account", "index", "=", "\r", "\n", "-", "+", "1", "42",
                          ".", "e", "9999999999", "김", " ", "[", "]", "x"})
        pieces << QString::fromUtf8(p);
    // A zero character inside the text and half of a surrogate pair, neither of which may end or
    // upset the parse.
    pieces << QString(QChar(0)) << QString(QChar(0xD800));
    for (int round = 0; round < 20000; ++round) {
        QString text;
        const int n = int(rng.bounded(12));
        for (int i = 0; i < n; ++i)
            text += pieces[int(rng.bounded(pieces.size()))];
        std::vector<_tagMobileEntry> out;
        qpx::ParseMobileEntry(text, &out);
        ASSERT_LE(out.size(), 1u);

        // The same rules, told differently: split at "\r", the last piece
        // (not ended by "\r") dropped, stop at the first empty pair.
        QStringList parts = text.split(u'\r');
        // split() returns at least one part even for an empty text, so there is always one to
        // remove. "memo=a\rx" leaves only "memo=a".
        parts.removeLast();
        QString memo, item, account;
        bool sawIndex = false;
        QString indexText;
        for (const QString& p : parts) {
            if (p.isEmpty())
                break;
            const qsizetype eq = p.indexOf(u'=');
            // Covers both a missing "=" (-1) and an empty key (0); such a pair is passed over
            // without ending the parse.
            if (eq <= 0)
                continue;
            const QString k = p.left(eq), v = p.mid(eq + 1);
            if (k == u"memo")
                memo = v;
            else if (k == u"item")
                item = v;
            else if (k == u"account")
                account = v;
            else if (k == u"index") {
                sawIndex = true;
                indexText = v;
            }
        }
        if (out.empty()) {
            // Only an index pair can make the parser drop an entry, so an empty result without one
            // is an error.
            ASSERT_TRUE(sawIndex) << text.toStdString();
            continue;
        }
        EXPECT_EQ(out[0].memo, memo) << text.toStdString();
        EXPECT_EQ(out[0].item, item);
        EXPECT_EQ(out[0].account, account);
        EXPECT_GE(out[0].index, -1);
        if (!sawIndex) {
            EXPECT_EQ(out[0].index, -1);
        }
        // Pieces such as "9999999999", "e" and "42" can join to a number beyond the range of a
        // double, which has to come out as the largest double and not as infinity.
        EXPECT_FALSE(std::isinf(out[0].money)); // a number, or NaN for none
        // Static, so the pattern is compiled once for all rounds. The optional group also accepts
        // the empty text of a missing or bad date.
        static const QRegularExpression dateForm(u"^(-?\\d{1,6}-\\d\\d-\\d\\d)?$"_s);
        EXPECT_TRUE(dateForm.match(out[0].date).hasMatch()) << out[0].date.toStdString();
    }
}
