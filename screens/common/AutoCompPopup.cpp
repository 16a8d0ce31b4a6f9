#include "screens/common/AutoCompPopup.h"

#include "DB/autocomp/ItemAutoComp.h"
#include "controls/ControlId.h"
#include "controls/ListHelpers.h"
#include "core/AppServices.h"

#include <QApplication>
#include <QDateTime>
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QPointer>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace sorami::screens {

namespace {
// Deleted with the window it lives in; made again on the next need.
QPointer<CNacWnd> g_popup;
qint64 g_pickTime = 0;
constexpr int kMaxText = 1023;
constexpr int kWidth = 200;
constexpr int kMaxHeight = 200;
} // namespace

CNacWnd* CNacWnd::Instance()
{
    if (!g_popup)
        g_popup = new CNacWnd;
    return g_popup;
}

CNacWnd* CNacWnd::Existing() { return g_popup.data(); }

qint64 CNacWnd::PickTime() { return g_pickTime; }

CNacWnd::CNacWnd() : QFrame(nullptr)
{
    setFocusPolicy(Qt::NoFocus);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_list = new QListWidget(this);
    m_list->setObjectName(IdName(NacId::List));
    m_list->setFocusPolicy(Qt::NoFocus);
    m_list->setFrameStyle(QFrame::Box | QFrame::Plain);
    m_list->setUniformItemSizes(true);
    layout->addWidget(m_list);
    // Lives as long as the application.
    connect(qApp, &QCoreApplication::aboutToQuit, this, [] { delete g_popup.data(); });
}

CNacWnd::~CNacWnd()
{
    if (m_filtering)
        qApp->removeEventFilter(this);
}

void CNacWnd::SetTarget(QLineEdit* edit, PickHandler onPick)
{
    m_target = edit;
    m_onPick = std::move(onPick);
    // The popup lives in the edit's window: the window's own mouse handling
    // (a modal dialog's included) then reaches it like any other control.
    if (edit && parentWidget() != edit->window()) {
        HidePopup();
        setParent(edit->window());
    }
}

void CNacWnd::ForgetTarget(QLineEdit* edit)
{
    if (m_target == edit || !m_target) {
        HidePopup();
        m_target = nullptr;
        m_onPick = nullptr;
    }
}

void CNacWnd::resizeEvent(QResizeEvent* event) { QFrame::resizeEvent(event); }

void CNacWnd::Place()
{
    QWidget* window = parentWidget();
    if (!m_target || !window)
        return;
    const QRect edit(m_target->mapTo(window, QPoint(0, 0)), m_target->size());
    // As tall as its lines, at most 200 pixels.
    const int line = std::max(1, m_list->sizeHintForRow(0));
    const int frame = m_list->frameWidth() * 2;
    const int height = std::min(kMaxHeight, frame + line * int(std::max<qsizetype>(1, m_list->count())));
    // Above the edit, so that the controls below it (where the user goes
    // next) stay in reach; cut to the room there as long as that shows three
    // lines. Otherwise below the edit, or on the roomier side, cut to it.
    const QRect area = window->rect();
    const int above = edit.top() - 2 - area.top();
    const int below = area.bottom() - (edit.bottom() + 2) + 1;
    const int least = std::min(height, frame + line * 3);
    int top, h;
    if (above >= least || (below < height && above > below)) {
        h = std::min(height, above);
        top = edit.top() - 2 - h + 1;
    } else {
        h = std::min(height, below);
        top = edit.bottom() + 2;
    }
    QRect r(edit.left(), top, std::max(edit.width(), kWidth), std::max(h, 0));
    if (r.right() > area.right())
        r.moveRight(area.right());
    if (r.left() < area.left())
        r.moveLeft(area.left());
    setGeometry(r);
}

bool CNacWnd::Search(const QString& text)
{
    ++m_searches;
    const QList<ItemAutoCompMatch> matches = FindItemAutoComp(text, transactionType);
    if (matches.isEmpty())
        return false;
    QStringList lines;
    lines.reserve(matches.size());
    m_keys.clear();
    m_keys.reserve(matches.size());
    for (const ItemAutoCompMatch& m : matches) {
        lines.append(m.text());
        m_keys.append(m.key);
    }
    m_list->clear();
    m_list->addItems(lines);
    return true;
}

void CNacWnd::ShowPopup()
{
    Place();
    show();
    raise(); // above the window's other controls
    if (!m_filtering) {
        qApp->installEventFilter(this);
        m_filtering = true;
    }
}

void CNacWnd::HidePopup()
{
    hide();
    if (m_filtering) {
        qApp->removeEventFilter(this);
        m_filtering = false;
    }
}

void CNacWnd::MoveSelection(bool down)
{
    const int n = m_list->count();
    if (n == 0)
        return;
    const int cur = m_list->currentRow();
    int next;
    if (down)
        next = (cur < 0 || cur >= n - 1) ? 0 : cur + 1;
    else
        next = cur < 0 ? 0 : cur == 0 ? n - 1 : cur - 1;
    m_list->setCurrentRow(next);
}

void CNacWnd::OnAutoCompKey(int key)
{
    if (isVisible() && (key == Qt::Key_Down || key == Qt::Key_Up)) {
        MoveSelection(key == Qt::Key_Down);
        return;
    }
    if (!m_target)
        return;
    Place();
    const QString text = m_target->text().left(kMaxText);
    if (!text.isEmpty()) {
        if (!isVisible()) {
            if (!Search(text))
                return;
            m_lastText = text;
            ShowPopup();
        } else {
            if (text == m_lastText)
                return;
            if (Search(text)) {
                m_lastText = text;
                Place();
                return;
            }
            m_lastText = text;
            HidePopup();
        }
    } else if (isVisible()) {
        HidePopup();
    }
}

void CNacWnd::Pick(int row)
{
    if (row < 0 || row >= m_list->count())
        return;
    const int key = m_keys.value(row, -1);
    // Delivered after the event that picked has been handled.
    QMetaObject::invokeMethod(
        this,
        [handler = m_onPick, target = QPointer<QLineEdit>(m_target), key] {
            if (handler && target)
                handler(key);
        },
        Qt::QueuedConnection);
}

bool CNacWnd::eventFilter(QObject* watched, QEvent* event)
{
    // Widget events only: a press also passes as an event of its window.
    if (!isVisible() || !watched->isWidgetType())
        return QFrame::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto* k = static_cast<QKeyEvent*>(event);
        if (k->key() == Qt::Key_Escape) {
            // Escape closes the suggestions only: the window, and what has
            // been typed into it, stay.
            HidePopup();
            return true;
        }
        if (k->key() != Qt::Key_Return && k->key() != Qt::Key_Enter)
            break;
        const int row = ChosenRow(m_list);
        if (row >= 0) {
            g_pickTime = sorami::Now().toMSecsSinceEpoch();
            Pick(row);
        }
        HidePopup();
        return true;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        auto* m = static_cast<QMouseEvent*>(event);
        if (m->button() != Qt::LeftButton && m->button() != Qt::RightButton)
            break;
        auto* w = static_cast<QWidget*>(watched);
        if (w == m_list->viewport()) {
            // The line under the pointer; below the last line, the last.
            QListWidgetItem* item = m_list->itemAt(m->position().toPoint());
            Pick(item ? m_list->row(item) : m_list->count() - 1);
            HidePopup();
            return true;
        }
        if (w == this || isAncestorOf(w))
            break; // its frame or scroll bar
        // Elsewhere: the suggestions close and the press goes on to where
        // it was aimed.
        HidePopup();
        break;
    }
    default:
        break;
    }
    return QFrame::eventFilter(watched, event);
}

