/*
 * Tests reading and writing ini files through the free functions, CIniSection and IniDocument, and
 * compares them with the separate reader in qpx. Most tests put exact bytes into a temporary
 * folder, call the code and then check the values read back or the bytes left on disk. One
 * hand-edited sample is shared by the reading and the rewriting tests, in several encodings. The
 * last two tests also run code in child processes, to write one file from many sides at once and
 * to meet a real write failure.
 */
#include "core/IniFile.h"
#include "core/Settings.h"
#include "qpx/IniRead.h"
#include "testsupport/ChildProcess.h"
#include "testsupport/ScriptedMessageBox.h"
#include "testsupport/SmallDisk.h"
#include "testsupport/TestEnv.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QCoreApplication>
#include <QDir>
#include <gtest/gtest.h>
#include <unistd.h>

#include <thread>
#include <vector>

using namespace Qt::Literals::StringLiterals;

using namespace sorami;

namespace {
// Replaces whatever the file held. A failed ASSERT leaves only this helper, so the calling test
// goes on and fails at its own checks.
void WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}
// A file that cannot be opened gives the same empty result as an empty file.
QByteArray ReadBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
// utf16() yields code units in the byte order of the host, so the result matches the FF FE mark on
// a little-endian machine only. Each unit is two bytes, hence size() * 2.
QByteArray Utf16LeWithBom(const QString& text)
{
    QByteArray b("\xFF\xFE", 2);
    b.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    return b;
}

// A file as a user edits it by hand on Windows: comments, blank lines, odd
// case, blanks around "=", quotes, duplicates, CRLF line ends.
const char* const kHandEdited =
    "; Sorami settings\r\n"
    "[Main]\r\n"
    "Money4Digit = 1\r\n"
    "  bBasisDay=25  \r\n"
    "\r\n"
    "; the user's own note\r\n"
    "[LASTPOS]\r\n"
    "rcPos=10,20,300,400\r\n"
    "sLastUser=\"홍길동\"\r\n"
    "quoted='a b'\r\n"
    "half=\"open\r\n"
    "empty=\r\n"
    "iLastPanel=3\r\n"
    "ILASTPANEL=9\r\n"
    "not a key line\r\n"
    "[main]\r\n"
    "Money4Digit=0\r\n"
    "late=yes\r\n";

// Holds the expected reading of kHandEdited in one place, so that each encoding of the sample must
// give identical values.
void CheckHandEdited(const QString& file)
{
    // Case-insensitive sections and keys; the first duplicate wins.
    EXPECT_EQ(IniReadInt(file, "main", "money4digit", 7), 1);
    // The line is indented and has blanks after 25; neither may reach the key or the number.
    EXPECT_EQ(IniReadInt(file, "Main", "bBasisDay", 1), 25);
    EXPECT_EQ(IniReadString(file, "LastPos", "RCPOS"), "10,20,300,400");
    EXPECT_EQ(IniReadString(file, "LastPos", "sLastUser"), u"홍길동"_s);
    EXPECT_EQ(IniReadString(file, "LastPos", "quoted"), "a b");
    // Quotes come off only as a matching pair, so a lone opening quote stays part of the value.
    EXPECT_EQ(IniReadString(file, "LastPos", "half"), "\"open");
    // A key that is present but empty gives the empty text, not the default. Read as a number, the
    // same key does give the default, as the next line shows.
    EXPECT_EQ(IniReadString(file, "LastPos", "empty", "dflt"), "");
    EXPECT_EQ(IniReadInt(file, "LastPos", "empty", 5), 5);
    EXPECT_EQ(IniReadInt(file, "lastpos", "iLastPanel", 0), 3);
    // A key of the second [main] is not seen: the first section wins.
    EXPECT_EQ(IniReadString(file, "Main", "late", "none"), "none");
    EXPECT_EQ(IniReadString(file, "Nope", "x", "dflt"), "dflt");
    EXPECT_EQ(CIniSection("LastPos", file).GetRect("rcPos"), (IniRect{10, 20, 300, 400}));
}
} // namespace

