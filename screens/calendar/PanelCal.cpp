#include "screens/calendar/PanelCal.h"

#include "screens/calendar/CalData.h"
#include "screens/calendar/CalendarCtrl.h"
#include "screens/calendar/IncomeWnd.h"

#include "core/Settings.h"

#include <QCursor>
#include <QEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <algorithm>
#include <functional>

using namespace Qt::Literals::StringLiterals;

namespace sorami::screens::calendar {

namespace {

// The page under the scroll area: when the calendar asks for another least
// size (another month's figures), the panel lays the page out again.
class CalendarPage : public QWidget {
public:
    CalendarPage(QWidget* parent, std::function<void()> relayout) : QWidget(parent), m_relayout(std::move(relayout)) {}

protected:
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::LayoutRequest && m_relayout)
            m_relayout();
        return QWidget::event(event);
    }

private:
    std::function<void()> m_relayout;
};

} // namespace

CPanelCal::CPanelCal()
{
    sideWidth = GetIniInt(u"main"_s, u"LastPos"_s, 300);
    if (sideWidth < 0)
        sideWidth = 0;
}

CPanelCal::~CPanelCal() { Destroy(); }

void CPanelCal::Create(QWidget* parent)
{
    if (created)
        return;
    CPanel::Create(parent);
    m_scroll = new QScrollArea(parent);
    m_scroll->setObjectName(u"CalendarScroll"_s);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(false);
    m_page = new CalendarPage(m_scroll, [this] { LayOut(); });
    m_page->setObjectName(u"CalendarPage"_s);
    m_scroll->setWidget(m_page);
    m_scroll->setGeometry(parent->rect());
    m_income = new CIncomeWnd(1, m_page);
    m_spending = new CIncomeWnd(0, m_page);
    m_calendar = new CCalendarCtrl(m_page);
    m_data = std::make_unique<CTransferCalData>(m_calendar);
    m_data->SetPanes(m_income, m_spending);
    m_calendar->SetDataSource(m_data.get());
    m_calendar->SetNotifyWindow(m_spending);
    m_income->SetCalendar(m_calendar);
    m_spending->SetCalendar(m_calendar);
    // The right edge of the calendar is the splitter; the panes follow the
    // pointer once the calendar's mouse event is done.
    QObject::connect(
        m_calendar, &CCalendarCtrl::splitterDrag, m_calendar,
        [this] { OnSplitterDragAt(this->parent->mapFromGlobal(QCursor::pos()).x()); }, Qt::QueuedConnection);
    m_calendar->setGeometry(parent->rect());
    m_income->show();
    m_spending->show();
    m_calendar->show();
    m_scroll->show();
    m_calendar->SelectToday();
    m_calendar->NotifyDateChanged();
}

void CPanelCal::Resize(int, int)
{
    if (!m_calendar || !parent)
        return;
    const QRect r = parent->rect();
    // A view narrower than the side panes and 20 pixels: each resize gives
    // 20 pixels of the panes back to the calendar.
    if (r.width() - sideWidth < 20)
        sideWidth = std::max(0, sideWidth - 20);
    m_scroll->setGeometry(r);
    LayOut();
}

void CPanelCal::LayOut()
{
    if (!m_calendar || !m_scroll || !m_page)
        return;
    // The page is the view's size, or larger where the calendar needs more;
    // then the scroll area shows bars (each taking room from the other way).
    const QSize view = m_scroll->size();
    const QSize least = m_calendar->minimumSizeHint() + QSize(sideWidth, 0);
    const int bar = m_scroll->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_scroll);
    bool across = least.width() > view.width();
    const bool down = least.height() > view.height() - (across ? bar : 0);
    across = across || least.width() > view.width() - (down ? bar : 0);
    const QSize shown(view.width() - (down ? bar : 0), view.height() - (across ? bar : 0));
    const QSize pageSize = shown.expandedTo(least);
    m_page->resize(pageSize);

    // Right and bottom are exclusive edges here, as in a window rectangle.
    const int right = pageSize.width();
    const int bottom = pageSize.height();
    const int calRight = right - sideWidth;
    m_calendar->setGeometry(QRect(QPoint(0, 0), QPoint(calRight - 1, bottom - 1)));
    const int left = right - sideWidth;
    if (m_income)
        m_income->setGeometry(QRect(QPoint(left, 0), QPoint(right - 1, bottom / 3 - 1)));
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
    if (m_scroll)
        m_scroll->show();
}

void CPanelCal::Hide()
{
    if (m_scroll)
        m_scroll->hide();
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
QScrollArea* CPanelCal::scrollArea() const { return m_scroll; }
QWidget* CPanelCal::page() const { return m_page; }

void CPanelCal::Destroy()
{
    if (m_calendar)
        m_calendar->SetDataSource(nullptr);
    delete m_calendar.data();
    delete m_income.data();
    delete m_spending.data();
    delete m_scroll.data();
    m_data.reset();
    CPanel::Destroy();
}

void CPanelCal::SetSplitterWidth(int width)
{
    sideWidth = width;
    Resize(cx, cy);
}

void CPanelCal::OnSplitterDragAt(int cursorX)
{
    if (!parent)
        return;
    const int viewWidth = parent->width();
    const int side = std::clamp(viewWidth - cursorX, 0, std::max(0, viewWidth - 20));
    WriteIniInt(u"main"_s, u"LastPos"_s, side);
    SetSplitterWidth(side);
}

} // namespace sorami::screens::calendar
