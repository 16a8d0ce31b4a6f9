#pragma once
// The client area of the main frame: owns the eight panels and shows one of
// them at a time.

#include "app/Panel.h"

#include <QWidget>
#include <array>
#include <memory>

namespace sorami::app {

class CChildView : public QWidget {
    Q_OBJECT
public:
    enum PanelIndex {
        PanelItems = 0,
        PanelCalendar = 1,
        PanelAccountKinds = 2,
        PanelAccounts = 3,
        PanelTransList = 4,
        PanelReport = 5,
        PanelFeedback = 6,
        PanelBudget = 7,
        PanelCount = 8
    };

    explicit CChildView(QWidget* parent = nullptr);
    ~CChildView() override;

    // Switches to the panel of that index; false for an index out of range
    // or the panel already shown (nothing is reloaded then).
    bool ShowPanel(int index);
    // Reloads the current panel, if there is one.
    void RefreshCurrentPanel();
    // Hides the current panel (the budget panel saves pending edits).
    void HideCurrentPanel();
    // Hides the current panel and destroys every panel's windows; no panel
    // is current afterwards.
    void ClearPanels();

    int currentIndex() const { return m_currentIndex; }
    CPanel* currentPanel() const { return m_current; }
    CPanel* panel(int index) const;
    CPanel* calendarPanel() const;

    // The calendar tells the view that its right edge is being dragged
    // (kSplitterDragEvent): the side panes get the width from the pointer
    // to the view's right edge, kept within 0 .. width - 20.
    void OnCalendarSplitterDrag();
    void OnCalendarSplitterDragAt(int cursorX);

    // Title of each panel, in index order.
    static QString PanelTitle(int index);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    std::array<std::unique_ptr<CPanel>, PanelCount> m_panels;
    CPanel* m_current = nullptr;
    int m_currentIndex = -1;
};

} // namespace sorami::app
