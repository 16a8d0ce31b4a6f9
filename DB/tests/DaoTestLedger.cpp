/*
 * Puts a fresh ledger file behind the program's shared connection for each test and takes it away
 * afterwards. The SQL helpers run directly on that connection, past the Dao classes, so they work
 * only between SetUp and TearDown.
 */
#include "DB/tests/DaoTestLedger.h"

#include "DB/Schema.h"
#include "DB/tests/DbTestUtil.h"

using namespace Qt::Literals::StringLiterals;

void DaoTestLedger::SetUp()
{
    m_folder = std::make_unique<sorami::test::TempFolder>();
    m_boxes = std::make_unique<sorami::test::ScriptedMessageBox>();
    m_path = m_folder->file(u"ledger.db"_s);
    // The connection outlives a single test, so whatever it still holds is closed before the new
    // file is opened.
    GetDB()->Close();
    GetDB()->Connection().open(m_path);
    CreateLedgerSchema(GetDB()->Connection());
    GetDB()->SetPath(m_path);
}

void DaoTestLedger::TearDown()
{
    // Closing comes first so that the check reads the file with no connection of the program on
    // it; the folder goes last because the check still needs the file.
    GetDB()->Close();
    EXPECT_FALSE(GetDB()->IsOpen());
    EXPECT_EQ(dbtest::IntegrityCheck(m_path), u"ok"_s);
    m_boxes.reset();
    m_folder.reset();
}

QString DaoTestLedger::Q(const QString& sql, const SqlParams& params)
{
    SqlQuery q = GetDB()->Connection().execQuery(sql, params);
    if (q.eof())
        return u"<none>"_s;
    return q.getStringField(0, u""_s);
}

QStringList DaoTestLedger::Rows(const QString& sql, const SqlParams& params)
{
    QStringList rows;
    SqlQuery q = GetDB()->Connection().execQuery(sql, params);
    while (!q.eof()) {
        QStringList cols;
        for (int i = 0; i < q.numFields(); ++i)
            cols << q.getStringField(i, u""_s);
        rows << cols.join(u'|');
        q.nextRow();
    }
    return rows;
}

void DaoTestLedger::Exec(const QString& sql, const SqlParams& params)
{
    GetDB()->Connection().execDML(sql, params);
}

_tagTransfer DaoTestLedger::ExpenseRecord(double money, int from, const QString& memo, int item)
{
    _tagTransfer t;
    t.year = 2024;
    t.month = 3;
    t.day = 15;
    t.type = 1;
    t.property = 2;
    t.money = money;
    t.from = from;
    t.item = item;
    t.memo = memo;
    return t;
}

void DaoTestLedger::FailChangesOf(const QString& table, const QString& keyColumn, int key)
{
    // Key 2 of t_account gives fail_t_account_update_2 and fail_t_account_delete_2, names a test
    // can drop later. Inserts still pass, and abort undoes only the refused statement, leaving an
    // open transaction to its guard.
    for (const char* op : {"update", "delete"}) {
        Exec(u"create trigger fail_%1_%2_%3 before %2 on %1 when old.%4=%3 "
                            "begin select raise(abort, 'refused by test'); end"_s
                 .arg(table, QLatin1String(op), QString::number(key), keyColumn));
    }
}
