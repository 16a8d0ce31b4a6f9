#pragma once
// The screens' one door into the shell. Each feature registers, from its
// own Register...() function called by RegisterAllScreens (screens/Screens.cpp):
//   - command rows: a command id (screens/CommandIds.h) with its text, its
//     usage counter, its toolbar icon, and either a handler or the index of
//     the panel it shows;
//   - panel factories: panel index -> a function making the CPanel;
//   - the hooks the shell calls outside the menus (login, update download);
//   - the services it offers the other features (screens/Services.h).
// The main frame builds its menus, toolbar, counters and dispatch from the
// rows; where the menus go stays the shell's. A command with neither a
// handler nor a panel says "not available yet"; a panel index with no
// factory shows an empty page with the panel's title.
//
//   void RegisterOptionScreens(ScreenRegistry& r)
//   {
//       r.AddCommand({.id = cmd::Options, .text = u"옵션"_s, .counterKey = u"mnu.option"_s,
//                     .icon = u"preferences-system"_s,
//                     .handler = [](ShellContext& shell) { ... }});
//       r.AddCommand({.id = cmd::PanelAccounts, .text = u"계좌현황"_s, .counterKey = u"mnu.account"_s,
//                     .panel = 3});
//       r.AddPanel(3, [] { return std::make_unique<CDlgPanel<CDlgAccount>>(); });
//   }

#include "screens/Services.h"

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
    // The panel index the command shows and checks (0..7), -1: none.
    int panel = -1;
    // Runs the command; when set it runs instead of showing the panel (the
    // panel index then only drives the check mark).
    CommandHandler handler{};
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
    // registered already or id 0.
    bool AddCommand(CommandRow row);
    // Adds a panel factory for a panel index. Refused for an index that has
    // one already or is out of 0..kPanelCount-1.
    bool AddPanel(int index, PanelFactory factory);
    // Drops the factory of a panel index: the panel shows an empty page with
    // its title (a shell without that screen).
    void RemovePanel(int index);

    // The rows in registration order.
    const QList<CommandRow>& Commands() const { return m_commands; }
    // The row of an id, or null.
    const CommandRow* FindCommand(int id) const;
    CommandRow* FindCommand(int id);
    // A new panel for the index from its factory; null when none registered.
    std::unique_ptr<CPanel> MakePanel(int index) const;
    bool HasPanel(int index) const;
    // Ids and panel indexes refused so far (for the table tests).
    const QList<int>& Refused() const { return m_refused; }

    static constexpr int kPanelCount = 8;

    // ---- hooks the shell calls outside the menus ------------------------------
    // The login. fillIn: whether a remembered password may be filled in (1
    // at start-up, 0 after a logout). True when a user's ledger file is open
    // and the current user id is set; false when the user left. Unset: the
    // program cannot start.
    std::function<bool(int fillIn)> login;
    // The update download, given the update check's version text
    // ("최신버전:<version> (<date>)") and the two addresses (the release
    // notes are the checker's own); true when the program is to end (the
    // setup was handed over). Unset: the start-up goes on, and the update
    // command says "not available yet".
    std::function<bool(const QString& versionText, const QString& infoUrl, const QString& setupUrl)> update;
    // The due-transaction dialog, which the shell opens (command "오늘
    // 예약거래 입력창 열기" and the start-up timer) once it has found rows
    // that are due; the shell reloads its current panel afterwards. True
    // when transactions were entered. Unset: "not available yet".
    std::function<bool(QWidget* owner)> dueEntry;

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
