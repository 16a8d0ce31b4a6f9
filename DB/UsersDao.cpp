/*
 * Reads and writes the co-user rows of t_users with bound parameters, going through the shared
 * query helpers. A write reports the row it touched as a CoUser change, which keeps subscribers to
 * the ledger's changes in step. Deleting also touches t_transfer, so it runs as one write
 * transaction, while the other writes are single statements. A mobile key is only generated here:
 * the caller stores it afterwards with SetMobileKey.
 */
#include "DB/UsersDao.h"

#include "DB/DaoUtil.h"
#include "DB/FreshKey.h"
#include "DB/SMDao.h"

#include <QRandomGenerator>

using namespace Qt::Literals::StringLiterals;

int g_CurrentCoUser = kDefaultCoUser;

namespace {
const QString kSource = u".\\DB\\UsersDao"_s;
}

namespace UsersDao {

bool InsertUser(const QString& name, int& newKey)
{
    const qint64 key = FreshKey::NextOrNone(FreshKey::CoUserSql());
    // The announcement below uses newKey as ExecDML filled it, not the proposed key, because there
    // may be no proposal and then an empty value is bound.
    if (!ExecDML(u"insert into t_users (pkey, name, lastindex) values (?1, ?2, -1)"_s,
                 {key > 0 ? SqlValue(key) : SqlValue(), name}, newKey))
        return false;
    AnnounceDataChange(DataKind::CoUser, newKey, ChangeOp::Inserted);
    return true;
}

bool RenameUser(int key, const QString& name)
{
    return Announced(ExecDML(u"update t_users set name=?1 where pkey=?2"_s, {name, key}),
                     DataKind::CoUser, key, ChangeOp::Updated);
}

bool DeleteUser(int key)
{
    // Set before each statement and shared with the lambda by reference, so it holds the statement
    // being run if one fails.
    QString sql;
    return RunWriteTransaction(kSource, __LINE__, "UsersDao::DeleteUser", sql, [&] {
        SqlDB& db = GetDB()->Connection();
        // The transactions move before the row goes, so at no step do they point to a co-user just
        // deleted.
        sql = u"update t_transfer set t_user=?1 where t_user=?2"_s;
        db.execDML(sql, {int(kDefaultCoUser), key});
        // changes() counts the rows of the latest statement, so it has to be read before the
        // delete runs.
        if (db.changes() > 0)
            AnnounceDataChange(DataKind::Transaction, kManyRows, ChangeOp::Updated);
        sql = u"delete from t_users where pkey=?1"_s;
        db.execDML(sql, SqlParams{key});
        AnnounceDataChange(DataKind::CoUser, key, ChangeOp::Deleted);
        return true;
    });
}

bool CountTransactions(int key, int& count)
{
    QString text;
    if (!QueryScalarText(u"select count(*) from t_transfer where t_user=?1"_s, {key}, text, true))
        return false;
    // Written only after the query succeeded; on failure the caller's count keeps its value.
    count = text.toInt();
    return true;
}

bool GetUser(int key, _tagUser& out)
{
    const QString sql = u"select pkey, name, googlekey, lastindex from t_users where pkey=?1"_s;
    return ReadFirstRow(kSource, __LINE__, sql, {key}, [&](const SqlQuery& q) {
        // Fields are read by position, so the order here must follow the select list; LoadAllUsers
        // uses the same list.
        out.key = q.getIntField(0);
        out.name = q.getStringField(1, QString());
        out.mobileKey = q.getStringField(2, QString());
        out.lastIndex = q.getIntField(3);
    });
}

bool LoadAllUsers(std::vector<_tagUser>& out)
{
    const QString sql = u"select pkey, name, googlekey, lastindex from t_users order by pkey"_s;
    return ReadRows(kSource, __LINE__, sql, {}, [&](const SqlQuery& q) {
        _tagUser u;
        u.key = q.getIntField(0);
        u.name = q.getStringField(1, QString());
        u.mobileKey = q.getStringField(2, QString());
        u.lastIndex = q.getIntField(3);
        out.push_back(u);
    });
}

bool GetMobileKey(int key, QString& mobileKey)
{
    // A local receives the result, so a failed lookup leaves the caller's mobileKey unchanged.
    QString value;
    if (!QueryScalarText(u"select googlekey from t_users where pkey=?1"_s, {key}, value, true))
        return false;
    mobileKey = value;
    return true;
}

QString NewMobileKey()
{
    // A version-4 UUID from the operating system's cryptographic source.
    quint32 words[4];
    QRandomGenerator::system()->fillRange(words);
    unsigned char b[16];
    // Unpacks each word low byte first, whatever the machine's byte order: i=1, j=2 fills b[6]
    // from bits 16 to 23 of words[1].
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            b[i * 4 + j] = static_cast<unsigned char>(words[i] >> (8 * j));
    // The upper half of byte 6 becomes the version digit 4: 0xAB turns into 0x4B.
    b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40);
    // The top two bits of byte 8 become binary 10, the UUID variant: 0xFF turns into 0xBF, so this
    // digit is 8, 9, a or b.
    b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80);
    static const char hex[] = "0123456789abcdef";
    QString out;
    out.reserve(36);
    for (int i = 0; i < 16; ++i) {
        // Hyphens go before bytes 4, 6, 8 and 10; with 32 digits that makes the 36 characters
        // reserved above.
        if (i == 4 || i == 6 || i == 8 || i == 10)
            out.append(u'-');
        out.append(QLatin1Char(hex[b[i] >> 4]));
        out.append(QLatin1Char(hex[b[i] & 0x0F]));
    }
    return out;
}

bool SetMobileKey(int key, const QString& mobileKey, int lastIndex)
{
    // Key and index change in one statement, so a new key is never stored beside the index that
    // belonged to the old one.
    return Announced(ExecDML(u"update t_users set googlekey=?1, lastindex=?2 where pkey=?3"_s,
                             {mobileKey, lastIndex, key}),
                     DataKind::CoUser, key, ChangeOp::Updated);
}

bool SetLastIndex(int key, int lastIndex)
{
    return Announced(ExecDML(u"update t_users set lastindex=?1 where pkey=?2"_s, {lastIndex, key}),
                     DataKind::CoUser, key, ChangeOp::Updated);
}

} // namespace UsersDao
