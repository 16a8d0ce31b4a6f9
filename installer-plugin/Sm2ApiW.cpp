/*
 * Answers four requests of an installer, which passes strings on a linked stack and results in a
 * flat array of variable slots. Each export first stores the call's arguments in file-level
 * globals through Enter, then takes its input and leaves its answer through the pop, push and
 * variable helpers, which read those globals. Two calls must therefore not overlap. The process
 * exports compare lowered executable names from the process list, and the counter export resolves
 * a server address before it hands the post to qpx.
 */
#include "installer-plugin/Sm2ApiW.h"

#include "qpx/ClickStat.h"
#include "qpx/Config.h"
#include "qpx/IniRead.h"
#include "installer-plugin/Processes.h"

#include <QDir>
#include <QStandardPaths>
#include <QString>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sys/syscall.h>
#include <sys/utsname.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// The arguments of the latest call.
int g_stringSize = 0;
PluginChar* g_variables = nullptr;
PluginStackEntry** g_stackTop = nullptr;

// Has to run before a helper touches the stack or the variables; otherwise the helper would work
// with the pointers of an earlier call.
void Enter(int stringSize, PluginChar* variables, PluginStackEntry** stackTop)
{
    g_stringSize = stringSize;
    g_variables = variables;
    g_stackTop = stackTop;
}

// Length of a text of at most max characters (no terminator needed).
int BoundedLength(const PluginChar* text, int max)
{
    int n = 0;
    while (n < max && text[n])
        ++n;
    return n;
}

// Pops the top entry's text, at most capacity - 1 characters of it (and never
// more than the string size). Empty when there is no stack or no entry.
QString PopPluginString(int capacity)
{
    if (!g_stackTop || !*g_stackTop || capacity <= 0)
        return {};
    PluginStackEntry* top = *g_stackTop;
    // An entry may fill its whole size without a terminator, so the string size itself is the
    // limit here, not one less: capacity 128 gives 16 for size 16 and 127 for size 1024.
    const int max = std::min(capacity - 1, std::max(g_stringSize, 0));
    const int len = BoundedLength(top->text, max);
    // The text is copied out before the entry is freed below.
    QString text = QString::fromUtf16(top->text, len);
    *g_stackTop = top->next;
    PluginFreeEntry(top);
    return text;
}

// Pushes a copy cut to the string size less one for the terminator, so size 3 turns "false" into
// "fa". Without a stack, or when no entry can be allocated, the answer is dropped silently.
void PushPluginString(const QString& text)
{
    if (!g_stackTop || g_stringSize <= 0)
        return;
    PluginStackEntry* e = PluginAllocEntry(g_stringSize);
    if (!e)
        return;
    const int n = std::min<int>(int(text.size()), g_stringSize - 1);
    for (int i = 0; i < n; ++i)
        e->text[i] = text.at(i).unicode();
    e->text[n] = 0;
    e->next = *g_stackTop;
    *g_stackTop = e;
}

void SetVariable(int index, const QString& text)
{
    if (!g_variables || g_stringSize <= 0)
        return;
    // Slots lie back to back: with size 1024, index 1 starts at character 1024. The index is not
    // checked, so callers must stay within the array.
    PluginChar* v = g_variables + size_t(index) * size_t(g_stringSize);
    const int n = std::min<int>(int(text.size()), std::min(g_stringSize - 1, 32));
    for (int i = 0; i < n; ++i)
        v[i] = text.at(i).unicode();
    v[n] = 0;
}

QString PopProcessName()
{
    // The name's first 127 characters are used.
    return PopPluginString(128);
}

