#pragma once
// The category lookup of the several-expenses grid (CEditList): the
// dialog holding the grid installs it with
//   list->SetCategoryLookup(sorami::screens::LookupEditListCategory);
// so that the generic grid never reaches the ledger itself.

#include "screens/entry/EditList.h"

namespace sorami::screens {

// A low category's high key and name, its name, the remembered account and
// property, and that account's name, kind name and balance. False for an
// unknown key, a high category, or a remembered account that is gone.
bool LookupEditListCategory(int key, EditListCategory& out);

} // namespace sorami::screens
