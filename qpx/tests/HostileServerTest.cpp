// Servers on 127.0.0.1 that drip their bytes or never stop sending: the
// version file gives up within its limit, a setup download stops past the
// size it declared and never fills the temporary disk, a cancelled download
// leaves nothing, and the mobile-entry requests end within their limit or at
// once when cancelled.

#include "qpx/Config.h"
#include "qpx/MobileClient.h"
#include "qpx/UpdateChecker.h"
#include "qpx/tests/TestServer.h"
#include "testsupport/SmallDisk.h"
#include "testsupport/TestEnv.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QStorageInfo>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <limits>

using namespace Qt::Literals::StringLiterals;

using namespace qpxtest;

namespace {

const QString kSalt = QString::fromLatin1(qpx::kDefaultUpdateSalt);

// A version file naming a newer version (no digests to check).
const QByteArray kVersionFile = "[version]\r\nversion=9.9.9.9\r\ndate=2026-12-01\r\ntext=new\r\n";

// Progress that hands every position to a function.
class Watch : public qpx::IProgress {
public:
    explicit Watch(std::function<void(qint64)> onPos) : m_onPos(std::move(onPos)) {}
    void SetRange(qint64) override {}
    void SetPos(qint64 pos) override { m_onPos(pos); }

private:
    std::function<void(qint64)> m_onPos;
};

// The temporary folder pointed somewhere else for a scope.
class ScopedTempDir {
public:
    explicit ScopedTempDir(const QString& path) : m_old(qgetenv("TMPDIR")), m_had(qEnvironmentVariableIsSet("TMPDIR"))
    {
        qputenv("TMPDIR", QFile::encodeName(path));
    }
    ~ScopedTempDir()
    {
        if (m_had)
            qputenv("TMPDIR", m_old);
        else
            qunsetenv("TMPDIR");
    }

private:
    QByteArray m_old;
    bool m_had;
};

class HostileServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        checker.salt = kSalt;
        checker.ClearError();
    }
    void TearDown() override
    {
        qpx::SetVersionFileSeconds(0);
        qpx::SetMobileRequestSeconds(0);
        qpx::SetMobileServiceAddress(QString());
    }
    qpx::UpdateChecker checker;
};

} // namespace

TEST_F(HostileServerTest, AVersionFileDrippedPastItsLimitIsNotWaitedFor)
{
    // One byte every 200 ms: the whole file would take about ten seconds.
    DripServer drip(DripServer::Head("Content-Length: " + QByteArray::number(kVersionFile.size()) + "\r\n"),
                    kVersionFile, 200);
    ASSERT_TRUE(drip.Start());
    qpx::SetVersionFileSeconds(1);
    QString text;
    EXPECT_FALSE(checker.CheckForUpdate(drip.url(u"sm2/version.ini"_s), false, &text, nullptr));
    EXPECT_EQ(checker.error, 2);
    EXPECT_TRUE(checker.serverVersion.isEmpty());
    EXPECT_LT(drip.sent(), kVersionFile.size());
    // Nothing of it is left in the temporary folder.
    EXPECT_TRUE(QDir(QDir::tempPath()).entryList({u"sorami-download-*"_s}, QDir::Dirs).isEmpty());
}

