/*
 * Lists the other running processes by executable name, read from /proc. ListProcesses walks the
 * numeric directories and asks ProcessExeName about each; a process that exits in between usually
 * yields an empty name and is dropped.
 */
#include "installer-plugin/Processes.h"

#include <QDir>
#include <QFile>

#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace sm2api {

QString LowerAsciiLetters(QString text)
{
    // Independent of locale: 'A' (65) becomes 'a' (97), while 'É' stays as it is.
    for (QChar& ch : text)
        if (ch >= u'A' && ch <= u'Z')
            ch = QChar(ch.unicode() + 32);
    return text;
}

namespace {
QString BaseName(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    return QString::fromLocal8Bit(slash >= 0 ? path.mid(slash + 1) : path);
}
} // namespace

QString ProcessExeName(pid_t pid)
{
    const QByteArray proc = "/proc/" + QByteArray::number(pid);
    char buf[4096];
    const ssize_t n = readlink((proc + "/exe").constData(), buf, sizeof buf - 1);
    if (n > 0) {
        // readlink writes no terminating zero, so the length must come from n.
        QByteArray path(buf, n);
        // Linux appends these 10 characters once the running executable's file has been unlinked.
        if (path.endsWith(" (deleted)"))
            path.chop(10);
        return BaseName(path).left(1023);
    }
    // Another user's process: its first argument names the executable.
    QFile cmd(QString::fromLatin1(proc + "/cmdline"));
    if (!cmd.open(QIODevice::ReadOnly))
        return {};
    const QByteArray args = cmd.read(4096);
    // Zero bytes separate the arguments: "/usr/bin/foo", zero, "-x" gives "foo".
    const qsizetype zero = args.indexOf('\0');
    const QByteArray first = zero >= 0 ? args.left(zero) : args;
    if (first.isEmpty())
        return {}; // kernel thread
    return BaseName(first).left(1023);
}

QList<ProcessEntry> ListProcesses()
{
    QList<ProcessEntry> out;
    const pid_t self = getpid();
    const QStringList entries = QDir(u"/proc"_s).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& e : entries) {
        bool ok = false;
        const int pid = e.toInt(&ok);
        // Non-numeric entries such as "self" fail the conversion.
        if (!ok || pid <= 1 || pid == self)
            continue;
        const QString name = ProcessExeName(pid);
        if (name.isEmpty())
            continue;
        out.append({pid, name});
    }
    return out;
}

} // namespace sm2api
