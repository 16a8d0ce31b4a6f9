#include "DB/LedgerLock.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

QString LedgerLock::LockFilePath(const QString& ledgerPath) { return ledgerPath + u".lock"_s; }

namespace {

// What stands at the lock file's name when it is not a regular file of
// this user's: empty when it is one.
QString ForeignLock(const struct stat& st)
{
    if (S_ISDIR(st.st_mode))
        return u"폴더입니다"_s;
    if (S_ISLNK(st.st_mode))
        return u"심볼릭 링크입니다"_s;
    if (!S_ISREG(st.st_mode))
        return u"보통 파일이 아닙니다"_s;
    if (st.st_uid != ::geteuid())
        return u"다른 사용자의 파일입니다"_s;
    return QString();
}

} // namespace

LedgerLock::Result LedgerLock::Acquire(const QString& ledgerPath)
{
    Release();
    m_problem.clear();
    const QString lockPath = LockFilePath(ledgerPath);
    const QByteArray name = QFile::encodeName(lockPath);
    // A lock file that is not ours to lock (a folder, a link, another
    // user's file) guards nothing: the ledger is not opened rather than
    // opened without a lock.
    const auto unusable = [this](const QString& problem) {
        m_problem = problem;
        return Result::Unusable;
    };
    // The holder removes the lock file when it lets go; a lock taken on a
    // file that has just been removed (or replaced) guards nothing, so the
    // lock counts only when the name still leads to the locked file.
    for (int attempt = 0; attempt < 10; ++attempt) {
        const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
        if (fd < 0) {
            const int err = errno;
            struct stat there {};
            if (::lstat(name.constData(), &there) != 0)
                return Result::Unavailable; // nothing there and none can be made: a folder nobody writes
            const QString problem = ForeignLock(there);
            return unusable(problem.isEmpty() ? QString::fromLocal8Bit(std::strerror(err)) : problem);
        }
        struct stat opened {};
        if (::fstat(fd, &opened) != 0) {
            const int err = errno;
            ::close(fd);
            return unusable(QString::fromLocal8Bit(std::strerror(err)));
        }
        if (const QString problem = ForeignLock(opened); !problem.isEmpty()) {
            ::close(fd);
            return unusable(problem);
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int err = errno;
            ::close(fd);
            if (err == EWOULDBLOCK)
                return Result::Busy;
            return unusable(QString::fromLocal8Bit(std::strerror(err)));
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
