/*
 * Keeps the replaceable hooks behind message boxes, long work and the clock, each with a plain
 * default when none is set. Today goes through Now, so one override moves both.
 */
#include "core/AppServices.h"

#include <QMutex>
#include <QMutexLocker>

namespace sorami {

namespace {
IMessageBoxService* g_messageBoxService = nullptr;
QMutex g_clockMutex;
std::optional<QDateTime> g_nowOverride;
LongWorkRunner g_longWorkRunner;
} // namespace

void SetMessageBoxService(IMessageBoxService* service) { g_messageBoxService = service; }
IMessageBoxService* GetMessageBoxService() { return g_messageBoxService; }

int ShowMessageBox(const QString& text, const QString& caption, unsigned type)
{
    if (g_messageBoxService)
        return g_messageBoxService->Show(text, caption, type);
    // The low four bits hold the button set: 0x124 (yes/no, question icon, second button default)
    // masks to 0x4 and answers IDYES.
    const unsigned buttons = type & 0xF;
    return (buttons == MB_YESNO || buttons == MB_YESNOCANCEL) ? IDYES : IDOK;
}

void SetLongWorkRunner(LongWorkRunner runner) { g_longWorkRunner = std::move(runner); }

bool RunLongWork(const QString& text, const LongWork& work)
{
    if (g_longWorkRunner)
        return g_longWorkRunner(text, work);
    // Nothing can set this flag, so work run here is not cancelled and the answer is true.
    const std::atomic<bool> never{false};
    work(never);
    return true;
}

QDateTime Now()
{
    QMutexLocker lock(&g_clockMutex);
    return g_nowOverride ? *g_nowOverride : QDateTime::currentDateTime();
}

QDate Today() { return Now().date(); }

void SetNowOverride(std::optional<QDateTime> now)
{
    QMutexLocker lock(&g_clockMutex);
    g_nowOverride = std::move(now);
}

} // namespace sorami
