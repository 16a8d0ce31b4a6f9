#pragma once
// The calendar panel: the month calendar at the left and the selected day's
// income pane (top third) and spending pane at the right, sideWidth pixels
// wide; the calendar's right edge is the splitter between them. The panel
// owns the calendar's data source, so a logout (which destroys the panels)
// leaves nothing of the last user's month behind.
// The three lie on a page in a scroll area that fills the view: a view
// smaller than the calendar's least size scrolls instead of cutting it.

#include "screens/Panel.h"

#include <QPointer>
#include <memory>

class QScrollArea;

namespace sorami::screens::calendar {

class CCalendarCtrl;
class CIncomeWnd;
class CTransferCalData;

class CPanelCal : public CPanel {
public:
    CPanelCal();
    ~CPanelCal() override;
    void Create(QWidget* parent) override;
    void Resize(int cx, int cy) override;
    void Show() override;
    void Hide() override;
    // Reloads the month and the panes (NotifyDateChanged).
    void Refresh() override;
    QWidget* GetWnd() override;
    void Destroy() override;
    // The width of the side panes; the panel is laid out again.
    void SetSplitterWidth(int width);
    // The user drags the calendar's right edge to cursorX (in the view's
    // coordinates): the side panes get the width from there to the view's
    // right edge, kept within 0 .. view width - 20 so that the edge can
    // always be grabbed again, and the width is stored for the next start.
    void OnSplitterDragAt(int cursorX);

    int sideWidth = 300;
    CIncomeWnd* incomePane() const;
    CIncomeWnd* spendingPane() const;
    CCalendarCtrl* calendar() const;
    CTransferCalData* dataSource() const { return m_data.get(); }
    // The scroll area over the page, and the page that holds the three.
    QScrollArea* scrollArea() const;
    QWidget* page() const;
    int refreshCount() const { return m_refreshCount; }

private:
    // Sizes the page for the view and places the three on it.
    void LayOut();

    QPointer<QScrollArea> m_scroll;
    QPointer<QWidget> m_page;
    QPointer<CIncomeWnd> m_income;
    QPointer<CIncomeWnd> m_spending;
    QPointer<CCalendarCtrl> m_calendar;
    std::unique_ptr<CTransferCalData> m_data;
    int m_refreshCount = 0;
};

} // namespace sorami::screens::calendar
