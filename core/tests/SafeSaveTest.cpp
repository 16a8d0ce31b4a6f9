// Saving a file for the user whole or not at all: what stands at the
// target's name before (nothing, a file, a link, a folder), a full disk
// (a small tmpfs) and names the system would cut.

#include "core/SafeSave.h"
#include "testsupport/SmallDisk.h"
#include "testsupport/TestEnv.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

using namespace sorami;
using namespace Qt::StringLiterals;

namespace {

int CurrentUmask()
{
    const mode_t m = ::umask(0);
    ::umask(m);
    return int(m);
}

} // namespace

// What stands at the name before decides what is kept; the new bytes are
// always there afterwards as a plain file, and nothing is left beside it.
TEST(SaveWholeFile, ReplacesWhatStandsAtTheNameWithoutFollowingLinks)
{
    struct Case {
        const char* what;
        std::function<void(const QString& folder, const QString& target)> before;
        int mode; // expected permission bits of the new file
    };
    const int fresh = 0666 & ~CurrentUmask();
    const Case cases[] = {
        {"nothing", [](const QString&, const QString&) {}, fresh},
        {"a file (its mode is kept)",
         [](const QString&, const QString& target) {
             test::PutFileBytes(target, "old");
             QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
         },
         0640},
        {"a link to a file elsewhere",
         [](const QString& folder, const QString& target) {
             test::PutFileBytes(folder + u"/elsewhere"_s, "not mine to change");
             QFile::link(folder + u"/elsewhere"_s, target);
         },
         fresh},
        {"a link to nowhere",
         [](const QString& folder, const QString& target) { QFile::link(folder + u"/nowhere"_s, target); },
         fresh},
        {"a link to a folder",
         [](const QString& folder, const QString& target) {
             QDir(folder).mkdir(u"sub"_s);
             QFile::link(folder + u"/sub"_s, target);
         },
         fresh},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempFolder dir;
        const QString target = dir.file(u"목록.txt"_s);
        c.before(dir.path(), target);
        QStringList expected = test::FolderEntries(dir.path());
        if (!expected.contains(u"목록.txt"_s))
            expected << u"목록.txt"_s;
        expected.sort();

        SaveError why{1, u"stale"_s};
        ASSERT_TRUE(SaveWholeFile(target, "새 내용", &why));
        EXPECT_EQ(why.systemError, 0);
        EXPECT_TRUE(why.reason.isEmpty());
        const QFileInfo info(target);
        EXPECT_FALSE(info.isSymLink());
        EXPECT_TRUE(info.isFile());
        EXPECT_EQ(test::FileBytes(target), QByteArray("새 내용"));
        EXPECT_EQ(test::FileMode(target), c.mode);
        EXPECT_EQ(test::FolderEntries(dir.path()), expected);
        // What a link pointed to is as it was (or still not there).
        if (QFile::exists(dir.file(u"elsewhere"_s))) {
            EXPECT_EQ(test::FileBytes(dir.file(u"elsewhere"_s)), QByteArray("not mine to change"));
        }
        EXPECT_FALSE(QFile::exists(dir.file(u"nowhere"_s)));
        if (QFileInfo(dir.file(u"sub"_s)).isDir()) {
            EXPECT_TRUE(test::FolderEntries(dir.file(u"sub"_s)).isEmpty());
        }
    }
}

