#include "screens/EntryHooks.h"

#include "screens/ShellContext.h"

using namespace Qt::Literals::StringLiterals;

namespace sorami::screens {

namespace {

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

} // namespace

void SetTransferEntryHook(TransferEntryHook hook) { EntryHook() = std::move(hook); }
void SetOutgoingsHook(OutgoingsHook hook) { MultiHook() = std::move(hook); }

bool RunTransferEntry(QWidget* owner, TransferEntryRequest& request)
{
    if (!EntryHook()) {
        static const char16_t* const names[] = {u"수입 쓰기", u"지출 쓰기", u"이체 쓰기"};
        const int t = (request.type >= 0 && request.type <= 2) ? request.type : 1;
        Shell().NotAvailableYet(request.key >= 0 ? u"거래 수정"_s : QString::fromUtf16(names[t]));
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

} // namespace sorami::screens
