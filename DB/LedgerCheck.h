#pragma once
// Whether a ledger file may be worked on, judged before a login writes to
// it: SQLite's integrity check (every page, and every index against the
// rows of its table), and, where only indexes disagree with their tables,
// their rebuild. Both work on a connection of their own, so that they may
// run on a thread of their own while the window goes on painting (see
// RunLongWork in core/AppServices.h); the caller holds the ledger's lock.
//
//     LedgerCheck::Result r = LedgerCheck::Check(path, &cancel);
//     switch (r.verdict) {
//     case LedgerCheck::Verdict::Whole: ...log in...
//     case LedgerCheck::Verdict::IndexesDisagree: ...offer Rebuild (after a copy)...
//     case LedgerCheck::Verdict::Damaged: ...refuse, name the backups...
//     ...
//     }

#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>

struct sqlite3;

namespace LedgerCheck {

enum class Verdict {
    Whole,            // every page and every index as they should be
    IndexesDisagree,  // the tables are whole, an index does not hold what its table holds
    Damaged,          // pages of the file are broken
    Unreadable,       // the file could not be read just now (busy, no memory, no access)
    Cancelled,        // the cancel flag was set before the check had ended
};

// A row whose stored value differs from what an index holds for it.
struct Disagreement {
    QString table;
    QString column;
    qint64 rowid = 0;
    QString stored;   // the row's value
    QString indexed;  // the index's value for the row
    // The stored value is no date while the index holds one ("YYYY-MM-DD"):
    // the row is the damaged side, and Rebuild puts the index's date back.
    bool restorable = false;
};

struct Result {
    Verdict verdict = Verdict::Unreadable;
    // SQLite's findings (at most ten lines), or its message when the check
    // could not run to its end.
    QStringList problems;
    // SQLite's result code when the check could not run to its end (0 when
    // it ran).
    int rc = 0;
    // IndexesDisagree: the indexes the check named, and the rows whose
    // stored value differs from their index's (at most kMaxDisagreements).
    QStringList indexes;
    QList<Disagreement> rows;
};

constexpr int kMaxDisagreements = 100;

// Checks the file at path. The file is read once from start to end first
// (one sequential read brings a file that is not in the page cache in far
// faster than the check's own jumps through it, and the login after it finds
// the file there too). A hot journal left by a crash is rolled back as any
// connection does; nothing else is written. cancel, when given, is watched.
Result Check(const QString& path, const std::atomic<bool>* cancel = nullptr);

// Rebuilds every index of the file from its table, in one transaction: puts
// the index's value back into the rows marked restorable, REINDEX, then the
// integrity check again; commits only when the file is then whole. False
// (with SQLite's reason in error, the file as it was) otherwise, or when
// cancel was set.
bool Rebuild(const QString& path, const QList<Disagreement>& rows, QString* error,
             const std::atomic<bool>* cancel = nullptr);

// Why the ledger at path cannot be written, in the user's words (empty when
// it can). db: the open connection on it; a write is tried and taken back
// (nothing of the file changes). When another process holds the file's
// write lock no verdict can be given, and the answer is empty.
QString WhyNotWritable(sqlite3* db, const QString& path);

} // namespace LedgerCheck
