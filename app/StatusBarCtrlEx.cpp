#include "app/StatusBarCtrlEx.h"

#include "app/ShellBridge.h"

#include <QApplication>
#include <QComboBox>
#include <QPainter>
#include <QResizeEvent>

namespace sorami::app {

void CStaticEx::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setFont(QApplication::font());
    p.fillRect(rect(), QColor(250, 250, 250));
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text());
    // The sunken edge.
    p.setPen(palette().color(QPalette::Mid));
    p.drawLine(rect().topLeft(), rect().topRight());
    p.drawLine(rect().topLeft(), rect().bottomLeft());
    p.setPen(palette().color(QPalette::Light));
    p.drawLine(rect().bottomLeft(), rect().bottomRight());
    p.drawLine(rect().topRight(), rect().bottomRight());
}

CStatusBarCtrlEx::CStatusBarCtrlEx(QWidget* parent) : QStatusBar(parent)
{
    setObjectName(QStringLiteral("59393"));
    setSizeGripEnabled(false);
    m_box1 = new QComboBox(this);
    m_box1->setObjectName(QStringLiteral("101"));
    m_box2 = new QComboBox(this);
    m_box2->setObjectName(QStringLiteral("102"));
    m_summary = new CStaticEx(QStringLiteral("a"), this);
    m_summary->setObjectName(QStringLiteral("103"));
    m_summary->setAlignment(Qt::AlignCenter);
    for (QWidget* w : {static_cast<QWidget*>(m_box1), static_cast<QWidget*>(m_box2), static_cast<QWidget*>(m_summary)}) {
        w->setFont(QApplication::font());
        w->show();
    }
    setMinimumHeight(m_box1->sizeHint().height());
    Refresh();
}

void CStatusBarCtrlEx::resizeEvent(QResizeEvent* event)
{
    QStatusBar::resizeEvent(event);
    Layout();
}

void CStatusBarCtrlEx::Layout()
{
    if (!m_box1)
        return;
    const int w = width();
    const int h = height();
    m_summary->setGeometry(qMax(0, w - 1106), 0, 500, h);
    m_box1->setGeometry(w - 605, 0, 250, h);
    m_box2->setGeometry(w - 350, 0, 250, h);
    // The boxes and the summary sit above the message pane.
    m_summary->raise();
    m_box1->raise();
    m_box2->raise();
}

void CStatusBarCtrlEx::Clear()
{
    m_summary->setText(QString());
    m_box1->clear();
    m_box2->clear();
    m_box1->hide();
    m_box2->hide();
}

void CStatusBarCtrlEx::Refresh()
{
    ++m_refreshCount;
    m_summary->setText(bridge::PeriodSummaryText());
    m_summary->update();
    const int key1 = bridge::BalanceAccount1();
    const int key2 = bridge::BalanceAccount2();
    m_box1->setVisible(key1 >= 0);
    m_box2->setVisible(key2 >= 0);
    if (key1 < 0 && key2 < 0)
        return;
    const QList<bridge::AccountLine> lines = bridge::AccountLines();
    for (QComboBox* box : {m_box1, m_box2}) {
        box->clear();
        for (const auto& line : lines)
            box->addItem(line.text, line.key);
        box->setCurrentIndex(-1);
    }
    if (key1 >= 0)
        m_box1->setCurrentIndex(m_box1->findData(key1));
    if (key2 >= 0)
        m_box2->setCurrentIndex(m_box2->findData(key2));
}

} // namespace sorami::app
