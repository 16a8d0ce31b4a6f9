#pragma once
// The update check: a small ini file on the product's web server names the
// newest version, its release notes and the setup (or patch) to download.
// The version text and the downloaded files are validated with salted
// SHA-256 digests carried by that file. A downloaded setup is handed to the
// desktop's opener only after its digest has been checked (again) at the
// moment it is handed over.

#include "qpx/HttpClient.h"

#include <QByteArray>
#include <QString>
#include <atomic>
#include <functional>

namespace qpx {

class UpdateChecker {
public:
    UpdateChecker() = default;

    // True when the server's version is newer than the installed one; a
    // malformed version text is error 6 and never newer. text receives
    // "최신버전:<server> (<date>)" once both versions were read.
    bool CheckForUpdate(const QString& url, bool fromIni, QString* text, bool* majorChange);
    // fromIni: "version.ini" beside the program (section/key "version"),
    // error 1 when empty; otherwise the program's own version, "a,b,c,d".
    bool GetInstalledVersion(QString* version, bool fromIni);
    // Reads the server's version file, within VersionFileSeconds() (error 2
    // when it takes longer).
    bool ReadServerVersion(const QString& url, QString* version);
    // Downloads the setup (fullSetup) or the patch into the temporary folder
    // and validates its digest. outPath receives the file's path; a file
    // that fails its digest is deleted at once. The download stops past the
    // size the server declared (and past a ceiling no setup reaches, or the
    // room of the temporary disk); setting cancel stops it and leaves
    // nothing behind (error 5).
    bool DownloadUpdate(QString* outPath, bool fullSetup, IProgress* progress,
                        const std::atomic<bool>* cancel = nullptr);
    // Hands the downloaded file to the desktop's opener, after checking that
    // it is the file DownloadUpdate validated and that its digest still holds
    // (when it no longer does, the file is deleted).
    bool RunSetup(const QString& path, const QString& parameters);
    void ClearError() { error = 0; }
    QString GetErrorText() const;
    static QString ErrorText(int code);

    int error = 0;
    QString installedVersion;
    QString serverVersion;
    QString setupUrl;
    QString patchUrl;
    QString infoUrl;
    QString date;
    QString text;
    QString versionHash;
    QString minorHash;
    QString setupHash;
    QString salt;

private:
    QString m_validatedPath;
    bool m_validatedFull = true;
};

// Opens a validated setup file. The program installs one that hands the file
// to the desktop (QDesktopServices); the default uses xdg-open. parameters
// are the installer's own options and may be ignored by the opener.
using SetupOpener = std::function<bool(const QString& path, const QString& parameters)>;
void SetSetupOpener(SetupOpener opener);
bool RunHidden(const QString& path, const QString& parameters);

// Version texts: four numbers separated by "," or ".".
bool GetVersionField(int index, const QString& text, QString* field);
// True when server is newer; error (may be null) is set to 6 and the result
// is false when either text is not four plain numbers.
bool IsNewerVersion(int* error, const QString& installed, const QString& server, bool* majorChange);

// SHA-256 over the salt's UTF-16LE code units including the terminating zero.
QByteArray SaltDigest(const QString& salt);
// SHA-256 over saltDigest and the text's UTF-16LE code units with the terminating zero.
QByteArray TextDigest(const QByteArray& saltDigest, const QString& text);
// SHA-256 over saltDigest (when not empty) and the file's bytes; false when
// the file cannot be read (digest untouched).
bool HashFileWithSalt(QByteArray* digest, const QByteArray& saltDigest, const QString& path);
// 64 upper-case hexadecimal digits.
QString DigestToHex(const QByteArray& digest);

// SHA-256 (FIPS 180-4), for streams.
class Sha256 {
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;
    void Update(const void* data, size_t size);
    QByteArray Final();

private:
    void* m_ctx;
};

} // namespace qpx

// The one checker of the process (built on first use, error 0, texts empty;
// destroyed at exit). The start-up, the update command and the update dialog
// all reach it through here.
qpx::UpdateChecker& GetUpdateChecker();
