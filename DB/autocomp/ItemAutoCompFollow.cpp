// The category auto-completion index as a subscriber of the ledger's data
// changes.

#include "DB/autocomp/ItemAutoComp.h"

#include "DB/DataChange.h"
#include "DB/LedgerCodes.h"
#include "DB/SMDao.h"
#include "core/Settings.h"

using namespace Qt::Literals::StringLiterals;

namespace {

void FeedTransaction(int key, bool inserted)
{
    QString row[3];
    if (!QueryFirstRow(u"select t_low, t_memo, t_type from t_transfer where t_key=?1"_s, {key}, row, 3))
        return;
    bool ok = false;
    const int item = row[0].toInt(&ok);
    if (!ok || item < 0)
        return;
    AddItemAutoComp(item, row[1], QString(), QString(), row[2].toInt(), inserted, -1);
}

void FeedCategory(int key, ChangeOp op)
{
    if (key == kManyRows) {
        // A category file read in (or the whole list replaced); a new order
        // changes nothing the index holds.
        if (op != ChangeOp::Updated)
            ReloadItemAutoComp();
        return;
    }
    if (op == ChangeOp::Deleted) {
        for (int type = 0; type <= 2; ++type)
            RemoveItemAutoComp(key, type);
        return;
    }
    QString row[4];
    if (!QueryFirstRow(u"select highname, lowname, lowmemo, income from itemview "
                                      "where lowkey=?1 and highkey<>-1"_s,
                       {key}, row, 4))
        return; // a high category: the index holds low categories only
    const int type = Code(TransferTypeOf(ItemKind(row[3].toInt())));
    int useCount = -1;
    if (const ItemAutoCompMap* map = GetItemAutoCompMap(type)) {
        const auto it = map->find(key);
        if (it != map->end()) {
            const ItemAutoCompEntry& e = *it->second;
            if (e.highName == row[0] && e.lowName == row[1] && (row[2].isEmpty() || e.words.count(row[2])))
                return; // nothing the index shows has changed (a use count, an account)
            // Renamed, moved or given new words: the entry is made again.
            useCount = e.useCount;
            RemoveItemAutoComp(key, type);
        }
    }
    AddItemAutoComp(key, row[2], row[0], row[1], type, true, useCount);
}

void OnChanges(const DataChanges& changes)
{
    if (!sorami::bUseItemAutocomp.IsOn())
        return;
    for (const DataChange& c : changes) {
        if (c.kind == DataKind::Transaction && c.op != ChangeOp::Deleted && c.key != kManyRows)
            FeedTransaction(c.key, c.op == ChangeOp::Inserted);
        else if (c.kind == DataKind::Category)
            FeedCategory(c.key, c.op);
    }
}

} // namespace

void FollowDataChangesInItemAutoComp()
{
    static const int subscription = SubscribeDataChanges(OnChanges);
    (void)subscription;
}
