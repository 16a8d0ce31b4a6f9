/*
 * Keeps the two-level category tree of t_item, in which it_highkey names the parent, together with
 * the fee category setting in t_version. Writes announce their change once the statement has
 * succeeded, so the subscribers follow the tree without being called from here. IncrementUse
 * stores the account and property last used with a category, and GetItem reads them back as the
 * proposal for the next entry. The list loaders append to out through ReadRows, so a caller
 * wanting a fresh list has to clear it first.
 */
#include "DB/ItemDao.h"

#include "DB/DaoUtil.h"
#include "DB/FreshKey.h"
#include "DB/SMDao.h"

using namespace Qt::Literals::StringLiterals;

namespace {

const QString kSource = u".\\DB\\ItemDao"_s;

bool LoadEntries(const QString& sql, const SqlParams& params, QList<ItemDao::ItemEntry>& out)
{
    return ReadRows(kSource, __LINE__, sql, params, [&](const SqlQuery& q) {
        out.append({q.getIntField(0), q.getStringField(1, QString())});
    });
}

bool LoadUsed(const QString& sql, const SqlParams& params, QList<ItemDao::UsedItem>& out)
{
    return ReadRows(kSource, __LINE__, sql, params, [&](const SqlQuery& q) {
        out.append({q.getIntField(0), q.getStringField(1, QString()), q.getIntField(2),
                    q.getStringField(3, QString())});
    });
}

} // namespace

