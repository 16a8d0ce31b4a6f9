#include "screens/common/AutoCompPopup.h"

#include "DB/autocomp/ItemAutoComp.h"
#include "controls/EditList.h"
#include "core/AppServices.h"

#include <QApplication>
#include <QDateTime>
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace {
CNacWnd* g_popup = nullptr;
qint64 g_pickTime = 0;
constexpr int kMaxText = 1023;
} // namespace

CNacWnd* CNacWnd::Instance()
{
    if (!g_popup)
        g_popup = new CNacWnd;
    return g_popup;
}

CNacWnd* CNacWnd::Existing() { return g_popup; }

qint64 CNacWnd::PickTime() { return g_pickTime; }

CNacWnd::CNacWnd() : QFrame(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("101"));
    m_list->setFocusPolicy(Qt::NoFocus);
    m_list->setFrameStyle(QFrame::Box | QFrame::Plain);
    m_list->setUniformItemSizes(true);
    layout->addWidget(m_list);
    // Lives as long as the application.
    connect(qApp, &QCoreApplication::aboutToQuit, this, [] {
        delete g_popup;
        g_popup = nullptr;
    });
}

void CNacWnd::SetTarget(QLineEdit* edit, PickHandler onPick)
{
    m_target = edit;
    m_onPick = std::move(onPick);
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
    if (!m_target)
        return;
    const QRect edit(m_target->mapToGlobal(QPoint(0, 0)), m_target->size());
    QRect r(edit.left(), edit.bottom() + 1 + 1, std::max(edit.width(), 200), 200);
    // Off the screen below: above the edit; off at the right: moved left.
    if (QScreen* s = m_target->screen()) {
        const QRect avail = s->availableGeometry();
        if (r.bottom() > avail.bottom() && edit.top() - 1 - 200 >= avail.top())
            r.moveBottom(edit.top() - 1 - 1);
        if (r.right() > avail.right())
            r.moveRight(avail.right());
        if (r.left() < avail.left())
            r.moveLeft(avail.left());
    }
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
    show(); // a tool-tip window: always above the others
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
        if (k->key() != Qt::Key_Return && k->key() != Qt::Key_Enter)
            break;
        if (m_list->currentRow() >= 0 && m_list->currentItem()->isSelected()) {
            g_pickTime = sorami::Now().toMSecsSinceEpoch();
            Pick(m_list->currentRow());
        }
        HidePopup();
        return true;
    }
    case QEvent::KeyRelease: {
        auto* k = static_cast<QKeyEvent*>(event);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)
            return false;
        break;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        auto* m = static_cast<QMouseEvent*>(event);
        if (m->button() != Qt::LeftButton && m->button() != Qt::RightButton)
            break;
        const QPoint global = m->globalPosition().toPoint();
        if (frameGeometry().contains(global) && m_list->count() > 0) {
            const QPoint at = m_list->viewport()->mapFromGlobal(global);
            QListWidgetItem* item = m_list->itemAt(at);
            const int row = item ? m_list->row(item) : m_list->count() - 1;
            Pick(row);
        }
        HidePopup();
        // The click went nowhere: the typing goes on where it was.
        if (m_target && !m_target->hasFocus())
            m_target->setFocus(Qt::OtherFocusReason);
        return true;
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
    if (CNacWnd* p = CNacWnd::Existing(); p && p->Target() == this) {
        if (event->reason() == Qt::MouseFocusReason && p->isVisible()) {
            // A click moves the focus before the click itself arrives: the
            // popup catches that click first (it only closes the popup, and
            // the focus comes back here).
            QTimer::singleShot(0, p, [p, self = QPointer<CEdit_Auto>(this)] {
                if (self && p->Target() == self && !self->hasFocus())
                    p->HidePopup();
            });
        } else {
            p->HidePopup();
        }
    }
    QLineEdit::focusOutEvent(event);
}

void InstallGridAutoComplete()
{
    CAutoEditItem::SetKeyHook([](QLineEdit* edit, int transferType, QKeyEvent* event) {
        const int key = event->key();
        CNacWnd* p = CNacWnd::Instance();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            if (p->isVisible() && p->Target() == edit)
                p->OnAutoCompKey(key);
            return;
        }
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_PageDown)
            return;
        p->transactionType = transferType;
        QPointer<QWidget> owner;
        for (QWidget* w = edit->parentWidget(); w; w = w->parentWidget())
            if (qobject_cast<CEditList*>(w)) {
                owner = w;
                break;
            }
        p->SetTarget(edit, [owner](int lowKey) {
            if (auto* list = qobject_cast<CEditList*>(owner.data()))
                list->OnAutoCompletePick(lowKey);
        });
        p->OnAutoCompKey(key);
    });
}
