/*
 * Brings a first-generation mdb ledger over into a new SQLite ledger for the user named by the
 * file. The old file is checked and opened, its version row is read, and a new database is created
 * under a temporary build name. The tables are then copied row by row in one transaction, and only
 * a complete copy is renamed to the final name. A failure after the creation deletes the build
 * files and puts back the global user id and settings section, which creating a ledger may change.
 * The copy writes through the shared connection of GetDB.
 */
#include "migration/MdbMigration.h"

#include "migration/OldLedger.h"

#include "DB/SMDao.h"
#include "DB/UserDb.h"
#include "core/Amount.h"
#include "core/AppServices.h"
#include "core/Crypto.h"
#include "core/DataFolder.h"
#include "core/Settings.h"
#include "qpx/Log.h"
#include "qpx/Config.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QRegularExpression>

#include <cmath>

#include <sqlite3.h>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString kSource = u".\\DBMigration\\DBMigration"_s;
const QString kCaption = u"소라미2"_s;

// The tables are copied in this order. The list also decides which names of the old catalog count
// as known, so a table added here changes both.
const char* const kTables[] = {"t_item",   "t_acctype", "t_account", "t_transfer", "t_inputs",
                               "t_buget",  "t_buget_memo", "t_dayinfo", "t_memo", "t_auto"};

enum class Conversion { None, Date, Bool };

// Only the field is lowered before the comparison; the table must come in the lower-case spelling
// of kTables.
Conversion ConversionOf(const QString& table, const QString& field)
{
    const QString f = field.toLower();
    if (table == u"t_transfer")
        return f == u"t_date" ? Conversion::Date : f == u"t_card" ? Conversion::Bool : Conversion::None;
    if (table == u"t_dayinfo")
        return (f == u"isholi" || f == u"islunar") ? Conversion::Bool : Conversion::None;
    if (table == u"t_memo")
        return f == u"tdate" ? Conversion::Date : Conversion::None;
    if (table == u"t_auto")
        return f == u"a_next" ? Conversion::Date : Conversion::None;
    return Conversion::None;
}

// The columns that hold amounts: what they bring over keeps the amount rule.
bool IsAmountColumn(const QString& table, const QString& field)
{
    const QString f = field.toLower();
    if (table == u"t_transfer")
        return f == u"t_money" || f == u"t_fee";
    if (table == u"t_account")
        return f == u"a_money" || f == u"a_valuemoney" || f == u"a_money_month" || f == u"a_money_plus";
    if (table == u"t_buget")
        return f == u"bmoney";
    return false;
}

int Box(const QString& text, unsigned type = sorami::MB_OK) { return sorami::ShowMessageBox(text, kCaption, type); }

// Hides the password in texts that quote paths, statements or engine messages. An empty one is
// skipped, because replacing an empty string would insert the marker between all characters.
QString Masked(QString text, const QString& password)
{
    if (!password.isEmpty())
        text.replace(password, u"$password$"_s);
    return text;
}

void Report(const QString& text)
{
    qpx::SendLog(qpx::ServerUrl(u"qpx/logging.php?proj=SM2"_s), u"Sorami.exe"_s,
                 qpx::g_AppVersion, kSource, __LINE__, qpx::g_EnvironmentText,
                 u"[%1, %2]:"_s.arg(g_CurrentUserId, u"MIGRATION"_s), text);
}

// "%Y-%m-%d %H:%M:%S" of a Jet date (days since 1899-12-30; before it the
// day counts back and the time forward).
QString DateText(double value)
{
    // Infinities, NaN and values too far out for a sensible date give an empty text; the casts
    // below rely on this bound.
    if (!std::isfinite(value) || std::fabs(value) > 3.0e6)
        return QString();
    const double day = std::trunc(value);
    // For -1.25 the day is -1 and the fraction 0.25, which reads as 1899-12-29 06:00:00.
    const double frac = std::fabs(value - day);
    qint64 seconds = std::llround(frac * 86400.0);
    qint64 days = qint64(day);
    // Rounding can reach a full day: 1.999999 gives 86400 seconds and has to become day 2 at
    // midnight. QTime wraps around at midnight, so without the carry the date would be one day
    // off. Before the base date the carry goes backwards.
    if (seconds >= 86400) {
        seconds -= 86400;
        days += value < 0 ? -1 : 1;
    }
    const QDateTime dt(QDate(1899, 12, 30).addDays(days), QTime(0, 0).addSecs(int(seconds)));
    return dt.toString(u"yyyy-MM-dd HH:mm:ss"_s);
}

