#include "testsupport/ChildProcess.h"

#include <QByteArray>

#include <csignal>
#include <cstdio>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace sorami::test {

namespace {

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

QString RunInChild(const std::function<QString()>& body, long long fileSizeLimit)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return QStringLiteral("<child died: no pipe>");
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return QStringLiteral("<child died: no fork>");
    }
    if (pid == 0) {
        ::close(fds[0]);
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
            out = QStringLiteral("<child died: exception>");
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
        return QStringLiteral("<child died: signal %1>").arg(WTERMSIG(status));
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return QStringLiteral("<child died: exit %1>").arg(WEXITSTATUS(status));
    return QString::fromUtf8(bytes);
}

} // namespace sorami::test
