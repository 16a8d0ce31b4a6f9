#pragma once
// What the program can tell about the machine it runs on, for the
// environment text of error reports and for the update check.
//
// On Linux the Windows version becomes the OS release, kernel and
// architecture; the WOW64 probe tells a 32-bit process on a 64-bit kernel;
// the administrator probe is effective uid 0. What has no Linux meaning
// (Internet Explorer, user account control, version resources of other
// files) reports "not present" the way the Windows probes report a failure.

#include <QString>

namespace qpx {

// Windows version classes and their names ("WinUnknown" ... "WinMax").
enum WindowsVersion {
    WinUnknown = 0, Win98_ME = 1, WinNT = 2, Win2000 = 3, WinXp = 4,
    Win2003 = 5, WinVista = 6, Win7 = 7, Win8 = 8, WinMax = 9,
};
// The class of a Windows platform id (1 = 9x, 2 = NT) and version.
int ClassifyWindowsVersion(int platformId, int major, int minor);
QString WindowsVersionName(int code);
// On Linux: WinUnknown (0), computed again on every call.
int GetWindowsVersion();
// On Linux: the OS and machine, e.g.
// "Debian GNU/Linux 12 (bookworm); Linux 6.1.0-18-amd64; x86_64".
QString GetWindowsVersionName();

// Internet Explorer classes: 0 unknown, 5 (1-5), 6..10, 11 (other/not a number).
int ClassifyIEVersion(const QString& versionText);
QString IEVersionName(int code);
int GetIEVersion();        // 0 on Linux: there is no such browser
QString GetIEVersionName(); // "IEUnknown" on Linux

// Four 16-bit numbers of a file's version.
struct FileVersion {
    int major = 0;
    int minor = 0;
    int build = 0;
    int revision = 0;
};
// The running program's own file gives the program's version; any other
// file has no version information on Linux: false, errno = ENODATA (ENOENT
// for a missing file, EINVAL for an empty path).
bool GetFileVersion(FileVersion& version, const QString& path);

// A 32-bit process on a 64-bit kernel.
bool IsWow64();
// Always false on Linux (no user account control).
bool IsUACEnabled();
// The process runs with effective uid 0.
bool IsAdministrator();

// PRETTY_NAME of /etc/os-release ("Linux" when missing), the kernel release
// and the machine architecture (uname).
QString GetOsRelease();
QString GetKernelRelease();
QString GetMachineArch();

// Every "\" "/" ":" "*" "?" "<" ">" "|" and double quote becomes "_".
void SanitizeFileName(QString& name);

} // namespace qpx
