#include "app/StatusBarCtrlEx.h"

#include "app/ShellRegistry.h"
#include "controls/ControlId.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QPainter>
#include <QResizeEvent>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStylePainter>

using namespace Qt::Literals::StringLiterals;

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

QString FitAccountLine(const QString& line, const QFontMetrics& metrics, int width)
{
    if (metrics.horizontalAdvance(line) <= width)
        return line;
    // "kind > name (balance)": the balance is the last parenthesised part.
    const int open = line.lastIndexOf(u" ("_s);
    if (open < 0 || !line.endsWith(u')'))
        return metrics.elidedText(line, Qt::ElideRight, width);
    const QString balance = line.mid(open);
    QString name = line.left(open);
    if (const int kind = name.indexOf(u" > "_s); kind >= 0)
        name = name.mid(kind + 3);
    if (metrics.horizontalAdvance(name + balance) <= width)
        return name + balance;
    const int room = width - metrics.horizontalAdvance(balance);
    if (room < metrics.horizontalAdvance(u"…"_s))
        return metrics.elidedText(balance.trimmed(), Qt::ElideRight, width);
    const QString shown = metrics.elidedText(name, Qt::ElideRight, room);
    return (shown == u"…"_s ? QString() : shown) + balance;
}

CBalanceBox::CBalanceBox(QWidget* parent) : QComboBox(parent)
{
    connect(this, &QComboBox::currentIndexChanged, this, [this] { setToolTip(currentText()); });
}

QRect CBalanceBox::TextRect() const
{
    QStyleOptionComboBox opt;
    initStyleOption(&opt);
    return style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, this);
}

QString CBalanceBox::ShownText() const
{
    return FitAccountLine(currentText(), fontMetrics(), TextRect().width());
}

void CBalanceBox::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionComboBox opt;
    initStyleOption(&opt);
    painter.drawComplexControl(QStyle::CC_ComboBox, opt);
    opt.currentText = ShownText();
    painter.drawControl(QStyle::CE_ComboBoxLabel, opt);
}

CStatusBarCtrlEx::CStatusBarCtrlEx(QWidget* parent) : QStatusBar(parent)
{
    setObjectName(IdName(StatusBarId::Bar));
    setSizeGripEnabled(false);
    m_box1 = new CBalanceBox(this);
    m_box1->setObjectName(IdName(StatusBarId::FirstBox));
    m_box2 = new CBalanceBox(this);
    m_box2->setObjectName(IdName(StatusBarId::SecondBox));
    m_summary = new CStaticEx(u"a"_s, this);
    m_summary->setObjectName(IdName(StatusBarId::Summary));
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
    // The shown panes are packed from the right: the second box, the first
    // box, the summary, with their designed widths (500 and 250 each) and the
    // designed 100 pixels at the right end when there is room. When there is
    // not, the space is given back in this order, so that no pane ever covers
    // another: the summary's room beyond its text, the right end, the boxes
    // down to kMinBox each, then the boxes and last the summary's text.
    constexpr int kSummary = 500, kBox = 250, kRightEnd = 100, kMinBox = 100;
    constexpr int kGapBeforeBox1 = 1, kGapBeforeBox2 = 5;
    const int w = width();
    const int h = height();
    const bool show1 = !m_box1->isHidden();
    const bool show2 = !m_box2->isHidden();
    const int boxes = int(show1) + int(show2);
    const int gaps = (show1 ? kGapBeforeBox1 : 0) + (show2 ? kGapBeforeBox2 : 0);
    // The summary paints in the default GUI font with a little air around.
    const int textWidth = QFontMetrics(QApplication::font()).horizontalAdvance(m_summary->text()) + 16;

    int summaryW = kSummary, boxW = kBox, rightEnd = kRightEnd;
    int excess = summaryW + boxes * boxW + gaps + rightEnd - w;
    // Takes up to (value - floor) from each of count values of one kind.
    auto give = [&excess](int& value, int floor, int count) {
        if (excess <= 0 || count == 0 || value <= floor)
            return;
        const int each = qMin(value - floor, (excess + count - 1) / count);
        value -= each;
        excess -= each * count;
    };
    give(summaryW, qMin(textWidth, kSummary), 1);
    give(rightEnd, 0, 1);
    give(boxW, kMinBox, boxes);
    give(boxW, 0, boxes);
    give(summaryW, 0, 1);

    int right = w - rightEnd;
    if (show2) {
        m_box2->setGeometry(qMax(0, right - boxW), 0, boxW, h);
        right -= boxW + kGapBeforeBox2;
    }
    if (show1) {
        m_box1->setGeometry(qMax(0, right - boxW), 0, boxW, h);
        right -= boxW + kGapBeforeBox1;
    }
    m_summary->setGeometry(qMax(0, right - summaryW), 0, summaryW, h);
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
    Layout();
}

void CStatusBarCtrlEx::Refresh()
{
    ++m_refreshCount;
    // The texts are the accounts feature's; without it the bar stays empty.
    const auto source = ShellRegistry().statusLines;
    const screens::ScreenRegistry::StatusLines status = source ? source() : screens::ScreenRegistry::StatusLines{};
    m_summary->setText(status.summary);
    m_summary->update();
    const int key1 = status.account1;
    const int key2 = status.account2;
    m_box1->setVisible(key1 >= 0);
    m_box2->setVisible(key2 >= 0);
    // The text's width and the boxes shown decide the places.
    Layout();
    if (key1 < 0 && key2 < 0)
        return;
    for (QComboBox* box : {m_box1, m_box2}) {
        box->clear();
        int widest = 0;
        const QFontMetrics metrics(box->font());
        for (const auto& [key, text] : status.accounts) {
            box->addItem(text, key);
            widest = qMax(widest, metrics.horizontalAdvance(text));
        }
        box->setCurrentIndex(-1);
        // On a narrow window the box is narrower than its lines: its list
        // still opens wide enough to read them.
        box->view()->setMinimumWidth(widest + 2 * box->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 8);
    }
    if (key1 >= 0)
        m_box1->setCurrentIndex(m_box1->findData(key1));
    if (key2 >= 0)
        m_box2->setCurrentIndex(m_box2->findData(key2));
}

} // namespace sorami::app
