/*
 * Exercises the plug-in's exports in two ways. Plugin loads the library into the test process and
 * keeps the stack and variables an installer would own, so a test pushes, calls, and inspects what
 * is left. Where the caller's own executable name or its environment matters, the host program
 * runs as a child and its printed output is compared. The click tests add a local HTTP server and
 * a private data folder from which the child reads its settings.
 */
#include "qpx/tests/TestServer.h"
#include "installer-plugin/PluginApi.h"
#include "testsupport/TestEnv.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/utsname.h>

using namespace Qt::Literals::StringLiterals;

using namespace qpxtest;

namespace {

const QString kLibrary = QStringLiteral(SORAMI_BINARY_DIR "/lib/Sm2ApiW.so");
const QString kHost = QStringLiteral(SORAMI_BINARY_DIR "/bin/Sm2ApiW_host");

// The plug-in loaded into this process, called the way the installer calls it.
class Plugin {
public:
    Plugin() { m_lib = dlopen(kLibrary.toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL); }
    // The entries are freed before the library is unloaded.
    ~Plugin()
    {
        Clear();
        if (m_lib)
            dlclose(m_lib);
    }
    bool loaded() const { return m_lib != nullptr; }

    // Puts an entry on top, as the installer would. A text as long as the size leaves no
    // terminator, which is the case the bounded reads of the plug-in have to survive.
    void Push(const QString& text, int size)
    {
        PluginStackEntry* e = PluginAllocEntry(size);
        for (int i = 0; i < text.size() && i < size; ++i) // may fill all n characters, unterminated
            e->text[i] = text.at(i).unicode();
        e->next = top;
        top = e;
    }
    // Calls an export with the given string size; returns false when it is missing.
    bool Call(const char* name, int size, bool withStack = true)
    {
        auto fn = reinterpret_cast<PluginExport>(dlsym(m_lib, name));
        if (!fn)
            return false;
        // The filler makes untouched slots recognisable. A zero in the last place of each slot
        // ends its text there, so a slot of size 100 that nobody wrote reads as 99 fill
        // characters.
        vars.assign(size_t(size) * 10, u'#');
        for (int i = 0; i < 10; ++i)
            vars[size_t(i) * size_t(size) + size_t(size) - 1] = 0;
        fn(nullptr, size, vars.data(), withStack ? &top : nullptr, nullptr);
        m_size = size;
        return true;
    }
    // Reads from the top down without removing anything. The bound is the size of the latest Call,
    // so before a first Call every entry reads as empty.
    QStringList Stack() const
    {
        QStringList out;
        for (PluginStackEntry* e = top; e; e = e->next) {
            int n = 0;
            while (n < m_size && e->text[n])
                ++n;
            out << QString::fromUtf16(e->text, n);
        }
        return out;
    }
    // Needs an earlier Call, which fills the array and sets the slot width used for the offset.
    QString Var(int i) const
    {
        const char16_t* v = vars.data() + size_t(i) * size_t(m_size);
        int n = 0;
        while (n < m_size && v[n])
            ++n;
        return QString::fromUtf16(v, n);
    }
    void Clear()
    {
        while (top) {
            PluginStackEntry* e = top;
            top = e->next;
            PluginFreeEntry(e);
        }
    }