// The integer counts ten-thousandths: 12500 becomes "1.25", 30000 becomes "3" and -5 becomes
// "-0.0005".
QString CurrencyText(qint64 v)
{
    const bool negative = v < 0;
    // Adding 1 before the negation keeps the smallest 64-bit value from overflowing.
    const quint64 a = negative ? quint64(-(v + 1)) + 1 : quint64(v);
    QString s = QString::number(a / 10000);
    QString frac = u"%1"_s.arg(a % 10000, 4, 10, QLatin1Char('0'));
    while (frac.endsWith(u'0'))
        frac.chop(1);
    if (!frac.isEmpty())
        s += u'.' + frac;
    return negative ? u'-' + s : s;
}

// The value text of the first generation's reader (the shortest text that
// reads back the same for floating values).
QString ValueText(const migration::OldValue& v)
{
    using K = migration::OldValue::Kind;
    switch (v.kind) {
    case K::Null: return QString();
    case K::Integer: return QString::number(v.integer);
    case K::Float: return QLocale::c().toString(v.real, 'g', QLocale::FloatingPointShortest);
    case K::Currency: return CurrencyText(v.integer);
    case K::Date: return DateText(v.real);
    // Columns with a Bool conversion do not come through here from CopyTable, which writes "1" or
    // "0" for them; a boolean in another column is stored as this letter.
    case K::Bool: return v.integer ? u"T"_s : u"F"_s;
    case K::Text: return v.text;
    }
    return QString();
}

struct NewColumn {
    QString name;
    bool hasDefault = false;
    QString defaultText;
    bool key = false;  // the table's integer primary key
};

// The new table's columns by lower-case name (PRAGMA table_info).
QHash<QString, NewColumn> NewColumns(const QString& table)
{
    QHash<QString, NewColumn> out;
    SqlQuery q = ExecQuery(u"select name, dflt_value, pk from pragma_table_info(?1)"_s, {table});
    while (!q.eof()) {
        NewColumn c;
        c.name = q.getStringField(0);
        c.hasDefault = !q.fieldIsNull(1);
        c.defaultText = q.getStringField(1);
        c.key = q.getIntField(2) > 0;
        if (c.defaultText.size() >= 2 && c.defaultText.startsWith(u'\'') && c.defaultText.endsWith(u'\''))
            c.defaultText = c.defaultText.mid(1, c.defaultText.size() - 2).replace(u"''"_s, u"'"_s);
        out.insert(c.name.toLower(), c);
        q.nextRow();
    }
    return out;
}

// Makes any column name usable as an SQL identifier, reserved words and embedded quotes included.
QString Quoted(const QString& name) { return u'"' + QString(name).replace(u'"', u"\"\""_s) + u'"'; }

// Why a copy stopped: a statement (developer box) or a read/definition error.
struct CopyError {
    bool statement = false;
    QString sql;
    QString message;
};

// Why a table the catalog does not list may still be in the file: the
// catalog lists a table the first generation never made, which is what a
// damaged name in a catalog entry looks like. Empty when the absence is
// certain.
QString AbsenceInDoubt(const migration::OldLedger& old)
{
    QStringList unknown;
    for (const QString& name : old.TableNames()) {
        // The version table is not copied but belongs to the old format, so it raises no doubt.
        bool known = name.compare(u"t_version"_s, Qt::CaseInsensitive) == 0;
        for (const char* table : kTables)
            known = known || name.compare(QLatin1String(table), Qt::CaseInsensitive) == 0;
        if (!known)
            unknown << name;
    }
    if (unknown.isEmpty())
        return QString();
    return u"개체 목록에 소라미1이 만들지 않는 테이블(%1)이 있어, 이 테이블이 없는 것인지 목록이 손상된 것인지 "
                          "알 수 없습니다."_s
        .arg(unknown.join(u", "_s));
}

// The refusal of a table of the old file that is damaged; why says how.
QString DamagedTableMessage(const QString& table, const QString& why)
{
    return u"옛날 db의 %1 테이블이 손상되어 읽을 수 없습니다.\n\n%2"_s.arg(table, why);
}

