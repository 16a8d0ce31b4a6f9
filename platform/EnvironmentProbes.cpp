/*
 * Answers questions about the operating system, the browser and the running program, in the form
 * of Windows-style codes and names. The Classify functions are pure mappings from version numbers
 * to codes, while the Get functions ask the Linux system through uname, the os-release files and
 * /proc/self/exe. GetWindowsVersionName joins three of those answers into one text. Nothing is
 * cached, so each call reads the system again.
 */
#include "platform/EnvironmentProbes.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cerrno>
#include <sys/utsname.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

#ifndef SORAMI_VERSION
#define SORAMI_VERSION "0.0.0"
#endif

namespace qpx {

// Minor versions above the known ones count as newer only within major 6: 6.3 gives WinMax, but
// 5.3 and 10.0 give WinUnknown.
int ClassifyWindowsVersion(int platformId, int major, int minor)
{
    if (platformId == 1) // VER_PLATFORM_WIN32_WINDOWS
        return Win98_ME;
    if (platformId != 2) // VER_PLATFORM_WIN32_NT
        return WinUnknown;
    if (major == 6)
        return minor == 0 ? WinVista : minor == 1 ? Win7 : minor == 2 ? Win8 : WinMax;
    if (major == 5)
        return minor == 0 ? Win2000 : minor == 1 ? WinXp : minor == 2 ? Win2003 : WinUnknown;
    if (major <= 4)
        return WinNT;
    return WinUnknown;
}

QString WindowsVersionName(int code)
{
    // Indexed by the WindowsVersion values, so the order must follow the enum; a new value needs
    // an entry here and a higher bound in the check below.
    static const char* const names[] = {"WinUnknown", "Win98_ME", "WinNT", "Win2000", "WinXp",
                                        "Win2003",    "WinVista", "Win7",  "Win8",    "WinMax"};
    if (code < 0 || code > 9)
        return u"WinUnknown"_s;
    return QString::fromLatin1(names[code]);
}

int GetWindowsVersion() { return WinUnknown; }

// The OS part is never empty, but if uname fails its part is blank while the separators stay.
QString GetWindowsVersionName()
{
    return GetOsRelease() + u"; Linux "_s + GetKernelRelease() + u"; "_s + GetMachineArch();
}

// Only the text before the first dot counts: "9.11.9600.17843" is read as 9. Text without leading
// digits gives 0, which ends up as 11, as do negative numbers and those above 10.
int ClassifyIEVersion(const QString& versionText)
{
    const QString head = versionText.section(u'.', 0, 0);
    // _wtoi: leading blanks, sign, digits; 0 when none.
    qsizetype i = 0;
    while (i < head.size() && head[i].isSpace())
        ++i;
    bool negative = false;
    if (i < head.size() && (head[i] == u'-' || head[i] == u'+'))
        negative = head[i++] == u'-';
    long long v = 0;
    // The bound stops the loop once v has six digits, so a long run of digits cannot overflow;
    // anything that large is class 11 anyway.
    while (i < head.size() && head[i] >= u'0' && head[i] <= u'9' && v < 100000)
        v = v * 10 + (head[i++].unicode() - '0');
    if (negative)
        v = -v;
    if (v >= 6 && v <= 10)
        return int(v);
    if (v >= 1 && v <= 5)
        return 5;
    return 11;
}

QString IEVersionName(int code)
{
    switch (code) {
    case 5: return u"IE5"_s;
    case 6: return u"IE6"_s;
    case 7: return u"IE7"_s;
    case 8: return u"IE8"_s;
    case 9: return u"IE9"_s;
    case 10: return u"IE10"_s;
    case 11: return u"IEMAX"_s;
    default: return u"IEUnknown"_s;
    }
}

int GetIEVersion() { return 0; }

QString GetIEVersionName() { return IEVersionName(GetIEVersion()); }

// The order of the checks decides which errno the caller sees. version is written only on success,
// so a failed call leaves the old numbers in place.
bool GetFileVersion(FileVersion& version, const QString& path)
{
    if (path.isEmpty()) {
        errno = EINVAL;
        return false;
    }
    const QFileInfo info(path);
    if (!info.exists()) {
        errno = ENOENT;
        return false;
    }
    const QString self = QFileInfo(u"/proc/self/exe"_s).canonicalFilePath();
    // Canonical paths resolve symbolic links, so a link to the program also counts as the program.
    // The empty check keeps an unresolved /proc/self/exe from matching another path that did not
    // resolve.
    if (self.isEmpty() || info.canonicalFilePath() != self) {
        errno = ENODATA;
        return false;
    }
    const QStringList parts = QString::fromLatin1(SORAMI_VERSION).split(u'.');
    int numbers[4] = {0, 0, 0, 0};
    // Missing parts stay 0 and parts after the fourth are ignored: "1.2.3" gives 1, 2, 3, 0. The
    // mask keeps 16 bits, so 65537 would become 1.
    for (int i = 0; i < 4 && i < parts.size(); ++i)
        numbers[i] = parts[i].toInt() & 0xFFFF;
    version = {numbers[0], numbers[1], numbers[2], numbers[3]};
    return true;
}

QString GetMachineArch()
{
    struct utsname u;
    return uname(&u) == 0 ? QString::fromLocal8Bit(u.machine) : QString();
}

QString GetKernelRelease()
{
    struct utsname u;
    return uname(&u) == 0 ? QString::fromLocal8Bit(u.release) : QString();
}

// The second path is tried when the first cannot be opened and also when it holds no usable
// PRETTY_NAME.
QString GetOsRelease()
{
    for (const char* path : {"/etc/os-release", "/usr/lib/os-release"}) {
        QFile f(QString::fromLatin1(path));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        while (!f.atEnd()) {
            const QString line = QString::fromUtf8(f.readLine()).trimmed();
            if (!line.startsWith(u"PRETTY_NAME="_s))
                continue;
            // 12 is the length of "PRETTY_NAME=".
            QString v = line.mid(12);
            // Quotes go only as a matching pair; the size check keeps a lone quote from being
            // taken for both ends.
            if (v.size() >= 2 && (v.front() == u'"' || v.front() == u'\'') && v.back() == v.front())
                v = v.mid(1, v.size() - 2);
            if (!v.isEmpty())
                return v;
        }
    }
    return u"Linux"_s;
}

bool IsWow64()
{
    // The pointer size tells the bitness of this process, so a 64-bit build answers without asking
    // the kernel.
    if (sizeof(void*) != 4)
        return false;
    return GetMachineArch().contains(u"64"_s);
}

bool IsUACEnabled() { return false; }

bool IsAdministrator() { return geteuid() == 0; }

// Characters are replaced one for one, so the length stays the same and a run of four forbidden
// characters becomes four underscores.
void SanitizeFileName(QString& name)
{
    for (QChar c : {u':', u'?', u'*', u'/', u'\\', u'|', u'<', u'>', u'"'})
        name.replace(c, u'_');
}

} // namespace qpx