TEST_F(HostileServerTest, AnEndlessOrOversizedSetupNeverFillsTheTemporaryDisk)
{
    sorami::test::SmallDisk disk(16 * 1024);
    if (!disk.available())
        GTEST_SKIP() << disk.why().toStdString();
    ScopedTempDir temp(disk.path());
    const qint64 capacity = QStorageInfo(disk.path()).bytesTotal();
    struct Case {
        const char* name;
        QByteArray head;
    } cases[] = {
        // No size at all, and bytes without end.
        {"endless", DripServer::Head()},
        // A size larger than the disk, then bytes without end.
        {"declared too large", DripServer::Head("Content-Length: 104857600\r\n")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DripServer flood(c.head, QByteArray(65536, 'X'), 0, true);
        ASSERT_TRUE(flood.Start());
        checker.setupUrl = flood.url(u"dl/sorami_setup.exe"_s);
        checker.setupHash = u"00"_s;
        // The least room the disk had while the download ran.
        qint64 leastFree = std::numeric_limits<qint64>::max();
        qint64 written = 0;
        Watch watch([&](qint64 pos) {
            written = pos;
            leastFree = std::min(leastFree, QStorageInfo(disk.path()).bytesAvailable());
        });
        QString path;
        EXPECT_FALSE(checker.DownloadUpdate(&path, true, &watch));
        EXPECT_EQ(checker.error, 5);
        EXPECT_GE(leastFree, qpx::kDownloadDiskReserve / 2) << "the disk was all but filled";
        EXPECT_LT(written, capacity);
        if (QByteArray(c.name) == "declared too large") {
            EXPECT_EQ(written, 0); // refused before a byte was written
        }
        // Nothing left behind; the disk has its room back.
        EXPECT_TRUE(QDir(disk.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
        flood.Stop();
    }
}

TEST_F(HostileServerTest, OnlyTheDeclaredSizeIsRead)
{
    // Declares 1000 bytes, then sends 5000 and closes.
    const QByteArray body = QByteArray(1000, 'A') + QByteArray(4000, 'Z');
    RawServer more("HTTP/1.0 200 OK\r\nContent-Length: 1000\r\n\r\n" + body);
    ASSERT_TRUE(more.Start());
    sorami::test::TempFolder folder;
    const QString path = folder.file(u"setup.exe"_s);
    ASSERT_TRUE(qpx::DownloadFile(more.url(u"setup.exe"_s), nullptr, path, nullptr));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray(1000, 'A'));
}

TEST_F(HostileServerTest, ACancelledDownloadStopsAndLeavesNothing)
{
    const QByteArray setup(4096, 'S');
    DripServer drip(DripServer::Head("Content-Length: 4096\r\n"), setup, 50);
    ASSERT_TRUE(drip.Start());
    checker.setupUrl = drip.url(u"dl/sorami_setup.exe"_s);
    checker.setupHash = u"00"_s;
    std::atomic<bool> cancel{false};
    // The user cancels once a few bytes have arrived.
    Watch watch([&](qint64 pos) {
        if (pos >= 3)
            cancel = true;
    });
    const QStringList before = QDir(QDir::tempPath()).entryList({u"sorami-download-*"_s}, QDir::Dirs);
    QString path;
    EXPECT_FALSE(checker.DownloadUpdate(&path, true, &watch, &cancel));
    EXPECT_EQ(checker.error, 5);
    EXPECT_LT(drip.sent(), setup.size());
    EXPECT_EQ(QDir(QDir::tempPath()).entryList({u"sorami-download-*"_s}, QDir::Dirs), before);
}

TEST_F(HostileServerTest, MobileRequestsEndWithinTheirLimitOrWhenCancelled)
{
    const QByteArray reply = "[OK]\n[money=1000\rmemo=a\rdate=1765929600\rindex=4\r]\n";
    DripServer drip(DripServer::Head("Content-Type: text/plain\r\n"), reply, 200);
    ASSERT_TRUE(drip.Start());
    qpx::SetMobileServiceAddress(drip.base());

    // The service's limit, shortened: a transport failure, nothing read.
    qpx::SetMobileRequestSeconds(1);
    std::vector<_tagMobileEntry> entries;
    QString error;
    EXPECT_FALSE(qpx::MobileGetSpendHistory(u"k"_s, 3, &entries, error));
    EXPECT_TRUE(error.startsWith(u"서버에 접속할 수 없거나, 서버에러입니다.\n\ner:"_s)) << error.toStdString();
    EXPECT_TRUE(entries.empty());

    // Cancelled from another thread while it drips: it ends, nothing read.
    qpx::SetMobileRequestSeconds(0);
    std::atomic<bool> cancel{false};
    std::thread user([&] {
        while (drip.sent() < 3)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        cancel = true;
    });
    int lastIndex = -1;
    error.clear();
    EXPECT_FALSE(qpx::MobileValidateUser(u"k"_s, error, lastIndex, &cancel));
    user.join();
    EXPECT_EQ(lastIndex, -1);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_LT(drip.sent(), reply.size());
}
