/*
 * Answers the shell's requests for the desktop: opening an address, picking a folder or file,
 * showing a popup menu, saying that a screen is missing. Each request first looks for a handler in
 * a file-level variable and hands the whole job to it if one is set; otherwise it uses the Qt
 * service. The handlers and the dialog table are shared by the whole process and have no lock.
 * Menus with a column break go through ColumnMenu, which waits in a nested event loop; others use
 * QMenu.
 */
#include "screens/ShellServices.h"

#include "core/AppServices.h"

#include <QCursor>
#include <QDesktopServices>
#include <QFileDialog>
#include <QEventLoop>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace sorami::app {

namespace {
// These start empty, and an empty function tests false, which selects the Qt service. Passing an
// empty function to a setter therefore brings the default back.
std::function<bool(const QUrl&)> g_shellOpen;
std::function<bool(QWidget*, const QString&, QString&)> g_folderPicker;
std::function<int(QWidget*, const QStringList&)> g_popupMenu;
std::function<bool(QWidget*, bool, const QString&, QString&)> g_filePicker;
PopupMenuExHandler g_popupMenuEx;

// A menu laid out in columns: a popup frame with one column of flat buttons
// per column of entries. Runs its own event loop until a pick or a click
// outside (which closes it, as a popup does).
class ColumnMenu : public QFrame {
public:
    // Entries fill the current column from top to bottom. A break on the first entry adds no empty
    // column, because that entry opens one anyway.
    ColumnMenu(QWidget* owner, const QList<PopupMenuEntry>& entries) : QFrame(owner, Qt::Popup)
    {
        setFrameStyle(QFrame::Panel | QFrame::Raised);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(2, 2, 2, 2);
        row->setSpacing(2);
        QVBoxLayout* column = nullptr;
        for (const PopupMenuEntry& e : entries) {
            if (!column || e.columnBreak) {
                // The stretch takes up the spare height of a shorter column, so its buttons stay
                // packed at the top beside a longer one.
                if (column)
                    column->addStretch(1);
                column = new QVBoxLayout;
                column->setSpacing(0);
                row->addLayout(column);
            }
            auto* b = new QPushButton(e.text, this); // "&" marks the access key, as in a menu
            b->setFlat(true);
            b->setAutoDefault(false);
            b->setStyleSheet(QStringLiteral("text-align: left; padding: 2px 8px;"));
            // An id of 0 also means "nothing picked" to the caller, so such an entry must not be
            // clickable even when it is not grayed.
            b->setEnabled(!e.grayed && e.id != 0);
            if (e.highlighted) {
                QFont f = b->font();
                f.setBold(true);
                b->setFont(f);
            }
            const int id = e.id;
            connect(b, &QPushButton::clicked, this, [this, id] {
                // The pick is stored before close(), because closing hides the frame and that ends
                // the loop in exec().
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
        // The frame is shifted to stay on the screen that holds the point. With a right edge of
        // 1919, a menu 300 wide opened at x = 1800 would end at 2099, so it moves to start at
        // 1620. Left and top are corrected last, so a menu larger than the screen still shows its
        // first entries.
        QRect r(at, sizeHint());
        if (QScreen* s = QGuiApplication::screenAt(at)) {
            const QRect avail = s->availableGeometry();
            if (r.right() > avail.right())
                r.moveRight(avail.right());
            if (r.bottom() > avail.bottom())
                r.moveBottom(avail.bottom());
            if (r.left() < avail.left())
                r.moveLeft(avail.left());
            if (r.top() < avail.top())
                r.moveTop(avail.top());
        }
        move(r.topLeft());
        QEventLoop loop;
        // Set before show(), so that a hide from then on can end the loop; cleared afterwards,
        // because the loop dies with this call while the frame lives on.
        m_loop = &loop;
        show();
        loop.exec();
        m_loop = nullptr;
        return m_picked;
    }

protected:
    // A pick and a click outside both end in a hide, so this one place ends the wait. Without a
    // pick, m_picked is still 0.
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

ShellDialogs& GetShellDialogs()
{
    // Built on the first call and shared from then on. Its members start empty, and calling an
    // empty std::function throws, so a caller has to test a member first.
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
    // The incoming path is where the dialog starts; it is replaced only after a choice.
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
    // Index 0 is a real entry here, so a dismissed menu needs -1, unlike ShowPopupMenuAt, where
    // ids mark the entries and 0 is free.
    return picked ? picked->data().toInt() : -1;
}

void SetPopupMenuExHandler(PopupMenuExHandler handler) { g_popupMenuEx = std::move(handler); }

int ShowPopupMenuAt(QWidget* owner, const QList<PopupMenuEntry>& entries, const QPoint& at)
{
    if (g_popupMenuEx)
        return g_popupMenuEx(owner, entries, at);
    if (entries.isEmpty())
        return 0;
    // A single break anywhere is enough to choose the column layout.
    bool columns = false;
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

} // namespace sorami::app
