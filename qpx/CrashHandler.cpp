#include "qpx/CrashHandler.h"

#include "qpx/HttpClient.h"
#include "qpx/Log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <exception>
#include <execinfo.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <ucontext.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

extern char** environ;

namespace qpx {

// ---------------------------------------------------------------------------
// State prepared at installation; the signal handler only reads it (and the
// few buffers it fills itself). Everything is plain bytes.

namespace {

constexpr size_t kPathBytes = 4096;
constexpr int kMaxFrames = 15;

char g_folder[kPathBytes];
char g_exe[kPathBytes];
char g_project[256];
char g_versionForName[256];
char g_product[1024];
char g_version[256];
char g_dumpUrl[kPathBytes];
char g_logUrl[kPathBytes];
long g_gmtOffset = 0;
bool g_installed = false;

char g_dumpPath[kPathBytes];
char g_exceptionText[512];
volatile sig_atomic_t g_hasException = 0;
std::atomic<int> g_inHandler{0};

char g_maps[1 << 20];
size_t g_mapsLen = 0;
char g_moduleName[512];

alignas(16) char g_altStack[128 * 1024];

const int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
struct sigaction g_previous[5];

QString g_folderOverride;

void CopyText(char* dst, size_t cap, const QByteArray& src)
{
    const size_t n = std::min(cap - 1, size_t(src.size()));
    memcpy(dst, src.constData(), n);
    dst[n] = 0;
}

// --- async-signal-safe helpers ---------------------------------------------

size_t Len(const char* s)
{
    size_t n = 0;
    while (s[n])
        ++n;
    return n;
}

// A bounded text being built in a fixed buffer.
struct Text {
    char* buf;
    size_t cap;
    size_t n = 0;
    Text(char* b, size_t c) : buf(b), cap(c) { buf[0] = 0; }
    void Add(const char* s, size_t len)
    {
        for (size_t i = 0; i < len && n + 1 < cap; ++i)
            buf[n++] = s[i];
        buf[n] = 0;
    }
    void Add(const char* s) { Add(s, Len(s)); }
    void AddChar(char c) { Add(&c, 1); }
    void AddHex(unsigned long long v, int minDigits)
    {
        char tmp[32];
        int k = 0;
        do {
            tmp[k++] = "0123456789ABCDEF"[v & 15];
            v >>= 4;
        } while (v && k < 32);
        while (k < minDigits && k < 32)
            tmp[k++] = '0';
        while (k)
            AddChar(tmp[--k]);
    }
    void AddDec(long long v)
    {
        char tmp[32];
        int k = 0;
        const bool neg = v < 0;
        unsigned long long u = neg ? 0ULL - (unsigned long long)v : (unsigned long long)v;
        do {
            tmp[k++] = char('0' + u % 10);
            u /= 10;
        } while (u && k < 30);
        if (neg)
            tmp[k++] = '-';
        while (k)
            AddChar(tmp[--k]);
    }
};

void WriteAll(int fd, const char* s, size_t len)
{
    while (len > 0) {
        const ssize_t w = write(fd, s, len);
        if (w < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        s += w;
        len -= size_t(w);
    }
}

void ReadMaps()
{
    g_mapsLen = 0;
    const int fd = open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    while (g_mapsLen < sizeof g_maps - 1) {
        const ssize_t r = read(fd, g_maps + g_mapsLen, sizeof g_maps - 1 - g_mapsLen);
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            break;
        g_mapsLen += size_t(r);
    }
    close(fd);
    g_maps[g_mapsLen] = 0;
}

unsigned long long ParseHex(const char*& p, const char* end)
{
    unsigned long long v = 0;
    while (p < end) {
        const char c = *p;
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else
            break;
        v = (v << 4) | unsigned(d);
        ++p;
    }
    return v;
}

struct Mapping {
    unsigned long long start = 0, end = 0, offset = 0;
    bool exec = false;
    const char* path = nullptr; // not terminated
    size_t pathLen = 0;
    const char* line = nullptr;
    size_t lineLen = 0;
};

// Calls fn for every line of the maps text; stops when fn returns false.
template <class Fn>
void ForEachMapping(Fn fn)
{
    const char* p = g_maps;
    const char* end = g_maps + g_mapsLen;
    while (p < end) {
        const char* lineEnd = p;
        while (lineEnd < end && *lineEnd != '\n')
            ++lineEnd;
        Mapping m;
        m.line = p;
        m.lineLen = size_t(lineEnd - p);
        const char* q = p;
        m.start = ParseHex(q, lineEnd);
        if (q < lineEnd && *q == '-')
            ++q;
        m.end = ParseHex(q, lineEnd);
        while (q < lineEnd && *q == ' ')
            ++q;
        m.exec = (lineEnd - q >= 4) && q[2] == 'x';
        while (q < lineEnd && *q != ' ')
            ++q; // perms
        while (q < lineEnd && *q == ' ')
            ++q;
        m.offset = ParseHex(q, lineEnd);
        for (int field = 0; field < 2; ++field) { // device, inode
            while (q < lineEnd && *q == ' ')
                ++q;
            while (q < lineEnd && *q != ' ')
                ++q;
        }
        while (q < lineEnd && *q == ' ')
            ++q;
        m.path = q;
        m.pathLen = size_t(lineEnd - q);
        if (!fn(m))
            return;
        p = lineEnd + 1;
    }
}

// The file that holds addr: its base name and the offset of addr in it.
bool FindModule(unsigned long long addr, const char** name, size_t* nameLen, unsigned long long* offset)
{
    bool found = false;
    ForEachMapping([&](const Mapping& m) {
        if (addr < m.start || addr >= m.end)
            return true;
        if (m.pathLen == 0 || m.path[0] != '/')
            return false; // anonymous memory, stack, vdso: outside every module
        size_t slash = 0;
        for (size_t i = 0; i < m.pathLen; ++i)
            if (m.path[i] == '/')
                slash = i + 1;
        *name = m.path + slash;
        *nameLen = m.pathLen - slash;
        // " (deleted)" after a replaced file is not part of the name.
        static const char deleted[] = " (deleted)";
        const size_t dl = sizeof deleted - 1;
        if (*nameLen > dl && memcmp(*name + *nameLen - dl, deleted, dl) == 0)
            *nameLen -= dl;
        *offset = addr - m.start + m.offset;
        found = true;
        return false;
    });
    return found;
}

void AddFrameLine(Text& t, unsigned long long addr)
{
    const char* name = nullptr;
    size_t nameLen = 0;
    unsigned long long off = 0;
    if (FindModule(addr, &name, &nameLen, &off)) {
        t.Add(name, nameLen);
        t.Add("!+0x");
        t.AddHex(off, 1);
        t.Add(" [0x");
        t.AddHex(addr, 8);
        t.Add("]\n");
    } else {
        t.Add("(No symbol) [0x");
        t.AddHex(addr, 8);
        t.Add("]\n");
    }
}

const char* SignalName(int sig)
{
    switch (sig) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGFPE: return "SIGFPE";
    case SIGILL: return "SIGILL";
    case SIGABRT: return "SIGABRT";
    default: return "signal";
    }
}

unsigned long long ProgramCounter(void* context)
{
    if (!context)
        return 0;
    auto* uc = static_cast<ucontext_t*>(context);
#if defined(__x86_64__)
    return (unsigned long long)uc->uc_mcontext.gregs[REG_RIP];
#elif defined(__i386__)
    return (unsigned long long)uc->uc_mcontext.gregs[REG_EIP];
#elif defined(__aarch64__)
    return (unsigned long long)uc->uc_mcontext.pc;
#else
    (void)uc;
    return 0;
#endif
}

// Local civil time from the clock and the offset taken at installation.
void LocalTime(int* mon, int* day, int* hour, int* min, int* sec)
{
    struct timespec ts = {};
    clock_gettime(CLOCK_REALTIME, &ts);
    long long t = (long long)ts.tv_sec + g_gmtOffset;
    long long days = t / 86400;
    long long rem = t % 86400;
    if (rem < 0) {
        rem += 86400;
        --days;
    }
    *hour = int(rem / 3600);
    *min = int(rem % 3600 / 60);
    *sec = int(rem % 60);
    // Days since 1970-01-01 to a civil date.
    days += 719468;
    const long long era = (days >= 0 ? days : days - 146096) / 146097;
    const long long doe = days - era * 146097;
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long long mp = (5 * doy + 2) / 153;
    *day = int(doy - (153 * mp + 2) / 5 + 1);
    *mon = int(mp < 10 ? mp + 3 : mp - 9);
}

void DieWithDefault(int sig)
{
    struct sigaction sa = {};
    sa.sa_handler = SIG_DFL;
    sigemptyset(&sa.sa_mask);
    sigaction(sig, &sa, nullptr);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    raise(sig);
    _exit(128 + sig);
}

void OnCrashSignal(int sig, siginfo_t* info, void* context)
{
    if (g_inHandler.exchange(1) != 0) {
        // A second fault (another thread, or inside this handler): just end.
        DieWithDefault(sig);
    }
    const unsigned long long pc = ProgramCounter(context);
    const unsigned long long faultAddr = info ? (unsigned long long)info->si_addr : 0;
    const unsigned int code = unsigned(sig);

    ReadMaps();
    const char* modName = nullptr;
    size_t modLen = 0;
    unsigned long long modOff = 0;
    Text module(g_moduleName, sizeof g_moduleName);
    if (FindModule(pc, &modName, &modLen, &modOff))
        module.Add(modName, modLen);

    // Dump file name.
    int mon, day, hour, min, sec;
    LocalTime(&mon, &day, &hour, &min, &sec);
    Text path(g_dumpPath, sizeof g_dumpPath);
    path.Add(g_folder);
    path.Add("/");
    path.Add(g_project);
    path.Add("_");
    path.Add(g_versionForName);
    path.Add("_Crash_(code_0x");
    path.AddHex(code, 8);
    path.Add("_addr_0x");
    path.AddHex(pc, 8);
    path.Add(")_in_");
    for (size_t i = 0; i < module.n; ++i)
        path.AddChar(module.buf[i] == '.' ? '_' : module.buf[i]);
    const int when[] = {mon, day, hour, min, sec};
    for (int v : when) {
        path.Add("_");
        path.AddDec(v);
    }
    // Always a new file, never through a link: a name that is taken (a
    // dump of the same second, or something planted there) moves on to
    // "_1.dmp", "_2.dmp", ...
    const size_t base = path.n;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        path.n = base;
        path.buf[base] = 0;
        if (attempt > 0) {
            path.Add("_");
            path.AddDec(attempt);
        }
        path.Add(".dmp");
        fd = open(g_dumpPath, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST && errno != ELOOP)
            break;
    }
    if (fd < 0)
        DieWithDefault(sig); // no dump: nothing else happens

