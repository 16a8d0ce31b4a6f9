/*
 * Decides which toolbar buttons show a label beside their icon. The event filter notices changes
 * to the bar and queues a Fit(), which measures each button in both styles, then hands out labels
 * from the front until the width is used up. SetLabels() runs the same pass directly.
 */
#include "controls/ToolBarFit.h"

#include <QAction>
#include <QEvent>
#include <QLayout>
#include <QToolBar>
#include <QToolButton>

CToolBarLabelFit::CToolBarLabelFit(QToolBar* bar) : QObject(bar), m_bar(bar)
{
    bar->installEventFilter(this);
}

void CToolBarLabelFit::SetLabels(bool on)
{
    m_labels = on;
    Fit();
}

bool CToolBarLabelFit::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_bar) {
        switch (event->type()) {
        case QEvent::Resize:
        case QEvent::FontChange:
        case QEvent::StyleChange:
        case QEvent::Show:
        case QEvent::ActionAdded:
        case QEvent::ActionRemoved:
            // After the toolbar's own handling, on its new size.
            QMetaObject::invokeMethod(this, [this] { Fit(); }, Qt::QueuedConnection);
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

void CToolBarLabelFit::Fit()
{
    // Restyling buttons can cause further calls; a nested one is dropped.
    if (m_fitting)
        return;
    m_fitting = true;
    QList<QToolButton*> buttons;
    for (QAction* a : m_bar->actions()) {
        // Separators and other non-button widgets fail the cast and are left alone.
        if (auto* b = qobject_cast<QToolButton*>(m_bar->widgetForAction(a)); b && a->isVisible())
            buttons.append(b);
    }
    const Qt::ToolButtonStyle labelled = Qt::ToolButtonTextBesideIcon;
    // What each label costs: the button's width with it less its width
    // with the icon alone.
    QList<int> cost;
    // Leaves the buttons icon-only, which is already the final state when labels are off.
    for (QToolButton* b : buttons) {
        b->setToolButtonStyle(labelled);
        const int withText = b->sizeHint().width();
        b->setToolButtonStyle(Qt::ToolButtonIconOnly);
        cost.append(withText - b->sizeHint().width());
    }
    if (m_labels && m_bar->orientation() == Qt::Horizontal) {
        // All icons, then the labels in the toolbar's order while they fit.
        m_bar->layout()->invalidate();
        int need = m_bar->layout()->sizeHint().width();
        const int room = m_bar->width();
        for (int i = 0; i < buttons.size(); ++i) {
            // With need 200, room 300 and costs 40, 50 and 30, two labels bring need to 290 and
            // the third would make 320. Stopping here, not skipping on, keeps the labels in one
            // leading run.
            if (need + cost[i] > room)
                break;
            need += cost[i];
            buttons[i]->setToolButtonStyle(labelled);
        }
    } else if (m_labels) {
        // A vertical bar is not checked for width.
        for (QToolButton* b : buttons)
            b->setToolButtonStyle(labelled);
    }
    m_fitting = false;
}
