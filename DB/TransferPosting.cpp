// The posting rule of a transaction row and the check of a record before it
// is written (pure: no database).

#include "DB/TransferDao.h"
#include "DB/UsersDao.h"

using namespace Qt::Literals::StringLiterals;

// Derives the balance changes of a transaction row in one template, which RowPostings collects
// into a list and EffectOn sums for one account, so that both follow the same rule. The links of
// check cards come from the function the caller passes in. CheckRecord judges a record separately,
// while the posting itself just skips unknown types and negative accounts.
_tagTransfer::_tagTransfer() : user(g_CurrentCoUser) {}

namespace TransferDao {

namespace {

// The posting rule, once: post(account, amount) for each posting of the row.
template <class Post>
void ForEachPosting(const _tagTransfer& row, const std::function<int(int)>& linkOf, Post post)
{
    const auto linked = [&](int k) {
        if (k < 0)
            return k;
        // An empty linkOf counts as no link. Card 7 linked to 3 posts to 3; unlinked, it posts to
        // 7 itself.
        const int l = linkOf ? linkOf(k) : -1;
        return l >= 0 ? l : k;
    };
    switch (TransferType(row.type)) {
    case TransferType::Income:
        if (const int a = linked(row.to); a >= 0)
            post(a, row.money);
        break;
    case TransferType::Expense:
        if (const int a = linked(row.from); a >= 0)
            post(a, -(row.money + row.fee));
        break;
    case TransferType::Transfer:
        if (row.from >= 0)
            post(row.from, -(row.money + row.fee));
        if (row.to >= 0)
            post(row.to, row.money);
        break;
    default:
        break;
    }
}

} // namespace

std::vector<Posting> RowPostings(const _tagTransfer& row, const std::function<int(int)>& linkOf)
{
    std::vector<Posting> out;
    ForEachPosting(row, linkOf, [&](int account, double amount) { out.push_back({ account, amount }); });
    return out;
}

double EffectOn(const _tagTransfer& row, int account, const std::function<int(int)>& linkOf)
{
    double effect = 0;
    ForEachPosting(row, linkOf, [&](int a, double amount) {
        // Adds up because a transfer from an account to itself posts twice, which leaves only
        // -fee.
        if (a == account)
            effect += amount;
    });
    return effect;
}

QString CheckRecord(const _tagTransfer& t)
{
    if (!IsTransferType(t.type))
        return u"unknown transaction type %1"_s.arg(t.type);
    // An income or expense without an account passes: it simply posts nothing.
    if (t.type == Code(TransferType::Transfer) && (t.from < 0 || t.to < 0))
        return u"a transfer needs both accounts"_s;
    return QString();
}

} // namespace TransferDao
