#pragma once
// The screens' one door into the shell. Each feature registers, from its
// own Register...() function called by RegisterAllScreens (screens/Screens.cpp):
//   - command rows: a command id (screens/CommandIds.h) with its text, its
//     usage counter, its toolbar icon, either a handler or the panel it
//     shows, and its place: menu, group, order, toolbar position, accelerator;
//   - panel factories: panel -> a function making the CPanel;
//   - the hooks the shell calls outside the menus (login, update check, due
//     transactions, status bar);
//   - the services it offers the other features (screens/Services.h).
// The main frame builds its menus, toolbar, counters and dispatch from the
// rows; it owns only the containers (the menu titles in order, the toolbar).
// A command with neither a handler nor a panel says "not available yet"; a
// panel with no factory shows an empty page with the panel's title.
//
//   void RegisterOptionScreens(ScreenRegistry& r)
//   {
//       r.AddCommand({.id = cmd::Options, .text = u"옵션"_s, .counterKey = u"mnu.option"_s,
//                     .icon = u"preferences-system"_s,
//                     .handler = [](ShellContext& shell) { ... }, .toolbar = 110});
//       r.AddCommand({.id = cmd::PanelAccounts, .text = u"계좌현황"_s, .counterKey = u"mnu.account"_s,
//                     .panel = PanelId::Accounts, .toolbar = 40});
//       r.AddPanel(PanelId::Accounts, [] { return std::make_unique<CDlgPanel<CDlgAccount>>(); });
//   }

#include "screens/CommandIds.h"
#include "screens/Services.h"

#include <QKeySequence>
#include <QList>
#include <QString>
#include <functional>
#include <memory>

class QWidget;

namespace sorami::screens {

class CPanel;
class ShellContext;

using CommandHandler = std::function<void(ShellContext& shell)>;
using PanelFactory = std::function<std::unique_ptr<CPanel>()>;

struct CommandRow {
    int id = 0;
    // The menu or toolbar text (also the tool tip and, without a handler,
    // the name in "not available yet").
    QString text{};
    // Usage counter counted on each use ("mnu.option"); empty: not counted.
    QString counterKey{};
    // Icon name of the freedesktop icon theme for a toolbar button.
    QString icon{};
    // The panel the command shows and checks.
    PanelId panel = PanelId::None;
    // Runs the command; when set it runs instead of showing the panel (the
    // panel then only drives the check mark).
    CommandHandler handler{};
    // Its place: the menu (None: on no menu), the group within the menu (a
    // separator parts two groups), the order within the group, the place on
    // the toolbar (-1: none; ascending from the left), the accelerator.
    MenuId menu = MenuId::None;
    int group = 0;
    int order = 0;
    int toolbar = -1;
    QKeySequence shortcut{};
};

class ScreenRegistry {
public:
    ScreenRegistry() = default;
    // A current registry that ends hands "current" back to the one made
    // current before it.
    ~ScreenRegistry();
    ScreenRegistry(const ScreenRegistry&) = delete;
    ScreenRegistry& operator=(const ScreenRegistry&) = delete;

    // Adds a command row. Refused (false, with a warning) for an id that is
    // registered already, id 0, or a menu or toolbar place another row holds.
    bool AddCommand(CommandRow row);
    // Adds a panel factory. Refused for a panel that has one already or None.
    bool AddPanel(PanelId panel, PanelFactory factory);
    // Drops the factory of a panel: the panel shows an empty page with its
    // title (a shell without that screen).
    void RemovePanel(PanelId panel);

    // The rows in registration order.
    const QList<CommandRow>& Commands() const { return m_commands; }
    // The row of an id, or null.
    const CommandRow* FindCommand(int id) const;
    CommandRow* FindCommand(int id);
    // A new panel from its factory; null when none registered.
    std::unique_ptr<CPanel> MakePanel(PanelId panel) const;
    bool HasPanel(PanelId panel) const;
    // Ids and panel numbers refused so far (for the table tests).
    const QList<int>& Refused() const { return m_refused; }

    // ---- hooks the shell calls outside the menus ------------------------------
    // The login. fillIn: whether a remembered password may be filled in (1
    // at start-up, 0 after a logout). True when a user's ledger file is open
    // and the current user id is set; false when the user left. Unset: the
    // program cannot start.
    std::function<bool(int fillIn)> login;
    // The start-up's update step, before the login: readies the update
    // check and runs it when the user wants it at start-up; true when the
    // program is to end (the setup was handed over). Unset: none.
    std::function<bool()> update;
    // The start-up timer's due-transaction step: opens the due-transaction
    // dialog over owner when rows are due; true when transactions were
    // entered. Unset: none.
    std::function<bool(QWidget* owner)> dueEntry;
    // The status bar's texts: the period summary, the account lines (key,
    // text) and the keys of the two accounts it shows (-1: that box hides).
    struct StatusLines { QString summary; int account1 = -1, account2 = -1; QList<QPair<int, QString>> accounts; };
    std::function<StatusLines()> statusLines;

    // ---- services the features offer each other --------------------------------
    // The table the features publish into when they register.
    ServiceTable& Services() { return m_services; }
    const ServiceTable& Services() const { return m_services; }
    // Makes this registry the current one: screens::Services() answers from
    // its table until another is made current or this one ends.
    void MakeCurrent();

private:
    QList<CommandRow> m_commands;
    PanelFactory m_panels[kPanelCount];
    QList<int> m_refused;
    ServiceTable m_services;
};

// Every feature's registration, in one place (screens/Screens.cpp).
void RegisterAllScreens(ScreenRegistry& registry);

} // namespace sorami::screens
