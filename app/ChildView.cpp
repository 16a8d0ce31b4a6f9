#include "app/ChildView.h"

#include "app/ShellBridge.h"
#include "app/ShellRegistry.h"

#include <QCursor>
#include <QResizeEvent>

namespace sorami::app {

QString CChildView::PanelTitle(int index)
{
    static const char16_t* const titles[PanelCount] = {
        u"항목코드", u"캘린더 쓰기", u"계좌코드", u"계좌현황", u"그리드 쓰기", u"리포트 차트", u"피드백", u"예결산",
    };
    if (index < 0 || index >= PanelCount)
        return {};
    return QString::fromUtf16(titles[index]);
}

CChildView::CChildView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("59648"));
    setAutoFillBackground(true);
    // The panels the screens registered; until a screen is built its panel
    // is an empty page with its title (the calendar: the shell's frame).
    static const char* const names[PanelCount] = {
        "CDlgItem", nullptr, "CDlgAccountKind", "CDlgAccount", "CDlgTransList", "CDlgReport", "CDlgFeedback", "CDlgBuget",
    };
    for (int i = 0; i < PanelCount; ++i) {
        if (auto p = ShellRegistry().MakePanel(i))
            m_panels[i] = std::move(p);
        else if (i == PanelCalendar)
            m_panels[i] = std::make_unique<CPanelCal>();
        else
            m_panels[i] = std::make_unique<CEmptyPanel>(PanelTitle(i), QString::fromLatin1(names[i]));
    }
}

CChildView::~CChildView()
{
    // Panels go in reverse index order.
    for (int i = PanelCount - 1; i >= 0; --i)
        m_panels[i].reset();
}

CPanel* CChildView::panel(int index) const
{
    return (index >= 0 && index < PanelCount) ? m_panels[index].get() : nullptr;
}

CPanelCal* CChildView::calendarPanel() const { return static_cast<CPanelCal*>(m_panels[PanelCalendar].get()); }

bool CChildView::ShowPanel(int index)
{
    if (index < 0 || index >= PanelCount)
        return false;
    CPanel* next = m_panels[index].get();
    if (next == m_current)
        return false;
    if (m_current)
        m_current->Hide();
    m_current = next;
    if (next->IsCreated())
        next->Refresh();
    else
        next->Create(this);
    next->cx = width();
    next->cy = height();
    next->Show();
    m_currentIndex = index;
    return true;
}

void CChildView::RefreshCurrentPanel()
{
    if (m_current)
        m_current->Refresh();
}

void CChildView::HideCurrentPanel()
{
    if (m_current)
        m_current->Hide();
}

void CChildView::ClearPanels()
{
    HideCurrentPanel();
    m_current = nullptr;
    m_currentIndex = -1;
    for (auto& p : m_panels)
        p->Destroy();
}

void CChildView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_current)
        m_current->SetSize(event->size().width(), event->size().height());
}

void CChildView::OnCalendarSplitterDrag() { OnCalendarSplitterDragAt(mapFromGlobal(QCursor::pos()).x()); }

void CChildView::OnCalendarSplitterDragAt(int cursorX)
{
    CPanelCal* cal = calendarPanel();
    cal->sideWidth = width() - cursorX;
    bridge::WriteIniInt(QStringLiteral("main"), QStringLiteral("LastPos"), cal->sideWidth);
    cal->Resize(width(), height());
}

} // namespace sorami::app
