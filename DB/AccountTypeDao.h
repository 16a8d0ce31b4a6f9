#pragma once
// Account kinds (t_acctype): user-named groups of accounts (a bank, a card
// company, ...) with a type code that decides how their accounts are treated.
// The default kinds of a new ledger come with the default category file.
//
// Data functions only; the list and combo fillers of the screens build on
// LoadAllTypes.

#include "DB/LedgerCodes.h"

#include <QList>
#include <QString>

// The type code of a kind (t_acctype.at_type): AccountTypeCode in
// DB/LedgerCodes.h.

// One kind as stored.
struct AccountKindRow {
    int key = -1;
    QString name;
    int type = Code(AccountTypeCode::General);
    int order = 0;
};

namespace AccountTypeDao {

bool InsertType(const QString& name, int typeCode, int order, int& newKey);
bool UpdateType(int key, const QString& name, int typeCode);
// Deletes the row only; accounts of the kind keep its key.
bool DeleteType(int key);
// Stores the list order: kinds[i] gets at_order i, all or nothing.
bool UpdateAllOrder(const QList<int>& keysInListOrder);
// "수입/지출 사용안함", "일반", "신용카드", "체크카드", "통장(계좌)" for 0..4; any
// other code shows the box "iType >= TYPE_COUNT" and gives the empty text.
QString GetTypeCodeName(int typeCode);
// Appends every kind, ordered by at_order (then key). A failing query is
// reported and shown and gives false.
bool LoadAllTypes(QList<AccountKindRow>& out);

} // namespace AccountTypeDao
