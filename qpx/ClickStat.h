#pragma once
// Usage counters: a counter per feature, kept as a DWORD value under the
// current user's registry key, collected and posted to the web server by a
// worker thread once per start of the program. Single counters can also be
// posted at once without touching the registry.
//
// The registry itself is the program's typed store (see IRegistryStore); the
// program installs it with SetRegistryStore at start-up. Without one,
// counters are not kept (increments return 1, collections find nothing).

#include "qpx/HttpClient.h"

#include <QList>
#include <QPair>
#include <QString>
#include <memory>
#include <thread>

namespace qpx {

// Value types of the store, numbered as in the Windows registry.
enum RegValueType : int { REG_NONE_TYPE = 0, REG_SZ_TYPE = 1, REG_BINARY_TYPE = 3, REG_DWORD_TYPE = 4 };

// The part of the program's registry store the counters need. root is an
// opaque number of the caller's choosing (the current user's hive in the
// program); subkey is a backslash path such as "Software\Sorami2\ClickStat".
// Implementations must be safe to call from the counter thread.
class IRegistryStore {
public:
    virtual ~IRegistryStore() = default;
    // True only when the value exists and is a DWORD.
    virtual bool ReadDword(quintptr root, const QString& subkey, const QString& name, quint32* value) = 0;
    // Creates the subkey when needed.
    virtual bool WriteDword(quintptr root, const QString& subkey, const QString& name, quint32 value) = 0;
    // Every value of the subkey with its type; false when the subkey does not exist.
    virtual bool EnumValues(quintptr root, const QString& subkey, QList<QPair<QString, int>>* values) = 0;
    // Adds delta to a DWORD (missing counts as 0; the result stays within
    // 0..0xFFFFFFFF) and gives the new value. A store shared between
    // processes overrides this to do it in one locked step.
    virtual bool AddDword(quintptr root, const QString& subkey, const QString& name, qint64 delta, quint32* out);
};

// Installs the store (not owned; null removes it).
void SetRegistryStore(IRegistryStore* store);

// The root handle value the program passes for the current user's hive.
inline constexpr quintptr kCurrentUserRoot = 0x80000001u;

// Process-wide configuration, set once by the start-up.
void SetClickStatConfig(quintptr root, const QString& subkey, const QString& url);
QString ClickStatSubkey();
QString ClickStatUrl();

bool ReadRegDword(const QString& subkey, const QString& name, quint32* value);
bool EnumRegDwords(const QString& subkey, QList<QPair<QString, int>>* values);

class ClickStat {
public:
    explicit ClickStat(const QString& key) : m_key(key) {}
    // Adds one use; returns the new count (1 when nothing could be stored).
    quint32 Increment();
    // Posts this counter at once with count (nothing for 0 or an empty subkey).
    void Send(quint32 count);
    const QString& key() const { return m_key; }

private:
    QString m_key;
};

// Posts one counter with a count, without the registry.
void SendClickStatNow(quint32 count, const QString& key);

// Copies every non-zero DWORD counter into pairs (replacing an extra pair of
// the same key) and returns the number of entries pairs then holds. The
// counters are not changed here: see SendAllClickStat.
int CollectClickStats(ClickStatParam& pairs, ClickStatParam* counted = nullptr);
// Takes posted counts off the counters (a counter that grew meanwhile keeps
// the uses made since its collection).
void ResetCollectedClickStats(const ClickStatParam& counted);

// Collects the counters and posts them together with the extra pairs (may be
// null). Nothing is posted when there is neither a counter above 0 nor an
// extra pair. The counters are
// reduced only after the server accepted the post, so a failed post loses
// nothing. Returns true when a post was made and accepted.
bool SendAllClickStat(const ClickStatParam* pairs);

// Base of worker threads: Start runs Run on a new thread; with autoDelete
// the object deletes itself when Run returns.
class SimpleThread {
public:
    SimpleThread() = default;
    virtual ~SimpleThread();
    SimpleThread(const SimpleThread&) = delete;
    SimpleThread& operator=(const SimpleThread&) = delete;
    virtual int Run() = 0;
    bool Start();
    bool autoDelete = false;
    // Waits for a thread started without autoDelete.
    void Join();

private:
    static int ThreadProc(SimpleThread* self);
    std::unique_ptr<std::thread> m_thread;
};

// The counter-sending thread.
class ClickStatSendThread : public SimpleThread {
public:
    explicit ClickStatSendThread(const ClickStatParam* pairs);
    int Run() override;

private:
    ClickStatParam m_pairs;
};

// Runs SendAllClickStat on a new self-deleting thread; pairs may be null.
void SendAllClickStatAsync(const ClickStatParam* pairs);
// Waits (at most timeoutMs) until no counter thread is running; true when
// none is. For an orderly exit and for tests.
bool WaitForClickStatThreads(int timeoutMs);

} // namespace qpx
