#include "app/Panel.h"

#include "app/ShellBridge.h"

#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

namespace sorami::app {

namespace {

QFrame* MakePlaceholder(const QString& name, const QString& title, QWidget* parent)
{
    auto* frame = new QFrame(parent);
    frame->setObjectName(name);
    frame->setFrameShape(QFrame::StyledPanel);
    auto* layout = new QVBoxLayout(frame);
    auto* label = new QLabel(title, frame);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
    return frame;
}

} // namespace

CEmptyPanelPage::CEmptyPanelPage(const QString& title, QWidget* parent) : QWidget(parent), m_title(title)
{
    setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(title, this);
    label->setObjectName(QStringLiteral("title"));
    QFont f = label->font();
    f.setPointSize(f.pointSize() + 6);
    f.setBold(true);
    label->setFont(f);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
}

CEmptyPanelPage* CEmptyPanel::MakeDialog(QWidget* parent)
{
    auto* page = new CEmptyPanelPage(m_title, parent);
    page->setObjectName(m_name);
    return page;
}

CPanelCal::CPanelCal()
{
    sideWidth = bridge::IniInt(QStringLiteral("main"), QStringLiteral("LastPos"), 300);
    if (sideWidth < 0)
        sideWidth = 0;
}

void CPanelCal::Create(QWidget* parent)
{
    if (created)
        return;
    CPanel::Create(parent);
    m_income = MakePlaceholder(QStringLiteral("income"), QStringLiteral("수입"), parent);
    m_spending = MakePlaceholder(QStringLiteral("spending"), QStringLiteral("지출"), parent);
    m_income->show();
    m_spending->show();
    m_calendar = MakePlaceholder(QStringLiteral("calendar"), QStringLiteral("캘린더 쓰기"), parent);
    m_calendar->setGeometry(parent->rect());
    m_calendar->show();
}

void CPanelCal::Resize(int, int)
{
    if (!m_calendar || !parent)
        return;
    const QRect r = parent->rect();
    // Right and bottom are exclusive edges here, as in a window rectangle.
    const int right = r.x() + r.width();
    const int bottom = r.y() + r.height();
    int calRight = right - sideWidth;
    if (calRight - r.x() < 20) {
        calRight += 20;
        sideWidth -= 20;
    }
    m_calendar->setGeometry(QRect(QPoint(r.x(), r.y()), QPoint(calRight - 1, bottom - 1)));
    const int left = right - sideWidth;
    if (m_income)
        m_income->setGeometry(QRect(QPoint(left, r.y()), QPoint(right - 1, bottom / 3 - 1)));
    if (m_spending)
        m_spending->setGeometry(QRect(QPoint(left, bottom / 3), QPoint(right - 1, bottom - 1)));
}

void CPanelCal::Show()
{
    Resize(cx, cy);
    if (m_calendar)
        m_calendar->show();
    if (m_spending)
        m_spending->show();
    if (m_income)
        m_income->show();
}

void CPanelCal::Hide()
{
    if (m_calendar)
        m_calendar->hide();
    if (m_spending)
        m_spending->hide();
    if (m_income)
        m_income->hide();
}

void CPanelCal::Refresh() { ++m_refreshCount; }

void CPanelCal::Destroy()
{
    delete m_calendar.data();
    delete m_income.data();
    delete m_spending.data();
    CPanel::Destroy();
}

} // namespace sorami::app
