#include "qpx/CrashHandler.h"
#include "qpx/tests/TestServer.h"
#include "testsupport/TestEnv.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <gtest/gtest.h>

#include <sys/personality.h>

using namespace qpxtest;

namespace {

const QString kChild = QStringLiteral(SORAMI_BINARY_DIR "/bin/qpx_crash_child");

TEST(CrashNames, DumpFileNameAndCrashText)
{
    const QDateTime when(QDate(2026, 3, 7), QTime(9, 15, 42));
    const QString expected =
        QStringLiteral("SM2_2_3_0_90_Crash_(code_0xC0000005_addr_0x00401A20)_in_Sorami_exe_3_7_9_15_42.dmp");
    EXPECT_EQ(qpx::CrashDumpFileName(QStringLiteral("SM2"), QStringLiteral("2.3.0.90"), 0xC0000005u, 0x401A20,
                                     QStringLiteral("Sorami.exe"), when),
              expected);
    EXPECT_EQ(qpx::CrashDumpFileName(QStringLiteral("SM2"), QStringLiteral("2,3,0,90"), 0xC0000005u, 0x401A20,
                                     QStringLiteral("Sorami.exe"), when),
              expected);
    EXPECT_TRUE(qpx::CrashDumpFileName(QStringLiteral("SM2"), QStringLiteral("2.3.0.90"), 11, 0x7F0012345678,
                                       QString(), when)
                    .endsWith(QStringLiteral("_addr_0x7F0012345678)_in__3_7_9_15_42.dmp")));
    EXPECT_EQ(qpx::CrashText(QStringLiteral("libc.so.6"), 6, 0xABC),
              QStringLiteral("crash in libc.so.6 (code: 0x00000006, address: 0x00000ABC)"));
    EXPECT_EQ(qpx::AddCallStackHeader(QStringLiteral("x\n")), QStringLiteral("\n\nCallstack:\nx\n"));

    char arg0[] = "Sorami";
    char* argv[] = {arg0, nullptr};
    EXPECT_FALSE(qpx::HandleCrashUploadArgument(1, argv, nullptr));
    EXPECT_FALSE(qpx::InstallCrashHandler(QString(), QStringLiteral("SM2"), QStringLiteral("1"), {}, {}));
}

class CrashTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QFileInfo(kChild).isExecutable()) << kChild.toStdString();
        ASSERT_TRUE(server.Start());
        server.SetHandler([this](const httplib::Request& req, httplib::Response& res) {
            if (req.path == "/qpx/upload_dump.php" && uploadFails) {
                res.status = 500;
                return;
            }
            res.set_content("OK", "text/plain");
        });
        ASSERT_TRUE(QDir(home.path()).mkpath(QStringLiteral("Desktop")));
        ASSERT_TRUE(QDir(home.path()).mkpath(QStringLiteral("tmp")));
    }

    // Runs the child until it crashed and its second run has shown the box.
    void RunChild(const QString& mode, const QString& dumpUrl, const QString& logUrl, bool withDesktop = true)
    {
        if (!withDesktop)
            QDir(home.file(QStringLiteral("Desktop"))).removeRecursively();
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home.path());
        env.remove(QStringLiteral("XDG_DESKTOP_DIR"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.file(QStringLiteral("config")));
        env.insert(QStringLiteral("TMPDIR"), home.file(QStringLiteral("tmp")));
        env.insert(QStringLiteral("QPX_TEST_BOX_FILE"), boxFile());
        p.setProcessEnvironment(env);
        if (fixedAddresses)
            p.setChildProcessModifier([] { personality(ADDR_NO_RANDOMIZE); });
        p.start(kChild, {mode, dumpUrl.isEmpty() ? QStringLiteral("-") : dumpUrl,
                         logUrl.isEmpty() ? QStringLiteral("-") : logUrl, QStringLiteral("-")});
        ASSERT_TRUE(p.waitForFinished(20000));
        EXPECT_EQ(p.exitStatus(), QProcess::CrashExit) << mode.toStdString();
        QElapsedTimer t;
        t.start();
        while (!QFile::exists(boxFile()) && t.elapsed() < 20000)
            QThread::msleep(20); // the file appears whole
        QFile f(boxFile());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << "no message from the second run for " << mode.toStdString();
        const QString all = QString::fromUtf8(f.readAll());
        caption = all.section(u'\n', 0, 0);
        box = all.section(u'\n', 1);
    }
    QString boxFile() const { return home.file(QStringLiteral("box.txt")); }
    QStringList Dumps(const QString& folder) const
    {
        return QDir(folder).entryList({QStringLiteral("*.dmp")}, QDir::Files);
    }
    QString Url(const char* path) const { return server.url(QString::fromLatin1(path)); }

    sorami::test::TempFolder home;
    TestHttpServer server;
    bool uploadFails = false;
    bool fixedAddresses = false; // the child's code always at the same address
    QString caption, box;
};

