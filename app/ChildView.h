#pragma once
// The client area of the main frame: owns the eight panels and shows one of
// them at a time.

#include "app/Panel.h"
#include "screens/CommandIds.h"

#include <QWidget>
#include <array>
#include <memory>

namespace sorami::app {

class CChildView : public QWidget {
    Q_OBJECT
public:
    // The id of the frame's view pane.
    enum { IDW = 59648 };
    explicit CChildView(QWidget* parent = nullptr);
    ~CChildView() override;

    // Switches to the panel; false for None or the panel already shown
    // (nothing is reloaded then).
    bool ShowPanel(screens::PanelId panel);
    // Reloads the current panel, if there is one.
    void RefreshCurrentPanel();
    // Hides the current panel (the budget panel saves pending edits).
    void HideCurrentPanel();
    // Hides the current panel and destroys every panel's windows; no panel
    // is current afterwards.
    void ClearPanels();

    screens::PanelId currentPanelId() const { return m_currentId; }
    CPanel* currentPanel() const { return m_current; }
    CPanel* panel(screens::PanelId panel) const;

    // The title of a panel.
    static QString PanelTitle(screens::PanelId panel);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    std::array<std::unique_ptr<CPanel>, screens::kPanelCount> m_panels;
    CPanel* m_current = nullptr;
    screens::PanelId m_currentId = screens::PanelId::None;
};

} // namespace sorami::app
