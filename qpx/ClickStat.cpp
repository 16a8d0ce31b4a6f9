#include "qpx/ClickStat.h"

#include "qpx/Config.h"

#include <QMutex>
#include <QMutexLocker>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

using namespace Qt::Literals::StringLiterals;

namespace qpx {

namespace {
QMutex g_configLock;
quintptr g_root = 0;
QString g_subkey;
QString g_url;
std::atomic<IRegistryStore*> g_store{nullptr};
// Serialises this process's read-and-write of a counter (increment, reduce).
QMutex g_counterLock;

std::mutex g_threadsLock;
std::condition_variable g_threadsDone;
int g_threadsRunning = 0;

quintptr Root()
{
    QMutexLocker l(&g_configLock);
    return g_root;
}
} // namespace

bool IRegistryStore::AddDword(quintptr root, const QString& subkey, const QString& name, qint64 delta, quint32* out)
{
    quint32 value = 0;
    if (!ReadDword(root, subkey, name, &value))
        value = 0;
    const qint64 next = std::clamp<qint64>(qint64(value) + delta, 0, 0xFFFFFFFFll);
    if (!WriteDword(root, subkey, name, quint32(next)))
        return false;
    if (out)
        *out = quint32(next);
    return true;
}

void SetRegistryStore(IRegistryStore* store) { g_store = store; }

void SetClickStatConfig(quintptr root, const QString& subkey, const QString& url)
{
    QMutexLocker l(&g_configLock);
    g_root = root;
    g_subkey = subkey;
    g_url = url;
}
QString ClickStatSubkey()
{
    QMutexLocker l(&g_configLock);
    return g_subkey;
}
QString ClickStatUrl()
{
    QMutexLocker l(&g_configLock);
    return g_url;
}

bool ReadRegDword(const QString& subkey, const QString& name, quint32* value)
{
    IRegistryStore* s = g_store;
    const quintptr root = Root();
    if (!s || root == 0 || !value)
        return false;
    return s->ReadDword(root, subkey, name, value);
}

bool EnumRegDwords(const QString& subkey, QList<QPair<QString, int>>* values)
{
    if (!values)
        return false;
    values->clear();
    IRegistryStore* s = g_store;
    const quintptr root = Root();
    if (!s || root == 0)
        return false;
    QList<QPair<QString, int>> all;
    if (!s->EnumValues(root, subkey, &all))
        return false;
    for (const auto& v : all)
        if (v.second != REG_NONE_TYPE)
            values->append(v);
    return true;
}

quint32 ClickStat::Increment()
{
    QMutexLocker l(&g_counterLock);
    IRegistryStore* store = g_store;
    const quintptr root = Root();
    quint32 next = 1;
    if (store && root != 0 && store->AddDword(root, ClickStatSubkey(), m_key, 1, &next))
        return next;
    return 1;
}

void ClickStat::Send(quint32 count) { SendClickStatNow(count, m_key); }

void SendClickStatNow(quint32 count, const QString& key)
{
    if (count == 0 || ClickStatSubkey().isEmpty())
        return;
    HttpClient client(ClickStatUrl());
    const FieldMap fields{{key, QString::number(count)}};
    const FieldMap headers{{u"CLICKSTAT"_s, ClickStatMarker()}};
    client.Request(&fields, &headers);
}

int CollectClickStats(ClickStatParam& pairs, ClickStatParam* counted)
{
    const QString subkey = ClickStatSubkey();
    QList<QPair<QString, int>> values;
    EnumRegDwords(subkey, &values);
    for (const auto& v : values) {
        if (v.second != REG_DWORD_TYPE)
            continue;
        quint32 n = 0;
        if (!ReadRegDword(subkey, v.first, &n) || n == 0)
            continue;
        pairs[v.first] = QString::number(n);
        if (counted)
            (*counted)[v.first] = QString::number(n);
    }
    return int(pairs.size());
}

void ResetCollectedClickStats(const ClickStatParam& counted)
{
    QMutexLocker l(&g_counterLock);
    IRegistryStore* store = g_store;
    const quintptr root = Root();
    if (!store || root == 0)
        return;
    const QString subkey = ClickStatSubkey();
    for (const auto& [key, text] : counted) {
        bool ok = false;
        const quint32 posted = text.toUInt(&ok);
        if (ok && posted > 0)
            store->AddDword(root, subkey, key, -qint64(posted), nullptr);
    }
}

bool SendAllClickStat(const ClickStatParam* extra)
{
    ClickStatParam pairs = extra ? *extra : ClickStatParam{};
    ClickStatParam counted;
    if (CollectClickStats(pairs, &counted) <= 0)
        return false;
    HttpClient client(ClickStatUrl());
    const FieldMap headers{{u"CLICKSTAT"_s, ClickStatMarker()}};
    if (!client.Request(&pairs, &headers))
        return false; // the counts stay for the next start
    ResetCollectedClickStats(counted);
    return true;
}

// ---------------------------------------------------------------------------

SimpleThread::~SimpleThread()
{
    if (m_thread && m_thread->joinable())
        m_thread->detach();
}

bool SimpleThread::Start()
{
    {
        std::lock_guard<std::mutex> l(g_threadsLock);
        ++g_threadsRunning;
    }
    try {
        if (autoDelete) {
            std::thread(&SimpleThread::ThreadProc, this).detach();
        } else {
            m_thread = std::make_unique<std::thread>(&SimpleThread::ThreadProc, this);
        }
    } catch (...) {
        std::lock_guard<std::mutex> l(g_threadsLock);
        --g_threadsRunning;
        g_threadsDone.notify_all();
        return false;
    }
    return true;
}

void SimpleThread::Join()
{
    if (m_thread && m_thread->joinable())
        m_thread->join();
}

int SimpleThread::ThreadProc(SimpleThread* self)
{
    int rc = 0;
    try {
        rc = self->Run();
    } catch (...) {
        rc = -1;
    }
    if (self->autoDelete)
        delete self;
    {
        std::lock_guard<std::mutex> l(g_threadsLock);
        --g_threadsRunning;
    }
    g_threadsDone.notify_all();
    return rc;
}

ClickStatSendThread::ClickStatSendThread(const ClickStatParam* pairs)
{
    if (pairs)
        m_pairs = *pairs;
    autoDelete = true;
}

int ClickStatSendThread::Run()
{
    SendAllClickStat(&m_pairs);
    return 0;
}

void SendAllClickStatAsync(const ClickStatParam* pairs)
{
    auto* t = new ClickStatSendThread(pairs);
    if (!t->Start())
        delete t;
}

bool WaitForClickStatThreads(int timeoutMs)
{
    std::unique_lock<std::mutex> l(g_threadsLock);
    return g_threadsDone.wait_for(l, std::chrono::milliseconds(timeoutMs), [] { return g_threadsRunning == 0; });
}

} // namespace qpx