TEST(IniFile, HandEditedFileReadsAsWindowsWould)
{
    test::TempFolder dir;
    const QString utf8 = dir.file("utf8.ini");
    WriteBytes(utf8, QByteArray(kHandEdited));
    CheckHandEdited(utf8);

    const QString utf16 = dir.file("utf16.ini");
    WriteBytes(utf16, Utf16LeWithBom(QString::fromUtf8(kHandEdited)));
    CheckHandEdited(utf16);

    // The same file in the Korean ANSI code page (CP949), made by iconv.
    const QString cp949 = dir.file("cp949.ini");
    // The sample is UTF-8 in memory and the name is its only text outside ASCII, so swapping those
    // bytes for their CP949 form, two per syllable, converts the whole file.
    WriteBytes(cp949, QByteArray(kHandEdited).replace("홍길동", "\xC8\xAB\xB1\xE6\xB5\xBF"));
    QProcess iconv;
    iconv.start("iconv", {"-f", "CP949", "-t", "UTF-8", cp949});
    // Needs the iconv program on the machine; if it cannot start, this wait returns false and the
    // test stops here.
    ASSERT_TRUE(iconv.waitForFinished(10000));
    // Converting back must give the sample again, so a wrong byte in the fixture is not mistaken
    // for a decoding error.
    ASSERT_EQ(iconv.readAllStandardOutput(), QByteArray(kHandEdited)) << "fixture is not the same text in CP949";
    CheckHandEdited(cp949);
}

// Makes four edits in a row on the same file and compares the whole text, so a line that is lost,
// moved or respelled shows up even when the edited keys read back correctly.
TEST(IniFile, WritesKeepCommentsOrderAndLineEnds)
{
    test::TempFolder dir;
    for (const QString& name : {u"utf8.ini"_s, u"utf16.ini"_s}) {
        const QString file = dir.file(name);
        WriteBytes(file, name.startsWith("utf8") ? QByteArray(kHandEdited)
                                                 : Utf16LeWithBom(QString::fromUtf8(kHandEdited)));
        // MAIN matches the existing [Main], so no second header appears. The key keeps its indent
        // and spelling, while the blanks after the old value go.
        ASSERT_TRUE(IniWriteString(file, "MAIN", "bBasisDay", "10"));   // replaced in place
        // The new line goes after the last line of that section, which here is "not a key line",
        // and before the second [main].
        ASSERT_TRUE(IniWriteString(file, "lastpos", "newKey", "값"));   // added to the first [LastPos]
        ASSERT_TRUE(IniWriteString(file, "Column", "Income", "100,80")); // new section at the end
        ASSERT_TRUE(IniDeleteKey(file, "LastPos", "quoted"));

        const QByteArray out = ReadBytes(file);
        // Rewritten as UTF-8 without a mark, CRLF kept.
        const QString text = QString::fromUtf8(out);
        // For the UTF-16 sample this proves that the encoding changed; the text comparison that
        // follows then covers both samples alike.
        EXPECT_FALSE(out.startsWith("\xFF\xFE"));
        EXPECT_EQ(text,
                  u"; Sorami settings\r\n"
                                    "[Main]\r\n"
                                    "Money4Digit = 1\r\n"
                                    "  bBasisDay=10\r\n"
                                    "\r\n"
                                    "; the user's own note\r\n"
                                    "[LASTPOS]\r\n"
                                    "rcPos=10,20,300,400\r\n"
                                    "sLastUser=\"홍길동\"\r\n"
                                    "half=\"open\r\n"
                                    "empty=\r\n"
                                    "iLastPanel=3\r\n"
                                    "ILASTPANEL=9\r\n"
                                    "not a key line\r\n"
                                    "newKey=값\r\n"
                                    "[main]\r\n"
                                    "Money4Digit=0\r\n"
                                    "late=yes\r\n"
                                    "[Column]\r\n"
                                    "Income=100,80\r\n"_s);
        EXPECT_EQ(IniReadInt(file, "Main", "bBasisDay", 1), 10);
        EXPECT_EQ(IniReadString(file, "LastPos", "NEWKEY"), u"값"_s);
    }
}

