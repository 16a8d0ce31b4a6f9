#include "controls/ResizingDialog.h"

#include "core/Registry.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLayout>
#include <QResizeEvent>
#include <QScreen>
#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace {

bool LayoutHolds(const QLayout* layout, const QWidget* w)
{
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (item->widget() == w)
            return true;
        if (item->layout() && LayoutHolds(item->layout(), w))
            return true;
    }
    return false;
}

// A control that a layout of its parent places: the layout gives it its
// geometry from the parent's size alone, so moving it by the size change as
// well would count the change twice (and, while the page is hidden, leave it
// outside the page or zero pixels wide).
bool PlacedByLayout(const QWidget* w)
{
    const QWidget* parent = w->parentWidget();
    return parent && parent->layout() && LayoutHolds(parent->layout(), w);
}

// The frame a window manager draws round the window that w belongs to (its
// parent's window, else the active one); none where no frame is drawn.
QMargins OwnersFrame(const QWidget* w)
{
    const QWidget* owner = w->parentWidget() ? w->parentWidget()->window() : QApplication::activeWindow();
    if (!owner || owner == w || !owner->isVisible())
        return {};
    return FrameMargins(owner);
}

} // namespace

QMargins FrameMargins(const QWidget* window)
{
    const QRect inner = window->geometry();
    const QRect outer = window->frameGeometry();
    return QMargins(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                    outer.bottom() - inner.bottom());
}

CResizingDialog::CResizingDialog(int templateId, QWidget* parent) : CDialog(parent), m_nTemplateId(templateId)
{
    qApp->installEventFilter(this);
}

CResizingDialog::~CResizingDialog()
{
    qApp->removeEventFilter(this);
    if (IsInitialised())
        SaveSize(); // a modeless page destroyed with its owner
}

void CResizingDialog::AddAnchor(ControlId id, quint16 flags)
{
    if (flags == 0)
        return;
    m_anchors.append((quint32(flags) << 16) | quint16(id.Number()));
}

void CResizingDialog::GetProfileSection(QString& section) const { section = QString::number(m_nTemplateId, 16); }

void CResizingDialog::SetupAnchors() {}
void CResizingDialog::InitLayout() {}

bool CResizingDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    // The designed size is the smallest the dialog may become.
    m_sizeMinTrack = size();
    if (isWindow()) // a page embedded in a panel is sized by its host
        setMinimumSize(m_sizeMinTrack);
    SetupAnchors();
    InitLayout();
    if (m_bRememberSize) {
        QString section;
        GetProfileSection(section);
        const int cx = sorami::GetProfileInt(section, u"CX"_s, 0);
        const int cy = sorami::GetProfileInt(section, u"CY"_s, 0);
        if (cx != 0 && cy != 0) {
            // The window manager's frame is not drawn round the dialog yet:
            // it takes what it takes round the window the dialog belongs
            // to, and the dialog with its frame must lie on the screen.
            const QMargins frame = isWindow() ? OwnersFrame(this) : QMargins();
            const QRect want(geometry().topLeft(),
                             QSize(std::max(cx, m_sizeMinTrack.width()), std::max(cy, m_sizeMinTrack.height())));
            const QRect fit = ClampRectToScreen(want.marginsAdded(frame), screen()).marginsRemoved(frame);
            resize(std::max(fit.width(), m_sizeMinTrack.width()), std::max(fit.height(), m_sizeMinTrack.height()));
            if (isWindow() && fit.topLeft() != want.topLeft())
                move(fit.topLeft() - QPoint(frame.left(), frame.top()));
        }
    }
    return false;
}

void CResizingDialog::resizeEvent(QResizeEvent* event)
{
    CDialog::resizeEvent(event);
    if (isMinimized())
        return;
    const QSize now = event->size();
    const int dx = now.width() - m_sizeLast.width();
    const int dy = now.height() - m_sizeLast.height();
    if (m_sizeLast.width() != 0) {
        m_bResized = true;
        for (quint32 entry : m_anchors) {
            const int id = int(entry & 0xFFFF);
            const int flags = int(entry >> 16);
            QWidget* w = GetDlgItem(ControlId::FromNumber(id));
            if (!w || PlacedByLayout(w))
                continue;
            QRect r = w->geometry();
            if (flags & ANCHOR_SIZE_X)
                r.setRight(r.right() + dx);
            else if (flags & ANCHOR_MOVE_X)
                r.translate(dx, 0);
            if (flags & ANCHOR_SIZE_Y)
                r.setBottom(r.bottom() + dy);
            else if (flags & ANCHOR_MOVE_Y)
                r.translate(0, dy);
            w->setGeometry(r);
            w->update();
        }
    }
    m_sizeLast = now;
}

void CResizingDialog::SaveSize()
{
    if (m_bRememberSize && m_bResized && m_sizeLast.width() != 0 && m_sizeLast.height() != 0) {
        QString section;
        GetProfileSection(section);
        sorami::WriteProfileInt(section, u"CX"_s, width());
        sorami::WriteProfileInt(section, u"CY"_s, height());
    }
    m_sizeLast = QSize(0, 0);
    m_sizeMinTrack = QSize(0, 0);
    m_bResized = false;
}

void CResizingDialog::OnDestroy()
{
    SaveSize();
    CDialog::OnDestroy();
}

bool CResizingDialog::PreTranslateMessage(QObject* target, QEvent* event)
{
    RelayMouseToMainFrame(target, event);
    return false;
}

bool CResizingDialog::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type t = event->type();
    if ((t == QEvent::MouseButtonPress || t == QEvent::MouseButtonRelease || t == QEvent::MouseButtonDblClick)
        && watched->isWidgetType()) {
        auto* w = static_cast<QWidget*>(watched);
        if (w == this || isAncestorOf(w))
            if (PreTranslateMessage(watched, event))
                return true;
    }
    return CDialog::eventFilter(watched, event);
}

QRect ClampRectToScreen(const QRect& rect, QScreen* preferred)
{
    QScreen* best = nullptr;
    int bestArea = 0;
    for (QScreen* s : QGuiApplication::screens()) {
        const QRect i = s->availableGeometry().intersected(rect);
        const int area = i.isValid() ? i.width() * i.height() : 0;
        if (area > bestArea) {
            bestArea = area;
            best = s;
        }
    }
    if (!best)
        best = preferred ? preferred : QGuiApplication::primaryScreen();
    if (!best)
        return rect;
    const QRect avail = best->availableGeometry();
    QRect r = rect;
    r.setWidth(std::min(r.width(), avail.width()));
    r.setHeight(std::min(r.height(), avail.height()));
    if (r.right() > avail.right())
        r.moveRight(avail.right());
    if (r.bottom() > avail.bottom())
        r.moveBottom(avail.bottom());
    if (r.left() < avail.left())
        r.moveLeft(avail.left());
    if (r.top() < avail.top())
        r.moveTop(avail.top());
    return r;
}
