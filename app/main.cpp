/*
 * Runs the process from locale set-up to exit code: Qt and the services are prepared first, a
 * crash-upload start ends early, and otherwise the application object brackets the event loop.
 */
#include "app/MessageBoxService.h"
#include "app/SoramiApp.h"
#include "core/AppServices.h"
#include "qpx/CrashHandler.h"

#include <QApplication>

int main(int argc, char** argv)
{
    sorami::app::UseKoreanLocale();
    QApplication app(argc, argv);
    sorami::app::SetApplicationIdentity();
    // A message box or login closed during start-up would otherwise count as the last window and
    // request a quit.
    QApplication::setQuitOnLastWindowClosed(false);
    sorami::app::InstallAppServices();
    sorami::app::LoadQtTranslations();

    // Started again by the crash handler: upload the dump, tell the user, end.
    if (qpx::HandleCrashUploadArgument(argc, argv, [](const QString& text, const QString& caption) {
            sorami::ShowMessageBox(text, caption, sorami::MB_OK | sorami::MB_ICONERROR);
        }))
        return 0;

    sorami::app::CSoramiApp& theApp = sorami::app::TheApp();
    if (!theApp.InitInstance())
        return theApp.ExitInstance();
    // Connected only now, so windows closed during InitInstance cannot trigger it.
    QObject::connect(&app, &QApplication::lastWindowClosed, &app, &QApplication::quit);
    app.exec();
    // The exit code comes from here; the value exec() returns is dropped.
    return theApp.ExitInstance();
}