    // Call passes the address of this pointer, so pops and pushes of the plug-in change it
    // directly, and Clear frees whatever is left.
    PluginStackEntry* top = nullptr;
    std::vector<char16_t> vars;

private:
    void* m_lib = nullptr;
    int m_size = 0;
};

// A process with the given executable name: a copy of sleep.
class NamedProcess {
public:
    NamedProcess(const QString& folder, const QString& name)
    {
        const QString exe = QDir(folder).filePath(name);
        // Two processes of one name in one folder share a single copy; the second start must not
        // copy onto a file that is already running.
        if (!QFile::exists(exe)) {
            QFile::copy(u"/bin/sleep"_s, exe);
            QFile::setPermissions(exe, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        p.start(exe, {u"60"_s});
        p.waitForStarted(5000);
    }
    // Ends the child before its folder goes. For that, a test has to declare the folder first, as
    // locals are destroyed in reverse order.
    ~NamedProcess()
    {
        if (p.state() != QProcess::NotRunning) {
            p.kill();
            p.waitForFinished(5000);
        }
    }
    QProcess p;
};

TEST(Sm2ApiW, ExportsAreThere)
{
    Plugin plugin;
    ASSERT_TRUE(plugin.loaded()) << dlerror();
    // The stack is not cleared between the calls: the "false" that IsRunning pushes for the empty
    // stack is the name KillProcess pops next.
    for (const char* name : {"IsRunning", "KillProcess", "osversion", "SendClickStat"})
        EXPECT_TRUE(plugin.Call(name, 64)) << name;
}

TEST(Sm2ApiW, IsRunningMatchesTheNameIgnoringTheCaseOfAToZ)
{
    sorami::test::TempFolder dir;
    NamedProcess proc(dir.path(), u"sm2procé"_s);
    ASSERT_EQ(proc.p.state(), QProcess::Running);
    Plugin plugin;
    ASSERT_TRUE(plugin.loaded());
    struct Case {
        const char* name;
        const char* result;
    } cases[] = {{"SM2PROCé", "true"}, {"sm2procé", "true"}, {"Sm2ProCé", "true"},
                 {"SM2PROCÉ", "false"}, // É is not one of A to Z
                 {"sm2proc", "false"},  {"sm2procéx", "false"}, {"", "false"}};
    // Each round starts with an empty stack, so exactly one entry afterwards proves that the name
    // was popped and one answer pushed.
    for (const Case& k : cases) {
        plugin.Push(QString::fromUtf8(k.name), 1024);
        ASSERT_TRUE(plugin.Call("IsRunning", 1024));
        EXPECT_EQ(plugin.Stack(), QStringList{QString::fromLatin1(k.result)}) << k.name;
        plugin.Clear();
    }
    // An empty stack answers "false".
    plugin.Call("IsRunning", 1024);
    EXPECT_EQ(plugin.Stack(), QStringList{u"false"_s});
    plugin.Clear();
    plugin.Call("KillProcess", 1024);
    EXPECT_EQ(plugin.Stack(), QStringList{u"false"_s});
    plugin.Clear();
    // KillProcess without a name must not have ended anything.
    EXPECT_EQ(proc.p.state(), QProcess::Running);
}

// The process list leaves out the calling process, so a host copied to a unique name must get
// "false" when it asks for that name, and must survive its own kill request.
TEST(Sm2ApiW, NeverTheInstallerItself)
{
    // The host, under another name, asks for its own name.
    sorami::test::TempFolder dir;
    const QString self = dir.file(u"sm2selfhost"_s);
    ASSERT_TRUE(QFile::copy(kHost, self));
    QFile::setPermissions(self, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcess host;
    host.start(self, {kLibrary, u"IsRunning"_s, u"SM2SELFHOST"_s});
    ASSERT_TRUE(host.waitForFinished(20000));
    EXPECT_EQ(QString::fromUtf8(host.readAllStandardOutput()), u"stack: false\n$0: \n$1: \n"_s);
    host.start(self, {kLibrary, u"KillProcess"_s, u"sm2selfhost"_s});
    ASSERT_TRUE(host.waitForFinished(20000));
    // A process ended by SIGKILL would be reported as a crash exit.
    EXPECT_EQ(host.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(QString::fromUtf8(host.readAllStandardOutput()), u"stack: false\n$0: \n$1: \n"_s);
}

TEST(Sm2ApiW, KillProcessEndsEveryMatchAndAnswersOnce)
{
    sorami::test::TempFolder dir;
    NamedProcess a(dir.path(), u"sm2kill"_s);
    NamedProcess b(dir.path(), u"sm2kill"_s);
    // A bystander from the same folder, to show that only the name decides.
    NamedProcess other(dir.path(), u"sm2keep"_s);
    ASSERT_EQ(a.p.state(), QProcess::Running);
    ASSERT_EQ(b.p.state(), QProcess::Running);
    Plugin plugin;
    plugin.Push(u"SM2KILL"_s, 260);
    ASSERT_TRUE(plugin.Call("KillProcess", 260));
    EXPECT_EQ(plugin.Stack(), QStringList{u"true"_s});
    plugin.Clear();
    // Waiting also reaps the children, so the second request below finds no leftover of them and
    // answers "false".
    EXPECT_TRUE(a.p.waitForFinished(5000));
    EXPECT_TRUE(b.p.waitForFinished(5000));
    EXPECT_EQ(other.p.state(), QProcess::Running);

    plugin.Push(u"sm2kill"_s, 260);
    plugin.Call("KillProcess", 260);
    EXPECT_EQ(plugin.Stack(), QStringList{u"false"_s});
}

TEST(Sm2ApiW, OsVersionWritesOnlyTheFirstTwoVariables)
{
    Plugin plugin;
    plugin.Push(u"keep me"_s, 100);
    ASSERT_TRUE(plugin.Call("osversion", 100));
    EXPECT_EQ(plugin.Stack(), QStringList{u"keep me"_s});
    struct utsname u = {};
    ASSERT_EQ(uname(&u), 0);
    const QStringList parts = QString::fromLatin1(u.release).split(u'.');
    EXPECT_EQ(plugin.Var(0), QString::number(parts.value(0).toInt()));
    // The minor part can carry a suffix: "6.8-rc1" splits into "6" and "8-rc1", and toInt would
    // give 0 for the latter unless it is cut at the hyphen.
    EXPECT_EQ(plugin.Var(1), QString::number(QString(parts.value(1)).section(u'-', 0, 0).toInt()));
    EXPECT_EQ(plugin.Var(2), QString(99, u'#'));
    // A string size too small for the number keeps the text inside it.
    plugin.Clear();
    // A slot of one character has room for the terminator alone.
    ASSERT_TRUE(plugin.Call("osversion", 1));
    EXPECT_EQ(plugin.Var(0), QString());
}

TEST(Sm2ApiW, StringsNeverOverflowWhateverTheSize)
{
    Plugin plugin;
    // Entries filled to their last character without a terminator.
    for (int size : {1, 2, 3, 5, 16, 127, 128, 200}) {
        plugin.Push(QString(size, u'Z'), size);
        ASSERT_TRUE(plugin.Call("IsRunning", size));
        const QStringList stack = plugin.Stack();
        ASSERT_EQ(stack.size(), 1) << size;
        EXPECT_EQ(stack[0], u"false"_s.left(size - 1)) << size;
        plugin.Clear();
    }
    // Without a stack nothing is pushed and nothing breaks.
    ASSERT_TRUE(plugin.Call("IsRunning", 64, false));
    // Call passes a null stack pointer here, so the exports find no name and have nowhere to put
    // an answer.
    ASSERT_TRUE(plugin.Call("KillProcess", 64, false));
    ASSERT_TRUE(plugin.Call("osversion", 64, false));
    EXPECT_TRUE(plugin.Stack().isEmpty());
}

class SendClickStatTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server.Start()); }
    // Writes the settings file at the place the plug-in derives from the data folder, replacing an
    // earlier one.
    void WriteSettings(const QString& base)
    {
        ASSERT_TRUE(QDir(data.path()).mkpath(u"Sorami2"_s));
        QFile f(data.file(u"Sorami2/Sorami.ini"_s));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(u"[Main]\r\nbRunAutoupdate=1\r\nserverAddress=%1\r\n"_s.arg(base).toUtf8());
    }
    // Runs the host with XDG_DATA_HOME set to the test's folder, which is where Qt then looks for
    // the generic data location. A child is used so that the test process keeps its own
    // environment. The time covers start to exit.
    QString RunHost(const QStringList& args, qint64* ms = nullptr)
    {
        QProcess host;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"XDG_DATA_HOME"_s, data.path());
        host.setProcessEnvironment(env);
        QElapsedTimer t;
        t.start();
        host.start(kHost, args);
        EXPECT_TRUE(host.waitForFinished(30000));
        if (ms)
            *ms = t.elapsed();
        return QString::fromUtf8(host.readAllStandardOutput());
    }
    TestHttpServer server;
    sorami::test::TempFolder data;
};

TEST_F(SendClickStatTest, PostsTheCounterWithCountOne)
{
    WriteSettings(server.base());
    // No "stack:" line may appear, since the export pops the name and pushes nothing.
    EXPECT_EQ(RunHost({kLibrary, u"SendClickStat"_s, u"setup.start"_s}),
              u"$0: \n$1: \n"_s);
    ASSERT_EQ(server.count(), 1u);
    const Recorded r = server.requests()[0];
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.target, "/qpx/clickstat.php?proj=SM2");
    EXPECT_EQ(r.body, "setup.start=1");
    EXPECT_EQ(r.header("CLICKSTAT"), "ItsClickStatistics");
    EXPECT_EQ(r.header("Content-Type"), "application/x-www-form-urlencoded");

