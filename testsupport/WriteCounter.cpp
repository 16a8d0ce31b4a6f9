/*
 * Slips a VFS between SQLite and the default one and counts each write, truncate, sync and delete
 * before passing it on. CountFileWrites arms the counter and, on its first call, registers the VFS
 * as the default; SQLite then reaches Open, which gives each file the method table defined here.
 * Those methods find the real file behind their own and forward to it, and the changing ones go
 * through Step first. The count and the stop are shared by all files opened this way.
 */
#include "testsupport/WriteCounter.h"

#include <sqlite3.h>

#include <cstring>

namespace sorami::test {

namespace {

sqlite3_vfs* g_real = nullptr;
sqlite3_vfs g_vfs;
sqlite3_io_methods g_methods;
int g_count = 0;
int g_stopAt = 0;
std::function<void(int)> g_atStop;

// Our file: the real file's handle follows it in the same block.
struct File {
    sqlite3_file base;
    // The real handle starts right after this struct, which works only because szOsFile asks
    // SQLite for room for both.
    sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
};
File* Of(sqlite3_file* f) { return reinterpret_cast<File*>(f); }

// Runs before the operation it counts: with stopAt 3, two changes have been passed on and the
// third has not when g_atStop is called. The test is for equality, so later steps don't call it
// again, and a stopAt of 0 only counts.
void Step()
{
    ++g_count;
    if (g_stopAt > 0 && g_count == g_stopAt && g_atStop)
        g_atStop(g_count);
}

int Close(sqlite3_file* f) { return Of(f)->real()->pMethods->xClose(Of(f)->real()); }
int Read(sqlite3_file* f, void* buf, int n, sqlite3_int64 at)
{
    return Of(f)->real()->pMethods->xRead(Of(f)->real(), buf, n, at);
}
int Write(sqlite3_file* f, const void* buf, int n, sqlite3_int64 at)
{
    Step();
    return Of(f)->real()->pMethods->xWrite(Of(f)->real(), buf, n, at);
}
int Truncate(sqlite3_file* f, sqlite3_int64 size)
{
    Step();
    return Of(f)->real()->pMethods->xTruncate(Of(f)->real(), size);
}
int Sync(sqlite3_file* f, int flags)
{
    Step();
    return Of(f)->real()->pMethods->xSync(Of(f)->real(), flags);
}
int FileSize(sqlite3_file* f, sqlite3_int64* size) { return Of(f)->real()->pMethods->xFileSize(Of(f)->real(), size); }
int Lock(sqlite3_file* f, int level) { return Of(f)->real()->pMethods->xLock(Of(f)->real(), level); }
int Unlock(sqlite3_file* f, int level) { return Of(f)->real()->pMethods->xUnlock(Of(f)->real(), level); }
int CheckReservedLock(sqlite3_file* f, int* out)
{
    return Of(f)->real()->pMethods->xCheckReservedLock(Of(f)->real(), out);
}
int FileControl(sqlite3_file* f, int op, void* arg)
{
    return Of(f)->real()->pMethods->xFileControl(Of(f)->real(), op, arg);
}
int SectorSize(sqlite3_file* f) { return Of(f)->real()->pMethods->xSectorSize(Of(f)->real()); }
int DeviceCharacteristics(sqlite3_file* f)
{
    return Of(f)->real()->pMethods->xDeviceCharacteristics(Of(f)->real());
}

int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags)
{
    File* file = Of(f);
    std::memset(file, 0, sizeof(File));
    // SQLite calls xClose even after a failed open if pMethods is set, so ours is set exactly when
    // the real file has its own. Otherwise the real handle would be left unclosed, or Close would
    // go through a null table.
    const int rc = g_real->xOpen(g_real, name, file->real(), flags, outFlags);
    // Only the methods of version 1: no shared memory and no memory map,
    // so every change goes through the counted steps.
    file->base.pMethods = file->real()->pMethods ? &g_methods : nullptr;
    return rc;
}
int Delete(sqlite3_vfs*, const char* name, int syncDir)
{
    // Deleting counts as a change because in SQLite's delete journal mode the removal of the
    // journal is what commits a transaction.
    Step();
    return g_real->xDelete(g_real, name, syncDir);
}
int Access(sqlite3_vfs*, const char* name, int flags, int* out) { return g_real->xAccess(g_real, name, flags, out); }
int FullPathname(sqlite3_vfs*, const char* name, int n, char* out) { return g_real->xFullPathname(g_real, name, n, out); }
int Randomness(sqlite3_vfs*, int n, char* out) { return g_real->xRandomness(g_real, n, out); }
int Sleep(sqlite3_vfs*, int us) { return g_real->xSleep(g_real, us); }
int CurrentTime(sqlite3_vfs*, double* out) { return g_real->xCurrentTime(g_real, out); }
int GetLastError(sqlite3_vfs*, int n, char* out) { return g_real->xGetLastError ? g_real->xGetLastError(g_real, n, out) : 0; }
int CurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* out) { return g_real->xCurrentTimeInt64(g_real, out); }

} // namespace

// Each call starts the count again from 0 and replaces the stop and its callback, while the VFS is
// registered just once.
void CountFileWrites(int stopAt, std::function<void(int)> atStop)
{
    g_count = 0;
    g_stopAt = stopAt;
    g_atStop = std::move(atStop);
    if (g_real)
        return;
    // Initializing registers the built-in VFSes. The default must be looked up before ours is
    // registered, or g_real would be our own VFS and each call would forward to itself without
    // end.
    sqlite3_initialize();
    g_real = sqlite3_vfs_find(nullptr);
    g_methods = sqlite3_io_methods{};
    g_methods.iVersion = 1;
    g_methods.xClose = Close;
    g_methods.xRead = Read;
    g_methods.xWrite = Write;
    g_methods.xTruncate = Truncate;
    g_methods.xSync = Sync;
    g_methods.xFileSize = FileSize;
    g_methods.xLock = Lock;
    g_methods.xUnlock = Unlock;
    g_methods.xCheckReservedLock = CheckReservedLock;
    g_methods.xFileControl = FileControl;
    g_methods.xSectorSize = SectorSize;
    g_methods.xDeviceCharacteristics = DeviceCharacteristics;
    g_vfs = sqlite3_vfs{};
    // Version 2 is the first with xCurrentTimeInt64; SQLite would not call it on a version 1 VFS.
    g_vfs.iVersion = 2;
    g_vfs.szOsFile = int(sizeof(File)) + g_real->szOsFile;
    g_vfs.mxPathname = g_real->mxPathname;
    g_vfs.zName = "sorami-write-counter";
    g_vfs.xOpen = Open;
    g_vfs.xDelete = Delete;
    g_vfs.xAccess = Access;
    g_vfs.xFullPathname = FullPathname;
    g_vfs.xRandomness = Randomness;
    g_vfs.xSleep = Sleep;
    g_vfs.xCurrentTime = CurrentTime;
    g_vfs.xGetLastError = GetLastError;
    g_vfs.xCurrentTimeInt64 = CurrentTimeInt64;
    // The 1 makes it the default, so connections opened from now on without naming a VFS are
    // counted, while those already open keep the real one. SQLite keeps the pointer, so g_vfs has
    // to be static.
    sqlite3_vfs_register(&g_vfs, 1);
}

int FileWritesSoFar() { return g_count; }

} // namespace sorami::test