    static char out[64 * 1024];
    Text t(out, sizeof out);
    t.Add("QPX crash dump 1\n");
    t.Add("product: ");
    t.Add(g_product);
    t.Add("\nversion: ");
    t.Add(g_version);
    t.Add("\nsignal: ");
    t.AddDec(sig);
    t.Add(" (");
    t.Add(SignalName(sig));
    t.Add(")\nsi_code: ");
    t.AddDec(info ? info->si_code : 0);
    t.Add("\ncode: 0x");
    t.AddHex(code, 8);
    t.Add("\naddress: 0x");
    t.AddHex(pc, 8);
    t.Add("\nfault address: 0x");
    t.AddHex(faultAddr, 8);
    t.Add("\nmodule: ");
    t.Add(g_moduleName);
    t.Add("\npid: ");
    t.AddDec(getpid());
    t.Add("\ncrash: crash in ");
    t.Add(g_moduleName);
    t.Add(" (code: 0x");
    t.AddHex(code, 8);
    t.Add(", address: 0x");
    t.AddHex(pc, 8);
    t.Add(")\n");
    if (g_hasException) {
        t.Add("exception: ");
        t.Add(g_exceptionText);
        t.Add("\n");
    }
    t.Add("\nCallstack:\n");
    // The faulting frame first, then its callers.
    void* frames[64];
    const int count = backtrace(frames, 64);
    int start = -1;
    for (int i = 0; i < count; ++i)
        if ((unsigned long long)frames[i] == pc) {
            start = i;
            break;
        }
    int listed = 0;
    if (start < 0) {
        AddFrameLine(t, pc);
        ++listed;
        start = count; // the handler's own frames are of no interest
    }
    for (int i = start; i < count && listed < kMaxFrames; ++i, ++listed)
        AddFrameLine(t, (unsigned long long)frames[i]);
    t.Add("\nModules:\n");
    WriteAll(fd, t.buf, t.n);
    ForEachMapping([&](const Mapping& m) {
        if (m.exec && m.pathLen > 0) {
            WriteAll(fd, m.line, m.lineLen);
            WriteAll(fd, "\n", 1);
        }
        return true;
    });
    const bool written = fsync(fd) == 0 || errno == EINVAL;
    close(fd);
    (void)written;

