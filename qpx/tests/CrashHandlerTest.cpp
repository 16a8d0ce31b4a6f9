/*
 * Crashes a helper program in several ways and checks what remains: the dump file, its upload, the
 * log report and the message for the user. RunChild gives the helper a private home and temporary
 * folder and waits for it to die; a second run of the helper then sends the data and writes its
 * message to a file, which the test waits for. That message comes after the requests have been
 * answered, so once it exists the server's count is final. Requests and dumps pile up within one
 * test, so a test with several runs must allow for the earlier ones.
 */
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

using namespace Qt::Literals::StringLiterals;

using namespace qpxtest;

namespace {

// A separate executable, since a fatal signal would otherwise end the test process itself.
const QString kChild = QStringLiteral(SORAMI_BINARY_DIR "/bin/qpx_crash_child");

TEST(CrashNames, DumpFileNameAndCrashText)
{
    const QDateTime when(QDate(2026, 3, 7), QTime(9, 15, 42));
    const QString expected =
        u"SM2_2_3_0_90_Crash_(code_0xC0000005_addr_0x00401A20)_in_Sorami_exe_3_7_9_15_42.dmp"_s;
    EXPECT_EQ(qpx::CrashDumpFileName(u"SM2"_s, u"2.3.0.90"_s, 0xC0000005u, 0x401A20,
                                     u"Sorami.exe"_s, when),
              expected);
    // Commas in the version give the same file name as dots.
    EXPECT_EQ(qpx::CrashDumpFileName(u"SM2"_s, u"2,3,0,90"_s, 0xC0000005u, 0x401A20,
                                     u"Sorami.exe"_s, when),
              expected);
    // Addresses are padded to eight digits but never cut, so a longer one keeps all its digits. An
    // empty module name leaves two underscores in a row, and date and time parts carry no leading
    // zeros.
    EXPECT_TRUE(qpx::CrashDumpFileName(u"SM2"_s, u"2.3.0.90"_s, 11, 0x7F0012345678,
                                       QString(), when)
                    .endsWith(u"_addr_0x7F0012345678)_in__3_7_9_15_42.dmp"_s));
    EXPECT_EQ(qpx::CrashText(u"libc.so.6"_s, 6, 0xABC),
              u"crash in libc.so.6 (code: 0x00000006, address: 0x00000ABC)"_s);
    EXPECT_EQ(qpx::AddCallStackHeader(u"x\n"_s), u"\n\nCallstack:\nx\n"_s);

    char arg0[] = "Sorami";
    char* argv[] = {arg0, nullptr};
    // With the program name as sole argument this is an ordinary start, so false tells the caller
    // to carry on.
    EXPECT_FALSE(qpx::HandleCrashUploadArgument(1, argv, nullptr));
    EXPECT_FALSE(qpx::InstallCrashHandler(QString(), u"SM2"_s, u"1"_s, {}, {}));
}

class CrashTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QFileInfo(kChild).isExecutable()) << kChild.toStdString();
        ASSERT_TRUE(server.Start());
        // The handler looks at uploadFails on each request, so a test can set it after SetUp. Only
        // the upload path fails; the log address still answers OK.
        server.SetHandler([this](const httplib::Request& req, httplib::Response& res) {
            if (req.path == "/qpx/upload_dump.php" && uploadFails) {
                res.status = 500;
                return;
            }
            res.set_content("OK", "text/plain");
        });
        // Both folders must exist: the dump goes to the desktop, or to the temporary folder when
        // there is no desktop.
        ASSERT_TRUE(QDir(home.path()).mkpath(u"Desktop"_s));
        ASSERT_TRUE(QDir(home.path()).mkpath(u"tmp"_s));
    }

    // Runs the child until it crashed and its second run has shown the box.
    void RunChild(const QString& mode, const QString& dumpUrl, const QString& logUrl, bool withDesktop = true)
    {
        if (!withDesktop)
            QDir(home.file(u"Desktop"_s)).removeRecursively();
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"HOME"_s, home.path());
        // Together with the private XDG_CONFIG_HOME this keeps a desktop folder configured on the
        // machine from drawing the dump out of the test's home.
        env.remove(u"XDG_DESKTOP_DIR"_s);
        env.insert(u"XDG_CONFIG_HOME"_s, home.file(u"config"_s));
        env.insert(u"TMPDIR"_s, home.file(u"tmp"_s));
        env.insert(u"QPX_TEST_BOX_FILE"_s, boxFile());
        p.setProcessEnvironment(env);
        // Runs in the forked child just before the program is started, and the setting survives
        // exec. The test process keeps its own address randomization.
        if (fixedAddresses)
            p.setChildProcessModifier([] { personality(ADDR_NO_RANDOMIZE); });
        // An empty address is passed as "-" so that each argument keeps its place.
        p.start(kChild, {mode, dumpUrl.isEmpty() ? u"-"_s : dumpUrl,
                         logUrl.isEmpty() ? u"-"_s : logUrl, u"-"_s});
        ASSERT_TRUE(p.waitForFinished(20000));
        // The handler must not swallow the signal: the process still has to end as crashed.
        EXPECT_EQ(p.exitStatus(), QProcess::CrashExit) << mode.toStdString();
        QElapsedTimer t;
        t.start();
        // The second run outlives the process waited for above, so its file is polled for up to 20
        // seconds. A caller that runs the child twice must delete the old file first, or this loop
        // ends at once on the earlier message.
        while (!QFile::exists(boxFile()) && t.elapsed() < 20000)
            QThread::msleep(20); // the file appears whole
        QFile f(boxFile());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << "no message from the second run for " << mode.toStdString();
        const QString all = QString::fromUtf8(f.readAll());
        // The file's first line is the caption and everything after it the message.
        caption = all.section(u'\n', 0, 0);
        box = all.section(u'\n', 1);
    }
    QString boxFile() const { return home.file(u"box.txt"_s); }
    QStringList Dumps(const QString& folder) const
    {
        return QDir(folder).entryList({u"*.dmp"_s}, QDir::Files);
    }
    QString Url(const char* path) const { return server.url(QString::fromLatin1(path)); }

    sorami::test::TempFolder home;
    TestHttpServer server;
    bool uploadFails = false;
    bool fixedAddresses = false; // the child's code always at the same address
    QString caption, box;
};