    // An empty stack posts the empty name.
    RunHost({kLibrary, u"SendClickStat"_s});
    ASSERT_EQ(server.count(), 2u);
    EXPECT_EQ(server.requests()[1].body, "=1");

    // A name of 300 characters is cut to 259.
    RunHost({kLibrary, u"SendClickStat"_s, QString(300, u'n')});
    // The host's default size of 1024 holds all 300 characters, so the cut comes from the pop's
    // capacity of 260, one of which is set aside.
    ASSERT_EQ(server.count(), 3u);
    EXPECT_EQ(server.requests()[2].body, std::string(259, 'n') + "=1");
}

// The plug-in reads Sorami.ini as the program does, stray carriage returns
// included: here the file's lines end with a lone CR, and a later [main]
// section (which the program never reads) names another server.
TEST_F(SendClickStatTest, ReadsTheAddressAsTheProgramDoes)
{
    ASSERT_TRUE(QDir(data.path()).mkpath(u"Sorami2"_s));
    {
        QFile f(data.file(u"Sorami2/Sorami.ini"_s));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The key differs in case from the one asked for, has blanks around the equals sign and a
        // quoted value. The later section points to a closed port, so had it won, no request would
        // have reached the server.
        f.write(u"[Main]\rServerAddress = \"%1\"\r[main]\rserverAddress=http://127.0.0.1:%2/\r"_s
                    .arg(server.base())
                    .arg(ClosedPort())
                    .toUtf8());
    }
    RunHost({kLibrary, u"SendClickStat"_s, u"setup.start"_s});
    ASSERT_EQ(server.count(), 1u);
    EXPECT_EQ(server.requests()[0].body, "setup.start=1");
}

// Without an address or a server the host ends at once, not after a timeout.
// Under the sanitizers every process start is several times slower.
constexpr qint64 kPromptMs = sorami::test::kUnderAddressSanitizer ? 20000 : 5000;

TEST_F(SendClickStatTest, NothingIsSentWithoutAnAddressOrServer)
{
    // The fixture writes no settings by itself, so the first run has no file to take an address
    // from; the second names a port where nobody listens.
    qint64 ms = 0;
    EXPECT_EQ(RunHost({kLibrary, u"SendClickStat"_s, u"x"_s}, &ms),
              u"$0: \n$1: \n"_s);
    EXPECT_LT(ms, kPromptMs);
    WriteSettings(u"http://127.0.0.1:%1/"_s.arg(ClosedPort()));
    EXPECT_EQ(RunHost({kLibrary, u"SendClickStat"_s, u"x"_s}, &ms),
              u"$0: \n$1: \n"_s);
    EXPECT_LT(ms, kPromptMs);
    EXPECT_EQ(server.count(), 0u);
}

} // namespace