    // Run the program again to upload the dump and tell the user.
    if (g_exe[0]) {
        char* argv[] = {g_exe, const_cast<char*>(kCrashUploadArgument), g_dumpPath, g_product, g_version,
                        g_dumpUrl, g_logUrl, nullptr};
        const pid_t child = _Fork();
        if (child == 0) {
            // A fresh process group, so that the crash of its parent's group
            // (a terminal's job) does not take it along.
            setpgid(0, 0);
            execve(g_exe, argv, environ);
            _exit(127);
        }
    }
    DieWithDefault(sig);
}

void OnTerminate()
{
    // Normal context: the exception's text can be taken here.
    if (std::exception_ptr ep = std::current_exception()) {
        QByteArray what = "uncaught exception";
        try {
            std::rethrow_exception(ep);
        } catch (const std::exception& e) {
            what = QByteArray("uncaught exception: ") + e.what();
        } catch (...) {
            what = "uncaught exception of unknown type";
        }
        what.replace('\n', ' ');
        CopyText(g_exceptionText, sizeof g_exceptionText, what);
    } else {
        CopyText(g_exceptionText, sizeof g_exceptionText, "terminate called without an active exception");
    }
    g_hasException = 1;
    std::abort();
}

QByteArray VersionForName(QString v)
{
    v.replace(u'.', u'_').replace(u',', u'_');
    return v.toUtf8();
}

} // namespace

