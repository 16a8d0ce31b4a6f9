#pragma once
// A new, empty ledger file at path made the program's current ledger (the
// screen tests' starting point).

#include "DB/SMDao.h"
#include "DB/Schema.h"

#include <QString>

namespace sorami::test {

inline void OpenFreshLedger(const QString& path)
{
    GetDB()->Close();
    GetDB()->Connection().open(path);
    CreateLedgerSchema(GetDB()->Connection());
    GetDB()->SetPath(path);
}

} // namespace sorami::test
