#pragma once
// The codes a ledger file stores, as named values. The numbers are the
// stored ones and never change; records keep the plain int as read from the
// file (a code this program does not know stays what it was), and compare
// with the stored number of a name, or read as a name first:
//
//     if (t.type == Code(TransferType::Expense) && TransferProperty(t.property) == TransferProperty::Fixed) ...
//     t.type = Code(TransferType::Transfer);
//     ExecDML(sql, {TransferType::Transfer, key});   // binds the stored number
//     switch (TransferType(t.type)) { case TransferType::Income: ... }

#include <type_traits>

// t_transfer.t_type: what a transaction is.
enum class TransferType : int {
    Income = 0,
    Expense = 1,
    Transfer = 2,
};

// t_transfer.t_ttype, remembered per category in t_item.it_prop: the
// property of a transaction (GetTransferPropertyName gives its name).
enum class TransferProperty : int {
    Income = 0,          // "수입"
    InvestIncome = 1,    // "투자수입"
    Expense = 2,         // "지출" (a simple expense)
    Mistake = 3,         // "실수지출"
    OneOff = 4,          // "1회성지출"
    Transfer = 5,        // "이체"
    InvestTransfer = 6,  // "저축/투자이체"
    Fixed = 7,           // "고정지출"
    Saving = 8,          // "저축/투자"
    ExcludedExpense = 9, // "지출제외"
    ExcludedIncome = 10, // "수입제외"
    DebtTransfer = 11,   // "부채이체"
};

// t_item.it_isincome: the kind of a category.
enum class ItemKind : int {
    Expense = 0,
    Income = 1,
    Transfer = 2,
};

// t_acctype.at_type: the type code of an account kind.
enum class AccountTypeCode : int {
    NoIncomeExpense = 0, // "수입/지출 사용안함": not offered for income and expenses
    General = 1,         // "일반"
    CreditCard = 2,      // "신용카드": an expense paid from it is a card expense
    CheckCard = 3,       // "체크카드": names its bank account in a_check
    Bank = 4,            // "통장(계좌)"
};
inline constexpr int kAccountTypeCodeCount = 5;

// The filters of the transaction list (LoadTransferList).
enum class TransListFilter : int {
    All = 0,
    IncomeExpense = 1,
    Income = 2,
    Expense = 3,
    Fixed = 4,
    NotFixed = 5,
    Card = 6,
    OneOff = 7,
    Mistake = 8,
    Transfer = 9,
    Uncategorised = 10, // ?3: the type, -1 every type (DB/ItemFiling.h)
    Account = 11,     // ?3: the account
    ByItem = 12,      // a screen's choice, made 13 or 14 before the query
    HighItem = 13,    // ?3: the high category
    LowItem = 14,     // ?3: the low category
    Memo = 15,        // ?3: the text the memo contains
    ByProperty = 16,  // a screen's choice, made a property filter before the query
    Saving = 17,
    Simple = 18,
    InvestTransfer = 19,
    ExcludedExpense = 20,
    ExcludedIncome = 21,
    DebtTransfer = 22,
};
inline constexpr int kTransListFilterCount = 23;

template <class E>
concept LedgerCode = std::is_same_v<E, TransferType> || std::is_same_v<E, TransferProperty>
    || std::is_same_v<E, ItemKind> || std::is_same_v<E, AccountTypeCode> || std::is_same_v<E, TransListFilter>;

// The stored number of a code.
template <LedgerCode E>
constexpr int Code(E e)
{
    return static_cast<int>(e);
}

// Whether a stored number is one of the transaction types.
constexpr bool IsTransferType(int stored)
{
    return stored >= Code(TransferType::Income) && stored <= Code(TransferType::Transfer);
}

// The category kind that belongs to a transaction type, and back.
constexpr ItemKind ItemKindOf(TransferType t)
{
    return t == TransferType::Income ? ItemKind::Income
        : t == TransferType::Expense ? ItemKind::Expense
                                     : ItemKind::Transfer;
}
constexpr TransferType TransferTypeOf(ItemKind k)
{
    return k == ItemKind::Income ? TransferType::Income
        : k == ItemKind::Expense ? TransferType::Expense
                                 : TransferType::Transfer;
}
