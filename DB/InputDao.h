#pragma once
// Favourite entries ("자주쓰는 거래정보", t_inputs): named transaction
// templates per transaction type, in the 7-line form of AutoDao. Texts are
// passed and stored as typed (values are bound, never spliced into SQL).

#include "DB/TransferDao.h"

#include <QString>
#include <vector>

// One entry of a favourite list: "%02d %s" (position from 1, title).
struct InputListEntry {
    int key = -1;
    QString title;
    QString text;
};

namespace InputDao {

bool InsertInput(int type, const QString& datas, int* newKey = nullptr);
bool UpdateDatas(int key, const QString& datas);
bool DeleteInput(int key);
// The template of a key; false when there is no such row.
bool GetDatas(int key, QString& datas);
// The templates of a type in list order (entries without an order first).
// False when the type has none, or after a failing query.
bool LoadInputList(int type, std::vector<InputListEntry>& out);
// Stores keys[i] as position i; all or nothing. On failure shows
// "자주쓰는 거래정보 입력에 오류가 발생했습니다." (after the rollback).
bool UpdateOrder(const std::vector<int>& keys);

// Reads a template into t: with fewer than seven lines nothing changes; an
// empty memo line, a "-1" category, account or property line and an amount
// equal to -1 leave the record's value. The title is not read.
void ParseDatas(const QString& datas, _tagTransfer& t);

} // namespace InputDao
