/*
 * Tests the menu, writer and folder helpers and the environment probes. Fixed tables of inputs
 * check the pure mappings, while the Linux answers are compared with what uname, id and sh print
 * on the same machine, so no machine-specific value is written down. The folder test changes
 * permissions and the immutable flag on a folder of its own and has to undo both before it ends.
 */
#include "platform/EnvironmentProbes.h"
#include "platform/PlatformHelpers.h"
#include "testsupport/SmallDisk.h"
#include "testsupport/TestEnv.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <gtest/gtest.h>

#include <cerrno>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

using namespace sorami;

namespace {
// Gives an empty string if the program cannot start or takes over ten seconds. Trimming removes
// the final line break, so the output can be compared directly with a probe's answer.
QString RunTool(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(10000))
        return {};
    return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
}
} // namespace

TEST(PlatformHelpers, MenuPrefixes)
{
    int letter = 'A';
    QStringList got;
    // 28 calls are two more than there are letters, so the last two show that the result stays
    // empty and the counter stays at 91.
    for (int i = 0; i < 28; ++i)
        got << NextMenuAccelPrefix(letter, true);
    EXPECT_EQ(got.first(), "&A ");
    EXPECT_EQ(got[25], "&Z ");
    EXPECT_EQ(got[26], "");
    EXPECT_EQ(got[27], "");
    EXPECT_EQ(letter, 91);
    int digit = 0;
    // Ten calls use up 0 to 9; the eleventh, below, shows that the digit form has no upper end.
    for (int i = 0; i < 10; ++i)
        NextMenuAccelPrefix(digit, false);
    EXPECT_EQ(NextMenuAccelPrefix(digit, false), "&10 ");
    EXPECT_EQ(digit, 11);
}

TEST(PlatformHelpers, Writers)
{
    QBuffer buf;
    buf.open(QIODevice::WriteOnly);
    EXPECT_TRUE(WriteWideString(buf, u"가a"_s));
    // The explicit length keeps the zero bytes, and the literal is split because "\xACa" would be
    // read as one longer hex escape.
    EXPECT_EQ(buf.data(), QByteArray("\x00\xAC" "a\x00", 4));
    QBuffer ansi;
    ansi.open(QIODevice::WriteOnly);
    EXPECT_TRUE(WriteAnsiString(ansi, u"금액\t1,000"_s));
    EXPECT_EQ(ansi.data(), u"금액\t1,000"_s.toUtf8());
}

