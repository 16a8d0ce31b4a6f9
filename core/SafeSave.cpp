#include "core/SafeSave.h"

#include "core/AppServices.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QSet>
#include <QThread>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace sorami {

namespace {

QMutex& ToldMutex()
{
    static QMutex m;
    return m;
}

// Files whose failure has been told and not yet followed by a good save.
QSet<QString>& Told()
{
    static QSet<QString> s;
    return s;
}

} // namespace

bool WriteFully(QSaveFile& file, const QByteArray& bytes, int* systemError)
{
    errno = 0;
    bool ok = file.write(bytes) == bytes.size();
    ok = ok && file.flush() && file.error() == QFileDevice::NoError;
    ok = ok && ::fsync(file.handle()) == 0;
    if (ok)
        return true;
    const int err = errno;
    if (systemError)
        *systemError = err;
    file.cancelWriting();
    return false;
}

bool IsDiskFullError(int systemError)
{
    return systemError == ENOSPC || systemError == EDQUOT || systemError == EFBIG;
}

QString DiskFullMessage()
{
    return u"디스크 공간이 부족하여 저장하지 못했습니다.\n디스크의 공간을 확보한 뒤 다시 해 보세요."_s;
}

QString SaveError::text() const
{
    if (!reason.isEmpty() || systemError == 0)
        return reason;
    return QString::fromLocal8Bit(std::strerror(systemError));
}

QString SaveFailedText(const QString& path, const SaveError& error, const QString& headline)
{
    if (IsDiskFullError(error.systemError))
        return DiskFullMessage() + u"\n\n"_s + path;
    QString text = headline + u"\n\n"_s + path;
    const QString why = error.text();
    if (!why.isEmpty())
        text += u"\n\n"_s + why;
    return text;
}

void TellSaveFailed(const QString& path, int systemError, const QString& reason)
{
    {
        QMutexLocker guard(&ToldMutex());
        if (Told().contains(path))
            return;
        Told().insert(path);
    }
    const QString text = SaveFailedText(path, {systemError, reason});
    const auto show = [text] {
        ShowMessageBox(text, u"소라미2"_s, MB_OK | MB_ICONWARNING);
    };
    QCoreApplication* app = QCoreApplication::instance();
    if (app && QThread::currentThread() != app->thread())
        QMetaObject::invokeMethod(app, show, Qt::QueuedConnection);
    else
        show();
}

void NoteSaved(const QString& path)
{
    QMutexLocker guard(&ToldMutex());
    Told().remove(path);
}

