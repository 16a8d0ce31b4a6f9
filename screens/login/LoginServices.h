#pragma once
// The pickers and outside services that the login, co-user and options
// dialogs use, each replaceable so that tests answer them without a window
// and without a network. A member left empty takes the program's own
// version (see the .cpp).

#include <QString>
#include <functional>

class QWidget;

namespace sorami::app {

struct LoginUiServices {
    // A one-line input box with the title; text holds the initial text and,
    // on true, what the user typed. masked: a password input.
    std::function<bool(QWidget* owner, const QString& title, bool masked, QString& text)> askText;
    // The font chooser: name and size (tenths of a point) in and out.
    std::function<bool(QWidget* owner, QString& fontName, int& fontSize)> chooseFont;
    // The expense category picker: true with the chosen low category's key.
    std::function<bool(QWidget* owner, int& lowKey)> chooseExpenseCategory;
    // Whether the Ctrl key is down (it stops the automatic login).
    std::function<bool()> ctrlDown;

    // The mobile-entry service: registers a new key for a co-user, and asks
    // whether a key is registered (with the last entry index it holds).
    // False with a text for the user in error.
    std::function<bool(const QString& key, const QString& name, const QString& email, QString& error)>
        mobileCreateUser;
    std::function<bool(const QString& key, QString& error, int& lastIndex)> mobileValidateUser;
};

// The one set of the process (tests replace members and reset it).
LoginUiServices& GetLoginUiServices();

// The calls the dialogs make: the installed member, or the default.
bool AskText(QWidget* owner, const QString& title, bool masked, QString& text);
bool ChooseFont(QWidget* owner, QString& fontName, int& fontSize);
bool ChooseExpenseCategory(QWidget* owner, int& lowKey);
bool IsCtrlDown();
// The defaults are the mobile-entry client of qpx (qpx/MobileClient.h), run
// off the window's thread behind a wait the user can cancel.
bool MobileCreateUser(const QString& key, const QString& name, const QString& email, QString& error);
bool MobileValidateUser(const QString& key, QString& error, int& lastIndex);
// Whether the user cancelled the last of those two calls (it then returned
// false and nothing more is to be said).
bool MobileCallCancelled();

// The wait cursor for the length of a scope.
class WaitCursor {
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

} // namespace sorami::app
