/*
 * Keeps one replaceable callback per dialog and routes the Run functions through it, so a screen
 * can open another's dialog without depending on it. A Run function passes its arguments on and
 * returns the hook's result; while its hook is empty, it reports the feature as unavailable
 * through the shell and returns false.
 */
#include "screens/EntryHooks.h"

#include "screens/ShellContext.h"

using namespace Qt::Literals::StringLiterals;

namespace sorami::screens {

namespace {

// A local static is constructed on first use, so a hook can be installed even during static
// initialization.
TransferEntryHook& EntryHook()
{
    static TransferEntryHook hook;
    return hook;
}

OutgoingsHook& MultiHook()
{
    static OutgoingsHook hook;
    return hook;
}

ImportedRowsHook& ImportHook()
{
    static ImportedRowsHook hook;
    return hook;
}

ScheduledTemplateHook& TemplateHook()
{
    static ScheduledTemplateHook hook;
    return hook;
}

TransDetailHook& DetailHook()
{
    static TransDetailHook hook;
    return hook;
}

} // namespace

// Setting an empty function uninstalls the hook.
void SetImportedRowsHook(ImportedRowsHook hook) { ImportHook() = std::move(hook); }
void SetScheduledTemplateHook(ScheduledTemplateHook hook) { TemplateHook() = std::move(hook); }
void SetTransDetailHook(TransDetailHook hook) { DetailHook() = std::move(hook); }
void SetTransferEntryHook(TransferEntryHook hook) { EntryHook() = std::move(hook); }
void SetOutgoingsHook(OutgoingsHook hook) { MultiHook() = std::move(hook); }

bool RunTransferEntry(QWidget* owner, TransferEntryRequest& request)
{
    if (!EntryHook()) {
        static const char16_t* const names[] = {u"수입 쓰기", u"지출 쓰기", u"이체 쓰기"};
        // An unknown type code falls back to Expense, which keeps the index inside names.
        const int t = IsTransferType(Code(request.type)) ? Code(request.type) : Code(TransferType::Expense);
        Shell().NotAvailableYet(request.key >= 0 ? u"거래 수정"_s : QString::fromUtf16(names[t]));
        // Cleared so that a caller looping while goOn is set stops.
        request.goOn = false;
        return false;
    }
    return EntryHook()(owner, request);
}

bool RunOutgoings(QWidget* owner, int year, int month, int day)
{
    if (!MultiHook()) {
        Shell().NotAvailableYet(u"멀티지출"_s);
        return false;
    }
    return MultiHook()(owner, year, month, day);
}

bool RunOutgoingsOnImport(QWidget* owner, CExcelImportData& rows)
{
    // Names the same feature as RunOutgoings but has its own hook; installing one does not enable
    // the other.
    if (!ImportHook()) {
        Shell().NotAvailableYet(u"멀티지출"_s);
        return false;
    }
    return ImportHook()(owner, rows);
}

bool RunScheduledTemplate(QWidget* owner, ScheduledTemplateRequest& request)
{
    if (!TemplateHook()) {
        Shell().NotAvailableYet(u"거래 입력"_s);
        return false;
    }
    return TemplateHook()(owner, request);
}

bool RunTransDetail(QWidget* owner, const TransDetailRequest& request)
{
    if (!DetailHook()) {
        Shell().NotAvailableYet(u"상세 보기"_s);
        return false;
    }
    return DetailHook()(owner, request);
}

} // namespace sorami::screens
