#pragma once
// Services that the lower layers need from the program around them: message
// boxes, "today" and the status-bar refresh request. The program installs
// the real ones at start-up; tests install scripted ones.

#include <QDate>
#include <QDateTime>
#include <QString>
#include <atomic>
#include <functional>
#include <optional>

namespace sorami {

// Windows-style message box flags and answers, kept because callers pass and
// compare these numbers (and stored behaviour depends on them).
enum MessageBoxFlags : unsigned {
    MB_OK = 0x0,
    MB_OKCANCEL = 0x1,
    MB_YESNOCANCEL = 0x3,
    MB_YESNO = 0x4,
    MB_ICONERROR = 0x10,
    MB_ICONQUESTION = 0x20,
    MB_ICONWARNING = 0x30,
    MB_ICONINFORMATION = 0x40,
    MB_DEFBUTTON2 = 0x100, // the second button is the default (Enter)
    MB_SYSTEMMODAL = 0x1000,
};
enum MessageBoxResult : int { IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7 };

class IMessageBoxService {
public:
    virtual ~IMessageBoxService() = default;
    // Shows a box and returns the button pressed (IDOK, IDYES, ...).
    virtual int Show(const QString& text, const QString& caption, unsigned type) = 0;
};

// Installs the service (not owned). With none installed, boxes answer IDOK
// (IDYES for yes/no boxes) without showing anything.
void SetMessageBoxService(IMessageBoxService* service);
IMessageBoxService* GetMessageBoxService();
int ShowMessageBox(const QString& text, const QString& caption, unsigned type);

// Work that can take long enough for the user to wonder whether the program
// still runs (checking or repairing a large ledger). The program runs it on
// a thread of its own and, once it has taken a moment, shows a wait window
// with the text, whose "취소" sets the flag the work watches; the window's
// thread goes on painting meanwhile. The work therefore touches no widget
// and no connection that another thread uses. Returns false when the user
// cancelled. With no runner installed the work runs at once on the calling
// thread.
//
//     bool whole = false;
//     if (!RunLongWork(u"가계부 파일을 확인하는 중입니다..."_s,
//                      [&](const std::atomic<bool>& cancel) { whole = Check(path, &cancel); }))
//         return false;   // cancelled
using LongWork = std::function<void(const std::atomic<bool>& cancel)>;
using LongWorkRunner = std::function<bool(const QString& text, const LongWork& work)>;
void SetLongWorkRunner(LongWorkRunner runner);
bool RunLongWork(const QString& text, const LongWork& work);

// The one clock of the program. Tests pin it with SetNowOverride.
QDateTime Now();
QDate Today();
void SetNowOverride(std::optional<QDateTime> now);

} // namespace sorami
