#include "app/SoramiApp.h"

#include "app/MainFrame.h"
#include "app/ShellRegistry.h"
#include "DB/SMDao.h"
#include "DB/UserFiles.h"
#include "core/AppServices.h"
#include "core/DataFolder.h"
#include "core/Registry.h"
#include "core/Settings.h"
#include "platform/EnvironmentProbes.h"
#include "qpx/ClickStat.h"
#include "qpx/Config.h"
#include "qpx/CrashHandler.h"
#include "qpx/HttpClient.h"
#include "qpx/Log.h"
#include "screens/ShellContext.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

static void InitProgramIconResource()
{
    Q_INIT_RESOURCE(ProgramIcon);
}

namespace sorami::app {

namespace {
int g_lockFd = -1;
} // namespace

void SetApplicationIdentity()
{
    QCoreApplication::setApplicationName(QString::fromLatin1(kApplicationName));
    QGuiApplication::setDesktopFileName(u"sorami"_s);
    // The icon installed with the program (data/sorami.svg), built in.
    InitProgramIconResource();
    QGuiApplication::setWindowIcon(QIcon(u":/sorami/sorami.svg"_s));
    UseIconTheme();
}

void UseIconTheme()
{
    // Outside a desktop session no theme is named (or only the bare
    // "hicolor"): Breeze's icons stand in for the missing ones.
    if (QIcon::fallbackThemeName().isEmpty() || QIcon::fallbackThemeName() == u"hicolor")
        QIcon::setFallbackThemeName(u"breeze"_s);
}

CSoramiApp& TheApp()
{
    static CSoramiApp app;
    return app;
}

CSoramiApp::CSoramiApp() = default;
CSoramiApp::~CSoramiApp() = default;

QString SingleInstanceLockPath(const QString& name)
{
    // The user's runtime folder, else the user's data folder: never a
    // folder that another user could fill with a lock of their own.
    QString dir = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (dir.isEmpty() || !QFileInfo(dir).isDir())
        dir = GetDataFilePath();
    return dir + u"/Sorami2-"_s + name + u".lock"_s;
}

bool CheckSingleInstance(const QString& name)
{
    if (g_lockFd >= 0)
        return true; // this process holds it already
    const QByteArray path = QFile::encodeName(SingleInstanceLockPath(name));
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return true;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const bool held = (errno == EWOULDBLOCK);
        ::close(fd);
        return !held;
    }
    g_lockFd = fd;
    return true;
}

void ReleaseSingleInstance()
{
    if (g_lockFd >= 0) {
        ::close(g_lockFd);
        g_lockFd = -1;
    }
}

namespace {

const QLocale kKorean(QLocale::Korean, QLocale::SouthKorea);

// The words of Qt's file pickers that Qt's Korean translation lacks (the
// kind of a folder, a drive and a link in the list of files).
class FilePickerWords : public QTranslator {
public:
    using QTranslator::QTranslator;
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* source, const char* disambiguation, int n) const override
    {
        Q_UNUSED(disambiguation);
        Q_UNUSED(n);
        if (qstrcmp(context, "QAbstractFileIconProvider") != 0)
            return {};
        if (qstrcmp(source, "Folder") == 0)
            return u"폴더"_s;
        if (qstrcmp(source, "Drive") == 0)
            return u"드라이브"_s;
        if (qstrcmp(source, "Alias") == 0 || qstrcmp(source, "Shortcut") == 0)
            return u"바로 가기"_s;
        return {};
    }
};

} // namespace

void UseKoreanLocale()
{
    // Qt reads the system locale from the environment the first time it is
    // asked for, and keeps it: asked now, with the time category set to
    // Korean, it keeps Korean dates. The environment goes back as it was
    // before the application object hands it to the C library.
    const char* names[] = {"LC_ALL", "LC_TIME"};
    QByteArray saved[2];
    bool set[2];
    for (int i = 0; i < 2; ++i) {
        set[i] = qEnvironmentVariableIsSet(names[i]);
        saved[i] = qgetenv(names[i]);
    }
    qunsetenv("LC_ALL");
    qputenv("LC_TIME", "ko_KR.UTF-8");
    (void)QLocale::system();
    for (int i = 0; i < 2; ++i) {
        if (set[i])
            qputenv(names[i], saved[i]);
        else
            qunsetenv(names[i]);
    }
    // After that: setting the default reads the system locale too.
    QLocale::setDefault(kKorean);
}

