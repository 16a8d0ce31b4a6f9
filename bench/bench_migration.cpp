// Bringing over a first-generation ledger of 100,000 transactions (a
// sorami-genledger ledger written out as Jet4 by the test writer), beside
// (a) the format library reading every row and (b) the same rows inserted by
// bound statements in one transaction.
// Target: migration <= 1.3 x (a + b) and < 5 s.

#include "migration/MdbMigration.h"
#include "migration/OldLedger.h"
#include "testsupport/JetWriter.h"

#include "DB/SMDao.h"
#include "DB/SqlWrapper.h"
#include "DB/UserDb.h"
#include "core/AppServices.h"
#include "core/DataFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// Answers every message box with IDOK at once, so that the migration runs with nobody there to
// click.
class QuietBoxes : public sorami::IMessageBoxService {
public:
    int Show(const QString&, const QString&, unsigned) override { return sorami::IDOK; }
};

// The shared input of the three benchmarks: a generated SQLite ledger is read into tables and
// written out again as a Jet4 file. The constructor stops at the first step that fails and leaves
// the reason in error, so each benchmark tests error before it touches the rest.
struct Fixture {
    QTemporaryDir dir;
    QString mdb;
    // Kept after the file is written: BM_ReadEveryRow takes the table names from here and
    // BM_BoundInserts the columns and rows.
    QList<jetfixture::Table> tables;
    QString error;

    Fixture()
    {
        const QString ledger = dir.filePath(u"gen.db"_s);
        // The generator must lie beside this program. applicationDirPath needs the
        // QCoreApplication, so a Fixture cannot be built before main has made one.
        const QString tool = QCoreApplication::applicationDirPath() + u"/sorami-genledger"_s;
        if (QProcess::execute(tool, {u"--out"_s, ledger, u"--transactions"_s,
                                     u"100000"_s, u"--seed"_s, u"7"_s})
            != 0) {
            error = u"sorami-genledger failed"_s;
            return;
        }
        SqlDB db;
        db.open(ledger);
        tables = jetfixture::FirstGenerationTables();
        for (jetfixture::Table& t : tables) {
            // This table gets one fixed row instead of rows from the generated ledger.
            if (t.name == u"t_version") {
                t.rows = {{1, u"11"_s}};
                continue;
            }
            QStringList cols;
            for (const auto& c : t.columns)
                cols << c.name;
            // Columns are selected by name in the order of t.columns, so field i of the result
            // belongs to t.columns[i] below.
            SqlQuery q = db.execQuery(u"select %1 from %2"_s.arg(cols.join(u','), t.name));
            while (!q.eof()) {
                QVariantList row;
                for (int i = 0; i < t.columns.size(); ++i) {
                    // An empty QVariant keeps null apart from 0 and empty text, and keeps the
                    // later values in their columns.
                    if (q.fieldIsNull(i)) {
                        row << QVariant();
                        continue;
                    }
                    switch (t.columns[i].type) {
                    case jetfixture::Type::Long:
                    case jetfixture::Type::Integer: row << q.getInt64Field(i); break;
                    case jetfixture::Type::Double:
                    case jetfixture::Type::Currency: row << q.getFloatField(i); break;
                    case jetfixture::Type::DateTime:
                        // Only the first ten characters count: "2024-03-05 14:20" becomes
                        // 2024-03-05 at midnight.
                        row << QDateTime(QDate::fromString(q.getStringField(i).left(10), Qt::ISODate), QTime(0, 0));
                        break;
                    case jetfixture::Type::YesNo: row << (q.getIntField(i) != 0); break;
                    default: row << q.getStringField(i); break;
                    }
                }
                t.rows << row;
                q.nextRow();
            }
        }
        db.close();
        jetfixture::Options o;
        // BM_ReadEveryRow passes the same text to OpenOldLedger; change both together.
        o.password = u"bench"_s;
        mdb = dir.filePath(u"bench.mdb"_s);
        if (!jetfixture::WriteJet4File(mdb, tables, o, &error))
            return;
        sorami::SetDataFolder(dir.filePath(u"data"_s));
    }
};

