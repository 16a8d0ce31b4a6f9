/*
 * Checks a file-backed store of typed values under nested keys, and the shortcuts for the
 * program's own values. The plain tests write and read from one caller; the later ones put a
 * broken file, competing threads and processes, or a file-size limit in the way and then read back
 * what is left. Totals are read once the writers are done, since a read during the adding could
 * see a passing count.
 */
#include "core/DataFolder.h"
#include "core/Registry.h"
#include "testsupport/ChildProcess.h"
#include "testsupport/ScriptedMessageBox.h"
#include "testsupport/TestEnv.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace Qt::Literals::StringLiterals;

using namespace sorami;

TEST(Registry, TypedValuesAndCaseInsensitiveNames)
{
    test::TempFolder dir;
    RegistryStore store(dir.file("reg.json"));
    EXPECT_TRUE(store.WriteDword("Software\\Sorami2", "log", 123));
    EXPECT_TRUE(store.WriteString("Software\\Sorami2", "dataPath", "/데이터"));
    // The length is given because the data starts with a zero byte, which would otherwise end it
    // at once.
    EXPECT_TRUE(store.WriteBinary("Software\\Sorami2\\Sorami\\Print Setting", "dev", QByteArray("\x00\x01\xFF", 3)));

    quint32 d = 0;
    QString s;
    QByteArray b;
    // Letter case, forward slashes and a trailing backslash make no difference to which key is
    // found.
    EXPECT_TRUE(store.ReadDword("software/SORAMI2", "LOG", d));
    EXPECT_EQ(d, 123u);
    EXPECT_TRUE(store.ReadString("Software\\Sorami2\\", "DATAPATH", s));
    EXPECT_EQ(s, u"/데이터"_s);
    EXPECT_TRUE(store.ReadBinary("Software\\Sorami2\\Sorami\\print setting", "dev", b));
    EXPECT_EQ(b, QByteArray("\x00\x01\xFF", 3));
    // A value of another type does not read.
    EXPECT_FALSE(store.ReadString("Software\\Sorami2", "log", s));
    EXPECT_FALSE(store.ReadDword("Software\\Sorami2", "missing", d));

    // Rewriting under another case keeps one value.
    EXPECT_TRUE(store.WriteDword("SOFTWARE\\sorami2", "LOG", 7));
    EXPECT_EQ(store.Values("Software\\Sorami2").size(), 2);
    EXPECT_TRUE(store.ReadDword("Software\\Sorami2", "log", d));
    EXPECT_EQ(d, 7u);

    // Only Print Setting below it was written, yet the key in between counts as existing; deeper
    // keys are not listed.
    EXPECT_EQ(store.SubKeys("Software\\Sorami2"), QStringList{"Sorami"});
    EXPECT_TRUE(store.DeleteValue("Software\\Sorami2", "Log"));
    EXPECT_FALSE(store.DeleteValue("Software\\Sorami2", "Log"));
    // Removes the whole subtree, so Print Setting goes too, while the parent stays.
    EXPECT_TRUE(store.DeleteKey("Software\\Sorami2\\Sorami"));
    EXPECT_FALSE(store.KeyExists("Software\\Sorami2\\Sorami\\Print Setting"));
    EXPECT_TRUE(store.KeyExists("Software\\Sorami2"));

    EXPECT_EQ(test::FileMode(dir.file("reg.json")), 0600);
}

TEST(Registry, AppShortcutsAndLocalMachine)
{
    EXPECT_EQ(GetAppRegInt("notice_memoadd", 5), 5u);
    EXPECT_EQ(GetAppRegString("dataPath", "dflt"), "dflt");
    SetAppRegInt("notice_memoadd", 1);
    SetAppRegString("dataPath", "/x");
    EXPECT_EQ(GetAppRegInt("notice_memoadd", 5), 1u);
    EXPECT_EQ(GetAppRegString("dataPath", "dflt"), "/x");
    EXPECT_TRUE(QFile::exists(GetConfigFilePath("registry.json")));
    // These shortcuts take no path, so their file has to land in the test home and not among real
    // settings.
    EXPECT_TRUE(GetConfigFilePath("registry.json").startsWith(test::TestHome()));

    EXPECT_FALSE(RegWriteDword(RegRoot::LocalMachine, "Software\\Sorami2", "IsAdmin", 1));
    quint32 v = 0;
    EXPECT_FALSE(RegReadDword(RegRoot::LocalMachine, "Software\\Sorami2", "IsAdmin", v));

    EXPECT_EQ(GetProfileInt("Settings", "FirstRun", 1), 1);
    EXPECT_TRUE(WriteProfileInt("Settings", "FirstRun", 0));
    EXPECT_EQ(GetProfileInt("settings", "firstrun", 1), 0);
}