TEST(PlatformHelpers, FolderWritableLeavesNothing)
{
    test::TempFolder dir;
    EXPECT_TRUE(IsFolderWritable(dir.path()));
    // Hidden entries are listed too, so a leftover dot file would also fail the test.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden).isEmpty());
    EXPECT_FALSE(IsFolderWritable(dir.file("missing")));
    EXPECT_FALSE(IsFolderWritable(QString()));
    QFile f(dir.file("plain"));
    f.open(QIODevice::WriteOnly);
    f.close();
    EXPECT_FALSE(IsFolderWritable(dir.file("plain")));
    const QString ro = dir.file("ro");
    QDir().mkpath(ro);
    QFile::setPermissions(ro, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    // File modes do not bind root; the immutable flag does.
    if (geteuid() == 0 && !test::MakeImmutable(ro)) {
        // GTEST_SKIP leaves the test at once, so the write permission is restored first.
        QFile::setPermissions(ro, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        GTEST_SKIP() << "running as root where folders cannot be made immutable";
    }
    EXPECT_FALSE(IsFolderWritable(ro));
    // The flag must go before the permissions are restored at the end, since an immutable folder
    // refuses a mode change even from root.
    test::MakeMutable(ro);
    EXPECT_TRUE(QDir(ro).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
    QFile::setPermissions(ro, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST(EnvironmentProbes, WindowsAndBrowserTables)
{
    struct Case {
        int platform, major, minor;
        const char* name;
    };
    // Covers both sides of the limits: 6.2 is still a named version and 6.3 is WinMax, while 10.0,
    // 5.3 and the unknown platform 3 give WinUnknown.
    const Case cases[] = {{2, 6, 2, "Win8"},    {2, 6, 3, "WinMax"}, {2, 6, 9, "WinMax"}, {2, 10, 0, "WinUnknown"},
                          {2, 6, 0, "WinVista"}, {2, 6, 1, "Win7"},   {2, 5, 1, "WinXp"},  {2, 5, 0, "Win2000"},
                          {2, 5, 2, "Win2003"}, {2, 5, 3, "WinUnknown"}, {2, 4, 0, "WinNT"}, {1, 4, 10, "Win98_ME"},
                          {3, 6, 1, "WinUnknown"}};
    for (const Case& c : cases)
        EXPECT_EQ(qpx::WindowsVersionName(qpx::ClassifyWindowsVersion(c.platform, c.major, c.minor)),
                  QString::fromLatin1(c.name));
    EXPECT_EQ(qpx::WindowsVersionName(42), "WinUnknown");

    struct IeCase {
        const char* text;
        const char* name;
    };
    // "abc" has no digits and "11.0.1" is above the named range, yet both end in the same class;
    // "1.0" and "5.50" share the lowest one.
    const IeCase ies[] = {{"9.11.9600.17843", "IE9"}, {"5.50", "IE5"}, {"abc", "IEMAX"}, {"10.0", "IE10"},
                          {"11.0.1", "IEMAX"},        {"6", "IE6"},    {"1.0", "IE5"}};
    for (const IeCase& c : ies)
        EXPECT_EQ(qpx::IEVersionName(qpx::ClassifyIEVersion(QString::fromLatin1(c.text))), QString::fromLatin1(c.name));
    EXPECT_EQ(qpx::IEVersionName(0), "IEUnknown");
}

TEST(EnvironmentProbes, LinuxAnswers)
{
    EXPECT_EQ(qpx::GetWindowsVersion(), 0);
    EXPECT_EQ(qpx::GetIEVersionName(), "IEUnknown");
    EXPECT_FALSE(qpx::IsUACEnabled());
    // Judged by the system's own tools.
    EXPECT_EQ(qpx::GetKernelRelease(), RunTool("uname", {"-r"}));
    EXPECT_EQ(qpx::GetMachineArch(), RunTool("uname", {"-m"}));
    // The shell reads the file by its own quoting rules, which gives a second opinion on the
    // probe's quote handling.
    const QString pretty = RunTool("sh", {"-c", ". /etc/os-release && printf %s \"$PRETTY_NAME\""});
    // Empty when /etc/os-release is missing or has no such name; the probe may then answer from
    // its second path or with "Linux", so there is nothing to compare.
    if (!pretty.isEmpty()) {
        EXPECT_EQ(qpx::GetOsRelease(), pretty);
    }
    const QString name = qpx::GetWindowsVersionName();
    EXPECT_TRUE(name.contains(qpx::GetKernelRelease()) && name.contains(qpx::GetMachineArch())) << name.toStdString();
    EXPECT_EQ(qpx::IsAdministrator(), RunTool("id", {"-u"}) == "0");
    // In a 64-bit build the expected answer is false whatever the kernel.
    EXPECT_EQ(qpx::IsWow64(), sizeof(void*) == 4 && qpx::GetMachineArch().contains("64"));
}

TEST(EnvironmentProbes, FileVersion)
{
    qpx::FileVersion v;
    ASSERT_TRUE(qpx::GetFileVersion(v, QCoreApplication::applicationFilePath()));
    // Only three numbers are compared, so this holds for a version of exactly three plain numbers;
    // a fourth part or a leading zero would fail it.
    EXPECT_EQ(u"%1.%2.%3"_s.arg(v.major).arg(v.minor).arg(v.build), QStringLiteral(SORAMI_VERSION));
    // Cleared so that a value left by an earlier call cannot satisfy the check below.
    errno = 0;
    // A file that exists but is not the running program, which separates ENODATA from the ENOENT
    // of the missing path.
    EXPECT_FALSE(qpx::GetFileVersion(v, "/bin/sh"));
    EXPECT_EQ(errno, ENODATA);
    EXPECT_FALSE(qpx::GetFileVersion(v, "/no/such/file"));
    EXPECT_EQ(errno, ENOENT);
    EXPECT_FALSE(qpx::GetFileVersion(v, QString()));
}

TEST(EnvironmentProbes, SanitizeFileName)
{
    QString a = u"a:b*c?.txt"_s;
    qpx::SanitizeFileName(a);
    EXPECT_EQ(a, "a_b_c_.txt");
    // Brackets, hyphens, blanks and dots must survive, and the four adjacent forbidden characters
    // must not merge into one underscore.
    QString b = u"[2024-01-01] x/y\\z|<>\"q\".txt"_s;
    qpx::SanitizeFileName(b);
    EXPECT_EQ(b, "[2024-01-01] x_y_z____q_.txt");
}
