/*
 * Mounts a size-limited tmpfs on a folder inside a temporary one, so that writes there really run
 * out of space. A refused mount is kept as a state with its reason, and the destructor unmounts
 * only what was mounted. The immutable-flag helpers work on a path of their own and need no
 * SmallDisk.
 */
#include "testsupport/SmallDisk.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace sorami::test {

SmallDisk::SmallDisk(int kibibytes)
{
    m_mountPoint = m_folder.file(u"disk"_s);
    QDir().mkpath(m_mountPoint);
    const QByteArray options = QByteArray("size=") + QByteArray::number(kibibytes) + "k,mode=0700";
    if (::mount("tmpfs", QFile::encodeName(m_mountPoint).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                options.constData())
        == 0)
        m_mounted = true;
    else
        m_why = u"cannot mount a small tmpfs here: %1"_s.arg(QString::fromLocal8Bit(std::strerror(errno)));
}

SmallDisk::~SmallDisk()
{
    // Runs before m_folder is destroyed, so the temporary folder is removed with nothing mounted
    // in it. MNT_DETACH lets the unmount go through even while a file there is still open.
    if (m_mounted)
        ::umount2(QFile::encodeName(m_mountPoint).constData(), MNT_DETACH);
}

void SmallDisk::Fill(qint64 roomLeft)
{
    QFile f(file(u"filler"_s));
    // Unbuffered, so a full disk shows in the write that hits it and not at a later flush.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    const QByteArray block(4096, 'f');
    while (f.write(block) == block.size()) {
    }
    f.close();
    // Shrinking the filler frees the room: a filler of 65536 bytes with roomLeft 8192 is cut to
    // 57344. A roomLeft above the filler's size cuts it to 0.
    ASSERT_TRUE(f.resize(std::max<qint64>(0, f.size() - roomLeft)));
}

void SmallDisk::Unfill() { ASSERT_TRUE(QFile::remove(file(u"filler"_s))); }

namespace {
bool SetImmutable(const QString& path, bool on)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    int flags = 0;
    // The flags are read first so that setting or clearing one bit keeps the file's other
    // attributes.
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (ok) {
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return ok;
}
} // namespace

bool MakeImmutable(const QString& path) { return SetImmutable(path, true); }
void MakeMutable(const QString& path) { SetImmutable(path, false); }

} // namespace sorami::test