// The wanted name must already be lowered. The descriptor is opened before the name is read again,
// so a pid that passed to another program since the listing fails the comparison. Signal 0
// delivers nothing and only tells whether this process may signal the target.
bool SendTerminate(pid_t pid, const QString& wanted)
{
    // Hold the process by a descriptor, so a reused pid cannot be hit.
    const int fd = int(syscall(SYS_pidfd_open, pid, 0));
    if (fd >= 0) {
        bool ok = false;
        if (sm2api::LowerAsciiLetters(sm2api::ProcessExeName(pid)) == wanted
            && syscall(SYS_pidfd_send_signal, fd, 0, nullptr, 0) == 0) {
            ok = true; // we may end it
            syscall(SYS_pidfd_send_signal, fd, SIGKILL, nullptr, 0);
        }
        close(fd);
        return ok;
    }
    // Only a kernel without the call goes on to plain kill; with other errors, such as a process
    // that has ended, the answer is false.
    if (errno != ENOSYS)
        return false;
    if (kill(pid, 0) != 0)
        return false;
    kill(pid, SIGKILL);
    return true;
}

// The web server's base address: the program's setting in its Sorami.ini.
QString ServerBaseFromSettings()
{
    const QString explicitBase = qpx::ServerBaseAddress();
    if (!explicitBase.isEmpty())
        return explicitBase;
    const QString file = QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
                             .filePath(u"Sorami2/Sorami.ini"_s);
    return qpx::ReadIniValue(file, u"Main"_s, u"serverAddress"_s).trimmed();
}

} // namespace

SM2API_EXPORT void IsRunning(void*, int stringSize, PluginChar* variables, PluginStackEntry** stackTop, void*)
{
    Enter(stringSize, variables, stackTop);
    const QString name = sm2api::LowerAsciiLetters(PopProcessName());
    if (name.isEmpty()) {
        PushPluginString(u"false"_s);
        return;
    }
    bool found = false;
    for (const sm2api::ProcessEntry& p : sm2api::ListProcesses())
        if (sm2api::LowerAsciiLetters(p.exeName) == name) {
            found = true;
            break;
        }
    PushPluginString(found ? u"true"_s : u"false"_s);
}

SM2API_EXPORT void KillProcess(void*, int stringSize, PluginChar* variables, PluginStackEntry** stackTop, void*)
{
    Enter(stringSize, variables, stackTop);
    const QString name = sm2api::LowerAsciiLetters(PopProcessName());
    if (name.isEmpty()) {
        PushPluginString(u"false"_s);
        return;
    }
    bool found = false;
    // The loop does not stop at the first match, so every process of that name gets its signal,
    // yet one answer is pushed. It is "true" once at least one could be signalled.
    for (const sm2api::ProcessEntry& p : sm2api::ListProcesses())
        if (sm2api::LowerAsciiLetters(p.exeName) == name && SendTerminate(p.pid, name))
            found = true;
    PushPluginString(found ? u"true"_s : u"false"_s);
}

SM2API_EXPORT void osversion(void*, int stringSize, PluginChar* variables, PluginStackEntry** stackTop, void*)
{
    Enter(stringSize, variables, stackTop);
    long major = 0, minor = 0;
    struct utsname u = {};
    if (uname(&u) == 0) {
        char* end = nullptr;
        // A release of "6.8.0-45-generic" gives 6 and 8, as strtol stops at the first character
        // that is no digit. If uname fails, both stay 0.
        major = strtol(u.release, &end, 10);
        if (end && *end == '.')
            minor = strtol(end + 1, nullptr, 10);
    }
    SetVariable(0, QString::number(major));
    SetVariable(1, QString::number(minor));
}

SM2API_EXPORT void SendClickStat(void*, int stringSize, PluginChar* variables, PluginStackEntry** stackTop, void*)
{
    Enter(stringSize, variables, stackTop);
    const QString name = PopPluginString(260);
    const QString base = ServerBaseFromSettings();
    QString url;
    if (!base.isEmpty()) {
        // Trailing slashes go first, since the path appended below brings its own. Without a base
        // the url stays empty.
        QString b = base;
        while (b.endsWith(u'/'))
            b.chop(1);
        url = b + u"/qpx/clickstat.php?proj=SM2"_s;
    }
    qpx::SetAttemptConnectFirst(true);
    qpx::SetClickStatConfig(qpx::kCurrentUserRoot, u"Software\\Sorami2"_s, url);
    // Any name, the empty one included, is posted with the count 1.
    qpx::SendClickStatNow(1, name);
}
