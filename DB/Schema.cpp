#include "DB/Schema.h"

#include "DB/SMDao.h"
#include "core/AppServices.h"

#include <QRegularExpression>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString kSource = u".\\DB\\SMDao"_s;

// Identifiers that are put into SQL text here are the program's own table
// names; anything else is refused.
void CheckIdentifier(const QString& name)
{
    static const QRegularExpression ident(u"^[A-Za-z_][A-Za-z0-9_]*$"_s);
    if (!ident.match(name).hasMatch())
        throw SqlException(".\\DB\\SMDao", __LINE__, "GetColumnList", SQLWRAP_ERROR,
                           u"Invalid table name"_s);
}

// Rebuilds t_account with the current statement, keeping its rows; a_order
// is filled with the account's key where the old table had none.
// Throws SqlException; ExecDML failures come back as false (already reported).
bool RebuildAccountTable()
{
    SqlDB& db = GetDB()->Connection();
    DbTransaction tx;
    db.execDML(u"ALTER TABLE %1 RENAME TO %1_old"_s.arg(u"t_account"_s));
    db.execDML(LedgerSchemaStatements().at(3));
    // The column names come from the file: each goes into the SQL as one
    // quoted identifier, whatever it holds. A column the current table does
    // not have fails the step (the file stays as it was).
    const QStringList names = GetColumnNames(u"t_account_old"_s);
    if (!names.isEmpty()) {
        QStringList quoted;
        for (const QString& name : names)
            quoted << QuoteSqlIdentifier(name);
        const QString columns = quoted.join(u", "_s);
        const QString sql = names.contains(u"a_order"_s)
                                ? u"insert into t_account (%1) select %1 from t_account_old"_s.arg(columns)
                                : u"insert into t_account (%1, a_order) select %1, a_key from t_account_old"_s
                                      .arg(columns);
        if (!ExecDML(sql)) {
            tx.rollback();
            return false;
        }
    }
    db.execDML(u"drop table %1_old"_s.arg(u"t_account"_s));
    tx.commit();
    return true;
}

bool RunAccountStep(const char* func)
{
    try {
        return RebuildAccountTable();
    } catch (const SqlException& e) {
        // The guard has rolled the step back; the box waits for the
        // outermost transaction to end.
        if (!ShowDiskFullBoxIfFull(e))
            ShowDeveloperBox(kSource, __LINE__, func,
                             u"\n\n%1()\n\n%2"_s.arg(QString::fromUtf8(func), e.errorMessage()));
        return false;
    }
}

} // namespace