void SetCrashDumpFolder(const QString& folder) { g_folderOverride = folder; }

bool InstallCrashHandler(const QString& product, const QString& project, const QString& version,
                         const QString& dumpUrl, const QString& logUrl)
{
    if (product.isEmpty() || version.isEmpty())
        return false;
    CopyText(g_product, sizeof g_product, product.toUtf8());
    CopyText(g_project, sizeof g_project, project.toUtf8());
    CopyText(g_version, sizeof g_version, version.toUtf8());
    CopyText(g_versionForName, sizeof g_versionForName, VersionForName(version));
    CopyText(g_dumpUrl, sizeof g_dumpUrl, dumpUrl.toUtf8());
    CopyText(g_logUrl, sizeof g_logUrl, logUrl.toUtf8());

    QString folder;
    if (!g_folderOverride.isEmpty() && QFileInfo(g_folderOverride).isDir()) {
        folder = g_folderOverride;
    } else {
        const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
        folder = (!desktop.isEmpty() && QFileInfo(desktop).isDir()) ? desktop : QDir::tempPath();
    }
    CopyText(g_folder, sizeof g_folder, QDir::cleanPath(folder).toUtf8());

    const ssize_t n = readlink("/proc/self/exe", g_exe, sizeof g_exe - 1);
    g_exe[n > 0 ? n : 0] = 0;

    const time_t now = time(nullptr);
    struct tm local = {};
    localtime_r(&now, &local);
    g_gmtOffset = local.tm_gmtoff;

    // backtrace() loads its unwinder on first use; do that here, not in the handler.
    void* warm[4];
    backtrace(warm, 4);

    stack_t ss = {};
    ss.ss_sp = g_altStack;
    ss.ss_size = sizeof g_altStack;
    sigaltstack(&ss, nullptr);

    for (size_t i = 0; i < std::size(kSignals); ++i) {
        struct sigaction sa = {};
        sa.sa_sigaction = &OnCrashSignal;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = SA_SIGINFO | SA_ONSTACK;
        sigaction(kSignals[i], &sa, g_installed ? nullptr : &g_previous[i]);
    }
    std::set_terminate(&OnTerminate);
    g_installed = true;
    return true;
}

// ---------------------------------------------------------------------------
// The upload process.

QString CrashDumpFileName(const QString& project, const QString& version, quint32 code, quint64 address,
                          const QString& module, const QDateTime& local)
{
    QString m = module;
    m.replace(u'.', u'_');
    QString v = version;
    v.replace(u'.', u'_').replace(u',', u'_');
    return u"%1_%2_Crash_(code_0x%3_addr_0x%4)_in_%5_%6_%7_%8_%9_%10.dmp"_s
        .arg(project, v, u"%1"_s.arg(code, 8, 16, QLatin1Char('0')).toUpper(),
             u"%1"_s.arg(address, 8, 16, QLatin1Char('0')).toUpper(), m)
        .arg(local.date().month())
        .arg(local.date().day())
        .arg(local.time().hour())
        .arg(local.time().minute())
        .arg(local.time().second());
}

