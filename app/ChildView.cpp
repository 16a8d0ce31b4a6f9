/*
 * Holds one panel per index and switches between them inside a single widget. A panel id is turned
 * into an index by StoredPanel, which picks the slot, the title and the fallback name alike. Panel
 * objects last as long as this view, while their windows are created on first showing and can be
 * destroyed and created again.
 */
#include "app/ChildView.h"

#include "app/ShellRegistry.h"
#include "controls/ControlId.h"

#include <QResizeEvent>

using namespace Qt::Literals::StringLiterals;

namespace sorami::app {

using screens::kPanelCount;
using screens::PanelId;

QString CChildView::PanelTitle(PanelId panel)
{
    // Order must match the indexes StoredPanel gives, as must the names table in the constructor.
    static const char16_t* const titles[kPanelCount] = {
        u"항목코드", u"캘린더 쓰기", u"계좌코드", u"계좌현황", u"그리드 쓰기", u"리포트 차트", u"피드백", u"예결산",
    };
    const int index = screens::StoredPanel(panel);
    if (index < 0 || index >= kPanelCount)
        return {};
    return QString::fromUtf16(titles[index]);
}

CChildView::CChildView(QWidget* parent) : QWidget(parent)
{
    setObjectName(IdName(IDW));
    setAutoFillBackground(true);
    // The panels the screens registered; until a screen is built its panel
    // is an empty page with its title.
    static const char* const names[kPanelCount] = {
        "CDlgItem", "CPanelCal", "CDlgAccountKind", "CDlgAccount", "CDlgTransList", "CDlgReport", "CDlgFeedback", "CDlgBuget",
    };
    // Fills every slot, because ShowPanel and ClearPanels use the pointers without a null check.
    for (int i = 0; i < kPanelCount; ++i) {
        if (auto p = ShellRegistry().MakePanel(screens::PanelFromStored(i)))
            m_panels[i] = std::move(p);
        else
            m_panels[i] = std::make_unique<CEmptyPanel>(PanelTitle(screens::PanelFromStored(i)), QString::fromLatin1(names[i]));
    }
}

CChildView::~CChildView()
{
    // Panels go in reverse index order.
    for (int i = kPanelCount - 1; i >= 0; --i)
        m_panels[i].reset();
}

CPanel* CChildView::panel(PanelId panel) const
{
    const int index = screens::StoredPanel(panel);
    return (index >= 0 && index < kPanelCount) ? m_panels[index].get() : nullptr;
}

bool CChildView::ShowPanel(PanelId panel)
{
    const int index = screens::StoredPanel(panel);
    if (index < 0 || index >= kPanelCount)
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
    // resizeEvent passes sizes to the current panel alone, so one that was hidden may hold an old
    // size; it gets the present one before it is shown.
    next->cx = width();
    next->cy = height();
    next->Show();
    m_currentId = panel;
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
    // Without this reset, ShowPanel would take the same panel as already shown and return before
    // creating its windows again.
    m_current = nullptr;
    m_currentId = PanelId::None;
    for (auto& p : m_panels)
        p->Destroy();
}

void CChildView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_current)
        m_current->SetSize(event->size().width(), event->size().height());
}

} // namespace sorami::app
