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
#include <cerrno>
#include <cstring>
#include <fcntl.h>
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

// A new file beside the target that no one else has opened: created with
// O_EXCL under a random name, so a name planted in the folder (a link
// among them) is never followed.
int CreateBeside(const QString& folder, QByteArray* name)
{
    for (int attempt = 0; attempt < 64; ++attempt) {
        *name = QFile::encodeName(folder) + "/.sorami-save-"
              + QByteArray::number(QRandomGenerator::global()->generate64(), 36);
        const int fd = ::open(name->constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

} // namespace

bool SaveWholeFile(const QString& path, const QByteArray& bytes, SaveError* error)
{
    // The system's names end at the first NUL: such a name would be cut.
    if (path.isEmpty() || path.contains(QChar(u'\0')))
        return Failed(error, EINVAL, u"파일 이름이 올바르지 않습니다."_s);
    const QFileInfo target(path);
    const QByteArray finalName = QFile::encodeName(target.absoluteFilePath());

    // An existing file keeps its permission bits; a link is replaced, not followed.
    struct stat old {};
    const bool exists = ::lstat(finalName.constData(), &old) == 0;
    if (exists && S_ISDIR(old.st_mode))
        return Failed(error, EISDIR);
    const bool keepMode = exists && S_ISREG(old.st_mode);

    QByteArray tempName;
    const int fd = CreateBeside(target.absolutePath(), &tempName);
    if (fd < 0)
        return Failed(error, errno);
    bool ok = WriteAll(fd, bytes.constData(), bytes.size());
    ok = ok && (!keepMode || ::fchmod(fd, old.st_mode & 07777) == 0);
    ok = ok && ::fsync(fd) == 0;
    int err = ok ? 0 : errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (ok && ::rename(tempName.constData(), finalName.constData()) != 0) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        ::unlink(tempName.constData());
        return Failed(error, err);
    }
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