// Runs one child per signal and follows a single crash through all its traces: the dump's name and
// content, the upload, the log report and the message. The uncaught exception is expected as
// SIGABRT, because std::terminate ends in abort.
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
        // The server keeps the requests of earlier rounds, so this round's upload is at index
        // before and its report at before + 1.
        const size_t before = server.count();
        QFile::remove(boxFile());
        RunChild(QString::fromLatin1(k.mode), Url("qpx/upload_dump.php?proj=SM2"), Url("qpx/logging.php?proj=SM2"));
        ASSERT_TRUE(server.WaitFor(before + 2));
        const auto reqs = server.requests();
        const Recorded& upload = reqs[before];
        const Recorded& report = reqs[before + 1];

        // The upload: the dump as UPLOADFILE, proj from the URL.
        EXPECT_EQ(upload.method, "POST");
        // The query is gone from the target because proj travels as a form part instead.
        EXPECT_EQ(upload.target, "/qpx/upload_dump.php");
        ASSERT_TRUE(upload.files.count("UPLOADFILE"));
        const auto& file = upload.files.find("UPLOADFILE")->second;
        const QString name = QString::fromStdString(file.filename);
        // Signal 11 becomes 0000000B, the eight-digit form used in the file name and in the crash
        // text.
        const QString codeHex = u"%1"_s.arg(k.sig, 8, 16, QLatin1Char('0')).toUpper();
        // Group 1 captures the address, reused below for the report's fields, and group 2 the
        // module. The module may be empty or belong to a library, and its dots do not appear in
        // the name.
        const QRegularExpression re(u"^SM2_2_3_0_90_Crash_\\(code_0x"_s + codeHex
                                    + u"_addr_0x([0-9A-F]{8,})\\)_in_([A-Za-z0-9_+-]*)"
                                                     "_\\d{1,2}_\\d{1,2}_\\d{1,2}_\\d{1,2}_\\d{1,2}\\.dmp$"_s);
        const auto m = re.match(name);
        EXPECT_TRUE(m.hasMatch()) << name.toStdString();
        ASSERT_TRUE(upload.files.count("proj"));
        EXPECT_EQ(upload.files.find("proj")->second.content, "SM2");
        const QString dump = QString::fromStdString(file.content);
        EXPECT_TRUE(dump.contains(u"signal: %1 (%2)\n"_s.arg(k.sig).arg(QLatin1String(k.name))));
        EXPECT_TRUE(dump.contains(u"version: 2.3.0.90\n"_s));
        EXPECT_TRUE(dump.contains(u"\nCallstack:\n"_s));
        EXPECT_TRUE(dump.contains(u"\nModules:\n"_s));
        EXPECT_TRUE(dump.contains(u"/qpx_crash_child\n"_s));
        const QLatin1String mode(k.mode);
        if (mode == u"exception"_s) {
            EXPECT_TRUE(dump.contains(u"exception: uncaught exception: test failure in the ledger\n"_s));
        }
        // For these modes the fault must lie in the child's own code. An abort, by contrast,
        // raises its signal from inside the C library.
        if (mode == u"segv"_s || mode == u"ill"_s) {
            EXPECT_EQ(m.captured(2), u"qpx_crash_child"_s);
        }

        // The report: tag CRASH, the crash text, the stack.
        EXPECT_EQ(report.method, "POST");
        EXPECT_EQ(report.target, "/qpx/logging.php?proj=SM2");
        const httplib::Params& form = [&] {
            // Static so that the reference returned by the lambda stays valid after it ends; it is
            // cleared because each round uses the same object.
            static httplib::Params p;
            p.clear();
            httplib::detail::parse_query_text(report.body, p);
            return std::cref(p);
        }();
        auto field = [&](const char* key) {
            // A missing field reads as an empty string, so the comparison fails with a message
            // instead of dereferencing end().
            auto it = form.find(key);
            return it == form.end() ? QString() : QString::fromStdString(it->second);
        };
        EXPECT_EQ(field("tag").toStdString(), "CRASH");
        EXPECT_EQ(field("module").toStdString(), "qpx_crash_child");
        EXPECT_EQ(field("version").toStdString(), "2.3.0.90");
        EXPECT_EQ(field("line").toStdString(), "0");
        // A crash has no source position, so the file field carries the address and line stays 0.
        EXPECT_EQ(field("file").toStdString(), "0x" + m.captured(1).toStdString());
        // The module is taken from the dump's own "module: " line, because the file name holds it
        // in altered form.
        const QString crashText = u"crash in %1 (code: 0x%2, address: 0x%3)"_s
                                      .arg(dump.section(u"\nmodule: "_s, 1).section(u'\n', 0, 0), codeHex,
                                           m.captured(1));
        EXPECT_EQ(field("msg").toStdString(), crashText.toStdString());
        // The report still names the dump's path on the desktop, although the file is removed once
        // it has been uploaded.
        const QString dumpPath = home.file(u"Desktop/"_s) + name;
        EXPECT_TRUE(field("text").startsWith(dumpPath + u"\n\n\nCallstack:\n"_s)) << field("text").toStdString();
        EXPECT_EQ(report.header("CLICKSTAT"), "ItsClickStatistics");

        // The box, and the dump is gone after the upload.
        EXPECT_EQ(caption, u"소라미2 크래시오류 알림!"_s);
        EXPECT_TRUE(box.startsWith(u"소라미2에서 크래시 오류가 발생하였습니다.\n불편을 드려 죄송합니다.\n\ncrash in "_s));
        EXPECT_TRUE(box.endsWith(u")\n\n오류정보를 로그서버에 전송하였습니다.\n프로그램을 다시 시작하시기 바랍니다.\n감사합니다."_s));
        EXPECT_TRUE(Dumps(home.file(u"Desktop"_s)).isEmpty());
    }
}

