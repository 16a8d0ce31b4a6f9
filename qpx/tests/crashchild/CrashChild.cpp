// A program that crashes on purpose, for the crash handler's tests.
//   qpx_crash_child <mode> <dumpUrl|-> <logUrl|-> <dumpFolder|->
// mode: segv, abort, fpe, ill, bus, exception, deep, anon.
// Run again by the handler with the upload argument, it uploads the dump and
// writes the message box's caption and text to $QPX_TEST_BOX_FILE (after
// the upload and the log request have been answered).

#include "qpx/CrashHandler.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QSaveFile>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <sys/mman.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace {
volatile int g_zero = 0;
volatile int g_seven = 7;

[[gnu::noinline]] int Deep(int n)
{
    if (n == 0) {
        volatile int* p = nullptr;
        return *p;
    }
    return Deep(n - 1) + g_zero;
}

QString Arg(int argc, char** argv, int i)
{
    if (i >= argc || strcmp(argv[i], "-") == 0)
        return {};
    return QString::fromUtf8(argv[i]);
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (qpx::HandleCrashUploadArgument(argc, argv, [](const QString& text, const QString& caption) {
            // Put in place whole, so that the test reads it once it is there.
            QSaveFile f(qEnvironmentVariable("QPX_TEST_BOX_FILE"));
            if (f.open(QIODevice::WriteOnly)) {
                f.write((caption + u'\n' + text).toUtf8());
                f.commit();
            }
        }))
        return 0;
    if (argc < 5)
        return 2;
    const QString mode = QString::fromUtf8(argv[1]);
    if (!Arg(argc, argv, 4).isEmpty())
        qpx::SetCrashDumpFolder(Arg(argc, argv, 4));
    if (!qpx::InstallCrashHandler(u"소라미2"_s, u"SM2"_s, u"2.3.0.90"_s,
                                  Arg(argc, argv, 2), Arg(argc, argv, 3)))
        return 3;
    if (mode == u"segv") {
        volatile int* p = nullptr;
        *p = 1;
    } else if (mode == u"abort") {
        std::abort();
    } else if (mode == u"fpe") {
        volatile int r = g_seven / g_zero;
        (void)r;
    } else if (mode == u"ill") {
        __builtin_trap();
    } else if (mode == u"bus") {
        const char* tmp = getenv("TMPDIR");
        QByteArray path = QByteArray(tmp ? tmp : "/tmp") + "/qpx-bus-XXXXXX";
        const int fd = mkstemp(path.data());
        unlink(path.constData());
        auto* p = static_cast<volatile char*>(mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0));
        p[0] = 1; // the file is empty: SIGBUS
    } else if (mode == u"exception") {
        throw std::runtime_error("test failure in the ledger");
    } else if (mode == u"deep") {
        return Deep(30);
    } else if (mode == u"anon") {
        void* page = mmap(nullptr, 4096, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        reinterpret_cast<void (*)()>(page)();
    }
    return 0;
}