CEdit_Auto::CEdit_Auto(QWidget* parent) : QLineEdit(parent)
{
    // Every change of the text searches, also text an input method commits.
    connect(this, &QLineEdit::textChanged, this, [this] {
        if (enabled && hasFocus())
            Report(0);
    });
}

CEdit_Auto::~CEdit_Auto()
{
    if (CNacWnd* p = CNacWnd::Existing())
        p->ForgetTarget(this);
}

void CEdit_Auto::Report(int key)
{
    CNacWnd* p = CNacWnd::Instance();
    p->transactionType = transferType;
    QPointer<CEdit_Auto> self(this);
    p->SetTarget(this, [self](int lowKey) {
        if (self)
            Q_EMIT self->autoCompletePicked(lowKey);
    });
    p->OnAutoCompKey(key);
}

void CEdit_Auto::keyPressEvent(QKeyEvent* event)
{
    if (enabled) {
        CNacWnd* p = CNacWnd::Existing();
        if (p && p->isVisible() && (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down)) {
            p->OnAutoCompKey(event->key());
            return; // the edit does not see it
        }
    }
    QLineEdit::keyPressEvent(event);
}

void CEdit_Auto::keyReleaseEvent(QKeyEvent* event)
{
    QLineEdit::keyReleaseEvent(event);
    if (!enabled)
        return;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape: // it has closed the popup: no new search
    case Qt::Key_PageDown:
    case Qt::Key_Up:
    case Qt::Key_Down:
        return;
    default:
        Report(event->key());
    }
}

void CEdit_Auto::focusOutEvent(QFocusEvent* event)
{
    if (CNacWnd* p = CNacWnd::Existing(); p && p->Target() == this)
        p->HidePopup();
    QLineEdit::focusOutEvent(event);
}

} // namespace sorami::screens
