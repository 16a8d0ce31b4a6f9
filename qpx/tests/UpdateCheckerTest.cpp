/*
 * Exercises the update checker against HTTP servers started by the tests, along with the hashing
 * and version comparison it rests on. The fixture serves the byte arrays in its files map, so a
 * test states what the server holds and then drives the checker in order: CheckForUpdate reads the
 * version file and fills the fields DownloadUpdate works from, and RunSetup hands a verified file
 * to an opener that only records the call, so no setup program is started. Expected digests come
 * from Qt's hash instead of the library's own. Failures are told apart by the checker's numeric
 * error, not just by the false return.
 */
#include "qpx/Config.h"
#include "qpx/UpdateChecker.h"
#include "qpx/tests/TestServer.h"
#include "testsupport/TestEnv.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

using namespace qpxtest;

namespace {

const QString kSalt = QString::fromLatin1(qpx::kDefaultUpdateSalt);

// Two bytes per UTF-16 unit, low byte first, then a two-byte terminator that is hashed as well:
// "A" (U+0041) becomes 41 00 00 00. Dropping the terminator would change both the salt digest and
// the text digest.
QByteArray Utf16LeZ(const QString& s)
{
    QByteArray b;
    for (QChar c : s) {
        b.append(char(c.unicode() & 0xFF));
        b.append(char(c.unicode() >> 8));
    }
    return b + QByteArray(2, '\0');
}

// The digests computed independently of the library.
QString ExpectedTextHex(const QString& salt, const QString& text)
{
    // The salt is hashed on its own first, so a block of 32 bytes precedes the text whatever the
    // length of the salt.
    const QByteArray saltDigest = QCryptographicHash::hash(Utf16LeZ(salt), QCryptographicHash::Sha256);
    // Upper case is part of the format: VersionFileValidation shows that the same digest in lower
    // case is refused.
    return QString::fromLatin1(
        QCryptographicHash::hash(saltDigest + Utf16LeZ(text), QCryptographicHash::Sha256).toHex().toUpper());
}
// The contents go in as raw bytes after the salt digest, without the re-encoding and the
// terminator that ExpectedTextHex applies to text.
QString ExpectedFileHex(const QString& salt, const QByteArray& bytes)
{
    const QByteArray saltDigest = QCryptographicHash::hash(Utf16LeZ(salt), QCryptographicHash::Sha256);
    return QString::fromLatin1(QCryptographicHash::hash(saltDigest + bytes, QCryptographicHash::Sha256).toHex().toUpper());
}

TEST(Sha256, KnownAnswers)
{
    qpx::Sha256 a;
    a.Update("abc", 3);
    EXPECT_EQ(a.Final().toHex(), QByteArray("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
    // Final without any Update has to give the digest of empty input.
    qpx::Sha256 e;
    EXPECT_EQ(e.Final().toHex(), QByteArray("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"));
    EXPECT_EQ(kSalt.size(), 38);
    // Ties the library's chain of salt digest, text digest and hex to the Qt-based helper, on
    // which the version files of the later tests rely.
    EXPECT_EQ(qpx::DigestToHex(qpx::TextDigest(qpx::SaltDigest(kSalt), u"2.3.0.91"_s)),
              ExpectedTextHex(kSalt, u"2.3.0.91"_s));
}

TEST(VersionCompare, Table)
{
    struct Case {
        const char* installed;
        const char* server;
        bool newer;
        int error;
        bool major;
    } cases[] = {
        {"2,3,0,90", "2.3.0.91", true, 0, false},
        {"2,3,0,90", "2.4.0.1", true, 0, true},
        {"2,3,0,90", "3.0.0.0", true, 0, true},
        {"2,3,0,90", "2.3.1.0", true, 0, true},
        {"2,3,0,90", "2.3.0.90", false, 0, false},
        {"2,3,0,90", "2.3.0.89", false, 0, false},
        {"2,3,0,99", "2.3.0.100", true, 0, false},
        {"9,0,0,0", "10.0.0.0", true, 0, true},
        {"2,3,0,90", "2.3.0", false, 6, false},      // malformed: an error, never newer
        {"2,3,0,90", "2.3.0.91.1", false, 6, false},
        {"2,3,0,90", "2.x.0.91", false, 6, false},
        {"2,3,0,90", "3..0.1", false, 6, false},
        {"2,3,0,90", "", false, 6, false},
        {"2,3,0", "9.9.9.9", false, 6, false},
        {"2,3,0,90", " 2 . 3 . 0 . 91 ", true, 0, false},
    };
    for (const Case& k : cases) {
        // Declared inside the loop so that an error or major flag from one row cannot carry over
        // into the next.
        int error = 0;
        bool major = false;
        EXPECT_EQ(qpx::IsNewerVersion(&error, QString::fromLatin1(k.installed), QString::fromLatin1(k.server), &major),
                  k.newer)
            << k.installed << " vs " << k.server;
        EXPECT_EQ(error, k.error) << k.server;
        EXPECT_EQ(major, k.major) << k.server;
    }
    QString f;
    // Field numbers start at 0, so 3 is the last of the four and 4 is already out of range.
    EXPECT_TRUE(qpx::GetVersionField(3, u"2,3,0,90"_s, &f));
    EXPECT_EQ(f, u"90"_s);
    EXPECT_FALSE(qpx::GetVersionField(4, u"2,3,0,90"_s, &f));
}

// Gives a test its own server, checker and record of opened setups. The timeout and the setup
// opener are global to the library, so SetUp replaces them and TearDown puts them back.
class UpdateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qpx::SetDefaultTimeoutSeconds(5);
        ASSERT_TRUE(server.Start());
        // The map is looked up when a request arrives, so a test changes the next reply by
        // changing files; a path without an entry answers 404.
        server.SetHandler([this](const httplib::Request& req, httplib::Response& res) {
            auto it = files.find(req.path);
            if (it == files.end()) {
                res.status = 404;
                return;
            }
            res.set_content(it->second.toStdString(), "application/octet-stream");
        });
        checker.salt = kSalt;
        opened.clear();
        // Stands in for starting the setup: the call is noted as path|params and reported as a
        // success.
        qpx::SetSetupOpener([this](const QString& path, const QString& params) {
            opened.append(path + u'|' + params);
            return true;
        });
    }
    void TearDown() override
    {
        // The opener captures this fixture, so it must not stay installed once the fixture is
        // destroyed.
        qpx::SetSetupOpener(nullptr);
        qpx::SetDefaultTimeoutSeconds(qpx::kDefaultTimeoutSeconds);
    }
    // Writes the version file the server hands out. A null versionHash leaves that line out
    // entirely, which differs from an empty value; extra is appended as it stands and must bring
    // its own line ends.
    void PutVersionFile(const QString& version, const QString& versionHash, const QString& extra = QString())
    {
        QString ini = u"[version]\r\nversion = %1\r\ndate=2026-01-05\r\ntext=\"새 기능\"\r\nurl=%2\r\n"_s
                          .arg(version, server.url(u"info.html"_s));
        if (!versionHash.isNull())
            ini += u"versionHash=%1\r\n"_s.arg(versionHash);
        ini += extra;
        files["/sm2/version.ini"] = ini.toUtf8();
    }
    QString VersionUrl() const { return server.url(u"sm2/version.ini"_s); }
    // Scans the whole system temp folder, so a matching leftover from another run makes it true as
    // well.
    bool TempHasVersionFile() const
    {
        // Neither the file nor the private folder it was fetched into.
        const QDir temp(QDir::tempPath());
        return !temp.entryList({u"version*.ini"_s}, QDir::Files).isEmpty()
               || !temp.entryList({u"sorami-download-*"_s}, QDir::Dirs).isEmpty();
    }

    TestHttpServer server;
    std::map<std::string, QByteArray> files;
    qpx::UpdateChecker checker;
    QStringList opened;
};

TEST_F(UpdateTest, NewerVersionFound)
{
    PutVersionFile(u"2.3.0.91"_s, ExpectedTextHex(kSalt, u"2.3.0.91"_s));
    QString text;
    // Starts as true so that the later EXPECT_FALSE proves the checker wrote the flag.
    bool major = true;
    EXPECT_TRUE(checker.CheckForUpdate(VersionUrl(), false, &text, &major));
    EXPECT_EQ(checker.error, 0);
    EXPECT_FALSE(major);
    EXPECT_EQ(text, u"최신버전:2.3.0.91 (2026-01-05)"_s);
    EXPECT_EQ(checker.installedVersion, u"2,3,0,90"_s);
    EXPECT_EQ(checker.serverVersion, u"2.3.0.91"_s);
    // The file holds this value in double quotes; they are stripped on reading.
    EXPECT_EQ(checker.text, u"새 기능"_s);
    EXPECT_EQ(checker.infoUrl, server.url(u"info.html"_s));
    EXPECT_FALSE(TempHasVersionFile());
    const auto reqs = server.requests();
    ASSERT_EQ(reqs.size(), 1u);
    EXPECT_EQ(reqs[0].method, "GET");
    EXPECT_EQ(reqs[0].target, "/sm2/version.ini");

    PutVersionFile(u"2.3.0.90"_s, ExpectedTextHex(kSalt, u"2.3.0.90"_s));
    // The same version is no update but no failure either: false comes with error 0, so callers
    // need the error to tell the two apart. The major flag may be passed as null.
    EXPECT_FALSE(checker.CheckForUpdate(VersionUrl(), false, &text, nullptr));
    EXPECT_EQ(checker.error, 0);
    EXPECT_TRUE(checker.GetErrorText().isEmpty());
}

TEST_F(UpdateTest, VersionFileValidation)
{
    QString text;
    // Without a versionHash the version is taken without a digest test.
    PutVersionFile(u"2.4.0.0"_s, QString());
    EXPECT_TRUE(checker.CheckForUpdate(VersionUrl(), false, &text, nullptr));

    // Lower-case hexadecimal does not match.
    PutVersionFile(u"2.4.0.0"_s, ExpectedTextHex(kSalt, u"2.4.0.0"_s).toLower());
    EXPECT_FALSE(checker.CheckForUpdate(VersionUrl(), false, &text, nullptr));
    EXPECT_EQ(checker.error, 7);
    EXPECT_EQ(checker.GetErrorText(), u"서버 버전파일이 잘 못 되었습니다.(유효성 검증 실패)"_s);

    // A digest made with another salt does not match either.
    PutVersionFile(u"2.4.0.0"_s, ExpectedTextHex(u"{other}"_s, u"2.4.0.0"_s));
    EXPECT_FALSE(checker.CheckForUpdate(VersionUrl(), false, &text, nullptr));
    EXPECT_EQ(checker.error, 7);

    // Empty salt: error 10 even though the file is fine; the copy is deleted.
    checker.ClearError();
    checker.salt.clear();
    PutVersionFile(u"2.4.0.0"_s, QString());
    EXPECT_FALSE(checker.CheckForUpdate(VersionUrl(), false, &text, nullptr));
    EXPECT_EQ(checker.error, 10);
    EXPECT_FALSE(TempHasVersionFile());
    checker.salt = kSalt;

    // A malformed server version is an error, never an update.
    checker.ClearError();
    // The digest fits the malformed version, so the check gets past validation and fails in the
    // comparison, with 6 and not 7.
    PutVersionFile(u"2.3.0"_s, ExpectedTextHex(kSalt, u"2.3.0"_s));
    EXPECT_FALSE(checker.CheckForUpdate(VersionUrl(), false, &text, nullptr));
    EXPECT_EQ(checker.error, 6);
}

TEST_F(UpdateTest, BadVersionFiles)
{
    // Error 2 means the file could not be fetched, 3 that it was fetched but names no version. The
    // huge file has 3 << 20 = 3145728 bytes and counts as not fetched. QByteArray("") is empty but
    // not null, which keeps the empty file apart from the missing one.
    struct Case {
        const char* name;
        QByteArray content; // null: the file is missing (404)
        int error;
    } cases[] = {
        {"missing file", QByteArray(), 2},
        {"empty file", QByteArray(""), 3},
        {"no version key", QByteArray("[version]\nsetup=x\n"), 3},
        {"wrong section", QByteArray("[other]\nversion=9.9.9.9\n"), 3},
        {"binary garbage", QByteArray("\x00\xff\xfe\x01[version", 9), 3},
        {"huge file", QByteArray(3 << 20, 'v'), 2},
    };
    for (const Case& k : cases) {
        // The rows share one checker, so the previous row's error is cleared first.
        checker.ClearError();
        if (k.content.isNull())
            files.erase("/sm2/version.ini");
        else
            files["/sm2/version.ini"] = k.content;
        QString text;
        EXPECT_FALSE(checker.CheckForUpdate(VersionUrl(), false, &text, nullptr)) << k.name;
        EXPECT_EQ(checker.error, k.error) << k.name;
        EXPECT_FALSE(TempHasVersionFile()) << k.name;
    }
    // A version file cut short (by the connection) is never read as a
    // shorter file: it would lose its digest line and still name a version.
    for (const QByteArray& reply :
         {QByteArray("HTTP/1.0 200 OK\r\nContent-Length: 400\r\n\r\n[version]\r\nversion=9.9.9.9\r\n"),
          QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
                     "1a\r\n[version]\r\nversion=9.9.9.9\r\n\r\n40\r\nversionHash=")}) {
        RawServer cut(reply);
        ASSERT_TRUE(cut.Start());
        checker.ClearError();
        EXPECT_FALSE(checker.CheckForUpdate(cut.url(u"sm2/version.ini"_s), false, nullptr, nullptr));
        EXPECT_EQ(checker.error, 2);
        EXPECT_TRUE(checker.serverVersion.isEmpty());
        EXPECT_FALSE(TempHasVersionFile());
    }
    checker.ClearError();
    // Nothing listens on this port, so the connection itself fails; the error is the same 2 as for
    // a 404.
    EXPECT_FALSE(checker.CheckForUpdate(u"http://127.0.0.1:%1/sm2/version.ini"_s.arg(ClosedPort()), false,
                                        nullptr, nullptr));
    EXPECT_EQ(checker.error, 2);
    checker.ClearError();
    // Without a base address ServerUrl has no server to point at, and the check ends like any
    // other failed fetch.
    qpx::SetServerBaseAddress(QString());
    EXPECT_FALSE(checker.CheckForUpdate(qpx::ServerUrl(u"sm2/version.ini"_s), false, nullptr, nullptr));
    EXPECT_EQ(checker.error, 2);
    EXPECT_EQ(checker.GetErrorText(), u"최신 버전 파일을 확인할 수 없습니다. "_s);
}

