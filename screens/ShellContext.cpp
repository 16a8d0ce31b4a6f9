/*
 * Gives the screens one place to reach the shell: Shell() returns the installed ShellContext, or a
 * built-in one when none is installed. The base class answers the shell-specific calls with
 * "nothing there" values, while links, the folder picker, popup menus and messages work without a
 * main window. Popup menus block until the user picks or dismisses them; one with column breaks is
 * drawn by ColumnMenu, the others by QMenu. ScopedShellContext installs a context for a scope and
 * then puts the earlier one back.
 */
#include "screens/ShellContext.h"

#include "core/AppServices.h"
#include "core/Utility.h"

#include <QCursor>
#include <QDesktopServices>
#include <QFileDialog>
#include <QEventLoop>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace sorami::screens {

namespace {
// Not owned. Null means that Shell() answers with the built-in context.
ShellContext* g_context = nullptr;

ShellContext& BuiltIn()
{
    // Made on first use and kept until the program ends, so the reference from Shell() stays good.
    static ShellContext context;
    return context;
}

// A menu laid out in columns: a popup frame with one column of flat buttons
// per column of entries. Runs its own event loop until a pick or a click
// outside (which closes it, as a popup does).
class ColumnMenu : public QFrame {
public:
    ColumnMenu(QWidget* owner, const QList<PopupMenuEntry>& entries) : QFrame(owner, Qt::Popup)
    {
        setFrameStyle(QFrame::Panel | QFrame::Raised);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(2, 2, 2, 2);
        row->setSpacing(2);
        QVBoxLayout* column = nullptr;
        for (const PopupMenuEntry& e : entries) {
            // The first entry opens a column even without a break. Three entries with a break on
            // the third give columns of two and one.
            if (!column || e.columnBreak) {
                // The stretch below the last button keeps a short column's buttons at the top.
                if (column)
                    column->addStretch(1);
                column = new QVBoxLayout;
                column->setSpacing(0);
                row->addLayout(column);
            }
            auto* b = new QPushButton(e.text, this); // "&" marks the access key, as in a menu
            b->setFlat(true);
            b->setAutoDefault(false);
            b->setStyleSheet(u"text-align: left; padding: 2px 8px;"_s);
            // Id 0 cannot be picked, because exec() returns 0 for "nothing picked".
            b->setEnabled(!e.grayed && e.id != 0);
            if (e.highlighted) {
                QFont f = b->font();
                f.setBold(true);
                b->setFont(f);
            }
            const int id = e.id;
            // close() hides the frame, and hideEvent() then ends the loop in exec(), which returns
            // m_picked.
            connect(b, &QPushButton::clicked, this, [this, id] {
                m_picked = id;
                close();
            });
            column->addWidget(b);
        }
        if (column)
            column->addStretch(1);
    }
    int exec(const QPoint& at)
    {
        adjustSize();
        QRect r(at, sizeHint());
        // Keeps the menu on the screen that holds the point; with no screen there, the position is
        // left as asked. With a right edge of 1919, a menu 200 wide asked for at x 1900 would end
        // at 2099 and is moved to start at 1720.
        if (QScreen* s = QGuiApplication::screenAt(at)) {
            const QRect avail = s->availableGeometry();
            if (r.right() > avail.right())
                r.moveRight(avail.right());
            if (r.bottom() > avail.bottom())
                r.moveBottom(avail.bottom());
            // Left and top are corrected last, so a menu larger than the screen shows its top left
            // corner and is cut at the other end.
            if (r.left() < avail.left())
                r.moveLeft(avail.left());
            if (r.top() < avail.top())
                r.moveTop(avail.top());
        }
        move(r.topLeft());
        QEventLoop loop;
        // hideEvent() needs the loop to end it. The loop is a local, so the pointer is cleared
        // again before this function returns.
        m_loop = &loop;
        show();
        loop.exec();
        m_loop = nullptr;
        return m_picked;
    }

protected:
    // However the frame is hidden, the wait ends; without a pick m_picked is still 0.
    void hideEvent(QHideEvent* e) override
    {
        QFrame::hideEvent(e);
        if (m_loop)
            m_loop->quit();
    }

private:
    int m_picked = 0;
    QEventLoop* m_loop = nullptr;
};
} // namespace

