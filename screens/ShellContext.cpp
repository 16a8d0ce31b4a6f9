#include "screens/ShellContext.h"

#include "core/AppServices.h"
#include "core/Utility.h"

#include <QCursor>
#include <QDesktopServices>
#include <QFileDialog>
#include <QMenu>

namespace sorami::screens {

namespace {
ShellContext* g_context = nullptr;

ShellContext& BuiltIn()
{
    static ShellContext context;
    return context;
}
} // namespace

ShellContext::~ShellContext()
{
    if (g_context == this)
        g_context = nullptr;
}

QWidget* ShellContext::MainWindow() { return nullptr; }
bool ShellContext::ShowPanel(int) { return false; }
int ShellContext::CurrentPanelIndex() { return -1; }
CPanel* ShellContext::CurrentPanel() { return nullptr; }
void ShellContext::PostPanelRefresh() {}
void ShellContext::RequestStatusRefresh() { sorami::RequestStatusRefresh(); }
void ShellContext::PostCommand(int) {}

bool ShellContext::OpenUrl(const QUrl& url) { return QDesktopServices::openUrl(url); }

bool ShellContext::PickFolder(QWidget* owner, const QString& caption, QString& folder)
{
    const QString chosen = QFileDialog::getExistingDirectory(owner, caption, folder);
    if (chosen.isEmpty())
        return false;
    folder = chosen;
    return true;
}

int ShellContext::PopupMenu(QWidget* owner, const QStringList& texts)
{
    QMenu menu(owner);
    for (int i = 0; i < texts.size(); ++i) {
        if (texts[i].isEmpty()) {
            menu.addSeparator();
            continue;
        }
        // User texts show as typed: "&" is no mnemonic here.
        QString text = texts[i];
        menu.addAction(text.replace(u'&', QStringLiteral("&&")))->setData(i);
    }
    QAction* picked = menu.exec(QCursor::pos());
    return picked ? picked->data().toInt() : -1;
}

void ShellContext::NotAvailableYet(const QString& what)
{
    ShowMessageBox(QStringLiteral("%1 화면은 이 버전에서 아직 사용할 수 없습니다.").arg(what),
                   QStringLiteral("소라미2"), MB_OK | MB_ICONINFORMATION);
}

ShellContext& Shell() { return g_context ? *g_context : BuiltIn(); }

void OpenDataFolderOrTell(const QString& folder)
{
    if (!Shell().OpenUrl(QUrl::fromLocalFile(folder)))
        AppMessageBox(QStringLiteral("데이타 폴더를 열 수 없습니다.\n\n") + folder
                          + QStringLiteral("\n\n폴더를 여는 프로그램(파일 관리자)이 없거나 실행되지 않았습니다. 위 폴더를 직접 열어 보세요."),
                      MB_OK | MB_ICONWARNING);
}

void SetShellContext(ShellContext* context) { g_context = context; }

ScopedShellContext::ScopedShellContext(ShellContext& context) : m_previous(g_context) { g_context = &context; }

ScopedShellContext::~ScopedShellContext() { g_context = m_previous; }

} // namespace sorami::screens
