#pragma once
// Counts what SQLite does to files in this process, through a VFS of its
// own in front of the system's: every write, sync and truncate of a database
// or journal file and every file it deletes (a journal at the end of a
// commit). At a chosen count a callback runs just before that step, so a
// test can stop a process (kill -9) between any two steps of a commit.
//
//     ChildAtWork child([&] {
//         CountFileWrites(k, [](int) { PauseInChild(u"step"_s); });
//         ... open the ledger, save ...
//     });
//     if (child.WaitForPause() == u"step"_s)
//         child.Kill();

#include <functional>

namespace sorami::test {

// Makes the counting VFS the default for connections opened from now on and
// starts counting at 0. With stopAt > 0, atStop(stopAt) runs just before
// the stopAt-th step.
void CountFileWrites(int stopAt = 0, std::function<void(int)> atStop = {});
// Steps counted since CountFileWrites.
int FileWritesSoFar();

} // namespace sorami::test