// With no older file to follow, the writer picks the form itself: plain LF line ends, UTF-8 and
// access for the owner only.
TEST(IniFile, NewFileIsPrivateUtf8WithLf)
{
    test::TempFolder dir;
    const QString file = dir.file("new.ini");
    ASSERT_TRUE(IniWriteString(file, "Main", "a", "1"));
    ASSERT_TRUE(IniWriteString(file, "Main", "b", "둘"));
    EXPECT_EQ(ReadBytes(file), u"[Main]\na=1\nb=둘\n"_s.toUtf8());
    EXPECT_EQ(test::FileMode(file), 0600);
    // No lock file may stay beside the ini file once the writes are done.
    EXPECT_FALSE(QFile::exists(file + ".lock"));
}

// Each CR and each LF in a value is stored as one blank, so "bob\r\n[Main]" becomes "bob  [Main]"
// with two blanks and stays a single line. Written as it stands, the value would open a [Main]
// section and set a key there.
TEST(IniFile, LineBreaksCannotForgeKeys)
{
    test::TempFolder dir;
    const QString file = dir.file("x.ini");
    ASSERT_TRUE(IniWriteString(file, "User", "sLastUser", "bob\r\n[Main]\r\nbOneInstance=0"));
    EXPECT_EQ(IniReadString(file, "Main", "bOneInstance", "none"), "none");
    EXPECT_EQ(IniReadString(file, "User", "sLastUser"), "bob  [Main]  bOneInstance=0");
}

TEST(IniFile, MissingFolderOrUnreadableFileFails)
{
    test::TempFolder dir;
    // Missing parent folders are not created; the write reports failure.
    EXPECT_FALSE(IniWriteString(dir.file("no/such/folder/x.ini"), "Main", "a", "1"));
    // A file that exists but cannot be read is never replaced.
    const QString folderNamedIni = dir.file("folder.ini");
    // A folder under the ini name exists but cannot be read as a file, and unlike a file mode this
    // holds for root too.
    QDir().mkpath(folderNamedIni);
    EXPECT_FALSE(IniWriteString(folderNamedIni, "Main", "a", "1"));
    EXPECT_TRUE(QFileInfo(folderNamedIni).isDir());
}