namespace ItemDao {

bool InsertItem(int kind, const QString& name, int* newKey, int order, int highKey, int property,
                const QString& memo)
{
    int key = 0;
    const qint64 fresh = FreshKey::NextOrNone(FreshKey::ItemSql());
    // When no fresh key could be found, a null it_key is bound and SQLite picks the key. The -1 in
    // it_flag means that no account is remembered yet; GetItem passes it on as such.
    const bool ok = ExecDML(u"insert into t_item (it_key, it_highkey, it_isincome, it_order, it_flag, "
                                           "it_name, it_prop, it_memo) values (?1, ?2, ?3, ?4, -1, ?5, ?6, ?7)"_s,
                            {fresh > 0 ? SqlValue(fresh) : SqlValue(), highKey, kind, order, name, property, memo},
                            key);
    // Written after a failed insert as well, so the caller has to go by the result and not by the
    // key.
    if (newKey)
        *newKey = key;
    if (ok)
        AnnounceDataChange(DataKind::Category, key, ChangeOp::Inserted);
    return ok;
}

bool LoadItemList(int kind, int highKey, QList<ItemEntry>& out)
{
    return LoadEntries(u"select it_key, it_name from t_item where it_highkey=?1 and it_isincome=?2 "
                                      "order by it_order, it_key"_s,
                       {highKey, kind}, out);
}

bool LoadChildList(int highKey, QList<ItemEntry>& out)
{
    return LoadEntries(u"select it_key, it_name from t_item where it_highkey=?1 "
                                      "order by it_isincome, it_order, it_key"_s,
                       {highKey}, out);
}

bool UpdateItem(const QString& name, int key, int property, const QString* memo)
{
    return Announced(ExecDML(u"update t_item set it_name=?1, it_prop=?2, it_memo=?3 where it_key=?4"_s,
                             {name, property, memo ? *memo : u""_s, key}),
                     DataKind::Category, key, ChangeOp::Updated);
}

bool DeleteItem(int key, bool withChildren)
{
    if (!withChildren)
        return Announced(ExecDML(u"delete from t_item where it_key=?1"_s, SqlParams{key}),
                         DataKind::Category, key, ChangeOp::Deleted);
    // The children go too: each is announced, so that nothing (the
    // auto-completion index) keeps a category that no longer exists.
    QList<ItemEntry> children;
    // Read before the deletion, since afterwards no row is left to tell which keys to announce.
    // Only direct children are listed, matching the second delete below.
    LoadChildList(key, children);
    QString sql;
    return RunWriteTransaction(kSource, __LINE__, "ItemDao::DeleteItem", sql, [&] {
        SqlDB& db = GetDB()->Connection();
        // sql is set before each statement because RunWriteTransaction holds a reference to it and
        // names its current text when the statement throws.
        sql = u"delete from t_item where it_key=?1"_s;
        db.execDML(sql, {key});
        sql = u"delete from t_item where it_highkey=?1"_s;
        db.execDML(sql, {key});
        // Heard together once the deletion has committed.
        AnnounceDataChange(DataKind::Category, key, ChangeOp::Deleted);
        for (const ItemEntry& child : children)
            AnnounceDataChange(DataKind::Category, child.key, ChangeOp::Deleted);
        return true;
    });
}

bool MoveItem(int lowKey, int newHighKey)
{
    // Only the parent link changes: it_order keeps its old number, which now ranks the category
    // among its new siblings.
    return Announced(ExecDML(u"update t_item set it_highkey=?1 where it_key=?2"_s, {newHighKey, lowKey}),
                     DataKind::Category, lowKey, ChangeOp::Updated);
}

bool IncrementUse(int key, int accountKey, int property)
{
    QString use;
    if (!QueryFirstRow(u"select it_use from t_item where it_key=?1"_s, {key}, &use, 1))
        return false;
    // An unused category may hold NULL in it_use, and in SQL NULL + 1 stays NULL, so the first use
    // has to write 1 outright. The read above also makes an unknown key return false before
    // anything is written or announced.
    const QString sql = use.isEmpty()
        ? u"update t_item set it_use = 1, it_flag=?1, it_prop=?2 where it_key = ?3"_s
        : u"update t_item set it_use = it_use + 1, it_flag=?1, it_prop=?2 where it_key = ?3"_s;
    return Announced(ExecDML(sql, {accountKey, property, key}), DataKind::Category, key, ChangeOp::Updated);
}

// Fills the outputs in stages, and each pointer may be null. The category's own fields come first,
// then the parent's name, then the account. A false result can therefore come with some outputs
// already set.
bool GetItem(int key, int* highKey, QString* highName, QString* name, int* accountKey, int* property,
             QString* memo, QString* accountName, QString* accountKindName, double* accountBalance)
{
    QString row[5];
    if (!QueryFirstRow(u"select it_highkey, it_name, it_flag, it_prop, it_memo from t_item "
                                      "where it_key=?1"_s,
                       {key}, row, 5))
        return false;
    const int high = row[0].toInt();
    const int account = row[2].isEmpty() ? -1 : row[2].toInt();
    if (highKey)
        *highKey = high;
    if (name)
        *name = row[1];
    if (accountKey)
        *accountKey = account;
    if (property)
        *property = row[3].isEmpty() ? -1 : row[3].toInt();
    if (memo)
        *memo = row[4];
    // A category without a parent ends here: with it_highkey -1, the outputs up to memo are
    // filled, the result is false, and highName and the account texts keep the caller's values.
    if (high < 0)
        return false;

    QString parent;
    if (!QueryFirstRow(u"select it_name from t_item where it_key=?1"_s, {high}, &parent, 1))
        return false;
    if (highName)
        *highName = parent;

    if (account > 0) {
        QString acc[3];
        // The left join keeps an account whose kind row is missing; its at_type is then NULL,
        // which the condition lets through. Only accounts of a kind with at_type 0 are left out.
        if (!QueryFirstRow(u"select a_name, a_money, at_name from t_account left join t_acctype "
                                          "on a_kind = at_key where a_key=?1 and (at_type is null or at_type<>0)"_s,
                           {account}, acc, 3)) {
            // The remembered account was deleted or is not offered: the
            // category is still there, only without an account to propose.
            if (accountKey)
                *accountKey = -1;
            return true;
        }
        if (accountName)
            *accountName = acc[0];
        if (accountBalance)
            *accountBalance = acc[1].toDouble();
        if (accountKindName)
            *accountKindName = acc[2];
    }
    return true;
}

int GetFeeItem()
{
    QString value;
    if (!QueryScalarText(u"select name from t_version where pkey=2"_s, value, false))
        return -1;
    return value.toInt();
}

bool SetFeeItem(int key)
{
    // A negative result can mean a missing row or a stored negative number, and insert or replace
    // copes with both. An existing row is updated instead, which leaves its other columns alone.
    const QString sql = GetFeeItem() < 0
        ? u"insert or replace into t_version (pkey, name) values (2, ?1)"_s
        : u"update t_version set name=?1 where pkey=2"_s;
    // The announced key 2 is the pkey of the t_version row, not the category's key.
    return Announced(ExecDML(sql, {QString::number(key)}), DataKind::Setting, 2, ChangeOp::Updated);
}

bool LoadUsedItemsByUse(int kind, int limit, QList<UsedItem>& out)
{
    // SQLite takes a negative limit as no limit, so a limit of 0 or less returns every used
    // category. Equal use counts are ordered by key, which keeps the list stable between calls.
    return LoadUsed(u"select lowkey, lowname, highkey, highname from itemview "
                                   "where income=?1 and lowuse>0 order by lowuse desc, lowkey limit ?2"_s,
                    {kind, limit > 0 ? limit : -1}, out);
}

bool LoadUsedItemsGrouped(int kind, QList<UsedItem>& out)
{
    // highkey follows highorder so that two parents with the same order number do not mix their
    // children; a caller can start a new group whenever highkey changes.
    return LoadUsed(u"select lowkey, lowname, highkey, highname from itemview "
                                   "where lowuse>0 and income=?1 order by highorder, highkey, loworder, lowkey"_s,
                    {kind}, out);
}

} // namespace ItemDao

// Stores the list order: keys {7, 3, 9} give category 7 the order 0, category 3 the order 1 and
// category 9 the order 2. One kManyRows change stands for the whole list, announced only after
// WriteOrder has committed.
bool Item_Sort(const QList<int>& keys)
{
    const QString sql = u"update t_item set it_order=?1 where it_key=?2"_s;
    try {
        WriteOrder(sql, keys);
        AnnounceDataChange(DataKind::Category, kManyRows, ChangeOp::Updated);
        return true;
    } catch (const SqlException& e) {
        // WriteOrder's transaction object is already gone when this runs, so its rollback comes
        // before the box is shown.
        ShowDeveloperBox(kSource, __LINE__, "Item_Sort",
                         u"\n\n%1\n\n%2"_s.arg(sql, e.errorMessage()),
                         u"!\"DB작업 실패!\""_s);
        return false;
    }
}
