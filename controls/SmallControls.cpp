/*
 * Three independent widgets. The tab bar sends user clicks and direct calls alike through
 * SelectTab, which embeds, places, shows and refreshes a page. The header swallows mouse movement
 * and double clicks, and the edit follows a left press until the pointer leaves it, then starts a
 * text drag.
 */
#include "controls/SmallControls.h"

#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>

// ------------------------------------------------------------ tab bar

CTabCtrlBar::CTabCtrlBar(QWidget* parent) : QTabBar(parent)
{
    connect(this, &QTabBar::currentChanged, this, &CTabCtrlBar::SelectTab);
}

void CTabCtrlBar::AddPage(QWidget* page, uint templateId, const QString& title)
{
    // The three lists grow together, so one tab index serves them all.
    m_pages.append(page);
    m_templateIds.append(templateId);
    m_created.append(false);
    if (page && !page->parentWidget())
        page->hide();
    // The first tab inserted becomes current at once; with signals blocked this does not run
    // SelectTab, so the page is not embedded yet.
    const QSignalBlocker block(this);
    insertTab(int(m_pages.size()) - 1, title);
}

void CTabCtrlBar::SelectTab(int index)
{
    if (index < 0 || index >= m_pages.size())
        return;
    QWidget* page = m_pages[index];
    if (!page)
        return;
    QWidget* host = parentWidget();
    if (!m_created[index]) {
        // Embedded the first time, as a child of the strip's parent.
        if (page->parentWidget() != host)
            page->setParent(host, Qt::Widget);
        m_created[index] = true;
        // Listeners hear of the page before it is shown and before its first Refresh.
        Q_EMIT pageCreated(index, page);
    }
    if (m_pCurrent && m_pCurrent != page)
        m_pCurrent->hide();
    // bottom() is the last row inside the strip, so a strip at 0 with height 24 has bottom 23 and
    // its page starts at 25, one pixel clear.
    page->move(geometry().left(), geometry().bottom() + 1 + 1);
    page->show();
    page->update();
    QMetaObject::invokeMethod(page, "Refresh", Qt::DirectConnection);
    m_pCurrent = page;
    // A direct call has not moved the tab yet; unblocked, setCurrentIndex would run SelectTab a
    // second time.
    if (currentIndex() != index) {
        const QSignalBlocker block(this);
        setCurrentIndex(index);
    }
}

// ------------------------------------------------------- header control

CNoDragHeaderCtrl::CNoDragHeaderCtrl(Qt::Orientation orientation, QWidget* parent) : QHeaderView(orientation, parent)
{
    setSectionsClickable(true);
}

void CNoDragHeaderCtrl::mouseMoveEvent(QMouseEvent* e) { e->accept(); }

void CNoDragHeaderCtrl::mouseDoubleClickEvent(QMouseEvent* e) { e->accept(); }

bool CNoDragHeaderCtrl::viewportEvent(QEvent* e)
{
    // Stopped here, these events never reach the base's resizing or hover handling; presses and
    // releases pass on, so sections stay clickable.
    switch (e->type()) {
    case QEvent::MouseMove:
    case QEvent::HoverMove:
    case QEvent::HoverEnter:
    case QEvent::CursorChange:
        e->accept();
        return true;
    case QEvent::MouseButtonDblClick:
        e->accept();
        return true;
    default:
        return QHeaderView::viewportEvent(e);
    }
}

// ----------------------------------------------------------- drag edit

CDragEdit::CDragEdit(QWidget* parent) : QLineEdit(parent) {}

void CDragEdit::SetText(const QString& text)
{
    setText(text);
    m_bTextSet = true;
}

QString CDragEdit::GetText() const { return text(); }

void CDragEdit::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton)
        m_state = Pressed;
    QLineEdit::mousePressEvent(e);
}

void CDragEdit::mouseMoveEvent(QMouseEvent* e)
{
    // Moves inside the edit still select text; only leaving it with the button held starts a drag,
    // which carries the whole text.
    if (m_state == Pressed && (e->buttons() & Qt::LeftButton) && !rect().contains(e->position().toPoint())) {
        m_state = Dragging;
        selectAll();
        auto* drag = new QDrag(this);
        auto* mime = new QMimeData;
        mime->setText(text());
        drag->setMimeData(mime);
        // exec returns when the drag is over, and the release may not arrive here, so the state is
        // reset by hand.
        drag->exec(Qt::CopyAction);
        m_state = None;
        return;
    }
    QLineEdit::mouseMoveEvent(e);
}

void CDragEdit::mouseReleaseEvent(QMouseEvent* e)
{
    m_state = None;
    QLineEdit::mouseReleaseEvent(e);
}