// Why the new ledger refused a row of the old table, in the user's words,
// when the row itself is at fault (its key repeats an earlier row's, or is
// no whole number): what damage to the old file looks like. Empty for any
// other failure.
QString RowRefusal(const SqlException& e, const QStringList& fields, const QHash<QString, NewColumn>& columns,
                   const QList<migration::OldValue>& values, qint64 position)
{
    // The two constraint checks need SQLite's extended code, such as 1555 for a repeated primary
    // key. A type mismatch is recognised by the low byte, which holds the primary code.
    const int code = e.errorCode();
    const bool repeated = code == SQLITE_CONSTRAINT_PRIMARYKEY || code == SQLITE_CONSTRAINT_UNIQUE;
    const bool notWhole = (code & 0xff) == SQLITE_MISMATCH;
    if (!repeated && !notWhole)
        return QString();
    // The first field that is a key in the new table is named in the message. Without one the
    // result is empty, and the caller reports a failed statement instead. Rows are counted from 0
    // in the code and from 1 for the user.
    for (int i = 0; i < fields.size(); ++i) {
        if (!columns.value(fields[i].toLower()).key)
            continue;
        const QString key = ValueText(values.value(i));
        return (repeated ? u"%1번째 행의 %2 값(%3)이 앞의 행과 같습니다."_s
                         : u"%1번째 행의 %2 값(%3)이 정수가 아닙니다."_s)
            .arg(position + 1)
            .arg(fields[i], key);
    }
    return QString();
}

// Returns true when the table was copied or is certainly absent, and false with err filled
// otherwise. Rows inserted before a failure are not taken back here; the caller must run this
// inside a transaction it then leaves uncommitted.
bool CopyTable(migration::OldLedger& old, const QString& table, CopyError& err)
{
    std::unique_ptr<migration::OldTable> src = old.OpenTable(table);
    // A table the file names but that cannot be read is not taken for a
    // missing one: nothing of the file is brought over.
    QString damage = src ? src->Damage() : AbsenceInDoubt(old);
    if (!damage.isEmpty()) {
        err.message = DamagedTableMessage(table, damage);
        return false;
    }
    if (!src)
        return true;  // a table missing from the old file is skipped
    const QStringList fields = src->FieldNames();
    const QHash<QString, NewColumn> columns = NewColumns(table);
    QStringList names;
    for (const QString& f : fields) {
        // Names match without regard to case. A field the new table lacks stops the copy before
        // the first row, so its data is not lost unnoticed.
        if (!columns.contains(f.toLower())) {
            err.message = u"%1 테이블의 %2 필드가 새 db에 없습니다."_s.arg(table, f);
            return false;
        }
        names << Quoted(columns.value(f.toLower()).name);
    }
    QList<Conversion> conversions;
    QList<bool> amounts;
    for (const QString& f : fields) {
        conversions << ConversionOf(table, f);
        amounts << IsAmountColumn(table, f);
    }
    // Accounts get one more column, a_order, with the row's position from 0, so the order in which
    // the old file delivers them is kept. With two fields the marks are ?1, ?2 and ?3.
    const bool account = table == u"t_account";
    QStringList marks;
    for (int i = 0; i < fields.size() + (account ? 1 : 0); ++i)
        marks << u"?%1"_s.arg(i + 1);
    const QString sql = u"insert into %1 ( %2 ) values ( %3 )"_s
                            .arg(table, names.join(u", "_s) + (account ? u", a_order"_s : QString()),
                                 marks.join(u", "_s));

    QList<migration::OldValue> values;
    qint64 position = 0;
    SqlDB& db = GetDB()->Connection();
    for (;;) {
        QString readError;
        // False means the end of the table or a read error, and only a filled readError tells them
        // apart.
        if (!src->Next(values, &readError)) {
            if (!readError.isEmpty()) {
                err.message = DamagedTableMessage(table, readError);
                return false;
            }
            return true;
        }
        SqlParams params;
        params.reserve(size_t(fields.size() + 1));
        for (int i = 0; i < fields.size(); ++i) {
            // A row with fewer values than fields is completed with nulls.
            const migration::OldValue v = i < values.size() ? values[i] : migration::OldValue();
            const Conversion conv = conversions[i];
            // Whatever is not a true boolean becomes "0", nulls included, so such a column never
            // receives a null.
            if (conv == Conversion::Bool) {
                params.emplace_back(v.kind == migration::OldValue::Kind::Bool && v.integer ? u"1"_s
                                                                                            : u"0"_s);
                continue;
            }
            // The insert names every column, so SQLite would not apply a default by itself; it is
            // bound here, or null where there is none. These values skip the amount check. A null
            // in a text field goes on as the empty text of ValueText.
            if (v.kind == migration::OldValue::Kind::Null && !src->IsTextField(i)) {
                const NewColumn& c = columns[fields[i].toLower()];
                if (c.hasDefault)
                    params.emplace_back(c.defaultText);
                else
                    params.emplace_back(nullptr);
                continue;
            }
            QString text = ValueText(v);
            // Keeps the day only: "2024-03-05 13:45:00" becomes "2024-03-05".
            if (conv == Conversion::Date)
                text = text.left(10);
            // A float is judged as the number it is (its text of an infinity
            // would read as no number at all).
            if (amounts[i]
                && !(v.kind == migration::OldValue::Kind::Float ? sorami::IsAmountInRange(v.real)
                                                                : sorami::IsAmountTextInRange(text))) {
                err.message = sorami::AmountOutOfRangeMessage(
                                  u"%1 테이블 %2번째 행의 %3"_s.arg(table).arg(position + 1).arg(fields[i]))
                              + u"\n\n옛날 db의 금액을 고친 후 다시 시도해 보세요."_s;
                return false;
            }
            params.emplace_back(text);
        }
        // Must come last, to line up with the extra mark at the end of the statement.
        if (account)
            params.emplace_back(QString::number(position));
        try {
            db.execDML(sql, params);
        } catch (const SqlException& e) {
            // A row at fault gives a message about the damaged table. Other failures keep the
            // statement and the engine's text for the developer box.
            const QString refusal = RowRefusal(e, fields, columns, values, position);
            if (!refusal.isEmpty()) {
                err.message = DamagedTableMessage(table, refusal);
                return false;
            }
            err.statement = true;
            err.sql = sql;
            err.message = e.errorMessage();
            return false;
        }
        ++position;
    }
}