TEST(Registry, DamagedFileIsSetAsideNotReused)
{
    test::TempFolder dir;
    const QString file = dir.file("reg.json");
    {
        // The inner scope closes the file, so the broken text is on disk before the store reads
        // it.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("{ not json");
    }
    RegistryStore store(file);
    quint32 d = 0;
    EXPECT_FALSE(store.ReadDword("k", "v", d));
    EXPECT_TRUE(store.WriteDword("k", "v", 3));
    EXPECT_TRUE(store.ReadDword("k", "v", d));
    EXPECT_EQ(d, 3u);
    // One copy only: the write and the second read must not set the new file aside again.
    EXPECT_EQ(QDir(dir.path()).entryList({"reg.json.damaged-*"}).size(), 1);
}

TEST(Registry, ConcurrentIncrementsFromThreadsLoseNothing)
{
    test::TempFolder dir;
    RegistryStore store(dir.file("reg.json"));
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            // The add has to be one locked step. Were it a read and then a write, two threads
            // could both see 10 and both store 11. Four threads of 50 make 200.
            for (int i = 0; i < 50; ++i)
                store.AddToDword("Software\\Sorami2\\ClickStat", "mnu.test", 1);
        });
    for (auto& th : threads)
        th.join();
    quint32 d = 0;
    EXPECT_TRUE(store.ReadDword("Software\\Sorami2\\ClickStat", "mnu.test", d));
    EXPECT_EQ(d, 200u);
    // Taking off more than is there stops at 0.
    quint32 after = 99;
    // 200 - 500 would be -300, which an unsigned value cannot hold; the last argument receives the
    // stored result.
    EXPECT_TRUE(store.AddToDword("Software\\Sorami2\\ClickStat", "mnu.test", -500, &after));
    EXPECT_EQ(after, 0u);
}

// Helper mode: when run with this variable set, the test binary only adds to
// the counter and exits (see the test below).
TEST(Registry, ConcurrentIncrementsFromTwoProcessesLoseNothing)
{
    // The variable holds the shared file's path. A child must return here, or it would go on to
    // start children of its own.
    const QByteArray child = qgetenv("SORAMI_REGISTRY_CHILD");
    if (!child.isEmpty()) {
        RegistryStore store(QString::fromLocal8Bit(child));
        for (int i = 0; i < 40; ++i)
            store.AddToDword("Software\\Sorami2\\ClickStat", "mnu.proc", 1);
        return;
    }
    test::TempFolder dir;
    const QString file = dir.file("reg.json");
    QList<QProcess*> procs;
    for (int p = 0; p < 2; ++p) {
        auto* proc = new QProcess;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("SORAMI_REGISTRY_CHILD", file);
        proc->setProcessEnvironment(env);
        // The filter repeats this test's name, so the two must be renamed together or the children
        // never add anything.
        proc->start(QCoreApplication::applicationFilePath(),
                    {"--gtest_filter=Registry.ConcurrentIncrementsFromTwoProcessesLoseNothing"});
        procs.append(proc);
    }
    RegistryStore store(file);
    // The parent adds while both children may be running, so a lock inside one process is not
    // enough. Three times 40 makes 120.
    for (int i = 0; i < 40; ++i)
        store.AddToDword("Software\\Sorami2\\ClickStat", "mnu.proc", 1);
    for (QProcess* proc : procs) {
        ASSERT_TRUE(proc->waitForFinished(60000));
        EXPECT_EQ(proc->exitCode(), 0);
        delete proc;
    }
    quint32 d = 0;
    EXPECT_TRUE(store.ReadDword("Software\\Sorami2\\ClickStat", "mnu.proc", d));
    EXPECT_EQ(d, 120u);
}

// A full disk (a file-size limit in a child process) fails the write, keeps
// the old store byte for byte and tells the user; the next write that fits
// goes through.
TEST(Registry, FullDiskKeepsTheOldStoreAndTellsTheUser)
{
    test::TempFolder dir;
    const QString file = dir.file("registry.json");
    RegistryStore store(file);
    ASSERT_TRUE(store.WriteString("Software\\Sorami2", "dataPath", "/home/me/가계부"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray before = f.readAll();
    f.close();
    const QString out = test::RunInChild(
        [&] {
            test::ScriptedMessageBox boxes;
            const bool a = store.WriteString("Software\\Sorami2", "note", QString(3000, u'x'));
            QFile now(file);
            const bool same = now.open(QIODevice::ReadOnly) && now.readAll() == before;
            const bool b = store.WriteDword("Software\\Sorami2", "log", 5);
            quint32 d = 0;
            const bool stillReads = store.ReadDword("Software\\Sorami2", "log", d);
            return u"%1 %2 %3 %4 %5|%6"_s
                .arg(a ? "written" : "refused", same ? "same" : "changed", b ? "written" : "refused",
                     stillReads ? "found" : "absent")
                .arg(boxes.count())
                .arg(boxes.lastText());
        },
        before.size() + 200);
    // In order: large write refused, old bytes unchanged, small write done and readable, and a
    // single box for the two writes, with its text.
    EXPECT_TRUE(out.startsWith(u"refused same written found 1|디스크 공간이 부족하여 저장하지 못했습니다."_s)) << out.toStdString();
    quint32 d = 0;
    // This store object was made before the child wrote, so finding 5 shows that it reads the file
    // again.
    EXPECT_TRUE(store.ReadDword("Software\\Sorami2", "log", d));
    EXPECT_EQ(d, 5u);
}