// With the upload refused, the dump is the only record left, so it must stay on the desktop and
// the message must show the stack and the full path.
TEST_F(CrashTest, FailedUploadKeepsTheDumpAndNamesIt)
{
    uploadFails = true;
    RunChild(u"segv"_s, Url("qpx/upload_dump.php?proj=SM2"), QString());
    const QStringList dumps = Dumps(home.file(u"Desktop"_s));
    ASSERT_EQ(dumps.size(), 1);
    const QString path = home.file(u"Desktop/"_s) + dumps[0];
    EXPECT_TRUE(box.contains(u"\n\nCallstack:\n"_s));
    EXPECT_TRUE(box.endsWith(u"\n\n크래시 미니덤프파일(dmp)을 생성하였습니다.\n"_s + path
                             + u"\n\n이 파일을 개발담당자에게 보내주시면 오류 해결에 도움이 될 것입니다.\n"
                                              "프로그램을 다시 시작하시기 바랍니다.\n감사합니다."_s))
        << box.toStdString();
    // The log address is empty: only the upload was tried (the box comes
    // after every request has been answered).
    ASSERT_TRUE(server.WaitFor(1));
    EXPECT_EQ(server.count(), 1u);
}

TEST_F(CrashTest, NoLogAddressStillUploadsAndNoAddressesKeepTheDump)
{
    RunChild(u"abort"_s, Url("qpx/upload_dump.php?proj=SM2"), QString());
    ASSERT_TRUE(server.WaitFor(1));
    EXPECT_EQ(server.requests()[0].target, "/qpx/upload_dump.php");
    EXPECT_TRUE(box.contains(u"오류정보를 로그서버에 전송하였습니다."_s));
    EXPECT_EQ(server.count(), 1u); // the box comes after every request was answered

    // No server address at all: nothing sent, the dump stays.
    QFile::remove(boxFile());
    RunChild(u"segv"_s, QString(), QString());
    // Exactly one: the first run's dump was uploaded and removed, so this one comes from the
    // second run.
    EXPECT_EQ(Dumps(home.file(u"Desktop"_s)).size(), 1);
    EXPECT_TRUE(box.contains(u"크래시 미니덤프파일(dmp)을 생성하였습니다."_s));
    EXPECT_EQ(server.count(), 1u);
}