const QStringList& LedgerSchemaStatements()
{
    static const QStringList statements{
        // 0
        u"create table t_version ( pkey integer primary key, name varchar(100))"_s,
        // 1
        u"create table t_item ( it_key integer PRIMARY KEY, it_highkey integer, it_isincome integer, "
                       "it_order integer, it_flag integer, it_name varchar(100), it_use integer default 0, it_prop "
                       "integer default -1, it_memo varchar(250))"_s,
        // 2
        u"create table t_acctype ( at_key  integer primary key, at_name varchar(50), at_type integer, "
                       "at_order integer)"_s,
        // 3
        u"create table t_account ( a_key integer primary key, a_kind integer, a_name varchar(50), "
                       "a_number varchar(50), a_money REAL, a_valuemoney REAL, a_rate varchar(10), a_month "
                       "varchar(10), a_outday varchar(15), a_money_month REAL, a_money_plus REAL, a_transday "
                       "integer, a_memo varchar(255), a_check integer default -1, a_order integer default -1, "
                       "a_visible integer default 1)"_s,
        // 4
        u"create table t_transfer ( t_key  integer primary key, t_date date, t_low integer, t_memo    "
                       "varchar(255), t_from\tinteger, t_to\t\tinteger, t_money\tREAL, t_type\tinteger, "
                       "t_ttype\tinteger, t_halbu  integer, t_halburate varchar(10), t_fee REAL, t_card integer, "
                       "t_col integer default -1, t_user integer default 1)"_s,
        // 5
        u"create index tranfer_date_idx on t_transfer(t_date)"_s,
        // 6
        u"create table t_inputs   ( i_key integer primary key, i_datas varchar(255), i_type integer, "
                       "i_order integer)"_s,
        // 7
        u"create table t_buget ( pkey integer primary key, yearmonth integer, item integer, bmoney "
                       "REAL, flag1 integer, flag2 varchar(100))"_s,
        // 8
        u"create table t_buget_memo ( yearmonth integer, bmemo memo)"_s,
        // 9
        u"create table t_dayinfo ( pkey integer primary key, tmonth integer, tday   integer, isholi  "
                       "integer, islunar integer, name varchar(255))"_s,
        // 10
        u"create table  t_memo ( pkey  integer primary key, tdate date, title varchar(255), tmemo "
                       "text)"_s,
        // 11
        u"create table t_auto ( a_key integer primary key, a_mode integer, a_type integer, a_datas "
                       "varchar(255), a_x integer, a_y integer, a_next date, a_count integer default -1, a_hori "
                       "integer, a_halbukey integer, a_a1 integer default -1, a_a2 integer default -1, a_s1 "
                       "varchar(255), a_s2 varchar(255), a_order integer)"_s,
        // 12
        u"create view itemview as  select high_t.it_key as highkey, low_t.it_key as lowkey,  "
                       "high_t.it_name as highname, low_t.it_name as lowname, high_t.it_order as highorder, "
                       "low_t.it_order as loworder, high_t.it_isincome as income, low_t.it_use as lowuse, "
                       "low_t.it_memo as lowmemo from t_item as high_t, t_item as low_t where low_t.it_key<>-1 and "
                       "low_t.it_highkey=high_t.it_key "_s,
        // 13
        u"create table t_users ( pkey  integer primary key, name varchar(255), googlekey "
                       "varchar(255), lastindex integer default -1)"_s,
    };
    return statements;
}

QStringList LedgerCreationList()
{
    // Every period screen filters t_transfer by date, so new files carry the
    // date index from the start, as upgraded files do.
    return LedgerSchemaStatements();
}

void CreateLedgerSchema(SqlDB& db)
{
    SqlTransaction tx(db);
    for (const QString& sql : LedgerCreationList())
        db.execDML(sql);
    GuardAmountColumns(db);
    tx.commit();
}

void GuardAmountColumns(SqlDB& db)
{
    static const struct {
        const char* table;
        const char* columns[4];
    } kAmounts[] = {
        {"t_transfer", {"t_money", "t_fee"}},
        {"t_account", {"a_money", "a_valuemoney", "a_money_month", "a_money_plus"}},
        {"t_buget", {"bmoney"}},
    };
    for (const auto& t : kAmounts) {
        const QString table = QString::fromLatin1(t.table);
        // Only the columns the file's table has (a table it lacks has none).
        QStringList present;
        SqlQuery info = db.execQuery(u"select lower(name) from pragma_table_info(?1, 'main')"_s, {table});
        while (!info.eof()) {
            present << info.getStringField(0);
            info.nextRow();
        }
        // 9e999 is how SQL writes infinity; abs() of NULL is NULL, never true.
        QStringList tests;
        for (const char* column : t.columns)
            if (column && present.contains(QString::fromLatin1(column)))
                tests << u"abs(new.%1) = 9e999"_s.arg(QString::fromLatin1(column));
        if (tests.isEmpty())
            continue;
        for (const char* op : {"insert", "update"}) {
            db.execDML(u"create temp trigger if not exists sorami_finite_%1_%2 before %2 on main.%1 "
                                      "when %3 begin select raise(abort, 'amount is not a finite number'); end"_s
                           .arg(table, QString::fromLatin1(op), tests.join(u" or "_s)));
        }
    }
}

QStringList GetColumnNames(const QString& table)
{
    CheckIdentifier(table);
    SqlQuery q = GetDB()->Connection().execQuery(u"select * from %1"_s.arg(QuoteSqlIdentifier(table)));
    if (q.eof())
        return {};
    QStringList names;
    for (int i = 0; i < q.numFields(); ++i)
        names << q.fieldName(i);
    return names;
}

