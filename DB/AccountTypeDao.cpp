/*
 * Stores, orders and lists the account kinds of t_acctype and gives the display name of a type
 * code. Each write is announced as a change of the kinds once it has succeeded, and a new order is
 * announced once for the whole list. Writes touch t_acctype alone, so accounts that use a kind are
 * not adjusted here.
 */
#include "DB/AccountTypeDao.h"

#include "DB/DaoUtil.h"
#include "DB/FreshKey.h"
#include "DB/SMDao.h"
#include "core/AppServices.h"

using namespace Qt::Literals::StringLiterals;

namespace {
const QString kSource = u".\\DB\\AccountTypeDao"_s;
}

namespace AccountTypeDao {

bool InsertType(const QString& name, int typeCode, int order, int& newKey)
{
    const qint64 key = FreshKey::NextOrNone(FreshKey::AccountKindSql());
    // Without a fresh key above 0 an empty value is bound as at_key; newKey, filled in by the
    // insert, is what gets announced.
    if (!ExecDML(u"insert into t_acctype (at_key, at_name, at_type, at_order) values (?1, ?2, ?3, ?4)"_s,
                 {key > 0 ? SqlValue(key) : SqlValue(), name, typeCode, order}, newKey))
        return false;
    AnnounceDataChange(DataKind::AccountKind, newKey, ChangeOp::Inserted);
    return true;
}

bool UpdateType(int key, const QString& name, int typeCode)
{
    return Announced(ExecDML(u"update t_acctype set at_name=?1, at_type=?2 where at_key=?3"_s,
                             {name, typeCode, key}),
                     DataKind::AccountKind, key, ChangeOp::Updated);
}

bool DeleteType(int key)
{
    return Announced(ExecDML(u"delete from t_acctype where at_key=?1"_s, SqlParams{key}),
                     DataKind::AccountKind, key, ChangeOp::Deleted);
}

bool UpdateAllOrder(const QList<int>& keys)
{
    const QString sql = u"update t_acctype set at_order=?1 where at_key=?2"_s;
    try {
        WriteOrder(sql, keys);
        AnnounceDataChange(DataKind::AccountKind, kManyRows, ChangeOp::Updated);
        return true;
    } catch (const SqlException& e) {
        ReportDbWriteError(kSource, __LINE__, "AccountTypeDao::UpdateAllOrder", sql, e);
        return false;
    }
}

QString GetTypeCodeName(int typeCode)
{
    // The position in the array is the type code. If kAccountTypeCodeCount grows without a new
    // text here, the last slot is a null pointer.
    static const char16_t* const names[kAccountTypeCodeCount] = {
        u"수입/지출 사용안함", u"일반", u"신용카드", u"체크카드", u"통장(계좌)"};
    // Tested before the array is read: -1 or 5 would reach outside its five entries.
    if (typeCode < 0 || typeCode >= kAccountTypeCodeCount) {
        GetDB()->ShowBox(u"iType >= TYPE_COUNT"_s, u"소라미2"_s,
                         sorami::MB_OK | sorami::MB_ICONERROR);
        return QString();
    }
    return QString::fromUtf16(names[typeCode]);
}

bool LoadAllTypes(QList<AccountKindRow>& out)
{
    const QString sql =
        u"select at_key, at_name, at_type, at_order from t_acctype order by at_order, at_key"_s;
    return ReadRows(kSource, __LINE__, sql, {}, [&](const SqlQuery& q) {
        AccountKindRow r;
        r.key = q.getIntField(0);
        r.name = q.getStringField(1, QString());
        r.type = q.getIntField(2);
        r.order = q.getIntField(3);
        out.append(r);
    });
}

} // namespace AccountTypeDao
