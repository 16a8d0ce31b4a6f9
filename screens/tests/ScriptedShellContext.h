#pragma once
// A shell context for tests: the pickers, the popup menu and the desktop's
// "open" answer from the functions a test sets, without a window; a
// function left empty falls back to Base (the built-in context, or the
// shell's own when a test drives the main frame). Installed for the life
// of the object.
//
//   test::ScriptedShellContext<> shell;
//   shell.popupMenu = [](QWidget*, const QStringList&) { return 1; };

#include "screens/ShellContext.h"

#include <functional>

namespace sorami::test {

template <class Base = screens::ShellContext>
class ScriptedShellContext : public Base {
public:
    ScriptedShellContext() : m_scope(*this) {}

    std::function<bool(const QUrl& url)> openUrl;
    std::function<bool(QWidget* owner, const QString& caption, QString& folder)> pickFolder;
    std::function<int(QWidget* owner, const QStringList& texts)> popupMenu;
    std::function<void(const QString& what)> notAvailableYet;
    std::function<int(QWidget* owner, const QList<screens::PopupMenuEntry>& entries, const QPoint& at)> popupMenuAt;

    bool OpenUrl(const QUrl& url) override { return openUrl ? openUrl(url) : Base::OpenUrl(url); }
    bool PickFolder(QWidget* owner, const QString& caption, QString& folder) override
    {
        return pickFolder ? pickFolder(owner, caption, folder) : Base::PickFolder(owner, caption, folder);
    }
    int PopupMenu(QWidget* owner, const QStringList& texts) override
    {
        return popupMenu ? popupMenu(owner, texts) : Base::PopupMenu(owner, texts);
    }
    int PopupMenuAt(QWidget* owner, const QList<screens::PopupMenuEntry>& entries, const QPoint& at) override
    {
        return popupMenuAt ? popupMenuAt(owner, entries, at) : Base::PopupMenuAt(owner, entries, at);
    }
    void NotAvailableYet(const QString& what) override
    {
        if (notAvailableYet)
            notAvailableYet(what);
        else
            Base::NotAvailableYet(what);
    }

private:
    screens::ScopedShellContext m_scope;
};

} // namespace sorami::test