// The last argument removes the desktop folder before the start, which makes the dump fall back to
// TMPDIR.
TEST_F(CrashTest, WithoutDesktopTheDumpGoesToTheTemporaryFolder)
{
    RunChild(u"segv"_s, QString(), QString(), false);
    EXPECT_EQ(Dumps(home.file(u"tmp"_s)).size(), 1);
    EXPECT_TRUE(box.contains(home.file(u"tmp/SM2_2_3_0_90_Crash_"_s)));
}

TEST_F(CrashTest, DeepStackListsFifteenFramesFaultingFirst)
{
    RunChild(u"deep"_s, QString(), QString());
    const QStringList dumps = Dumps(home.file(u"Desktop"_s));
    ASSERT_EQ(dumps.size(), 1);
    QFile f(home.file(u"Desktop/"_s) + dumps[0]);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString dump = QString::fromUtf8(f.readAll());
    // Takes the lines between the "Callstack:" heading and the next blank line, one frame per
    // line.
    const QString stack = dump.section(u"\nCallstack:\n"_s, 1).section(u"\n\n"_s, 0, 0);
    const QStringList frames = stack.split(u'\n', Qt::SkipEmptyParts);
    EXPECT_EQ(frames.size(), 15);
    const QString address = dump.section(u"\naddress: 0x"_s, 1).section(u'\n', 0, 0);
    ASSERT_FALSE(frames.isEmpty());
    // The first frame must be the faulting instruction, not the handler's own frames, so its
    // bracketed address has to equal the dump's address line. The module is followed directly by
    // an offset, with no function name between them.
    EXPECT_TRUE(frames[0].startsWith(u"qpx_crash_child!+0x"_s));
    EXPECT_TRUE(frames[0].endsWith(u"[0x"_s + address + u']')) << frames[0].toStdString();
}