QString CrashText(const QString& module, quint32 code, quint64 address)
{
    return u"crash in %1 (code: 0x%2, address: 0x%3)"_s
        .arg(module, u"%1"_s.arg(code, 8, 16, QLatin1Char('0')).toUpper(),
             u"%1"_s.arg(address, 8, 16, QLatin1Char('0')).toUpper());
}

QString AddCallStackHeader(const QString& text) { return u"\n\nCallstack:\n"_s + text; }

CrashUploadOutcome UploadCrashDump(const QString& dumpPath, const QString& product, const QString& version,
                                   const QString& dumpUrl, const QString& logUrl, const QString& module)
{
    CrashUploadOutcome out;
    // What the crashed process wrote: its crash line, address and stack.
    QString crashText, address, stack;
    {
        QFile f(dumpPath);
        if (f.open(QIODevice::ReadOnly)) {
            const QString dump = QString::fromUtf8(f.read(1 << 20));
            const QStringList lines = dump.split(u'\n');
            bool inStack = false;
            for (const QString& line : lines) {
                if (inStack) {
                    if (line.isEmpty())
                        break;
                    stack += line + u'\n';
                } else if (line.startsWith(u"crash: ")) {
                    crashText = line.mid(7);
                } else if (line.startsWith(u"address: ")) {
                    address = line.mid(9);
                } else if (line == u"Callstack:") {
                    inStack = true;
                }
            }
        }
    }
    const QString stackText = AddCallStackHeader(stack);

    if (!dumpUrl.isEmpty()) {
        QString host, path;
        quint16 port = 0;
        bool secure = false;
        if (HttpClient::CrackUrl(dumpUrl, &host, &path, &port, &secure)) {
            const int q = path.indexOf(u'?');
            if (q >= 0)
                path.truncate(q);
            FieldMap fields;
            const int proj = dumpUrl.indexOf(u"proj="_s);
            if (proj > 0)
                fields[u"proj"_s] = dumpUrl.mid(proj + 5);
            out.uploaded = UploadFileMultipart(fields, host, path, port, dumpPath, u"UPLOADFILE"_s,
                                               QString(), secure);
        }
    }

    if (!logUrl.isEmpty()) {
        SendLog(logUrl, module, version, address, 0,
                u"CRASH"_s, crashText, (out.uploaded ? dumpPath : QString()) + u'\n' + stackText);
        out.reported = true;
    }

    out.boxText = product + u"에서 크래시 오류가 발생하였습니다.\n불편을 드려 죄송합니다.\n\n"_s + crashText;
    if (out.uploaded) {
        QFile::remove(dumpPath);
        out.boxText += u"\n\n오류정보를 로그서버에 전송하였습니다.\n프로그램을 다시 시작하시기 바랍니다.\n감사합니다."_s;
    } else {
        out.boxText += stackText + u'\n' + u"\n\n크래시 미니덤프파일(dmp)을 생성하였습니다.\n"_s + dumpPath
                       + u"\n\n"_s
                       + u"이 파일을 개발담당자에게 보내주시면 오류 해결에 도움이 될 것입니다.\n프로그램을 다시 시작하시기 바랍니다.\n감사합니다."_s;
    }
    out.caption = product + u" 크래시오류 알림!"_s;
    return out;
}

bool HandleCrashUploadArgument(int argc, char** argv, const CrashMessageBox& showBox)
{
    if (argc < 2 || !argv || !argv[1] || strcmp(argv[1], kCrashUploadArgument) != 0)
        return false;
    auto arg = [&](int i) { return i < argc && argv[i] ? QString::fromUtf8(argv[i]) : QString(); };
    const QString dumpPath = arg(2);
    const QString module = QFileInfo(QString::fromLocal8Bit(argv[0] ? argv[0] : "")).fileName();
    if (dumpPath.isEmpty() || !QFileInfo(dumpPath).isFile())
        return true; // nothing to do, and nothing else to run either
    const CrashUploadOutcome o = UploadCrashDump(dumpPath, arg(3), arg(4), arg(5), arg(6), module);
    if (showBox)
        showBox(o.boxText, o.caption);
    return true;
}

} // namespace qpx
