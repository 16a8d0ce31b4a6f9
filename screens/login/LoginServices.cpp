/*
 * Routes the dialogs' prompts and outside calls through one pattern. Each wrapper first looks in
 * the process-wide LoginUiServices for an installed function and returns its answer as it is; an
 * empty member leads on to the built-in dialog, key query or mobile call. The built-in pickers
 * write to the caller's references only once the user has confirmed, while the mobile calls copy
 * the error text back whatever the outcome. Those two also share a flag that tells a cancelled
 * wait from a refusal, so it has to be read before the next mobile call overwrites it.
 */
#include "screens/login/LoginServices.h"

#include "core/AppServices.h"
#include "screens/ShellContext.h"
#include "DB/ItemDao.h"
#include "qpx/MobileClient.h"
#include "controls/SmallDialogs.h"
#include "controls/WaitDialog.h"

#include <QApplication>
#include <QFontDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QStringList>

namespace sorami::app {

LoginUiServices& GetLoginUiServices()
{
    // Built on the first call and handed out by reference, so a member replaced through one call
    // is seen by the next.
    static LoginUiServices services;
    return services;
}

// Qt keeps override cursors on a stack, so nested scopes work as long as each push gets its one
// pop; a copied object would pop twice.
WaitCursor::WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
WaitCursor::~WaitCursor() { QApplication::restoreOverrideCursor(); }

bool AskText(QWidget* owner, const QString& title, bool masked, QString& text)
{
    if (auto& f = GetLoginUiServices().askText)
        return f(owner, title, masked, text);
    CDlgInput dlg(title, text, owner);
    if (masked)
        dlg.SetMasked();
    if (dlg.DoModal() != CDialog::IDOK)
        return false;
    text = dlg.text;
    return true;
}

bool ChooseFont(QWidget* owner, QString& fontName, int& fontSize)
{
    if (auto& f = GetLoginUiServices().chooseFont)
        return f(owner, fontName, fontSize);
    // Without a name or with a size of 0 or less, the chooser starts from the application's
    // default font.
    QFont start;
    if (!fontName.isEmpty() && fontSize > 0) {
        start = QFont(fontName);
        start.setPointSizeF(fontSize / 10.0);
    }
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, start, owner);
    if (!ok)
        return false;
    fontName = chosen.family();
    // Adding 0.5 rounds to the nearest tenth: 10.5 points gives 105.5, cut to 105, the same value
    // that started the chooser at 10.5.
    fontSize = int(chosen.pointSizeF() * 10 + 0.5);
    return true;
}

bool ChooseExpenseCategory(QWidget* owner, int& lowKey)
{
    if (auto& f = GetLoginUiServices().chooseExpenseCategory)
        return f(owner, lowKey);
    // Every low expense category as "high-low", picked from a menu.
    QList<ItemDao::ItemEntry> highs;
    if (!ItemDao::LoadItemList(0, -1, highs))
        return false;
    QStringList texts;
    // Runs parallel to texts, so the menu index picked below also finds the key.
    QList<int> keys;
    for (const auto& high : highs) {
        QList<ItemDao::ItemEntry> lows;
        if (!ItemDao::LoadItemList(0, high.key, lows))
            return false;
        for (const auto& low : lows) {
            texts.append(high.name + u'-' + low.name);
            keys.append(low.key);
        }
    }
    if (texts.isEmpty()) {
        ShowMessageBox(QStringLiteral("지출 항목이 없습니다. 항목 관리에서 지출 항목을 추가하세요."),
                       QStringLiteral("소라미2"), MB_OK);
        return false;
    }
    const int picked = screens::Shell().PopupMenu(owner, texts);
    if (picked < 0 || picked >= keys.size())
        return false;
    lowKey = keys[picked];
    return true;
}

bool IsCtrlDown()
{
    if (auto& f = GetLoginUiServices().ctrlDown)
        return f();
    return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier);
}

namespace {
// Both mobile calls clear this before anything else, so an installed function's failure reads as a
// refusal and not as an earlier call's cancel.
bool g_mobileCancelled = false;
const QString kMobileWait = QStringLiteral("모바일 서버에 확인하는 중입니다...");
} // namespace

bool MobileCreateUser(const QString& key, const QString& name, const QString& email, QString& error)
{
    g_mobileCancelled = false;
    if (auto& f = GetLoginUiServices().mobileCreateUser)
        return f(key, name, email, error);
    bool created = false;
    QString text = error;
    g_mobileCancelled = !ui::RunWithWait(QApplication::activeWindow(), kMobileWait, [&](const std::atomic<bool>& cancel) {
        created = qpx::MobileCreateUser(key, name, email, text, &cancel);
    });
    error = text;
    // A success that arrives although the wait was cancelled still counts as false.
    return created && !g_mobileCancelled;
}

bool MobileValidateUser(const QString& key, QString& error, int& lastIndex)
{
    g_mobileCancelled = false;
    if (auto& f = GetLoginUiServices().mobileValidateUser)
        return f(key, error, lastIndex);
    bool valid = false;
    QString text = error;
    int index = lastIndex;
    g_mobileCancelled = !ui::RunWithWait(QApplication::activeWindow(), kMobileWait, [&](const std::atomic<bool>& cancel) {
        valid = qpx::MobileValidateUser(key, text, index, &cancel);
    });
    error = text;
    lastIndex = index;
    return valid && !g_mobileCancelled;
}

bool MobileCallCancelled() { return g_mobileCancelled; }

} // namespace sorami::app