bool LoadQtTranslations()
{
    // The program speaks Korean whatever the machine's locale.
    QLocale::setDefault(kKorean);
    static QTranslator* translator = nullptr;
    if (translator)
        return true;
    static bool wordsInstalled = false;
    if (!wordsInstalled) {
        wordsInstalled = true;
        QCoreApplication::installTranslator(new FilePickerWords(QCoreApplication::instance()));
    }
    auto* t = new QTranslator(QCoreApplication::instance());
    if (!t->load(u"qtbase_ko"_s, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete t;
        return false;
    }
    QCoreApplication::installTranslator(t);
    translator = t;
    return true;
}

QString BuildEnvironmentText()
{
    return u"%1 %2 IsWow64=(%3) USBMode=(%4) IsAdmin=(%5) IsUAC=(%6)"_s
        .arg(qpx::GetWindowsVersionName(), qpx::GetIEVersionName())
        .arg(qpx::IsWow64() ? 1 : 0)
        .arg(IsUsbMode() ? 1 : 0)
        .arg(qpx::IsAdministrator() ? 1 : 0)
        .arg(qpx::IsUACEnabled() ? 1 : 0);
}

void ConfigureCounters()
{
    // The web server and the mobile-entry service come from the settings
    // (empty: nothing is sent). Everything that posts is configured after this.
    qpx::SetServerBaseAddress(serverAddress.Get().trimmed());
    qpx::SetMobileServiceAddress(mobileAddress.Get().trimmed());
    qpx::SetClickStatConfig(qpx::kCurrentUserRoot, u"Software\\Sorami2\\ClickStat"_s,
                            qpx::ServerUrl(u"qpx/clickstat.php?proj=SM2"_s));
}

bool CSoramiApp::InitInstance()
{
    // 0. Qt's own dialogs in Korean.
    LoadQtTranslations();

    // 1-2. Probes and the environment text of error reports.
    qpx::g_EnvironmentText = BuildEnvironmentText();

    // 3. One copy at a time.
    if (bOneInstance.IsOn() && !CheckSingleInstance(QString::fromLatin1(kSingleInstanceName))) {
        ShowMessageBox(u"소라미가 이미 실행되어 있습니다!!"_s, u"소라미2"_s, MB_OK);
        return false;
    }

    // 4-5. Usage counters and the crash handler.
    ConfigureCounters();
    if (installCrashHandler) {
        qpx::InstallCrashHandler(u"소라미2"_s, u"SM2"_s, qpx::g_AppVersion,
                                 qpx::ServerUrl(u"qpx/upload_dump.php?proj=SM2"_s),
                                 qpx::ServerUrl(u"qpx/logging.php?proj=SM2"_s));
    }

    // 11. The network library (sockets).
    qpx::InitNetwork();

    // 12-13. The update check (the update feature's).
    if (const auto update = ShellRegistry().update; update && update())
        return false; // the setup was started: the program ends

    // 14. The daily count.
    DailyCount();

    // 16. Login.
    const auto login = ShellRegistry().login;
    if (!login) {
        screens::Shell().NotAvailableYet(u"로그인"_s);
        return false;
    }
    if (!login(1))
        return false;

    // 17-18. The main frame, placed where it was left.
    m_frame = std::make_unique<CMainFrame>();
    appLook = m_frame->appLook();
    m_frame->RestorePlacementAndShow();
    return true;
}

void CSoramiApp::DailyCount()
{
    const int day = Today().dayOfYear();
    if (int(GetAppRegInt(u"log"_s, 0)) == day)
        return;
    SetAppRegInt(u"log"_s, quint32(day));
    const QString url = qpx::ServerUrl(u"sm2/sm2_count.php"_s);
    if (!url.isEmpty()) {
        qpx::HttpClient client(url);
        client.Request(nullptr, nullptr);
    }
    const QString version = qpx::g_AppVersion;
    qpx::ClickStat(u"version."_s + version.mid(version.lastIndexOf(QLatin1Char('.')) + 1)).Send(1);
    if (IsUsbMode())
        qpx::ClickStat(u"version.usbmode"_s).Increment();
}

int CSoramiApp::ExitInstance()
{
    m_frame.reset();
    // Nothing to back up when no ledger was ever opened.
    if (!g_CurrentUserId.isEmpty())
        ::BackupUserDb();
    return 0;
}

} // namespace sorami::app