TEST(IniFile, ReadOnlyFolderFails)
{
    test::TempFolder dir;
    const QString ro = dir.file("ro");
    QDir().mkpath(ro);
    const QString file = ro + "/ro.ini";
    WriteBytes(file, "[Main]\na=1\n");
    QFile::setPermissions(file, QFileDevice::ReadOwner);
    // Without write permission on the folder no file can be created or renamed in it, whatever the
    // mode of the ini file.
    QFile::setPermissions(ro, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    // File modes do not bind root; the immutable flag does.
    if (geteuid() == 0 && !test::MakeImmutable(ro)) {
        // Skipping leaves the test at once, so the folder gets its write permission back first.
        QFile::setPermissions(ro, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        GTEST_SKIP() << "running as root where folders cannot be made immutable";
    }
    // EXPECT rather than ASSERT, so that the lines restoring the folder run even when this fails.
    EXPECT_FALSE(IniWriteString(file, "Main", "a", "2"));
    test::MakeMutable(ro);
    QFile::setPermissions(ro, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(ReadBytes(file), QByteArray("[Main]\na=1\n"));
}

TEST(IniFile, SectionHelpers)
{
    test::TempFolder dir;
    const QString file = dir.file("s.ini");
    CIniSection s("LastPos", file);
    EXPECT_TRUE(s.WriteRect("rc", {1, 2, 3, 4}));
    // A rectangle is stored as four numbers joined by commas, in the order in which they are
    // given.
    EXPECT_EQ(s.GetString("rc"), "1,2,3,4");
    EXPECT_EQ(s.GetRect("rc"), (IniRect{1, 2, 3, 4}));
    EXPECT_TRUE(s.WriteString("three", "10,20,30"));
    // Three numbers are too few and give an empty rectangle, as a missing key does. With five,
    // further down, the first four count and the rest is ignored.
    EXPECT_TRUE(s.GetRect("three").IsEmpty());
    EXPECT_TRUE(s.GetRect("missing").IsEmpty());
    EXPECT_TRUE(s.WriteString("five", "10,20,30,40,50"));
    EXPECT_EQ(s.GetRect("five"), (IniRect{10, 20, 30, 40}));
    EXPECT_TRUE(s.WriteInt("n", -1));
    EXPECT_EQ(s.GetInt("n", 0), -1);
    EXPECT_TRUE(s.WriteString("junk", "abc"));
    // Text without a number reads as 0, not as the default 9; the default is for a missing or
    // empty value.
    EXPECT_EQ(s.GetInt("junk", 9), 0);

    // Guards against a fixed buffer length: the value must come back whole.
    const QString long1500(1500, u'가');
    EXPECT_TRUE(s.WriteString("long", long1500));
    EXPECT_EQ(s.GetString("long"), long1500);

    QStringList keys;
    EXPECT_TRUE(GetIniKeys(keys, "lastpos", file));
    // Keys come in file order, which here is the order of the first writes.
    EXPECT_EQ(keys, QStringList({"rc", "three", "five", "n", "junk", "long"}));
    // A missing file counts as success with no keys, and the list must lose the names left from
    // the call before.
    EXPECT_TRUE(GetIniKeys(keys, "nothing", dir.file("missing.ini")));
    EXPECT_TRUE(keys.isEmpty());

    EXPECT_TRUE(WriteIniIntToFile("Main", "USBMode", 1, file));
    EXPECT_EQ(GetIniIntFromFile("main", "usbmode", 0, file), 1);
    // Only the named section goes; the key in [Main] written just before must survive.
    EXPECT_TRUE(IniDeleteSection(file, "LASTPOS"));
    EXPECT_EQ(IniReadString(file, "LastPos", "rc", "gone"), "gone");
    EXPECT_EQ(GetIniIntFromFile("main", "usbmode", 0, file), 1);
}

TEST(IniFile, DecodesEncodings)
{
    EXPECT_EQ(DecodeIniBytes(QByteArray("\xEF\xBB\xBF[a]\nk=\xEA\xB0\x80\n")), u"[a]\nk=가\n"_s);
    // There is no mark, and B0 cannot start a character in UTF-8, so the bytes are taken as CP949.
    EXPECT_EQ(DecodeIniBytes(QByteArray("k=\xB0\xA1")), u"k=가"_s);
    // The length is given because the text contains zero bytes, at which a plain C string would
    // end.
    QByteArray be("\xFE\xFF\x00k\x00=\xAC\x00", 8);
    EXPECT_EQ(DecodeIniBytes(be), u"k=가"_s);
    EXPECT_EQ(UnquoteIniValue("  \"x\"  "), "x");
    // The two quotes differ, so they are no pair and both stay.
    EXPECT_EQ(UnquoteIniValue("\"x'"), "\"x'");
    EXPECT_EQ(UnquoteIniValue("\"\""), "");
    // A single quote must not be counted as both the opening and the closing one.
    EXPECT_EQ(UnquoteIniValue("\""), "\"");
}

// The program's ini engine and the shared reader the installer plug-in and
// the update check use read every file alike: stray carriage returns, line
// ends, marks, quotes, duplicates and encodings included.
TEST(IniFile, OneReaderForTheProgramAndThePlugin)
{
    struct Query {
        const char* section;
        const char* key;
        const char* value; // nullptr: missing
    };
    // One file content with the lookups to make in it; the name appears in failure messages.
    struct Case {
        const char* name;
        QByteArray bytes;
        std::vector<Query> queries;
    };
    const QByteArray cp949 = QByteArray("[Main]\r\nsLastUser=\xC8\xAB\xB1\xE6\xB5\xBF\r\n");
    // A lone CR ends a line just as LF and CRLF do, so "key2=v\rkey3=w" holds two keys. A header
    // without its closing bracket opens no section, which leaves the k=1 after "[Main" out of
    // reach, and a line with nothing before "=" defines no key.
    const Case cases[] = {
        {"stray CR in LF file",
         "[Main]\nserverAddress=http://a\r\nkey2=v\rkey3=w\n[Other]\rk=1\n",
         {{"Main", "serverAddress", "http://a"}, {"Main", "key2", "v"}, {"Main", "key3", "w"}, {"Other", "k", "1"},
          {"Main", "k", nullptr}}},
        {"CR line ends only", "[Main]\rserverAddress=http://b\r\r[x]\ry=2\r",
         {{"Main", "serverAddress", "http://b"}, {"X", "Y", "2"}}},
        {"CR before a quote", "[Main]\nq=\"quoted\"\r\nr='x'\r\n",
         {{"Main", "q", "quoted"}, {"Main", "r", "x"}}},
        {"CRLF with UTF-8 mark", "\xEF\xBB\xBF[Main]\r\nname = \xED\x99\x8D \r\n",
         {{"main", "NAME", "홍"}}},
        {"UTF-16LE with mark", Utf16LeWithBom(u"[Main]\r\nserverAddress=http://c\r\nu=\"가\"\r\n"_s),
         {{"Main", "serverAddress", "http://c"}, {"Main", "u", "가"}}},
        {"CP949", cp949, {{"Main", "sLastUser", "홍길동"}}},
        {"quotes",
         "[Q]\nk1=\"a b\"\nk2='c'\nk3=\"x'\nk4=\"\"\nk5=\" spaced \"\nk6=\"\nk7= \t\"t\" \t\n",
         {{"Q", "k1", "a b"}, {"Q", "k2", "c"}, {"Q", "k3", "\"x'"}, {"Q", "k4", ""}, {"Q", "k5", " spaced "},
          {"Q", "k6", "\""}, {"Q", "k7", "t"}}},
        {"duplicates",
         "[Main]\nA=1\na=2\n[other]\nb=3\n[MAIN]\nA=9\nlate=yes\n",
         {{"main", "a", "1"}, {"Main", "late", nullptr}, {"OTHER", "B", "3"}}},
        {"odd lines",
         "[Main\nk=1\n[S]\n=v\n;c=1\n  ; d=2\nnot a key\n\tt\t=\tv\t\n[ spaced ]\nz=0\n",
         {{"Main", "k", nullptr}, {"S", "", nullptr}, {"S", ";c", nullptr}, {"S", "c", nullptr}, {"S", "t", "v"},
          {"spaced", "z", "0"}}},
    };
    test::TempFolder dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same path is rewritten for each case, so a reader that held on to earlier content
        // would answer from the wrong case.
        const QString file = dir.file(u"tricky.ini"_s);
        WriteBytes(file, c.bytes);
        IniDocument doc;
        ASSERT_TRUE(doc.Load(file));
        const QString text = qpx::DecodeIniBytes(c.bytes);
        for (const Query& q : c.queries) {
            SCOPED_TRACE(std::string(q.section) + "/" + q.key);
            // A marker that is no value in the table. With an empty default, a missing key could
            // not be told from k4, whose value is empty.
            const QString missing = u"<missing>"_s;
            const QString want = q.value ? QString::fromUtf8(q.value) : missing;
            const QString s = QString::fromUtf8(q.section), k = QString::fromUtf8(q.key);
            EXPECT_EQ(IniReadString(file, s, k, missing), want);        // the program
            EXPECT_EQ(doc.Value(s, k, missing), want);
            EXPECT_EQ(qpx::ReadIniValue(file, s, k, missing), want);    // the plug-in
            EXPECT_EQ(qpx::IniTextValue(text, s, k, missing), want);    // the update check
        }
    }
}

// The test starts its own program twice as children, filtered to this one test, and writes from
// three threads meanwhile. A write based on a stale copy of the file would drop a key of another
// writer, so the key counts at the end reveal a loss.
TEST(IniFile, WritesFromThreadsAndProcessesLoseNothing)
{
    // Set only for the children, this variable carries the path of the shared file and selects the
    // child's part.
    const QByteArray child = qgetenv("SORAMI_INI_CHILD");
    if (!child.isEmpty()) {
        const QString file = QString::fromLocal8Bit(child);
        // The process id in the key keeps the two children from writing the same names, which
        // would lower the count.
        for (int i = 0; i < 20; ++i)
            IniWriteString(file, "Child", u"k%1_%2"_s.arg(QCoreApplication::applicationPid()).arg(i), "1");
        // Returning here keeps a child from starting children of its own.
        return;
    }
    test::TempFolder dir;
    const QString file = dir.file("shared.ini");
    QList<QProcess*> procs;
    for (int p = 0; p < 2; ++p) {
        auto* proc = new QProcess;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("SORAMI_INI_CHILD", file);
        proc->setProcessEnvironment(env);
        proc->start(QCoreApplication::applicationFilePath(),
                    {"--gtest_filter=IniFile.WritesFromThreadsAndProcessesLoseNothing"});
        procs.append(proc);
    }
    std::vector<std::thread> threads;
    // t is captured by value because the loop changes it while the thread runs.
    for (int t = 0; t < 3; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 20; ++i)
                IniWriteString(file, "Main", u"t%1_%2"_s.arg(t).arg(i), QString::number(i));
        });
    // All threads must have ended before the ASSERT below can leave the test, since destroying a
    // running std::thread ends the program.
    for (auto& th : threads)
        th.join();
    for (QProcess* proc : procs) {
        ASSERT_TRUE(proc->waitForFinished(60000));
        EXPECT_EQ(proc->exitCode(), 0);
        delete proc;
    }
    IniDocument doc;
    ASSERT_TRUE(doc.Load(file));
    // 3 threads with 20 keys each make 60, and 2 children with 20 each make 40.
    EXPECT_EQ(doc.Keys("Main").size(), 60);
    EXPECT_EQ(doc.Keys("Child").size(), 40);
}