TEST_F(CrashTest, EachFatalSignalIsDumpedUploadedAndReported)
{
    struct Case {
        const char* mode;
        int sig;
        const char* name;
    } cases[] = {{"segv", 11, "SIGSEGV"}, {"abort", 6, "SIGABRT"}, {"fpe", 8, "SIGFPE"},
                 {"ill", 4, "SIGILL"},   {"bus", 7, "SIGBUS"},     {"exception", 6, "SIGABRT"}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.mode);
        const size_t before = server.count();
        QFile::remove(boxFile());
        RunChild(QString::fromLatin1(k.mode), Url("qpx/upload_dump.php?proj=SM2"), Url("qpx/logging.php?proj=SM2"));
        ASSERT_TRUE(server.WaitFor(before + 2));
        const auto reqs = server.requests();
        const Recorded& upload = reqs[before];
        const Recorded& report = reqs[before + 1];

        // The upload: the dump as UPLOADFILE, proj from the URL.
        EXPECT_EQ(upload.method, "POST");
        EXPECT_EQ(upload.target, "/qpx/upload_dump.php");
        ASSERT_TRUE(upload.files.count("UPLOADFILE"));
        const auto& file = upload.files.find("UPLOADFILE")->second;
        const QString name = QString::fromStdString(file.filename);
        const QString codeHex = QStringLiteral("%1").arg(k.sig, 8, 16, QLatin1Char('0')).toUpper();
        const QRegularExpression re(QStringLiteral("^SM2_2_3_0_90_Crash_\\(code_0x") + codeHex
                                    + QStringLiteral("_addr_0x([0-9A-F]{8,})\\)_in_([A-Za-z0-9_+-]*)"
                                                     "_\\d{1,2}_\\d{1,2}_\\d{1,2}_\\d{1,2}_\\d{1,2}\\.dmp$"));
        const auto m = re.match(name);
        EXPECT_TRUE(m.hasMatch()) << name.toStdString();
        ASSERT_TRUE(upload.files.count("proj"));
        EXPECT_EQ(upload.files.find("proj")->second.content, "SM2");
        const QString dump = QString::fromStdString(file.content);
        EXPECT_TRUE(dump.contains(QStringLiteral("signal: %1 (%2)\n").arg(k.sig).arg(QLatin1String(k.name))));
        EXPECT_TRUE(dump.contains(QStringLiteral("version: 2.3.0.90\n")));
        EXPECT_TRUE(dump.contains(QStringLiteral("\nCallstack:\n")));
        EXPECT_TRUE(dump.contains(QStringLiteral("\nModules:\n")));
        EXPECT_TRUE(dump.contains(QStringLiteral("/qpx_crash_child\n")));
        const QLatin1String mode(k.mode);
        if (mode == QLatin1String("exception")) {
            EXPECT_TRUE(dump.contains(QStringLiteral("exception: uncaught exception: test failure in the ledger\n")));
        }
        if (mode == QLatin1String("segv") || mode == QLatin1String("ill")) {
            EXPECT_EQ(m.captured(2), QStringLiteral("qpx_crash_child"));
        }

        // The report: tag CRASH, the crash text, the stack.
        EXPECT_EQ(report.method, "POST");
        EXPECT_EQ(report.target, "/qpx/logging.php?proj=SM2");
        const httplib::Params& form = [&] {
            static httplib::Params p;
            p.clear();
            httplib::detail::parse_query_text(report.body, p);
            return std::cref(p);
        }();
        auto field = [&](const char* key) {
            auto it = form.find(key);
            return it == form.end() ? QString() : QString::fromStdString(it->second);
        };
        EXPECT_EQ(field("tag").toStdString(), "CRASH");
        EXPECT_EQ(field("module").toStdString(), "qpx_crash_child");
        EXPECT_EQ(field("version").toStdString(), "2.3.0.90");
        EXPECT_EQ(field("line").toStdString(), "0");
        EXPECT_EQ(field("file").toStdString(), "0x" + m.captured(1).toStdString());
        const QString crashText = QStringLiteral("crash in %1 (code: 0x%2, address: 0x%3)")
                                      .arg(dump.section(QStringLiteral("\nmodule: "), 1).section(u'\n', 0, 0), codeHex,
                                           m.captured(1));
        EXPECT_EQ(field("msg").toStdString(), crashText.toStdString());
        const QString dumpPath = home.file(QStringLiteral("Desktop/")) + name;
        EXPECT_TRUE(field("text").startsWith(dumpPath + QStringLiteral("\n\n\nCallstack:\n"))) << field("text").toStdString();
        EXPECT_EQ(report.header("CLICKSTAT"), "ItsClickStatistics");

        // The box, and the dump is gone after the upload.
        EXPECT_EQ(caption, QStringLiteral("소라미2 크래시오류 알림!"));
        EXPECT_TRUE(box.startsWith(QStringLiteral("소라미2에서 크래시 오류가 발생하였습니다.\n불편을 드려 죄송합니다.\n\ncrash in ")));
        EXPECT_TRUE(box.endsWith(QStringLiteral(")\n\n오류정보를 로그서버에 전송하였습니다.\n프로그램을 다시 시작하시기 바랍니다.\n감사합니다.")));
        EXPECT_TRUE(Dumps(home.file(QStringLiteral("Desktop"))).isEmpty());
    }
}

