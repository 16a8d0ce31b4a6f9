#pragma once
// A real, small, full-able disk for tests: a tmpfs of the given size mounted
// on a temporary folder for the object's lifetime. Mounting needs root (or
// the right to mount); where it is refused, available() is false and the
// test says so with GTEST_SKIP.

#include "testsupport/TestEnv.h"

#include <QString>

namespace sorami::test {

class SmallDisk {
public:
    explicit SmallDisk(int kibibytes);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool available() const { return m_mounted; }
    QString path() const { return m_mountPoint; }
    QString file(const QString& name) const { return m_mountPoint + QLatin1Char('/') + name; }
    // Why mounting failed (empty when it worked).
    const QString& why() const { return m_why; }

    // Fills the disk with the file "filler", leaving about roomLeft bytes
    // free (0: none at all); Unfill removes it again.
    void Fill(qint64 roomLeft = 0);
    void Unfill();

private:
    TempFolder m_folder;
    QString m_mountPoint;
    QString m_why;
    bool m_mounted = false;
};

// Makes a file immutable (chattr +i), which binds root too; false where the
// file system does not support it. Undo with MakeMutable.
bool MakeImmutable(const QString& path);
void MakeMutable(const QString& path);

} // namespace sorami::test