// Built on the first call, which is the error test at the head of whichever benchmark runs first,
// and so outside the timed loops.
Fixture& F()
{
    static Fixture f;
    return f;
}

void BM_MigrateMdb(benchmark::State& state)
{
    if (!F().error.isEmpty()) {
        state.SkipWithError(F().error.toUtf8().constData());
        return;
    }
    QuietBoxes quiet;
    // The service is a pointer to a local, so it has to be taken back before this function ends.
    // That is why a failed migration breaks out of the loop instead of returning.
    sorami::SetMessageBoxService(&quiet);
    for (auto _ : state) {
        if (!MigrateMdb(F().mdb, u"bench"_s)) {
            state.SkipWithError("migration failed");
            break;
        }
        // Each pass has to start without the ledger the last one made; removing it is not part of
        // the time.
        state.PauseTiming();
        UserDb::RemoveLedgerFiles(SMDao::GetUserDbPath(u"bench"_s, true));
        state.ResumeTiming();
    }
    sorami::SetMessageBoxService(nullptr);
}
BENCHMARK(BM_MigrateMdb)->Unit(benchmark::kMillisecond)->Iterations(3);

// (a) The format library reading every row.
void BM_ReadEveryRow(benchmark::State& state)
{
    if (!F().error.isEmpty()) {
        state.SkipWithError(F().error.toUtf8().constData());
        return;
    }
    for (auto _ : state) {
        migration::OpenFailure failure;
        // Opening the file is inside the timed loop, so it counts towards (a).
        auto old = migration::OpenOldLedger(F().mdb, u"bench"_s, &failure);
        qint64 rows = 0;
        for (const auto& t : F().tables) {
            auto table = old->OpenTable(t.name);
            QList<migration::OldValue> values;
            while (table && table->Next(values, nullptr))
                ++rows;
        }
        // Keeps the compiler from dropping the count as unused.
        benchmark::DoNotOptimize(rows);
    }
}
BENCHMARK(BM_ReadEveryRow)->Unit(benchmark::kMillisecond)->Iterations(3);

// (b) The same rows inserted by bound statements in one transaction.
void BM_BoundInserts(benchmark::State& state)
{
    if (!F().error.isEmpty()) {
        state.SkipWithError(F().error.toUtf8().constData());
        return;
    }
    const QString path = F().dir.filePath(u"insert.db"_s);
    for (auto _ : state) {
        // Removing the old file and creating the empty tables is left out of the time.
        state.PauseTiming();
        UserDb::RemoveLedgerFiles(path);
        SqlDB db;
        db.open(path);
        for (const auto& t : F().tables) {
            QStringList cols;
            for (const auto& c : t.columns)
                cols << c.name;
            // The columns have no type, key or index, so SQLite stores each value as it is bound
            // and has only the rows themselves to write.
            db.execDML(u"create table %1 (%2)"_s.arg(t.name, cols.join(u',')));
        }
        state.ResumeTiming();
        // Without one transaction around all tables SQLite would commit after every row, and the
        // time would be mostly that of the commits.
        SqlTransaction tx(db);
        for (const auto& t : F().tables) {
            QStringList cols, marks;
            for (int i = 0; i < t.columns.size(); ++i) {
                cols << t.columns[i].name;
                // SQLite numbers its parameters from 1, so three columns give ?1,?2,?3.
                marks << u"?%1"_s.arg(i + 1);
            }
            const QString sql = u"insert into %1 (%2) values (%3)"_s.arg(t.name, cols.join(u','), marks.join(u','));
            for (const QVariantList& row : t.rows) {
                SqlParams params;
                // Every value is bound as text, a whole number 42 as "42".
                for (const QVariant& v : row)
                    params.emplace_back(v.toString());
                db.execDML(sql, params);
            }
        }
        // The commit is timed, since writing the rows to disk belongs to the cost; closing the
        // database is not.
        tx.commit();
        state.PauseTiming();
        db.close();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BoundInserts)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

// Prints the three times only; the comparison with 1.3 x (a + b) is left to whoever reads them.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