QString GetColumnList(const QString& table) { return GetColumnNames(table).join(u", "_s); }

QString QuoteSqlIdentifier(const QString& name)
{
    QString out = name;
    out.replace(QLatin1Char('"'), u"\"\""_s);
    return QLatin1Char('"') + out + QLatin1Char('"');
}

namespace {
// The amount guard on the file just opened (or brought up to date); a
// failure is reported and shown like any failed statement, and the file is
// not worked on.
bool GuardOpenedLedger()
{
    try {
        GuardAmountColumns(GetDB()->Connection());
        return true;
    } catch (const SqlException& e) {
        ReportDbWriteError(kSource, __LINE__, "GuardAmountColumns", u"create temp trigger"_s, e);
        return false;
    }
}
} // namespace

bool db_3_to_4() { return RunAccountStep("db_3_to_4"); }

bool db_4_to_5() { return RunAccountStep("db_4_to_5"); }

bool db_5_to_6()
{
    try {
        // IF NOT EXISTS: a file that already carries the index (every new
        // file does) passes this step.
        GetDB()->Connection().execDML(
            u"create index if not exists tranfer_date_idx on t_transfer(t_date)"_s);
        return true;
    } catch (const SqlException& e) {
        if (!ShowDiskFullBoxIfFull(e))
            ShowDeveloperBox(kSource, __LINE__, "db_5_to_6",
                             u"\n\n%1\n\n%2"_s.arg(u"db_5_to_6()"_s, e.errorMessage()));
        return false;
    }
}

bool SMDao::UpgradeDb()
{
    const QString versionSql = u"select name from t_version where pkey=%1"_s.arg(1);
    QString text;
    bool haveRow = false;
    try {
        SqlQuery q = m_db->execQuery(versionSql);
        if (!q.eof() && q.numFields() > 0) {
            text = q.getStringField(0, u""_s);
            haveRow = true;
        }
    } catch (const SqlException& e) {
        m_lastError = e.errorMessage();
        ShowBox(BlankSecrets(u"Select Error: "_s + versionSql), u"소라미2"_s, sorami::MB_OK);
        return false;
    }
    if (!haveRow) {
        // No version row: not a ledger this program can vouch for. Nothing
        // is changed.
        m_lastError = u"no schema version row in %1"_s.arg(m_path);
        ShowBox(u"DB 파일에 버전 정보가 없어 열 수 없습니다.\n\n%1"_s.arg(m_path), u"소라미2"_s,
                sorami::MB_ICONERROR);
        return false;
    }
    bool isNumber = false;
    int version = text.trimmed().toInt(&isNumber);
    if (!isNumber)
        version = 0;
    if (version >= kLedgerSchemaVersion)
        return GuardOpenedLedger(); // current, or written by a newer program: opened as it is

    bool ok = false;
    try {
        DbTransaction tx;
        ok = true;
        if (version == 3)
            ok = db_3_to_4();
        if (ok && (version == 3 || version == 4))
            ok = db_4_to_5();
        if (ok && version >= 3 && version <= 5)
            ok = db_5_to_6();
        if (ok)
            ok = DbExecute(u"update t_version set name='%1' where pkey=%2"_s.arg(u"6"_s).arg(1));
        if (ok)
            tx.commit();
        else
            tx.rollback();
    } catch (const SqlException& e) {
        ok = false;
        m_lastError = e.errorMessage();
        if (!ShowDiskFullBoxIfFull(e))
            ShowDeveloperBox(kSource, __LINE__, "SMDao::UpgradeDb",
                             u"\n\n%1\n\n%2"_s.arg(u"SMDao::UpgradeDb()"_s, e.errorMessage()));
    }
    if (!ok)
        ShowBox(u"DB 파일을 버전 %1에서 %2(으)로 바꾸지 못했습니다.\n파일은 바뀌지 않았습니다.\n\n%3"_s
                    .arg(text.trimmed())
                    .arg(kLedgerSchemaVersion)
                    .arg(m_path),
                u"소라미2"_s, sorami::MB_ICONERROR);
    return ok && GuardOpenedLedger();
}
