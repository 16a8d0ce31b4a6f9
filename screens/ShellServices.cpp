#include "screens/ShellServices.h"

#include "core/AppServices.h"

#include <QCursor>
#include <QDesktopServices>
#include <QFileDialog>
#include <QMenu>

namespace sorami::app {

namespace {
std::function<bool(const QUrl&)> g_shellOpen;
std::function<bool(QWidget*, const QString&, QString&)> g_folderPicker;
std::function<int(QWidget*, const QStringList&)> g_popupMenu;
std::function<bool(QWidget*, bool, const QString&, QString&)> g_filePicker;
} // namespace

ShellDialogs& GetShellDialogs()
{
    static ShellDialogs dialogs;
    return dialogs;
}

void ShowNotAvailableYet(const QString& what)
{
    ShowMessageBox(QStringLiteral("%1 화면은 이 버전에서 아직 사용할 수 없습니다.").arg(what),
                   QStringLiteral("소라미2"), MB_OK | MB_ICONINFORMATION);
}

void SetShellOpenHandler(std::function<bool(const QUrl&)> handler) { g_shellOpen = std::move(handler); }

bool ShellOpen(const QUrl& url)
{
    if (g_shellOpen)
        return g_shellOpen(url);
    return QDesktopServices::openUrl(url);
}

void SetFolderPicker(std::function<bool(QWidget*, const QString&, QString&)> picker)
{
    g_folderPicker = std::move(picker);
}

bool PickFolder(QWidget* owner, const QString& caption, QString& folder)
{
    if (g_folderPicker)
        return g_folderPicker(owner, caption, folder);
    const QString chosen = QFileDialog::getExistingDirectory(owner, caption, folder);
    if (chosen.isEmpty())
        return false;
    folder = chosen;
    return true;
}

void SetFilePicker(std::function<bool(QWidget*, bool, const QString&, QString&)> picker)
{
    g_filePicker = std::move(picker);
}

bool PickFile(QWidget* owner, bool save, const QString& filter, QString& path)
{
    if (g_filePicker)
        return g_filePicker(owner, save, filter, path);
    const QString chosen = save ? QFileDialog::getSaveFileName(owner, QString(), path, filter)
                                : QFileDialog::getOpenFileName(owner, QString(), path, filter);
    if (chosen.isEmpty())
        return false;
    path = chosen;
    return true;
}

void SetPopupMenuHandler(std::function<int(QWidget*, const QStringList&)> handler)
{
    g_popupMenu = std::move(handler);
}

int ShowPopupMenu(QWidget* owner, const QStringList& texts)
{
    if (g_popupMenu)
        return g_popupMenu(owner, texts);
    QMenu menu(owner);
    for (int i = 0; i < texts.size(); ++i)
        menu.addAction(texts[i])->setData(i);
    QAction* picked = menu.exec(QCursor::pos());
    return picked ? picked->data().toInt() : -1;
}

} // namespace sorami::app
