/*
 * Runs a piece of a test in a forked child, so that a crash, a kill or a file size limit hits the
 * child and the parent can report how it ended; it also reads the process's memory figures from
 * /proc. RunInChild brings the child's text back through a pipe in one go. ChildAtWork works in
 * steps: PauseInChild sends a word up one pipe and blocks on the other until Resume sends a byte
 * or Finish closes that pipe.
 */
#include "testsupport/ChildProcess.h"

#include <QByteArray>

#include <csignal>
#include <cstdio>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace sorami::test {

namespace {

// A write may take only part of the bytes, hence the loop; on an error the rest is dropped
// silently.
void WriteAll(int fd, const QByteArray& bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n <= 0)
            return;
        done += n;
    }
}

} // namespace

long long ResidentKb()
{
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    // The second number in statm counts pages: 500 pages of 4096 bytes give 2000 kB.
    return static_cast<long long>(resident) * ::sysconf(_SC_PAGESIZE) / 1024;
}

bool ResetPeakResident()
{
    // "5" sets the peak to the memory resident now (Linux 4.0 and later).
    FILE* f = std::fopen("/proc/self/clear_refs", "w");
    if (!f)
        return false;
    const bool written = std::fputs("5", f) >= 0;
    // The text is buffered and reaches the kernel only on closing, so the result of fclose counts
    // too.
    return std::fclose(f) == 0 && written;
}

long long PeakResidentKb()
{
    FILE* f = std::fopen("/proc/self/status", "r");
    if (!f)
        return -1;
    long long kb = -1;
    char line[256];
    while (std::fgets(line, sizeof line, f))
        if (std::sscanf(line, "VmHWM: %lld kB", &kb) == 1)
            break;
    std::fclose(f);
    return kb;
}

QString RunInChild(const std::function<QString()>& body, long long fileSizeLimit)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return u"<child died: no pipe>"_s;
    // Text still buffered at the fork would be written twice, once by each process.
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return u"<child died: no fork>"_s;
    }
    if (pid == 0) {
        ::close(fds[0]);
        // With the signal ignored, a write past the limit fails with an error instead of killing
        // the child.
        std::signal(SIGXFSZ, SIG_IGN);
        if (fileSizeLimit >= 0) {
            rlimit lim{rlim_t(fileSizeLimit), rlim_t(fileSizeLimit)};
            if (::setrlimit(RLIMIT_FSIZE, &lim) != 0)
                ::_exit(3);
        }
        QString out;
        try {
            out = body();
        } catch (...) {
            out = u"<child died: exception>"_s;
        }
        // The pipe is not a file: the size limit does not apply to it.
        WriteAll(fds[1], out.toUtf8());
        ::close(fds[1]);
        std::fflush(nullptr);
        ::_exit(0);
    }
    ::close(fds[1]);
    QByteArray bytes;
    char buf[4096];
    // Reads to the end before waiting: a child with more text than the pipe holds would block
    // while the parent waited for its exit.
    for (;;) {
        const ssize_t n = ::read(fds[0], buf, sizeof buf);
        if (n <= 0)
            break;
        bytes.append(buf, n);
    }
    ::close(fds[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
    }
    if (WIFSIGNALED(status))
        return u"<child died: signal %1>"_s.arg(WTERMSIG(status));
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return u"<child died: exit %1>"_s.arg(WEXITSTATUS(status));
    return QString::fromUtf8(bytes);
}

namespace {
// The child's ends of the pipes (only in a ChildAtWork child).
int g_pauseOut = -1;
// Both stay -1 in the parent, where PauseInChild returns at once.
int g_pauseIn = -1;

QString Ending(int status)
{
    if (WIFSIGNALED(status))
        return u"signal %1"_s.arg(WTERMSIG(status));
    return u"exit %1"_s.arg(WIFEXITED(status) ? WEXITSTATUS(status) : -1);
}
} // namespace

ChildAtWork::ChildAtWork(const std::function<void()>& body)
{
    // up carries words from the child, down carries the go-ahead to it.
    int up[2];
    int down[2];
    if (::pipe(up) != 0)
        return;
    if (::pipe(down) != 0) {
        ::close(up[0]);
        ::close(up[1]);
        return;
    }
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(up[0]);
        ::close(down[1]);
        g_pauseOut = up[1];
        g_pauseIn = down[0];
        int code = 0;
        try {
            body();
        } catch (...) {
            code = 2;
        }
        std::fflush(nullptr);
        ::_exit(code);
    }
    ::close(up[1]);
    ::close(down[0]);
    if (pid < 0) {
        ::close(up[0]);
        ::close(down[1]);
        return;
    }
    m_pid = pid;
    m_fromChild = up[0];
    m_toChild = down[1];
}

ChildAtWork::~ChildAtWork()
{
    // A child nobody finished is killed and collected, so it does not outlive the test.
    if (m_pid > 0 && m_end.isEmpty())
        Kill();
    if (m_fromChild >= 0)
        ::close(m_fromChild);
    if (m_toChild >= 0)
        ::close(m_toChild);
}

QString ChildAtWork::WaitForPause()
{
    QByteArray word;
    char c = 0;
    while (m_fromChild >= 0 && ::read(m_fromChild, &c, 1) == 1) {
        if (c == '\n')
            return QString::fromUtf8(word);
        word.append(c);
    }
    // The child ended or closed its pipe; a word without its newline is dropped.
    return QString();
}

void ChildAtWork::Resume()
{
    const char go = 'g';
    if (m_toChild >= 0 && ::write(m_toChild, &go, 1) != 1) {
        // the child has gone: Finish tells how
    }
}

void ChildAtWork::Kill()
{
    // Once m_end is set the child has been collected, and its process number may belong to another
    // process.
    if (m_pid > 0 && m_end.isEmpty()) {
        ::kill(m_pid, SIGKILL);
        Finish();
    }
}

QString ChildAtWork::Finish()
{
    if (m_pid <= 0)
        return u"no child"_s;
    if (m_end.isEmpty()) {
        // A child paused for good would never end: closing its way back
        // lets it go on.
        if (m_toChild >= 0) {
            ::close(m_toChild);
            m_toChild = -1;
        }
        int status = 0;
        while (::waitpid(m_pid, &status, 0) < 0) {
        }
        m_end = Ending(status);
    }
    return m_end;
}

void PauseInChild(const QString& word)
{
    if (g_pauseOut < 0)
        return;
    // The newline marks the end of the word, so the word itself must not contain one.
    WriteAll(g_pauseOut, word.toUtf8() + '\n');
    char c = 0;
    if (::read(g_pauseIn, &c, 1) != 1) {
        // the test let go of the child
    }
}

} // namespace sorami::test