TEST_F(UpdateTest, IniFileInUtf16AndCp949IsRead)
{
    // Section and key are written in a different case than in the other tests, so their lookup has
    // to ignore case.
    const QString ini = u"[Version]\r\nVERSION=2.5.0.0\r\ntext=업데이트\r\n"_s;
    // The byte order mark FF FE announces little-endian UTF-16; the loop then appends the low byte
    // of each unit first.
    QByteArray utf16("\xFF\xFE", 2);
    for (QChar c : ini) {
        utf16.append(char(c.unicode() & 0xFF));
        utf16.append(char(c.unicode() >> 8));
    }
    files["/sm2/version.ini"] = utf16;
    EXPECT_TRUE(checker.CheckForUpdate(VersionUrl(), false, nullptr, nullptr));
    EXPECT_EQ(checker.text, u"업데이트"_s);
    // "업데이트" in CP949.
    files["/sm2/version.ini"] = QByteArray("[version]\nversion=2.5.0.0\ntext=\xBE\xF7\xB5\xA5\xC0\xCC\xC6\xAE\n");
    EXPECT_TRUE(checker.CheckForUpdate(VersionUrl(), false, nullptr, nullptr));
    EXPECT_EQ(checker.text, u"업데이트"_s);
}

TEST_F(UpdateTest, SetupIsDownloadedVerifiedAndOnlyThenOpened)
{
    const QByteArray setup(300000, 'S');
    files["/dl/sorami_setup.exe"] = setup;
    PutVersionFile(u"2.3.0.91"_s, QString(),
                   u"setup=%1\r\nsetupHash=%2\r\n"_s
                       .arg(server.url(u"dl/sorami_setup.exe"_s), ExpectedFileHex(kSalt, setup)));
    // Has to come first: it takes the setup address and setupHash from the version file, and
    // DownloadUpdate works from those.
    ASSERT_TRUE(checker.CheckForUpdate(VersionUrl(), false, nullptr, nullptr));
    QString path;
    ASSERT_TRUE(checker.DownloadUpdate(&path, true, nullptr)) << checker.error;
    EXPECT_EQ(QFileInfo(path).fileName(), u"sorami_setup.exe"_s);
    // Going up two levels from the file must lead to the temp folder: temp folder, private folder,
    // setup.
    EXPECT_EQ(QFileInfo(QFileInfo(path).absolutePath()).absolutePath(), QFileInfo(QDir::tempPath()).absoluteFilePath());
    EXPECT_EQ(sorami::test::FileMode(QFileInfo(path).absolutePath()), 0700); // a private folder of its own
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), setup);
    f.close();
    ASSERT_TRUE(checker.RunSetup(path, u"/S"_s));
    EXPECT_EQ(opened, QStringList{path + u"|/S"_s});

    // Changed after the check: refused, not opened.
    opened.clear();
    ASSERT_TRUE(f.open(QIODevice::Append));
    f.write("evil");
    // Closing writes the buffered bytes to disk; RunSetup has to see the changed file.
    f.close();
    EXPECT_FALSE(checker.RunSetup(path, QString()));
    EXPECT_EQ(checker.error, 9);
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_FALSE(QFile::exists(path)); // a changed setup is not kept
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(path).absolutePath()));

    // Another file than the one validated: refused.
    sorami::test::TempFolder dir;
    const QString other = dir.file(u"other.exe"_s);
    QFile o(other);
    ASSERT_TRUE(o.open(QIODevice::WriteOnly));
    // The same bytes as the validated setup, so the refusal cannot come from the content but from
    // the path.
    o.write(setup);
    o.close();
    EXPECT_FALSE(checker.RunSetup(other, QString()));
    EXPECT_TRUE(opened.isEmpty());

    // Deleted in the meantime: error 11.
    QFile::remove(path);
    EXPECT_FALSE(checker.RunSetup(path, QString()));
    EXPECT_EQ(checker.error, 11);
    EXPECT_EQ(checker.GetErrorText(), u"알수 없는 오류입니다."_s);
}