// A full disk (here: a file-size limit in a child process, so every write
// beyond it fails for real) fails the write, keeps the old file byte for
// byte and tells the user (once, until a write of that file succeeds).
TEST(IniFile, FullDiskKeepsTheOldFileAndTellsTheUser)
{
    test::TempFolder dir;
    const QString file = dir.file("Sorami.ini");
    WriteBytes(file, "[Main]\r\nsDataPath=/home/me/가계부\r\nbOneInstance=1\r\n");
    const QByteArray before = ReadBytes(file);
    const QString big(3000, u'x'); // far beyond the limit, well within Qt's write buffer
    // The writes run in the child under the 1024-byte limit and their outcome comes back as text,
    // while the parent checks the file itself, free of that limit.
    const QString out = test::RunInChild(
        [&] {
            test::ScriptedMessageBox boxes;
            const bool written = IniWriteString(file, "Main", "sNote", big);
            // The second write fails too but must stay silent, so the box count in the result is
            // 1.
            const bool again = IniWriteString(file, "Main", "sNote2", big);
            return u"%1 %2 %3|%4"_s
                .arg(written ? "written" : "refused", again ? "written" : "refused")
                .arg(boxes.count())
                .arg(boxes.lastText());
        },
        1024);
    EXPECT_TRUE(out.startsWith(u"refused refused 1|디스크 공간이 부족하여 저장하지 못했습니다."_s)) << out.toStdString();
    // The message must end with the path, so that the user learns which file was not saved.
    EXPECT_TRUE(out.endsWith(file)) << out.toStdString();
    EXPECT_EQ(ReadBytes(file), before);
    // Nothing of the failed writes is left beside it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"Sorami.ini"});
    // Without the limit the same write goes through.
    EXPECT_TRUE(IniWriteString(file, "Main", "sNote", big));
    EXPECT_EQ(IniReadString(file, "Main", "sNote"), big);
}
