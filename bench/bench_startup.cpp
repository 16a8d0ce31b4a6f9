// Start-up time: from starting the program to its login window.
//
// Each iteration starts a fresh process (this program again, with --child)
// offscreen, with a private home that holds one user. The child runs the
// program's start-up as main() does; when the start-up reaches the login,
// it shows the program's login window and ends as soon as it is up. The time is the whole process run, from exec to
// exit, so it holds loading, Qt, the settings, the counters and the
// single-instance lock. Target: well under one second.
//
// BM_StartupInProcess measures the start-up alone, in this process.

#include "DB/SMDao.h"
#include "screens/login/DlgLogin.h"
#include "app/MessageBoxService.h"
#include "core/Crypto.h"
#include "app/ShellRegistry.h"
#include "app/SoramiApp.h"
#include "core/AppServices.h"

#include <QApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <cstring>

using namespace Qt::Literals::StringLiterals;

namespace {

QString g_self;
QTemporaryDir* g_home = nullptr;

QProcessEnvironment ChildEnvironment()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QString root = g_home->path();
    env.insert(u"HOME"_s, root);
    env.insert(u"XDG_CONFIG_HOME"_s, root + u"/.config"_s);
    env.insert(u"XDG_DATA_HOME"_s, root + u"/.local/share"_s);
    env.insert(u"XDG_CACHE_HOME"_s, root + u"/.cache"_s);
    env.insert(u"XDG_RUNTIME_DIR"_s, root);
    env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    return env;
}

// The login window of the child: shown, then the start-up ends.
bool g_loginShown = false;

bool ShowLoginAndStop(int fillIn)
{
    sorami::screens::CDlgLogin login(fillIn, nullptr);
    QTimer::singleShot(0, &login, [&login] {
        g_loginShown = login.isVisible() && login.entries().size() == 1;
        login.EndDialog(sorami::IDCANCEL);
    });
    login.DoModal();
    return false;
}

// Answers every box of the set-up with yes/OK, without a window.
class QuietBoxes : public sorami::IMessageBoxService {
public:
    int Show(const QString&, const QString&, unsigned type) override
    {
        return (type & 0xF) == sorami::MB_YESNO ? sorami::IDYES : sorami::IDOK;
    }
};

int RunChild(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(u"Sorami2"_s);
    sorami::app::InstallAppServices();
    sorami::app::ShellRegistry().login = ShowLoginAndStop;
    sorami::app::CSoramiApp& theApp = sorami::app::TheApp();
    theApp.installCrashHandler = true;
    const bool started = theApp.InitInstance();
    theApp.ExitInstance();
    return (!started && g_loginShown) ? 0 : 1;
}

void BM_StartupToLoginWindow(benchmark::State& state)
{
    const QProcessEnvironment env = ChildEnvironment();
    for (auto _ : state) {
        QProcess child;
        child.setProcessEnvironment(env);
        child.start(g_self, {u"--child"_s});
        if (!child.waitForFinished(10000) || child.exitCode() != 0) {
            state.SkipWithError("the program did not stop at its login window");
            break;
        }
    }
}
BENCHMARK(BM_StartupToLoginWindow)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

void BM_StartupInProcess(benchmark::State& state)
{
    int calls = 0;
    sorami::app::ShellRegistry().login = [&calls](int) {
        ++calls;
        return false;
    };
    sorami::app::TheApp().installCrashHandler = false;
    for (auto _ : state) {
        sorami::app::TheApp().InitInstance();
        sorami::app::TheApp().ExitInstance();
    }
    if (calls != int(state.iterations()))
        state.SkipWithError("the start-up did not reach the login");
}
BENCHMARK(BM_StartupInProcess)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--child") == 0)
        return RunChild(argc, argv);

    QTemporaryDir home;
    g_home = &home;
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + u"/.config"_s).toLocal8Bit());
    qputenv("XDG_DATA_HOME", (home.path() + u"/.local/share"_s).toLocal8Bit());
    qputenv("XDG_RUNTIME_DIR", home.path().toLocal8Bit());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    g_self = QCoreApplication::applicationFilePath();
    sorami::app::InstallAppServices();
    QuietBoxes quiet;
    sorami::SetMessageBoxService(&quiet);
    // One user, so that the login window opens on its user list.
    if (!GetDB()->CreateUserDb(u"bench"_s, sorami::HashPassword(u"1234"_s), false))
        return 1;
    GetDB()->Close();

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
