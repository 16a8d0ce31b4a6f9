#pragma once
// The shell's context for the screens: the main frame's panels, status bar
// and commands, over the desktop services of the built-in context. The
// program installs it at start-up (InstallAppServices); before the main
// frame exists its frame services do nothing.

#include "screens/ShellContext.h"

namespace sorami::app {

class CFrameContext : public screens::ShellContext {
public:
    QWidget* MainWindow() override;
    bool ShowPanel(screens::PanelId panel) override;
    screens::PanelId CurrentPanelId() override;
    screens::CPanel* CurrentPanel() override;
    void PostCommand(int id) override;
    void RunCommand(int id) override;
    void SetTitleSuffix(const QString& suffix) override;
    void LogOutThenLogIn(const std::function<void()>& whileOut) override;
};

} // namespace sorami::app
