#pragma once
// Dated memos (t_memo): a title and a text for one date, shown on the
// calendar and in the memo manager.

#include "core/Utility.h"

#include <QString>
#include <vector>

// One memo of a day: its key and title.
struct _tagMemoTitle {
    int key = -1;
    QString title;
};

// One row of the memo manager's list.
struct MemoListRow {
    int key = -1;
    QString date;  // "YYYY-MM-DD"
    int day = 0;   // its Julian day (StoredDay); 0 when the stored date is no plain day
    QString title;
};

namespace MemoDao {

bool InsertMemo(int year, int month, int day, const QString& title, const QString& text, int* newKey = nullptr);
// Appends the memos of the date (key order); returns how many (0 on error).
int LoadDayMemos(int year, int month, int day, std::vector<_tagMemoTitle>& out);
// The memos of the range (both ends included) by date; with a search text
// every memo whose title or text contains it (case-sensitive), whatever its
// date. False after a failing query.
bool LoadMemoList(const sorami::_tagDateRange& range, const QString& search, std::vector<MemoListRow>& out);
// Title and text of a memo; the key, or -1 when there is none.
int GetMemo(int key, QString& title, QString& text);
bool UpdateMemo(int key, const QString& title, const QString& text);
bool DeleteMemo(int key);

} // namespace MemoDao
