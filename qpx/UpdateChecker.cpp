/*
 * Finds out whether the server offers a newer version, downloads its setup or patch and starts it.
 * ReadServerVersion fills the version, URL and hash fields from a small INI file; DownloadUpdate
 * takes its URL and expected digest from those fields and remembers the file it validated;
 * RunSetup accepts that file alone and hashes it again before RunHidden opens it. The calls
 * therefore go in this order on one object. Digests are SHA-256 over the salt's digest followed by
 * the content, so salt must be set first.
 */
#include "qpx/UpdateChecker.h"

#include "qpx/Config.h"
#include "qpx/IniRead.h"
#include "qpx/Log.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QProcess>

#include <openssl/evp.h>

using namespace Qt::Literals::StringLiterals;

namespace qpx {

namespace {
constexpr qint64 kMaxVersionFileBytes = 1 << 20;
// No setup of this program comes near it; a server that sends more (or
// sends without end) is cut off there.
constexpr qint64 kMaxSetupBytes = qint64(512) << 20;

// Guards g_opener, which one thread may replace while another copies it in RunHidden.
QMutex g_openerLock;
SetupOpener g_opener;

bool ParseVersionNumber(const QString& field, quint64* out)
{
    const QString f = field.trimmed();
    // Eighteen digits fit a quint64 with room to spare, so the conversion below cannot overflow;
    // signs and inner blanks are refused as non-digits.
    if (f.isEmpty() || f.size() > 18)
        return false;
    for (QChar ch : f)
        if (ch < u'0' || ch > u'9')
            return false;
    *out = f.toULongLong();
    return true;
}
} // namespace

// ---------------------------------------------------------------------------

Sha256::Sha256() : m_ctx(EVP_MD_CTX_new())
{
    EVP_DigestInit_ex(static_cast<EVP_MD_CTX*>(m_ctx), EVP_sha256(), nullptr);
}
Sha256::~Sha256() { EVP_MD_CTX_free(static_cast<EVP_MD_CTX*>(m_ctx)); }
void Sha256::Update(const void* data, size_t size)
{
    if (size)
        EVP_DigestUpdate(static_cast<EVP_MD_CTX*>(m_ctx), data, size);
}
QByteArray Sha256::Final()
{
    // 32 bytes is the SHA-256 length. Finalising ends the context's use: an object gives one
    // digest, with no Update after it.
    QByteArray out(32, '\0');
    unsigned int n = 32;
    EVP_DigestFinal_ex(static_cast<EVP_MD_CTX*>(m_ctx), reinterpret_cast<unsigned char*>(out.data()), &n);
    return out;
}

namespace {
QByteArray Utf16LeWithZero(const QString& text)
{
    // Low byte first on every machine, then a two-byte zero that is hashed too: "A" becomes 41 00
    // 00 00. Changing either would change the salt's digest and with it each digest built on it.
    QByteArray b;
    b.reserve((text.size() + 1) * 2);
    for (QChar ch : text) {
        const char16_t u = ch.unicode();
        b.append(char(u & 0xFF));
        b.append(char(u >> 8));
    }
    b.append('\0');
    b.append('\0');
    return b;
}
} // namespace

QByteArray SaltDigest(const QString& salt)
{
    Sha256 h;
    const QByteArray b = Utf16LeWithZero(salt);
    h.Update(b.constData(), size_t(b.size()));
    return h.Final();
}

QByteArray TextDigest(const QByteArray& saltDigest, const QString& text)
{
    // The salt's digest goes in first, then the text with its closing zero; HashFileWithSalt uses
    // the same prefix but takes the file's bytes as they are.
    Sha256 h;
    h.Update(saltDigest.constData(), size_t(saltDigest.size()));
    const QByteArray b = Utf16LeWithZero(text);
    h.Update(b.constData(), size_t(b.size()));
    return h.Final();
}

bool HashFileWithSalt(QByteArray* digest, const QByteArray& saltDigest, const QString& path)
{
    QFile f(path);
    if (!digest || !f.open(QIODevice::ReadOnly))
        return false;
    Sha256 h;
    if (!saltDigest.isEmpty())
        h.Update(saltDigest.constData(), size_t(saltDigest.size()));
    char buf[8192];
    for (;;) {
        const qint64 n = f.read(buf, sizeof buf);
        if (n <= 0)
            break;
        h.Update(buf, size_t(n));
    }
    *digest = h.Final();
    return true;
}

// Upper case matters: the hex text is compared with the server's hash fields by plain string
// comparison, which tells case apart.
QString DigestToHex(const QByteArray& digest) { return QString::fromLatin1(digest.toHex().toUpper()); }

// ---------------------------------------------------------------------------

bool GetVersionField(int index, const QString& text, QString* field)
{
    if (index < 0)
        return false;
    // Empty parts are kept, so "1,,3" has an empty field 1; it is returned as found, and
    // ParseVersionNumber refuses it later.
    const QStringList parts = text.split(u',');
    if (index >= parts.size())
        return false;
    if (field)
        *field = parts[index];
    return true;
}

bool IsNewerVersion(int* error, const QString& installed, const QString& server, bool* majorChange)
{
    QString a = installed;
    QString b = server;
    a.replace(u'.', u',');
    b.replace(u'.', u',');
    quint64 na[4], nb[4];
    const bool wellFormed = a.count(u',') == 3 && b.count(u',') == 3;
    for (int i = 0; i < 4 && wellFormed; ++i) {
        QString fa, fb;
        if (!GetVersionField(i, a, &fa) || !GetVersionField(i, b, &fb) || !ParseVersionNumber(fa, &na[i])
            || !ParseVersionNumber(fb, &nb[i])) {
            if (error)
                *error = 6;
            return false;
        }
    }
    if (!wellFormed) {
        if (error)
            *error = 6;
        return false;
    }
    // The first difference from the left decides. Installed 2,3,0,90 against 2,3,1,5 differs at i
    // = 2: newer, major change. Against 2,3,0,91 it differs at i = 3: newer, not major.
    // majorChange is written only for a newer version.
    for (int i = 0; i < 4; ++i) {
        if (na[i] == nb[i])
            continue;
        if (na[i] > nb[i])
            return false;
        if (majorChange)
            *majorChange = i < 3;
        return true;
    }
    // Equal versions: false without touching error, unlike the malformed case.
    return false;
}

// ---------------------------------------------------------------------------

QString UpdateChecker::ErrorText(int code)
{
    switch (code) {
    case 1: return u"설치된 버전을 확인할 수 없습니다."_s;
    case 2: return u"최신 버전 파일을 확인할 수 없습니다. "_s;
    case 3: return u"최신 버전을 확인할 수 없습니다."_s;
    case 4: return u"셋업 파일의 URL을 확인할 수 없습니다."_s;
    case 5: return u"셋업 파일을 다운로드할 수 없습니다."_s;
    case 6: return u"버전 문자열에 오류가 있습니다."_s;
    case 7: return u"서버 버전파일이 잘 못 되었습니다.(유효성 검증 실패)"_s;
    case 8: return u"패치파일이 유효하지 않습니다.(유효성 검증 실패)"_s;
    case 9: return u"셋업파일이 유효하지 않습니다.(유효성 검증 실패)"_s;
    case 10: return u"유효성 검증용 Salt가 미지정되었습니다."_s;
    case 11: return u"알수 없는 오류입니다."_s;
    default: return {};
    }
}

QString UpdateChecker::GetErrorText() const { return ErrorText(error); }

bool UpdateChecker::CheckForUpdate(const QString& url, bool fromIni, QString* textOut, bool* majorChange)
{
    installedVersion.clear();
    serverVersion.clear();
    QString inst, serv;
    // The local version comes first, so a failure there costs no network request.
    if (!GetInstalledVersion(&inst, fromIni))
        return false;
    if (!ReadServerVersion(url, &serv))
        return false;
    if (textOut)
        *textOut = u"최신버전:%1 (%2)"_s.arg(serverVersion, date);
    return IsNewerVersion(&error, installedVersion, serverVersion, majorChange);
}

bool UpdateChecker::GetInstalledVersion(QString* version, bool fromIni)
{
    QString v;
    if (fromIni) {
        const QString path = QDir(QCoreApplication::applicationDirPath()).filePath(u"version.ini"_s);
        v = ReadIniValue(path, u"version"_s, u"version"_s, QString(), 260).trimmed();
        if (v.isEmpty()) {
            error = 1;
            installedVersion.clear();
            return false;
        }
    } else {
        // The program's own version: four numbers, 0 where unreadable.
        QString src = g_AppVersion;
        src.replace(u'.', u',');
        const QStringList parts = src.split(u',');
        QStringList nums;
        // This way cannot fail: missing or unreadable parts count as 0, so "2.x" becomes "2,0,0,0"
        // and IsNewerVersion gets its four fields.
        for (int i = 0; i < 4; ++i) {
            quint64 n = 0;
            if (i >= parts.size() || !ParseVersionNumber(parts[i], &n))
                n = 0;
            nums << QString::number(n);
        }
        v = nums.join(u',');
    }
    installedVersion = v;
    if (version)
        *version = v;
    return true;
}

bool UpdateChecker::ReadServerVersion(const QString& url, QString* version)
{
    serverVersion.clear();
    QString file;
    // The start-up waits on this: it gets a few seconds, not what a slow
    // server would take.
    if (!DownloadToTempFile(nullptr, url, &file, kMaxVersionFileBytes, nullptr, VersionFileSeconds())) {
        error = 2;
        return false;
    }
    QByteArray bytes;
    {
        // The inner scope closes the file before it is removed.
        QFile f(file);
        if (f.open(QIODevice::ReadOnly))
            bytes = f.read(kMaxVersionFileBytes);
    }
    RemoveTempDownload(file);
    const QString ini = DecodeIniBytes(bytes);
    const QString sec = u"version"_s;
    auto val = [&](const char* key, int chars) {
        return IniTextValue(ini, sec, QString::fromLatin1(key), QString(), chars).trimmed();
    };
    const QString v = val("version", 260);
    infoUrl = val("url", 2048);
    text = val("text", 2048);
    setupUrl = val("setup", 2048);
    patchUrl = val("minor", 2048);
    date = val("date", 2048);
    versionHash = val("versionHash", 2048);
    minorHash = val("minorHash", 2048);
    setupHash = val("setupHash", 2048);
    // No return yet: a missing salt replaces this code with 10, a hash mismatch with 7, and
    // otherwise the last line returns false for the empty version.
    if (v.isEmpty())
        error = 3;
    serverVersion = v;
    if (version)
        *version = v;
    if (salt.isEmpty()) {
        error = 10;
        return false;
    }
    if (!versionHash.isEmpty()) {
        const QString hex = DigestToHex(TextDigest(SaltDigest(salt), serverVersion));
        if (hex != versionHash) {
            error = 7;
            return false;
        }
    }
    return !v.isEmpty();
}

bool UpdateChecker::DownloadUpdate(QString* outPath, bool fullSetup, IProgress* progress,
                                   const std::atomic<bool>* cancel)
{
    // Dropped first, so that after a failed download RunSetup does not accept an earlier file.
    m_validatedPath.clear();
    QString url = setupUrl;
    const bool usePatch = !fullSetup && !patchUrl.isEmpty();
    if (usePatch)
        url = patchUrl;
    if (url.isEmpty()) {
        error = 4;
        return false;
    }
    QString path;
    if (!DownloadToTempFile(progress, url, &path, kMaxSetupBytes, cancel)) {
        error = 5;
        return false;
    }
    // Set before the digest is checked: only a true return means the file was kept.
    if (outPath)
        *outPath = path;
    // A file that cannot be read or fails its digest is never kept.
    QByteArray digest;
    if (!HashFileWithSalt(&digest, SaltDigest(salt), path)) {
        RemoveTempDownload(path);
        error = 5;
        return false;
    }
    const QString hex = DigestToHex(digest);
    const QString& expected = fullSetup ? setupHash : minorHash;
    // A missing hash or salt counts as a failed check, not as nothing to check.
    if (expected.isEmpty() || hex != expected || salt.isEmpty()) {
        RemoveTempDownload(path);
        error = fullSetup ? 9 : 8;
        return false;
    }
    // RunSetup compares absolute paths, so this one is stored absolute; a relative path would
    // depend on the current folder at each call.
    m_validatedPath = QFileInfo(path).absoluteFilePath();
    m_validatedFull = fullSetup;
    return true;
}

bool UpdateChecker::RunSetup(const QString& path, const QString& parameters)
{
    const QFileInfo fi(path);
    if (path.isEmpty() || !fi.exists() || !fi.isFile()) {
        error = 11;
        return false;
    }
    // Only the file DownloadUpdate validated, and only while it still matches.
    const int invalid = m_validatedFull ? 9 : 8;
    if (m_validatedPath.isEmpty() || fi.absoluteFilePath() != m_validatedPath) {
        error = invalid;
        return false;
    }
    QByteArray digest;
    // The hash is taken from the fields again, so a ReadServerVersion in between that brings
    // another hash makes the earlier download invalid, and it is removed.
    const QString& expected = m_validatedFull ? setupHash : minorHash;
    if (!HashFileWithSalt(&digest, SaltDigest(salt), path) || expected.isEmpty()
        || DigestToHex(digest) != expected) {
        // Our own download, changed since it was checked: it goes.
        RemoveTempDownload(path);
        m_validatedPath.clear();
        error = invalid;
        return false;
    }
    return RunHidden(path, parameters);
}

void SetSetupOpener(SetupOpener opener)
{
    QMutexLocker l(&g_openerLock);
    g_opener = std::move(opener);
}

bool RunHidden(const QString& path, const QString& parameters)
{
    SetupOpener opener;
    {
        // Copied under the lock and called after its release, so an opener may itself call
        // SetSetupOpener without blocking on the lock.
        QMutexLocker l(&g_openerLock);
        opener = g_opener;
    }
    if (opener)
        return opener(path, parameters);
    // Success means only that xdg-open was started; how the opening ends is not known here.
    return QProcess::startDetached(u"xdg-open"_s, {path}, QFileInfo(path).absolutePath());
}

} // namespace qpx

qpx::UpdateChecker& GetUpdateChecker()
{
    // Built on the first call and shared by all callers; the checking and download methods take no
    // lock on its fields, so calls from several threads need one outside.
    static qpx::UpdateChecker checker;
    return checker;
}
