#pragma once
// Runs a piece of a test in a forked child process, so that what it does to
// its process (a file-size limit, a crash, a kill) stays there. The child
// hands back one text; the parent gets it once the child has ended.
//
//     const QString out = sorami::test::RunInChild([&] {
//         return IniWriteString(file, "Main", "a", big) ? u"saved"_s : u"refused"_s;
//     }, 1024);   // every write beyond 1024 bytes of a file fails (EFBIG)
//     EXPECT_EQ(out, u"refused"_s);

#include <QString>

#include <functional>

namespace sorami::test {

// Forks; the child ignores SIGXFSZ, limits the size of the files it writes
// to fileSizeLimit bytes (RLIMIT_FSIZE; no limit when negative), runs body and
// leaves without running destructors or exit handlers. Returns body's text,
// or "<child died: ...>" when the child did not come back normally.
QString RunInChild(const std::function<QString()>& body, long long fileSizeLimit = -1);

// This process's resident memory in KiB: now, and at its peak since the last
// ResetPeakResident. A forked child starts with its parent's peak (and so
// does getrusage's ru_maxrss, which never goes down): a child that measures
// its own work resets the peak first. ResetPeakResident says whether it
// could; PeakResidentKb is -1 when the peak cannot be read.
long long ResidentKb();
bool ResetPeakResident();
long long PeakResidentKb();

} // namespace sorami::test

namespace sorami::test {

// A piece of a test run in a forked child that the test can wait on, let go
// on, or kill outright (SIGKILL, as kill -9 does) while it works. The child
// says where it is with PauseInChild, which waits there until the test
// resumes or kills it.
//
//     ChildAtWork holder([&] {
//         SMDao db;
//         if (db._Open(path))
//             PauseInChild(u"open"_s);
//     });
//     ASSERT_EQ(holder.WaitForPause(), u"open"_s);
//     ...                                   // another process holds the ledger
//     holder.Resume();                      // or holder.Kill()
//     EXPECT_EQ(holder.Finish(), u"exit 0"_s);
class ChildAtWork {
public:
    explicit ChildAtWork(const std::function<void()>& body);
    ~ChildAtWork();   // a child still running is killed
    ChildAtWork(const ChildAtWork&) = delete;
    ChildAtWork& operator=(const ChildAtWork&) = delete;

    // The word of the child's next pause; empty when it ends without one.
    QString WaitForPause();
    // Lets a paused child go on.
    void Resume();
    // SIGKILL, wherever the child is.
    void Kill();
    // Waits for the child's end: "exit N" or "signal N".
    QString Finish();

private:
    int m_pid = -1;
    int m_fromChild = -1;
    int m_toChild = -1;
    QString m_end;
};

// In the body of a ChildAtWork: tells the test the word and waits until it
// resumes (or kills) the child. Does nothing outside such a child.
void PauseInChild(const QString& word);

} // namespace sorami::test
