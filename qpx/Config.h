#pragma once
// Process-wide settings of the qpx library. The program feeds them from its
// own settings at start-up, before any worker thread exists; tests point them
// at a server on 127.0.0.1. The library never reads the program's settings
// itself, so it stays below the program's other layers.

#include <QString>

namespace qpx {

// Base address of the product's web server, e.g. "http://example.org/".
// Empty (the default) means nothing is sent: every request to it ends at once
// as a connection failure.
void SetServerBaseAddress(const QString& base);
QString ServerBaseAddress();
// The base address joined with a path such as "qpx/logging.php?proj=SM2";
// empty while the base address is empty.
QString ServerUrl(const QString& path);

// Address of the mobile-entry service (empty by default: nothing is sent).
void SetMobileServiceAddress(const QString& base);
QString MobileServiceAddress();
QString MobileServiceUrl(const QString& path);

// The marker text of the "CLICKSTAT" request header that the counting and
// logging endpoints expect.
inline constexpr const char* kDefaultClickStatMarker = "ItsClickStatistics";
void SetClickStatMarker(const QString& marker);
QString ClickStatMarker();

// The salt of the update digests (38 characters, braced GUID form).
inline constexpr const char* kDefaultUpdateSalt = "{6F1C2A9E-4B7D-4E35-9A08-3C5D7B21E6F4}";

// Time-out in seconds used by every request whose own time-out is 0:
// connecting, and waiting for the next bytes while sending or receiving.
inline constexpr int kDefaultTimeoutSeconds = 60;
void SetDefaultTimeoutSeconds(int seconds);
int DefaultTimeoutSeconds();

// Overall time limits, in seconds, of the requests that the user waits on:
// the version file read at start-up and by the update command, and every
// request to the mobile-entry service (the user can also cancel those).
// Tests may shorten them; 0 or less restores the default.
inline constexpr int kVersionFileSeconds = 15;
inline constexpr int kMobileRequestSeconds = 30;
void SetVersionFileSeconds(int seconds);
int VersionFileSeconds();
void SetMobileRequestSeconds(int seconds);
int MobileRequestSeconds();

// Largest response body kept in memory by a request without a body limit of
// its own; the reading stops there (a runaway reply cannot exhaust memory).
inline constexpr qint64 kMaxInMemoryBody = 64 * 1024 * 1024;

// Extra certificate authority file for https peers (empty: the system's
// store only). Used by the tests' own https server.
void SetCaFile(const QString& path);
QString CaFile();

// Clients built from now on first try the connection on their own and end
// with code 3 when it fails (the installer plug-in's clients do so).
void SetAttemptConnectFirst(bool on);
bool AttemptConnectFirst();

// curl_global_init, once per process; every request calls it first.
void InitNetwork();

} // namespace qpx