// Leading decimal integer of a text, as the C library reads it.
int LeadingInt(const QString& text)
{
    const QString t = text.trimmed();
    int i = 0;
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+'))
        ++i;
    int end = i;
    // At most nine digits are taken, so the value fits an int. "11.2" gives 11, and a text without
    // leading digits gives 0.
    while (end < t.size() && t[end].isDigit() && end - i < 9)
        ++end;
    return t.left(end).toInt();
}

} // namespace

// The user id is the file name without its last extension: "home.old.mdb" gives "home.old", and a
// name without a dot is used whole.
QString MdbUserId(const QString& mdbPath)
{
    const QString name = QFileInfo(mdbPath).fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? name : name.left(dot);
}

// The build file lies in the same folder as the final one, so finishing is a rename and not a copy
// across file systems.
QString MigrationBuildPath(const QString& userId)
{
    return SMDao::GetUserDbPath(userId, true) + u".migrating"_s;
}

// Tells the user the reason itself when it refuses. The id is checked for validity before a path
// is looked up with it, and an existing ledger of that id is never overwritten.
bool CanMigrateMdb(const QString& mdbPath)
{
    const QString id = MdbUserId(mdbPath);
    QString reason;
    if (!UserDb::IsValidUserId(id, &reason)) {
        Box(reason, sorami::MB_OK | sorami::MB_ICONWARNING);
        return false;
    }
    if (QFileInfo::exists(UserDb::FindUserDbPath(id))) {
        Box(u"'%1' 아이디가 소라미2에 이미 있습니다.\n\n옛날 db 파일명을 변경하고 다시 시도해 보세요"_s.arg(id));
        return false;
    }
    if (sorami::IsSQLiteFile(mdbPath)) {
        Box(u"%1 파일은 소라미2의 db파일입니다.\n\n소라미1의 db파일은 확장자가 mdb인 파일입니다."_s.arg(mdbPath));
        return false;
    }
    return true;
}