// A name that cannot be written leaves everything as it was and says why,
// both when asked before the work (CanSaveAt) and when saving.
TEST(SaveWholeFile, RefusalsLeaveEverythingAsItWas)
{
    struct Case {
        const char* what;
        QString name;  // relative to the folder
        int systemError;
    };
    // Root is held off a folder only by the immutable flag, which says EPERM.
    const int lockedError = ::geteuid() == 0 ? EPERM : EACCES;
    const Case cases[] = {
        {"a folder stands at the name", u"taken"_s, EISDIR},
        {"the folder does not exist", u"none/list.txt"_s, ENOENT},
        {"a plain file stands where a folder should", u"plain/list.txt"_s, ENOTDIR},
        {"a NUL in the name", u"cut"_s + QChar(u'\0') + u"off.txt"_s, EINVAL},
        {"a file the user made read-only", u"readonly.txt"_s, EACCES},
        {"a read-only folder", u"locked/list.txt"_s, lockedError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempFolder dir;
        QDir(dir.path()).mkdir(u"taken"_s);
        test::PutFileBytes(dir.file(u"plain"_s), "plain");
        test::PutFileBytes(dir.file(u"readonly.txt"_s), "keep me");
        QFile::setPermissions(dir.file(u"readonly.txt"_s), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
        const QString locked = dir.file(u"locked"_s);
        QDir(dir.path()).mkdir(u"locked"_s);
        QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner);
        const bool immutable = ::geteuid() == 0 && test::MakeImmutable(locked);
        if (::geteuid() == 0 && !immutable && c.name.startsWith(u"locked/"_s)) {
            QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            continue; // nothing holds root off the folder here
        }
        const QStringList before = test::FolderEntries(dir.path());
        SaveError asked;
        EXPECT_FALSE(CanSaveAt(dir.path() + u'/' + c.name, &asked));
        EXPECT_EQ(asked.systemError, c.systemError);
        SaveError why;
        EXPECT_FALSE(SaveWholeFile(dir.path() + u'/' + c.name, "bytes", &why));
        EXPECT_EQ(why.systemError, c.systemError);
        EXPECT_FALSE(why.text().isEmpty());
        EXPECT_EQ(why.text(), asked.text());
        EXPECT_EQ(test::FolderEntries(dir.path()), before);
        EXPECT_TRUE(test::FolderEntries(dir.file(u"taken"_s)).isEmpty());
        EXPECT_EQ(test::FileBytes(dir.file(u"plain"_s)), QByteArray("plain"));
        EXPECT_EQ(test::FileBytes(dir.file(u"readonly.txt"_s)), QByteArray("keep me"));
        EXPECT_EQ(test::FileMode(dir.file(u"readonly.txt"_s)), 0444);
        if (immutable)
            test::MakeMutable(locked);
        EXPECT_TRUE(test::FolderEntries(locked).isEmpty());
        QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    EXPECT_TRUE(CanSaveAt(test::TempFolder().file(u"new.txt"_s)));
}

// A disk that is really full: the old file stays byte for byte, nothing of
// the new one is left, and the user is told the disk is full.
TEST(SaveWholeFile, FullDiskKeepsTheOldFile)
{
    test::SmallDisk disk(64);
    if (!disk.available())
        GTEST_SKIP() << disk.why().toStdString();
    const QString target = disk.file(u"내역.htm"_s);
    test::PutFileBytes(target, "the export of last month");
    SaveError why;
    EXPECT_FALSE(SaveWholeFile(target, QByteArray(200 * 1024, 'x'), &why));
    EXPECT_EQ(why.systemError, ENOSPC);
    EXPECT_EQ(test::FileBytes(target), QByteArray("the export of last month"));
    EXPECT_EQ(test::FolderEntries(disk.path()), QStringList{u"내역.htm"_s});
    EXPECT_EQ(SaveFailedText(target, why), DiskFullMessage() + u"\n\n"_s + target);
    // The same save fits once it is small enough.
    EXPECT_TRUE(SaveWholeFile(target, QByteArray(16 * 1024, 'y'), &why));
    EXPECT_EQ(test::FileBytes(target), QByteArray(16 * 1024, 'y'));
    EXPECT_EQ(test::FolderEntries(disk.path()), QStringList{u"내역.htm"_s});
}

namespace {

// The name of the next file made in the folder watched by inotify fd whose
// name starts with prefix; empty when none comes within the timeout.
QString NextCreated(int fd, const char* prefix, int timeoutMs)
{
    alignas(inotify_event) char buffer[4096];
    pollfd p{fd, POLLIN, 0};
    while (::poll(&p, 1, timeoutMs) > 0) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        for (ssize_t at = 0; at < n;) {
            const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
            if (e->len > 0 && std::strncmp(e->name, prefix, std::strlen(prefix)) == 0)
                return QFile::decodeName(e->name);
            at += ssize_t(sizeof(inotify_event) + e->len);
        }
    }
    return {};
}

// Returns once another process holds a lock on the file at path (or the
// file is gone, or timeoutMs has passed).
void WaitUntilLocked(const QString& path, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        const int probe = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
        if (probe < 0)
            return;
        const bool held = ::flock(probe, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
        ::close(probe);
        if (held)
            return;
    }
}

} // namespace

// A save cut off by kill -9 leaves its file beside the target; the next
// save there removes it, but never the file of a save still at work (here
// one stopped in its middle). While it is written the file has the
// target's permission bits, never the default ones.
TEST(SaveWholeFile, WhatACutOffSaveLeftGoesARunningSaveStays)
{
    test::TempFolder dir;
    const QString target = dir.file(u"내역.xlsx"_s);
    test::PutFileBytes(target, "the export of last month");
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    const int watch = ::inotify_init1(IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, QFile::encodeName(dir.path()).constData(), IN_CREATE), 0);

    // A save of a large file in a child process, stopped as soon as its
    // file appears (tried again should the save have been too quick).
    pid_t saver = -1;
    QString running;
    for (int attempt = 0; attempt < 5 && running.isEmpty(); ++attempt) {
        saver = ::fork();
        ASSERT_GE(saver, 0);
        if (saver == 0) {
            SaveWholeFile(target, QByteArray(256 << 20, 'n'));
            ::_exit(0);
        }
        const QString name = NextCreated(watch, ".sorami-save-", 60000);
        // The save locks its file just after making it: it is stopped
        // once it holds the lock, as a save at work does.
        if (!name.isEmpty())
            WaitUntilLocked(dir.file(name), 60000);
        ::kill(saver, SIGSTOP);
        ::waitpid(saver, nullptr, WUNTRACED);
        if (!name.isEmpty() && QFileInfo::exists(dir.file(name))) {
            running = name;
        } else {
            ::kill(saver, SIGKILL);
            ::waitpid(saver, nullptr, 0);
        }
    }
    ::close(watch);
    ASSERT_FALSE(running.isEmpty());
    EXPECT_EQ(test::FileMode(dir.file(running)), 0600);
    const int probe = ::open(QFile::encodeName(dir.file(running)).constData(), O_RDONLY | O_CLOEXEC);
    EXPECT_NE(::flock(probe, LOCK_EX | LOCK_NB), 0) << "the running save's file is not held";
    ::close(probe);

    ASSERT_TRUE(SaveWholeFile(target, "saved while the other save works"));
    EXPECT_EQ(test::FolderEntries(dir.path()), (QStringList{running, u"내역.xlsx"_s}));

    ::kill(saver, SIGKILL);
    ::waitpid(saver, nullptr, 0);
    EXPECT_EQ(test::FolderEntries(dir.path()), (QStringList{running, u"내역.xlsx"_s}));
    ASSERT_TRUE(SaveWholeFile(target, "saved after the kill"));
    EXPECT_EQ(test::FolderEntries(dir.path()), QStringList{u"내역.xlsx"_s});
    EXPECT_EQ(test::FileBytes(target), QByteArray("saved after the kill"));
    EXPECT_EQ(test::FileMode(target), 0600);
}