// The faulting address belongs to no loaded module. The name then has nothing between "_in_" and
// the date, the crash text has two spaces after "in", and the frame is listed as "(No symbol)".
// Code 0x0000000B is signal 11.
TEST_F(CrashTest, CrashOutsideEveryModule)
{
    RunChild(u"anon"_s, QString(), QString());
    const QStringList dumps = Dumps(home.file(u"Desktop"_s));
    ASSERT_EQ(dumps.size(), 1);
    EXPECT_TRUE(QRegularExpression(u"\\)_in__\\d+_\\d+_\\d+_\\d+_\\d+\\.dmp$"_s).match(dumps[0]).hasMatch())
        << dumps[0].toStdString();
    EXPECT_TRUE(box.contains(u"crash in  (code: 0x0000000B, address: 0x"_s));
    EXPECT_TRUE(box.contains(u"(No symbol) [0x"_s));
}

} // namespace

// The dump is always a new file: a link planted at its name (the name is
// predictable from the version, the address and the time) is neither
// followed nor replaced; the dump takes the next free name instead.
TEST_F(CrashTest, DumpNeverWritesThroughALinkAtItsName)
{
    // The file name contains the faulting address. Without randomization the second crash repeats
    // the first one's address, so its name can be worked out beforehand.
    fixedAddresses = true;
    const QString desktop = home.file(u"Desktop"_s);
    RunChild(u"segv"_s, QString(), QString());
    QStringList dumps = Dumps(desktop);
    ASSERT_EQ(dumps.size(), 1);
    // Group 1 is everything before the date, the part both runs share.
    const QRegularExpression re(u"^(.*\\)_in_qpx_crash_child)_\\d+_\\d+_\\d+_\\d+_\\d+\\.dmp$"_s);
    const auto m = re.match(dumps[0]);
    ASSERT_TRUE(m.hasMatch()) << dumps[0].toStdString();
    // Removed so that the only regular dump found at the end is the second run's.
    QFile::remove(desktop + u'/' + dumps[0]);

    // Links at every name the next crash can take in the coming minute.
    const QString victim = home.file(u"victim.txt"_s);
    {
        QFile v(victim);
        ASSERT_TRUE(v.open(QIODevice::WriteOnly));
        v.write("keep me");
    }
    const QDateTime now = QDateTime::currentDateTime();
    // Starts one second back and gives 61 names, from now - 1 to now + 59, because the name holds
    // the second of the crash, which cannot be known exactly.
    for (int i = -1; i < 60; ++i) {
        const QDateTime t = now.addSecs(i);
        const QString name = u"%1_%2_%3_%4_%5_%6.dmp"_s
                                 .arg(m.captured(1))
                                 .arg(t.date().month())
                                 .arg(t.date().day())
                                 .arg(t.time().hour())
                                 .arg(t.time().minute())
                                 .arg(t.time().second());
        ASSERT_TRUE(QFile::link(victim, desktop + u'/' + name));
    }
    QFile::remove(boxFile());
    RunChild(u"segv"_s, QString(), QString());
    QFile v(victim);
    ASSERT_TRUE(v.open(QIODevice::ReadOnly));
    EXPECT_EQ(v.readAll(), QByteArray("keep me"));
    QStringList made;
    // The planted links match the filter as well, so they are skipped and only real files are
    // counted.
    for (const QFileInfo& fi : QDir(desktop).entryInfoList({u"*.dmp"_s}, QDir::Files | QDir::System))
        if (!fi.isSymLink())
            made << fi.fileName();
    ASSERT_EQ(made.size(), 1);
    // The plain name was taken by a link, so "_1" is put before the extension. The file is
    // readable and writable by its owner only, and the message must give this final name rather
    // than the first choice.
    EXPECT_TRUE(made[0].endsWith(u"_1.dmp"_s)) << made[0].toStdString();
    EXPECT_EQ(sorami::test::FileMode(desktop + u'/' + made[0]), 0600);
    EXPECT_TRUE(box.contains(made[0]));
}