TEST_F(UpdateTest, SetupFailures)
{
    const QByteArray setup(5000, 'S');
    files["/dl/setup.exe"] = setup;
    files["/dl/patch.bin"] = QByteArray(100, 'P');
    QString path;

    // No setup address: error 4.
    PutVersionFile(u"2.3.0.91"_s, QString());
    ASSERT_TRUE(checker.CheckForUpdate(VersionUrl(), false, nullptr, nullptr));
    EXPECT_FALSE(checker.DownloadUpdate(&path, true, nullptr));
    EXPECT_EQ(checker.error, 4);

    // A setup but no setupHash: downloaded, then refused with 9.
    PutVersionFile(u"2.3.0.91"_s, QString(),
                   u"setup=%1\r\n"_s.arg(server.url(u"dl/setup.exe"_s)));
    ASSERT_TRUE(checker.CheckForUpdate(VersionUrl(), false, nullptr, nullptr));
    // Counting requests shows that the setup really was fetched once before it was refused.
    const size_t before = server.count();
    EXPECT_FALSE(checker.DownloadUpdate(&path, true, nullptr));
    EXPECT_EQ(checker.error, 9);
    EXPECT_EQ(server.count(), before + 1);
    // The path is filled in even though the download was refused, which lets the test look for the
    // deleted file.
    EXPECT_FALSE(QFile::exists(path)); // refused files are deleted
    EXPECT_FALSE(checker.RunSetup(path, QString()));
    EXPECT_TRUE(opened.isEmpty());

    // The patch is checked against minorHash.
    PutVersionFile(u"2.3.0.91"_s, QString(),
                   u"setup=%1\r\nminor=%2\r\nminorHash=%3\r\n"_s
                       .arg(server.url(u"dl/setup.exe"_s), server.url(u"dl/patch.bin"_s),
                            ExpectedFileHex(kSalt, "wrong")));
    ASSERT_TRUE(checker.CheckForUpdate(VersionUrl(), false, nullptr, nullptr));
    // False selects the patch (minor, minorHash) instead of the full setup. The hash belongs to
    // other bytes, so the result is 8, where the full setup gives 9.
    EXPECT_FALSE(checker.DownloadUpdate(&path, false, nullptr));
    EXPECT_EQ(checker.error, 8);
    EXPECT_TRUE(path.endsWith(u"patch.bin"_s));
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(path).absolutePath()));

    // A download that stops short fails with 5.
    RawServer shortReply("HTTP/1.0 200 OK\r\nContent-Length: 5000\r\n\r\n" + QByteArray(1000, 'S'));
    ASSERT_TRUE(shortReply.Start());
    // Setting the fields directly skips the version check. The reply carries 1000 of 5000 bytes,
    // and 5 shows that the transfer failed before any digest was compared.
    checker.setupUrl = shortReply.url(u"dl/setup.exe"_s);
    checker.setupHash = ExpectedFileHex(kSalt, setup);
    EXPECT_FALSE(checker.DownloadUpdate(&path, true, nullptr));
    EXPECT_EQ(checker.error, 5);
    // A missing setup fails with 5 as well.
    checker.setupUrl = server.url(u"dl/none.exe"_s);
    EXPECT_FALSE(checker.DownloadUpdate(&path, true, nullptr));
    EXPECT_EQ(checker.error, 5);
    EXPECT_TRUE(opened.isEmpty());
}

// Expects the shared checker untouched, which holds because the other tests use the fixture's own.
// Its salt starts out empty, so a caller must set one before checking or gets error 10.
TEST(UpdateCheckerInstance, OneCheckerPerProcess)
{
    qpx::UpdateChecker& a = ::GetUpdateChecker();
    EXPECT_EQ(&a, &::GetUpdateChecker());
    EXPECT_EQ(a.error, 0);
    EXPECT_TRUE(a.serverVersion.isEmpty());
    EXPECT_TRUE(a.salt.isEmpty());
    QString v;
    EXPECT_TRUE(a.GetInstalledVersion(&v, false));
    EXPECT_EQ(v, u"2,3,0,90"_s);
    // Codes 1 to 11 have a message; 0 (no error) and 12 (past the end) give an empty text.
    for (int code = 0; code <= 12; ++code)
        EXPECT_EQ(qpx::UpdateChecker::ErrorText(code).isEmpty(), code == 0 || code == 12) << code;
    EXPECT_EQ(qpx::UpdateChecker::ErrorText(2), u"최신 버전 파일을 확인할 수 없습니다. "_s);
}

} // namespace