TEST(SaveWholeFile, FailureTextNamesThePathAndTheReason)
{
    const SaveError missing{ENOENT, QString()};
    EXPECT_EQ(SaveFailedText(u"/a/b.txt"_s, missing), u"파일을 저장하지 못했습니다.\n\n/a/b.txt\n\n"_s + missing.text());
    const SaveError plain{0, u"이유"_s};
    EXPECT_EQ(SaveFailedText(u"/a/b.txt"_s, plain, u"저장할 파일을 열지 못했습니다."_s),
              u"저장할 파일을 열지 못했습니다.\n\n/a/b.txt\n\n이유"_s);
    const SaveError quota{EDQUOT, u"quota"_s};
    EXPECT_EQ(SaveFailedText(u"/a/b.txt"_s, quota), DiskFullMessage() + u"\n\n/a/b.txt"_s);
}

// A library writing by name into memory, then the bytes it wrote.
TEST(MemoryFile, HoldsWhatWasWrittenByName)
{
    MemoryFile staged;
    ASSERT_TRUE(staged.isValid()) << staged.error().text().toStdString();
    QByteArray bytes("stale");
    ASSERT_TRUE(staged.Contents(&bytes));
    EXPECT_TRUE(bytes.isEmpty());
    for (const QByteArray& written : {QByteArray(300000, 'a'), QByteArray("%PDF-1.4\n")}) {
        QFile f(staged.path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(written), written.size());
        f.close();
        ASSERT_TRUE(staged.Contents(&bytes));
        EXPECT_EQ(bytes, written);
    }
}