TEST_F(CrashTest, FailedUploadKeepsTheDumpAndNamesIt)
{
    uploadFails = true;
    RunChild(QStringLiteral("segv"), Url("qpx/upload_dump.php?proj=SM2"), QString());
    const QStringList dumps = Dumps(home.file(QStringLiteral("Desktop")));
    ASSERT_EQ(dumps.size(), 1);
    const QString path = home.file(QStringLiteral("Desktop/")) + dumps[0];
    EXPECT_TRUE(box.contains(QStringLiteral("\n\nCallstack:\n")));
    EXPECT_TRUE(box.endsWith(QStringLiteral("\n\n크래시 미니덤프파일(dmp)을 생성하였습니다.\n") + path
                             + QStringLiteral("\n\n이 파일을 개발담당자에게 보내주시면 오류 해결에 도움이 될 것입니다.\n"
                                              "프로그램을 다시 시작하시기 바랍니다.\n감사합니다.")))
        << box.toStdString();
    // The log address is empty: only the upload was tried (the box comes
    // after every request has been answered).
    ASSERT_TRUE(server.WaitFor(1));
    EXPECT_EQ(server.count(), 1u);
}

TEST_F(CrashTest, NoLogAddressStillUploadsAndNoAddressesKeepTheDump)
{
    RunChild(QStringLiteral("abort"), Url("qpx/upload_dump.php?proj=SM2"), QString());
    ASSERT_TRUE(server.WaitFor(1));
    EXPECT_EQ(server.requests()[0].target, "/qpx/upload_dump.php");
    EXPECT_TRUE(box.contains(QStringLiteral("오류정보를 로그서버에 전송하였습니다.")));
    EXPECT_EQ(server.count(), 1u); // the box comes after every request was answered

    // No server address at all: nothing sent, the dump stays.
    QFile::remove(boxFile());
    RunChild(QStringLiteral("segv"), QString(), QString());
    EXPECT_EQ(Dumps(home.file(QStringLiteral("Desktop"))).size(), 1);
    EXPECT_TRUE(box.contains(QStringLiteral("크래시 미니덤프파일(dmp)을 생성하였습니다.")));
    EXPECT_EQ(server.count(), 1u);
}

TEST_F(CrashTest, WithoutDesktopTheDumpGoesToTheTemporaryFolder)
{
    RunChild(QStringLiteral("segv"), QString(), QString(), false);
    EXPECT_EQ(Dumps(home.file(QStringLiteral("tmp"))).size(), 1);
    EXPECT_TRUE(box.contains(home.file(QStringLiteral("tmp/SM2_2_3_0_90_Crash_"))));
}

