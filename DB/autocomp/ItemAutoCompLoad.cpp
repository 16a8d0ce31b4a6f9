// Loading the category auto-completion index from the open ledger.

#include "DB/autocomp/ItemAutoComp.h"

#include "DB/DaoUtil.h"
#include "DB/LedgerCodes.h"
#include "DB/SMDao.h"
#include "core/AppServices.h"

using namespace Qt::Literals::StringLiterals;

namespace {
const QString kSource = u".\\Item\\ItemAutoComp"_s;
}

bool LoadItemAutoComp(int type)
{
    if (!IsTransferType(type))
        return true;
    if (const ItemAutoCompMap* map = GetItemAutoCompMap(type)) {
        // Empty the map of this type only.
        QList<int> keys;
        // The keys are collected first because RemoveItemAutoComp erases from the very map being
        // walked, which would invalidate the loop's iterator.
        for (const auto& [key, entry] : *map)
            keys.append(key);
        for (int key : keys)
            RemoveItemAutoComp(key, type);
    }

    // The category kind that belongs to the transaction type.
    const ItemKind itemKind = ItemKindOf(TransferType(type));
    // Categories are loaded before memos because AddItemAutoComp keeps the names and count of the
    // first call; the other way round, a category with memos would be left with count -1.
    const QString categories = u"select lowkey, highname, lowname, lowmemo, lowuse from itemview where income=?1 and highkey<>-1"_s;
    ReadRows(kSource, __LINE__, categories, {itemKind}, [&](const SqlQuery& q) {
        AddItemAutoComp(q.getIntField(0), q.getStringField(3, QString()), q.getStringField(1, QString()),
                        q.getStringField(2, QString()), type, true, q.getIntField(4));
    });

    // The comparison with this date is strict: if today is 2025-03-10, the cutoff is 2024-03-10
    // and memos count from 2024-03-11.
    const QDate cutoff = sorami::Today().addDays(-365);
    // The outer join keeps memos whose category is no longer in itemview; they create an entry
    // with empty names. The type tested is the transaction's, not the category's kind.
    const QString memos = u"select t_low, highname, lowname, t_memo from (select t_low, t_memo from t_transfer where t_date>?1 "
        "and t_low>=0 and t_type=?2 and length(t_memo) >0) as tr left outer join itemview "
        "on tr.t_low = itemview.lowkey"_s;
    ReadRows(kSource, __LINE__, memos, {cutoff, type}, [&](const SqlQuery& q) {
        const QString memo = q.getStringField(3, QString());
        if (!memo.contains(u'\r'))
            AddItemAutoComp(q.getIntField(0), memo, q.getStringField(1, QString()),
                            q.getStringField(2, QString()), type, false, -1);
    });
    return true;
}

void RefreshItemAutoCompKeys(const QList<int>& keys, int type)
{
    if (!IsTransferType(type))
        return;
    // All keys are removed before any is looked up, so a category that is gone or now belongs to
    // another kind stays out.
    for (int key : keys)
        RemoveItemAutoComp(key, type);
    const int itemKind = Code(ItemKindOf(TransferType(type)));
    const QString category = u"select lowkey, highname, lowname, lowmemo, lowuse from itemview where lowkey=?1 and income=?2 "
        "and highkey<>-1"_s;
    const QString memos = u"select t_memo from t_transfer where t_low=?1 and t_date>?2 and t_type=?3 and length(t_memo) >0"_s;
    const QDate cutoff = sorami::Today().addDays(-365);
    for (int key : keys) {
        // Follows the statement being run, so the handler below reports the one that failed. The
        // try block lies inside the loop: an error on one key does not stop the rest, and a
        // category already added stays when its memo query fails.
        QString sql = category;
        try {
            SqlQuery q = ExecQuery(category, {key, itemKind});
            // Without a category row the memos are not read either, so here, unlike in
            // LoadItemAutoComp, leftover transactions do not bring a deleted category back.
            if (q.eof())
                continue;
            const QString highName = q.getStringField(1, QString());
            const QString lowName = q.getStringField(2, QString());
            AddItemAutoComp(key, q.getStringField(3, QString()), highName, lowName, type, true, q.getIntField(4));
            sql = memos;
            SqlQuery m = ExecQuery(memos, {key, cutoff, type});
            while (!m.eof()) {
                const QString memo = m.getStringField(0, QString());
                if (!memo.contains(u'\r'))
                    AddItemAutoComp(key, memo, highName, lowName, type, false, -1);
                m.nextRow();
            }
        } catch (const SqlException& e) {
            ReportDbQueryError(kSource, __LINE__, sql, e);
        }
    }
}

void ReloadItemAutoComp()
{
    // All three maps are emptied before the first query, so a failing query leaves entries missing
    // rather than outdated.
    ClearItemAutoComp();
    for (int type = 0; type <= 2; ++type)
        LoadItemAutoComp(type);
}
