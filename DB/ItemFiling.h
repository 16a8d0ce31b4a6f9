#pragma once
// Where a transaction is counted. A transaction is filed under its low
// category when that is a low category (a row of itemview) whose high
// category is a top-level one (it_highkey -1) of the transaction's own kind:
// income under income categories, expenses under expense categories,
// transfers under transfer categories. Every other transaction is
// uncategorised: no category (-1), NULL, a deleted one, one whose high
// category is gone, one of the other kind, one under a low category, a high
// category itself, or a type that is none of the three. The reports sum the
// uncategorised ones of their type under "(항목 없음)", and the transaction
// list's uncategorised filter lists exactly them.
//
// This is the one definition: the reports read FiledItemsSql() and test
// each row's kind with KindOfType(); SQL conditions use UncategorisedSql().

#include <QString>

namespace ItemFiling {

// The category kind (ItemKind) of a transaction type; -1 for a value that is
// no transaction type (then nothing is filed under a category).
int KindOfType(int type);

// The low categories a transaction can be filed under, one row each, with
// the columns lowkey, highkey, highname, lowname, highorder, loworder and
// income (its high category's kind, to compare with KindOfType()).
QString FiledItemsSql();

// A condition on a row of t_transfer: true when it is uncategorised.
QString UncategorisedSql();

} // namespace ItemFiling