TEST_F(CrashTest, DeepStackListsFifteenFramesFaultingFirst)
{
    RunChild(QStringLiteral("deep"), QString(), QString());
    const QStringList dumps = Dumps(home.file(QStringLiteral("Desktop")));
    ASSERT_EQ(dumps.size(), 1);
    QFile f(home.file(QStringLiteral("Desktop/")) + dumps[0]);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString dump = QString::fromUtf8(f.readAll());
    const QString stack = dump.section(QStringLiteral("\nCallstack:\n"), 1).section(QStringLiteral("\n\n"), 0, 0);
    const QStringList frames = stack.split(u'\n', Qt::SkipEmptyParts);
    EXPECT_EQ(frames.size(), 15);
    const QString address = dump.section(QStringLiteral("\naddress: 0x"), 1).section(u'\n', 0, 0);
    ASSERT_FALSE(frames.isEmpty());
    EXPECT_TRUE(frames[0].startsWith(QStringLiteral("qpx_crash_child!+0x")));
    EXPECT_TRUE(frames[0].endsWith(QStringLiteral("[0x") + address + u']')) << frames[0].toStdString();
}

TEST_F(CrashTest, CrashOutsideEveryModule)
{
    RunChild(QStringLiteral("anon"), QString(), QString());
    const QStringList dumps = Dumps(home.file(QStringLiteral("Desktop")));
    ASSERT_EQ(dumps.size(), 1);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("\\)_in__\\d+_\\d+_\\d+_\\d+_\\d+\\.dmp$")).match(dumps[0]).hasMatch())
        << dumps[0].toStdString();
    EXPECT_TRUE(box.contains(QStringLiteral("crash in  (code: 0x0000000B, address: 0x")));
    EXPECT_TRUE(box.contains(QStringLiteral("(No symbol) [0x")));
}

} // namespace

// The dump is always a new file: a link planted at its name (the name is
// predictable from the version, the address and the time) is neither
// followed nor replaced; the dump takes the next free name instead.
TEST_F(CrashTest, DumpNeverWritesThroughALinkAtItsName)
{
    fixedAddresses = true;
    const QString desktop = home.file(QStringLiteral("Desktop"));
    RunChild(QStringLiteral("segv"), QString(), QString());
    QStringList dumps = Dumps(desktop);
    ASSERT_EQ(dumps.size(), 1);
    const QRegularExpression re(QStringLiteral("^(.*\\)_in_qpx_crash_child)_\\d+_\\d+_\\d+_\\d+_\\d+\\.dmp$"));
    const auto m = re.match(dumps[0]);
    ASSERT_TRUE(m.hasMatch()) << dumps[0].toStdString();
    QFile::remove(desktop + u'/' + dumps[0]);

    // Links at every name the next crash can take in the coming minute.
    const QString victim = home.file(QStringLiteral("victim.txt"));
    {
        QFile v(victim);
        ASSERT_TRUE(v.open(QIODevice::WriteOnly));
        v.write("keep me");
    }
    const QDateTime now = QDateTime::currentDateTime();
    for (int i = -1; i < 60; ++i) {
        const QDateTime t = now.addSecs(i);
        const QString name = QStringLiteral("%1_%2_%3_%4_%5_%6.dmp")
                                 .arg(m.captured(1))
                                 .arg(t.date().month())
                                 .arg(t.date().day())
                                 .arg(t.time().hour())
                                 .arg(t.time().minute())
                                 .arg(t.time().second());
        ASSERT_TRUE(QFile::link(victim, desktop + u'/' + name));
    }
    QFile::remove(boxFile());
    RunChild(QStringLiteral("segv"), QString(), QString());
    QFile v(victim);
    ASSERT_TRUE(v.open(QIODevice::ReadOnly));
    EXPECT_EQ(v.readAll(), QByteArray("keep me"));
    QStringList made;
    for (const QFileInfo& fi : QDir(desktop).entryInfoList({QStringLiteral("*.dmp")}, QDir::Files | QDir::System))
        if (!fi.isSymLink())
            made << fi.fileName();
    ASSERT_EQ(made.size(), 1);
    EXPECT_TRUE(made[0].endsWith(QStringLiteral("_1.dmp"))) << made[0].toStdString();
    EXPECT_EQ(sorami::test::FileMode(desktop + u'/' + made[0]), 0600);
    EXPECT_TRUE(box.contains(made[0]));
}
