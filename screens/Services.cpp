/*
 * Carries the calls one feature makes on another to whatever the current registry's service table
 * holds. Feature calls go through Call(), which runs the published function or reports the screen
 * as not available and returns a "nothing done" result. The desktop pickers and the mobile calls
 * instead fall back to an implementation of their own when their member is empty. The two mobile
 * calls share one cancel flag, which MobileCallCancelled() reads afterwards.
 */
#include "screens/Services.h"

#include "controls/SmallDialogs.h"
#include "controls/WaitDialog.h"
#include "qpx/MobileClient.h"
#include "screens/ShellContext.h"

#include <QApplication>
#include <QFontDialog>
#include <QGuiApplication>

using namespace Qt::Literals::StringLiterals;

namespace sorami::screens {

// A feature's service when it is in this build; else "not available yet"
// under the given name and `missing`.
template <class Service, class Missing, class... Args>
static auto Call(const Service& service, const QString& name, Missing missing, Args&&... args)
{
    // Both returns must have the same type, since the return type is deduced: `missing` gives bool
    // for a bool service and nothing for a void one. Forwarding keeps request and picked as
    // references, so what the service fills in reaches the caller.
    if (service)
        return service(std::forward<Args>(args)...);
    Shell().NotAvailableYet(name);
    return missing();
}

bool RunTransferEntry(QWidget* owner, TransferEntryRequest& request)
{
    static const char16_t* const names[] = {u"수입 쓰기", u"지출 쓰기", u"이체 쓰기"};
    // The name is used only in the "not available yet" message. names is indexed by the type's
    // code, so its order must follow the codes; a code that is no transfer type takes the expense
    // name.
    const int t = IsTransferType(Code(request.type)) ? Code(request.type) : Code(TransferType::Expense);
    const QString name = request.key >= 0 ? u"거래 수정"_s : QString::fromUtf16(names[t]);
    return Call(Services().entry.enterTransaction, name, [&] {
        // Clears a value left from an earlier round, so a caller that repeats while goOn is set
        // does not go round again.
        request.goOn = false;
        return false;
    }, owner, request);
}

bool RunScheduledTemplate(QWidget* owner, ScheduledTemplateRequest& request)
{
    return Call(Services().entry.editScheduledTemplate, u"거래 입력"_s, [] { return false; }, owner, request);
}

bool RunOutgoings(QWidget* owner, int year, int month, int day)
{
    return Call(Services().expenses.enterOnDate, u"멀티지출"_s, [] { return false; }, owner, year, month, day);
}

bool RunOutgoingsOnImport(QWidget* owner, CExcelImportData& rows)
{
    return Call(Services().expenses.reviewImportedRows, u"멀티지출"_s, [] { return false; }, owner, rows);
}

bool RunTransDetail(QWidget* owner, const TransDetailRequest& request)
{
    return Call(Services().transList.categoryView, u"상세 보기"_s, [] { return false; }, owner, request);
}

void RunBalanceTracker(QWidget* owner, int account)
{
    // The empty lambda returns void, to match the service.
    Call(Services().transList.balanceTracker, u"잔고 추적"_s, [] {}, owner, account);
}

bool PickCategory(QWidget* owner, int kind, PickedCategory& picked)
{
    return Call(Services().categories.pickCategory, u"항목 선택"_s, [] { return false; }, owner, kind, picked);
}

bool EditHighlightColors(QWidget* owner)
{
    return Call(Services().options.editHighlightColors, u"색/설명 변경"_s, [] { return false; }, owner);
}

// ---- the desktop's pickers --------------------------------------------------

bool AskText(QWidget* owner, const QString& title, bool masked, QString& text)
{
    // A published function replaces the built-in dialog entirely, and its result is returned as it
    // is.
    if (const auto& f = Services().desktop.askText)
        return f(owner, title, masked, text);
    CDlgInput dlg(title, text, owner);
    if (masked)
        dlg.SetMasked();
    // On cancel the caller's text stays as it was.
    if (dlg.DoModal() != CDialog::IDOK)
        return false;
    text = dlg.text;
    return true;
}

bool ChooseFont(QWidget* owner, QString& fontName, int& fontSize)
{
    if (const auto& f = Services().desktop.chooseFont)
        return f(owner, fontName, fontSize);
    QFont start;
    // Without a name or a positive size the chooser starts from the default font.
    if (!fontName.isEmpty() && fontSize > 0) {
        start = QFont(fontName);
        // Sizes are kept in tenths of a point: 95 becomes 9.5.
        start.setPointSizeF(fontSize / 10.0);
    }
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, start, owner);
    if (!ok)
        return false;
    fontName = chosen.family();
    // Back to tenths, rounded to the nearest: 9.75 points gives 97.5 + 0.5, stored as 98.
    fontSize = int(chosen.pointSizeF() * 10 + 0.5);
    return true;
}

bool IsCtrlDown()
{
    if (const auto& f = Services().desktop.ctrlDown)
        return f();
    // Asks for the keys held at this moment, not the modifiers of the last event received.
    return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier);
}

// ---- the mobile-entry service ----------------------------------------------

namespace {
// Shared by both mobile calls, so it tells only about the latest one. It stays false when a
// published service answers, as only the built-in wait sets it.
bool g_mobileCancelled = false;
const QString kMobileWait = u"모바일 서버에 확인하는 중입니다..."_s;
} // namespace

bool MobileCreateUser(const QString& key, const QString& name, const QString& email, QString& error)
{
    g_mobileCancelled = false;
    if (const auto& f = Services().mobile.createUser)
        return f(key, name, email, error);
    bool created = false;
    // The request runs off the window's thread, so it writes to locals; the caller's error is set
    // after the wait has returned.
    QString text = error;
    g_mobileCancelled = !ui::RunWithWait(QApplication::activeWindow(), kMobileWait, [&](const std::atomic<bool>& cancel) {
        created = qpx::MobileCreateUser(key, name, email, text, &cancel);
    });
    error = text;
    // A cancelled call counts as failed even if the request itself had succeeded by then.
    return created && !g_mobileCancelled;
}

bool MobileValidateUser(const QString& key, QString& error, int& lastIndex)
{
    g_mobileCancelled = false;
    if (const auto& f = Services().mobile.validateUser)
        return f(key, error, lastIndex);
    bool valid = false;
    // Both locals start from the caller's values, so whatever the request leaves unset goes back
    // unchanged. They are copied back on failure too; lastIndex means something only when the
    // result is true.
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

} // namespace sorami::screens
