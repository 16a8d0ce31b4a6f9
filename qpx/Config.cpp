#include "qpx/Config.h"

#include <curl/curl.h>

#include <QMutex>
#include <QMutexLocker>
#include <atomic>
#include <mutex>

namespace qpx {
namespace {
QMutex g_lock;
QString g_serverBase;
QString g_mobileBase;
QString g_marker = QString::fromLatin1(kDefaultClickStatMarker);
QString g_caFile;
std::atomic<int> g_timeout{kDefaultTimeoutSeconds};
std::atomic<bool> g_attemptConnect{false};
std::atomic<int> g_versionSeconds{kVersionFileSeconds};
std::atomic<int> g_mobileSeconds{kMobileRequestSeconds};

QString JoinUrl(const QString& base, const QString& path)
{
    if (base.trimmed().isEmpty())
        return {};
    QString b = base.trimmed();
    QString p = path;
    while (b.endsWith(u'/'))
        b.chop(1);
    while (p.startsWith(u'/'))
        p.remove(0, 1);
    return p.isEmpty() ? b + u'/' : b + u'/' + p;
}
} // namespace

void SetServerBaseAddress(const QString& base)
{
    QMutexLocker l(&g_lock);
    g_serverBase = base.trimmed();
}
QString ServerBaseAddress()
{
    QMutexLocker l(&g_lock);
    return g_serverBase;
}
QString ServerUrl(const QString& path) { return JoinUrl(ServerBaseAddress(), path); }

void SetMobileServiceAddress(const QString& base)
{
    QMutexLocker l(&g_lock);
    g_mobileBase = base.trimmed();
}
QString MobileServiceAddress()
{
    QMutexLocker l(&g_lock);
    return g_mobileBase;
}
QString MobileServiceUrl(const QString& path) { return JoinUrl(MobileServiceAddress(), path); }

void SetClickStatMarker(const QString& marker)
{
    QMutexLocker l(&g_lock);
    g_marker = marker;
}
QString ClickStatMarker()
{
    QMutexLocker l(&g_lock);
    return g_marker;
}

void SetDefaultTimeoutSeconds(int seconds) { g_timeout = seconds > 0 ? seconds : kDefaultTimeoutSeconds; }
int DefaultTimeoutSeconds() { return g_timeout; }

void SetVersionFileSeconds(int seconds) { g_versionSeconds = seconds > 0 ? seconds : kVersionFileSeconds; }
int VersionFileSeconds() { return g_versionSeconds; }
void SetMobileRequestSeconds(int seconds) { g_mobileSeconds = seconds > 0 ? seconds : kMobileRequestSeconds; }
int MobileRequestSeconds() { return g_mobileSeconds; }

void SetCaFile(const QString& path)
{
    QMutexLocker l(&g_lock);
    g_caFile = path;
}
QString CaFile()
{
    QMutexLocker l(&g_lock);
    return g_caFile;
}

void SetAttemptConnectFirst(bool on) { g_attemptConnect = on; }
bool AttemptConnectFirst() { return g_attemptConnect; }

void InitNetwork()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

} // namespace qpx
