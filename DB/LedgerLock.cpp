#include "DB/LedgerLock.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

QString LedgerLock::LockFilePath(const QString& ledgerPath) { return ledgerPath + QStringLiteral(".lock"); }

LedgerLock::Result LedgerLock::Acquire(const QString& ledgerPath)
{
    Release();
    const QString lockPath = LockFilePath(ledgerPath);
    const QByteArray name = QFile::encodeName(lockPath);
    // The holder removes the lock file when it lets go; a lock taken on a
    // file that has just been removed (or replaced) guards nothing, so the
    // lock counts only when the name still leads to the locked file.
    for (int attempt = 0; attempt < 10; ++attempt) {
        const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0)
            return Result::Unavailable;
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int err = errno;
            ::close(fd);
            return err == EWOULDBLOCK ? Result::Busy : Result::Unavailable;
        }
        struct stat held {};
        struct stat named {};
        if (::fstat(fd, &held) == 0 && ::stat(name.constData(), &named) == 0 && held.st_dev == named.st_dev
            && held.st_ino == named.st_ino) {
            m_fd = fd;
            m_owner = ::getpid();
            m_lockPath = lockPath;
            return Result::Locked;
        }
        ::close(fd);
    }
    return Result::Busy;
}

void LedgerLock::Release()
{
    if (m_fd < 0)
        return;
    // Removed while still held, so that nobody takes a lock on a name that
    // is about to vanish. A forked child only drops its copy of the handle:
    // the lock (and its file) stay with the process that took it.
    if (m_owner == ::getpid())
        ::unlink(QFile::encodeName(m_lockPath).constData());
    ::close(m_fd);
    m_fd = -1;
    m_lockPath.clear();
}