ShellContext::~ShellContext()
{
    // Only the installed context clears the pointer; the end of another one leaves the installed
    // one in place.
    if (g_context == this)
        g_context = nullptr;
}

QWidget* ShellContext::MainWindow() { return nullptr; }
bool ShellContext::ShowPanel(PanelId) { return false; }
PanelId ShellContext::CurrentPanelId() { return PanelId::None; }
CPanel* ShellContext::CurrentPanel() { return nullptr; }
void ShellContext::PostCommand(int) {}
void ShellContext::RunCommand(int) {}
void ShellContext::SetTitleSuffix(const QString&) {}
// The callback is not run here, so a caller cannot count on it without a real shell.
void ShellContext::LogOutThenLogIn(const std::function<void()>&) {}

bool ShellContext::OpenUrl(const QUrl& url) { return QDesktopServices::openUrl(url); }

bool ShellContext::PickFolder(QWidget* owner, const QString& caption, QString& folder)
{
    // The dialog opens at the folder passed in, which changes only when the user chooses one.
    const QString chosen = QFileDialog::getExistingDirectory(owner, caption, folder);
    if (chosen.isEmpty())
        return false;
    folder = chosen;
    return true;
}

// Returns the index into texts, or -1 when dismissed. Separators count: for "A", "", "B" a pick of
// B returns 2.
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
        menu.addAction(text.replace(u'&', u"&&"_s))->setData(i);
    }
    QAction* picked = menu.exec(QCursor::pos());
    return picked ? picked->data().toInt() : -1;
}

int ShellContext::PopupMenuAt(QWidget* owner, const QList<PopupMenuEntry>& entries, const QPoint& at)
{
    if (entries.isEmpty())
        return 0;
    bool columns = false;
    // A single break anywhere sends the whole menu to ColumnMenu. Both ways return the picked
    // entry's id, or 0 for none, unlike PopupMenu() with its -1.
    for (const auto& e : entries)
        columns |= e.columnBreak;
    if (columns) {
        ColumnMenu menu(owner, entries);
        return menu.exec(at);
    }
    QMenu menu(owner);
    for (const auto& e : entries) {
        QAction* a = menu.addAction(e.text);
        a->setData(e.id);
        // The same rule as in ColumnMenu: id 0 would read as "nothing picked".
        a->setEnabled(!e.grayed && e.id != 0);
        if (e.highlighted) {
            QFont f = a->font();
            f.setBold(true);
            a->setFont(f);
        }
    }
    QAction* picked = menu.exec(at);
    return picked ? picked->data().toInt() : 0;
}

void ShellContext::NotAvailableYet(const QString& what)
{
    ShowMessageBox(u"%1 화면은 이 버전에서 아직 사용할 수 없습니다."_s.arg(what),
                   u"소라미2"_s, MB_OK | MB_ICONINFORMATION);
}

// Looked up on each call, so a reference kept by a caller does not follow a later change of
// context.
ShellContext& Shell() { return g_context ? *g_context : BuiltIn(); }

void OpenDataFolderOrTell(const QString& folder)
{
    if (!Shell().OpenUrl(QUrl::fromLocalFile(folder)))
        AppMessageBox(u"데이타 폴더를 열 수 없습니다.\n\n"_s + folder
                          + u"\n\n폴더를 여는 프로그램(파일 관리자)이 없거나 실행되지 않았습니다. 위 폴더를 직접 열어 보세요."_s,
                      MB_OK | MB_ICONWARNING);
}

// Takes no ownership: the context must live while installed, though its destructor uninstalls it.
// Null brings back the built-in one.
void SetShellContext(ShellContext* context) { g_context = context; }

// The previous pointer is saved before it is replaced. Nested scopes must end in reverse order,
// and the earlier context must outlive this scope, since its pointer is put back.
ScopedShellContext::ScopedShellContext(ShellContext& context) : m_previous(g_context) { g_context = &context; }

ScopedShellContext::~ScopedShellContext() { g_context = m_previous; }

} // namespace sorami::screens
