// The stored numbers behind the ledger's named codes: a renumbering would
// misread every existing file, so each one is pinned here.

#include "DB/LedgerCodes.h"
#include "core/Utility.h"

#include <gtest/gtest.h>

TEST(LedgerCodes, StoredNumbersStayAsTheFilesHaveThem)
{
    EXPECT_EQ(Code(TransferType::Income), 0);
    EXPECT_EQ(Code(TransferType::Expense), 1);
    EXPECT_EQ(Code(TransferType::Transfer), 2);
    EXPECT_EQ(Code(ItemKind::Expense), 0);
    EXPECT_EQ(Code(ItemKind::Income), 1);
    EXPECT_EQ(Code(ItemKind::Transfer), 2);
    EXPECT_EQ(Code(AccountTypeCode::NoIncomeExpense), 0);
    EXPECT_EQ(Code(AccountTypeCode::CreditCard), 2);
    EXPECT_EQ(Code(AccountTypeCode::CheckCard), 3);
    EXPECT_EQ(Code(AccountTypeCode::Bank), 4);
    EXPECT_EQ(Code(TransListFilter::Account), 11);
    EXPECT_EQ(Code(TransListFilter::Memo), 15);
    EXPECT_EQ(Code(TransListFilter::DebtTransfer), kTransListFilterCount - 1);

    // Each property by the name the program shows for its number.
    const std::pair<TransferProperty, const char16_t*> properties[] = {
        {TransferProperty::Income, u"수입"},          {TransferProperty::InvestIncome, u"투자수입"},
        {TransferProperty::Expense, u"지출"},         {TransferProperty::Mistake, u"실수지출"},
        {TransferProperty::OneOff, u"1회성지출"},     {TransferProperty::Transfer, u"이체"},
        {TransferProperty::InvestTransfer, u"저축/투자이체"}, {TransferProperty::Fixed, u"고정지출"},
        {TransferProperty::Saving, u"저축/투자"},     {TransferProperty::ExcludedExpense, u"지출제외"},
        {TransferProperty::ExcludedIncome, u"수입제외"}, {TransferProperty::DebtTransfer, u"부채이체"},
    };
    for (const auto& [p, name] : properties)
        EXPECT_EQ(sorami::GetTransferPropertyName(Code(p)), QString::fromUtf16(name)) << Code(p);
}

TEST(LedgerCodes, NumbersCompareWithNamesAndKindsPairWithTypes)
{
    const int stored = 1;
    // A stored number meets a name through its number or as a name
    // (int == TransferType::Expense does not compile).
    EXPECT_TRUE(stored == Code(TransferType::Expense));
    EXPECT_TRUE(TransferType(stored) == TransferType::Expense);
    EXPECT_TRUE(stored != Code(TransferType::Income));
    EXPECT_FALSE(-1 == Code(TransferType::Income)); // "none" is no code
    for (TransferType t : {TransferType::Income, TransferType::Expense, TransferType::Transfer})
        EXPECT_EQ(TransferTypeOf(ItemKindOf(t)), t);
    EXPECT_EQ(ItemKindOf(TransferType::Income), ItemKind::Income);
    EXPECT_EQ(ItemKindOf(TransferType::Expense), ItemKind::Expense);
}
