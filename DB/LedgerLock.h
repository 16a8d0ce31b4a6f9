#pragma once
// One writer per ledger: while a ledger file is open, its process holds an
// exclusive lock on "<ledger>.lock" beside it (flock). A second process that
// opens the same file (whatever its runtime folder) is refused. The lock
// ends with Release, with the object, or with the process (a crash or a
// kill frees it; nothing stale is left to clean up by hand).
//
//     LedgerLock lock;
//     switch (lock.Acquire(path)) {
//     case LedgerLock::Result::Locked:  ... open and work ...; break;
//     case LedgerLock::Result::Busy:    ... tell the user, do not open ...; break;
//     case LedgerLock::Result::Unusable: ... the name is taken by something that
//                                        is no lock of ours (lock.Problem() says
//                                        what): do not open ...; break;
//     case LedgerLock::Result::Unavailable: ... no lock file can be made here (read-only
//                                           folder): open without it ...; break;
//     }

#include <QString>

class LedgerLock {
public:
    enum class Result { Locked, Busy, Unusable, Unavailable };

    LedgerLock() = default;
    ~LedgerLock() { Release(); }
    LedgerLock(const LedgerLock&) = delete;
    LedgerLock& operator=(const LedgerLock&) = delete;

    // Takes the lock of the ledger at ledgerPath without waiting; a lock this
    // object already holds is released first.
    Result Acquire(const QString& ledgerPath);
    // Gives the lock up and removes the lock file.
    void Release();
    // After Unusable: what stands at the lock file's name, in the user's
    // words ("폴더입니다", "심볼릭 링크입니다", "다른 사용자의 파일입니다", ...).
    const QString& Problem() const { return m_problem; }

    // "<ledgerPath>.lock"
    static QString LockFilePath(const QString& ledgerPath);

private:
    int m_fd = -1;
    int m_owner = 0; // process id of the taker
    QString m_lockPath;
    QString m_problem;
};