namespace {

// Fills *error (when asked for) and returns false.
bool Failed(SaveError* error, int systemError, const QString& reason = QString())
{
    if (error)
        *error = {systemError, reason};
    return false;
}

bool WriteAll(int fd, const char* data, qsizetype size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(std::min<qsizetype>(size, 1 << 20)));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

// Names of the files a save writes before it renames them over their target.
constexpr char kSavePrefix[] = ".sorami-save-";

// Whether the open file fd is still the one named name in folder dir
// (not renamed or replaced since it was opened).
bool StillNamed(int dir, const char* name, int fd)
{
    struct stat opened {};
    struct stat named {};
    return ::fstat(fd, &opened) == 0 && ::fstatat(dir, name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
           opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

// Whether name is a work file's: prefix and then letters and digits only.
bool IsWorkFileName(const char* name, const char* prefix)
{
    const size_t n = std::strlen(prefix);
    if (std::strncmp(name, prefix, n) != 0 || name[n] == 0)
        return false;
    for (const char* p = name + n; *p; ++p)
        if (!std::isalnum(static_cast<unsigned char>(*p)))
            return false;
    return true;
}

} // namespace

void RemoveStaleWorkFiles(const QString& folder, const char* prefix)
{
    DIR* dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return;
    const int dirFd = ::dirfd(dir);
    while (const dirent* entry = ::readdir(dir)) {
        if (!IsWorkFileName(entry->d_name, prefix))
            continue;
        int fd = ::openat(dirFd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0 && errno == EACCES)
            fd = ::openat(dirFd, entry->d_name, O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat st {};
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0 && StillNamed(dirFd, entry->d_name, fd)) {
            ::unlinkat(dirFd, entry->d_name, 0);
            // What a database left beside it belongs to it alone.
            for (const char* suffix : {"-journal", "-wal", "-shm"})
                ::unlinkat(dirFd, (QByteArray(entry->d_name) + suffix).constData(), 0);
        }
        ::close(fd);
    }
    ::closedir(dir);
}

int CreateWorkFile(const QString& folder, const char* prefix, mode_t mode, QByteArray* name)
{
    const QByteArray encoded = QFile::encodeName(folder);
    const int dir = ::open(encoded.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (int attempt = 0; attempt < 64; ++attempt) {
        const QByteArray base = prefix + QByteArray::number(QRandomGenerator::global()->generate64(), 36);
        *name = encoded + '/' + base;
        const int fd = ::open(name->constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0 || dir < 0) {
            const int err = errno;
            if (dir >= 0)
                ::close(dir);
            errno = err;
            return fd;
        }
        // Another clean-up may have taken the file for a stale one between
        // its creation and the lock: then it is gone, and another name is
        // tried. Where the file system has no locks, nobody removes it.
        int locked = 0;
        while ((locked = ::flock(fd, LOCK_EX)) != 0 && errno == EINTR) {
        }
        if (locked != 0 || StillNamed(dir, base.constData(), fd)) {
            ::close(dir);
            return fd;
        }
        ::close(fd);
    }
    if (dir >= 0)
        ::close(dir);
    errno = EEXIST;
    return -1;
}

namespace {

} // namespace

bool CanSaveAt(const QString& path, SaveError* error)
{
    // The system's names end at the first NUL: such a name would be cut.
    if (path.isEmpty() || path.contains(QChar(u'\0')))
        return Failed(error, EINVAL, u"파일 이름이 올바르지 않습니다."_s);
    const QFileInfo target(path);
    const QByteArray folder = QFile::encodeName(target.absolutePath());
    struct stat st {};
    if (::stat(folder.constData(), &st) != 0)
        return Failed(error, errno);
    if (!S_ISDIR(st.st_mode))
        return Failed(error, ENOTDIR);
    if (::access(folder.constData(), W_OK | X_OK) != 0)
        return Failed(error, errno);
    // What stands at the name: a link is replaced, not followed.
    if (::lstat(QFile::encodeName(target.absoluteFilePath()).constData(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            return Failed(error, EISDIR);
        // A file the user made read-only is not replaced behind their back,
        // as a file manager would not.
        if (S_ISREG(st.st_mode) &&
            ((st.st_mode & 0222) == 0 || ::access(QFile::encodeName(target.absoluteFilePath()).constData(), W_OK) != 0))
            return Failed(error, EACCES, u"읽기 전용 파일이어서 바꾸지 않았습니다."_s);
    }
    if (error)
        *error = {};
    return true;
}

bool SaveWholeFile(const QString& path, const QByteArray& bytes, SaveError* error)
{
    if (!CanSaveAt(path, error))
        return false;
    const QFileInfo target(path);
    const QByteArray finalName = QFile::encodeName(target.absoluteFilePath());

    // An existing file keeps its permission bits; a link is replaced, not followed.
    struct stat old {};
    const bool exists = ::lstat(finalName.constData(), &old) == 0;
    if (exists && S_ISDIR(old.st_mode))
        return Failed(error, EISDIR);
    const bool keepMode = exists && S_ISREG(old.st_mode);

    // The new file gets its final permission bits from the start, so the
    // new bytes are never readable by more users than the target's.
    RemoveStaleWorkFiles(target.absolutePath(), kSavePrefix);
    QByteArray tempName;
    const int fd = CreateWorkFile(target.absolutePath(), kSavePrefix, keepMode ? (old.st_mode & 07777) : 0666, &tempName);
    if (fd < 0)
        return Failed(error, errno);
    bool ok = WriteAll(fd, bytes.constData(), bytes.size());
    // The umask may have taken bits the old file had.
    ok = ok && (!keepMode || ::fchmod(fd, old.st_mode & 07777) == 0);
    ok = ok && ::fsync(fd) == 0;
    int err = ok ? 0 : errno;
    // The close is checked (a network file system reports late write
    // errors there); a second handle on the same open file keeps the lock
    // until the file has its final name.
    const int lock = ::dup(fd);
    if (::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (ok && ::rename(tempName.constData(), finalName.constData()) != 0) {
        ok = false;
        err = errno;
    }
    if (!ok)
        ::unlink(tempName.constData());
    if (lock >= 0)
        ::close(lock);
    if (!ok)
        return Failed(error, err);
    // The new name itself on the disk.
    const int dir = ::open(QFile::encodeName(target.absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    if (error)
        *error = {};
    return true;
}

MemoryFile::MemoryFile()
{
    m_fd = ::memfd_create("sorami-staged", MFD_CLOEXEC);
    if (m_fd < 0)
        m_error = {errno, QString()};
}

MemoryFile::~MemoryFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

QString MemoryFile::path() const
{
    return m_fd < 0 ? QString() : u"/proc/self/fd/%1"_s.arg(m_fd);
}

bool MemoryFile::Contents(QByteArray* bytes)
{
    struct stat st {};
    if (m_fd < 0 || ::fstat(m_fd, &st) != 0)
        return Failed(&m_error, m_fd < 0 ? EBADF : errno);
    QByteArray out(qsizetype(st.st_size), Qt::Uninitialized);
    qsizetype done = 0;
    while (done < out.size()) {
        const ssize_t n = ::pread(m_fd, out.data() + done, size_t(out.size() - done), off_t(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return Failed(&m_error, n < 0 ? errno : EIO);
        done += n;
    }
    *bytes = std::move(out);
    return true;
}

} // namespace sorami