// Returns true only once the new ledger has its final name. Each outcome shows the user a message,
// so the caller need not add one.
bool MigrateMdb(const QString& mdbPath, const QString& password)
{
    if (!CanMigrateMdb(mdbPath))
        return false;
    const QString id = MdbUserId(mdbPath);
    const QString buildPath = MigrationBuildPath(id);
    UserDb::RemoveLedgerFiles(buildPath);  // what a killed run left

    migration::OpenFailure failure = migration::OpenFailure::None;
    std::unique_ptr<migration::OldLedger> old = migration::OpenOldLedgerThroughSeam(mdbPath, password, &failure);
    if (!old) {
        const int code = int(failure);
        const QString description = migration::DescribeOpenFailure(failure);
        // Reported before the new ledger is created, so the log carries the user id that was
        // current when the migration began.
        Report(u"SM1 Migration Failed: 0x%1, %2"_s.arg(QString::number(code, 16), description));
        const QString lastError = u"Data Source = \"%1\"\nMDB Error\n\tCode = %2\n\tDescription = %3\n"_s
                                      .arg(mdbPath, u"%1"_s.arg(code, 8, 16, QLatin1Char('0')), description);
        Box(Masked(u"MDB 데이타베이스 초기화에 실패했습니다.\n\n다른 프로그램이 DB를 열었거나 \n비밀번호가 틀릴 수 "
                                  "있습니다.\n\n%1\n%2"_s
                       .arg(description, lastError),
                   password));
        return false;
    }

    {
        std::unique_ptr<migration::OldTable> version = old->OpenTable(u"t_version"_s);
        QList<migration::OldValue> row;
        QString found;
        bool haveRow = false;
        if (version) {
            const QStringList fields = version->FieldNames();
            // The anchored, case-insensitive patterns match whole names only. A missing column
            // gives -1, and the loop below is then skipped.
            const int keyAt = int(fields.indexOf(QRegularExpression(u"^pkey$"_s, QRegularExpression::CaseInsensitiveOption)));
            const int nameAt = int(fields.indexOf(QRegularExpression(u"^name$"_s, QRegularExpression::CaseInsensitiveOption)));
            QString err;
            while (keyAt >= 0 && nameAt >= 0 && version->Next(row, &err)) {
                if (row.value(keyAt).kind == migration::OldValue::Kind::Integer && row.value(keyAt).integer == 1) {
                    found = ValueText(row.value(nameAt));
                    haveRow = true;
                    break;
                }
            }
        }
        // A missing table, a missing column, a read error and the lack of a row with pkey 1 all
        // end here.
        if (!haveRow) {
            Box(u"옛날 db의 버전을 읽어올 수 없습니다."_s);
            return false;
        }
        // Exactly 11 is accepted; older and newer layouts are refused, since the copy relies on
        // the fields of this one.
        if (LeadingInt(found) != 11) {
            Box(u"옛날 db의 버전이 최신이 아닙니다."_s);
            return false;
        }
    }

    // Saved before the ledger is created and put back only when the migration fails.
    const QString previousUser = g_CurrentUserId;
    const QString previousSection = sorami::iCalMode.Section();
    auto restore = [&] {
        g_CurrentUserId = previousUser;
        sorami::SetUserSettingsSection(previousSection);
    };
    SMDao* dao = GetDB();
    if (!dao->CreateUserDb(id, sorami::HashPassword(password), true, buildPath)) {
        UserDb::RemoveLedgerFiles(buildPath);
        restore();
        Box(u"새 db파일을 만들지 못했습니다."_s);
        return false;
    }

    CopyError err;
    bool ok = true;
    try {
        // One transaction spans all tables, and the commit is reached only when each of them went
        // through.
        DbTransaction tx;
        for (const char* table : kTables) {
            if (!CopyTable(*old, QString::fromLatin1(table), err)) {
                ok = false;
                break;
            }
        }
        if (ok)
            tx.commit();
    } catch (const SqlException& e) {
        ok = false;
        err.statement = true;
        err.message = e.errorMessage();
    }
    // The old file is released and the new database closed before the build file is renamed or
    // removed, so SQLite has no open handle on it. The shared object is left without a path.
    old.reset();
    dao->Close();
    dao->SetPath(QString());
    const QString finalPath = SMDao::GetUserDbPath(id, true);
    // The id is looked up again because a ledger could have appeared during the copy.
    // QFile::rename also refuses an existing target.
    if (ok && (QFileInfo::exists(UserDb::FindUserDbPath(id)) || !QFile::rename(buildPath, finalPath))) {
        ok = false;
        // Replaces the whole error with one that has no statement, so the plain message box is
        // used below.
        err = CopyError{false, QString(), u"새 db파일을 만들지 못했습니다."_s};
    }
    if (!ok) {
        UserDb::RemoveLedgerFiles(buildPath);
        restore();
        // A failed statement goes to the developer box with its SQL, while damage or an amount out
        // of range is told in plain words. Both texts are masked first.
        if (err.statement)
            ShowDeveloperBox(kSource, __LINE__, "_DBMirgration",
                             Masked(u"\n\n%1\n\n%2"_s.arg(err.sql, err.message), password),
                             u"!\"DB작업 실패!\""_s);
        else
            Box(Masked(err.message, password));
        return false;
    }
    Box(u"[%1] 사용자의 DB가 이전되었습니다."_s.arg(id));
    return true;
}
