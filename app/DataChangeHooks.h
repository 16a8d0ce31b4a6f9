#pragma once
// The shell's subscription to the ledger's data changes (DB/DataChange.h).

namespace sorami::app {

class CMainFrame;

// After every announced change the frame recomputes the status bar; when the
// change was made from a dialog open above the frame (an entry, a manager, an
// import), the current panel also reloads. Both are coalesced: any number of
// changes before the event loop gets to them costs one of each. The category
// auto-completion index and the anniversaries are set to follow the changes
// too. The subscription
// ends with the frame. Called once, from the frame's constructor.
void ConnectDataChangeHooks(CMainFrame* frame);

} // namespace sorami::app
