#pragma once
// The eleven columns the transaction list and the category view share: "*",
// date, categories, amounts out and in, note, accounts, memo and who.

#include <array>

class CDbListCtrl;

namespace sorami::translist {

// Inserts the columns with the given widths (the two lists size them apart).
void InsertTransColumns(CDbListCtrl* list, const std::array<int, 11>& widths);

} // namespace sorami::translist
