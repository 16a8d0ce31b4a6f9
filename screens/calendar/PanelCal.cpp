#include "screens/calendar/PanelCal.h"

#include "screens/calendar/CalData.h"
#include "screens/calendar/CalendarCtrl.h"
#include "screens/calendar/IncomeWnd.h"

#include "core/Settings.h"

#include <QCoreApplication>
#include <QEvent>

namespace sorami::screens::calendar {

CPanelCal::CPanelCal()
{
    sideWidth = GetIniInt(QStringLiteral("main"), QStringLiteral("LastPos"), 300);
    if (sideWidth < 0)
        sideWidth = 0;
}

CPanelCal::~CPanelCal() { Destroy(); }

void CPanelCal::Create(QWidget* parent)
{
    if (created)
        return;
    CPanel::Create(parent);
    m_income = new CIncomeWnd(1, parent);
    m_spending = new CIncomeWnd(0, parent);
    m_calendar = new CCalendarCtrl(parent);
    m_data = std::make_unique<CTransferCalData>(m_calendar);
    m_data->SetPanes(m_income, m_spending);
    m_calendar->SetDataSource(m_data.get());
    m_calendar->SetNotifyWindow(m_spending);
    m_income->SetCalendar(m_calendar);
    m_spending->SetCalendar(m_calendar);
    // The right edge of the calendar is the view's splitter.
    QObject::connect(m_calendar, &CCalendarCtrl::splitterDrag, m_calendar, [parent] {
        QCoreApplication::postEvent(parent, new QEvent(kSplitterDragEvent));
    });
    m_calendar->setGeometry(parent->rect());
    m_income->show();
    m_spending->show();
    m_calendar->show();
    m_calendar->SelectToday();
    m_calendar->NotifyDateChanged();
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

void CPanelCal::Refresh()
{
    ++m_refreshCount;
    if (m_calendar)
        m_calendar->NotifyDateChanged();
}

QWidget* CPanelCal::GetWnd() { return m_calendar; }
CIncomeWnd* CPanelCal::incomePane() const { return m_income; }
CIncomeWnd* CPanelCal::spendingPane() const { return m_spending; }
CCalendarCtrl* CPanelCal::calendar() const { return m_calendar; }

void CPanelCal::Destroy()
{
    if (m_calendar)
        m_calendar->SetDataSource(nullptr);
    delete m_calendar.data();
    delete m_income.data();
    delete m_spending.data();
    m_data.reset();
    CPanel::Destroy();
}

bool CPanelCal::SetSplitterWidth(int width)
{
    sideWidth = width;
    Resize(cx, cy);
    return true;
}

} // namespace sorami::screens::calendar
