#include "migration/tests/MigrationFixture.h"

#include "testsupport/TestEnv.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>

#include <gtest/gtest.h>

namespace migtest {

using jetfixture::Table;

QString Run(const QString& program, const QStringList& args, int* rc)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000))
        p.kill();
    if (rc)
        *rc = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return QString::fromUtf8(p.readAllStandardOutput());
}

QJsonObject ReadWithMdbReader(const QString& path, QString* error)
{
    const QString tool = sorami::test::SourceDir() + QStringLiteral("/tools/mdbcheck");
    if (!QDir(tool + QStringLiteral("/node_modules/mdb-reader")).exists()) {
        if (error)
            *error = QStringLiteral("mdb-reader is not installed: run scripts/setup.sh (npm ci in tools/mdbcheck)");
        return {};
    }
    int rc = 0;
    const QString out = Run(QStringLiteral("node"), {tool + QStringLiteral("/mdbcheck.mjs"), path}, &rc);
    if (rc != 0 && error)
        *error = QStringLiteral("mdb-reader failed on %1").arg(path);
    return QJsonDocument::fromJson(out.toUtf8()).object();
}

void WriteJudged(const QString& path, const QList<Table>& tables, const jetfixture::Options& options)
{
    QString error;
    ASSERT_TRUE(jetfixture::WriteJet4File(path, tables, options, &error)) << error.toStdString();

    int rc = 0;
    const QStringList listed = Run(QStringLiteral("mdb-tables"), {QStringLiteral("-1"), path}, &rc)
                                   .split(u'\n', Qt::SkipEmptyParts);
    EXPECT_EQ(rc, 0);
    QStringList names;
    for (const Table& t : tables)
        names << t.name;
    EXPECT_EQ(listed, names) << "mdb-tables";
    const QString schema = Run(QStringLiteral("mdb-schema"), {path}, &rc);
    EXPECT_EQ(rc, 0);

    const QJsonObject read = ReadWithMdbReader(path, &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_EQ(read.value(QStringLiteral("password")).toString(), options.password) << "mdb-reader getPassword()";
    const QJsonObject readTables = read.value(QStringLiteral("tables")).toObject();
    for (const Table& t : tables) {
        EXPECT_TRUE(schema.contains(QStringLiteral("CREATE TABLE [%1]").arg(t.name))) << t.name.toStdString();
        // mdb-export: a header line and one line per row (no value here has a
        // line break).
        const QStringList lines =
            Run(QStringLiteral("mdb-export"), {path, t.name}, &rc).split(u'\n', Qt::SkipEmptyParts);
        EXPECT_EQ(rc, 0);
        bool multiline = false;
        for (const auto& row : t.rows)
            for (const QVariant& v : row)
                multiline = multiline || v.toString().contains(u'\n');
        if (!multiline) {
            EXPECT_EQ(lines.size(), t.rows.size() + 1) << "mdb-export " << t.name.toStdString();
        }
        EXPECT_EQ(readTables.value(t.name).toObject().value(QStringLiteral("rows")).toArray().size(), t.rows.size())
            << "mdb-reader " << t.name.toStdString();
    }
}

QList<Table> SampleLedger()
{
    QList<Table> tables = jetfixture::FirstGenerationTables();
    const QVariant null;
    for (Table& t : tables) {
        if (t.name == u"t_version")
            t.rows = {{1, QStringLiteral("11")}, {2, QStringLiteral("소라미")}};
        else if (t.name == u"t_item")
            t.rows = {{1, -1, 0, 1, 0, QStringLiteral("식비")}, {2, 1, 0, 1, 0, QStringLiteral("외식 'A'")}};
        else if (t.name == u"t_acctype")
            t.rows = {{1, QStringLiteral("현금"), 0, 1}};
        else if (t.name == u"t_account")
            t.rows = {{5, 1, QStringLiteral("내 지갑"), null, 3.2, 0.1, QStringLiteral("2.5"), null, null, 0.0, 0.0, 1,
                       QStringLiteral("it's")},
                      {3, 2, QStringLiteral("국민카드"), QStringLiteral("1234"), -1500.0, 0.0, null, QStringLiteral("1"),
                       QStringLiteral("15"), 0.0, 0.0, 14, null},
                      {9, 1, QStringLiteral("Bank"), null, 1e15, 1.0 / 3.0, null, null, null, null, null, null, null}};
        else if (t.name == u"t_transfer")
            t.rows = {{1, QDateTime(QDate(2008, 12, 31), QTime(23, 59, 58)), 2, QStringLiteral("점심 \"국밥\""), 5, 0,
                       8000.0, 1, 0, 0, null, 12.3456, true},
                      {2, QDateTime(QDate(2009, 1, 2), QTime(0, 0)), 2, null, 3, 0, 0.1 + 0.2, 1, 0, 3,
                       QStringLiteral("1.5"), null, false},
                      {3, null, null, null, null, null, null, null, null, null, null, null, null}};
        else if (t.name == u"t_inputs")
            t.rows = {{1, QStringLiteral("마트"), 1, 0}};
        else if (t.name == u"t_buget")
            t.rows = {{1, 200901, 1, 300000.0, 0, null}};
        else if (t.name == u"t_buget_memo")
            t.rows = {{200901, QStringLiteral("한 달 예산\n두 번째 줄")}};
        else if (t.name == u"t_dayinfo")
            t.rows = {{1, 1, 1, true, false, QStringLiteral("신정")}, {2, 8, 15, true, true, QStringLiteral("추석")}};
        else if (t.name == u"t_memo")
            t.rows = {{1, QDateTime(QDate(2009, 2, 3), QTime(8, 30)), QStringLiteral("메모"),
                       QStringLiteral("긴 메모 ").repeated(300)},
                      {2, null, QStringLiteral("plain"), QStringLiteral("compressible text")}};
        else if (t.name == u"t_auto")
            t.rows = {{1, 0, 1, QStringLiteral("월세"), null, 2, QDateTime(QDate(2009, 3, 1), QTime(12, 0)), null, 0,
                       null, null, null, null, null, 0}};
    }
    return tables;
}

QStringList Sql(const QString& file, const QString& sql)
{
    return Run(QStringLiteral("sqlite3"), {QStringLiteral("-batch"), file, sql}).split(u'\n', Qt::SkipEmptyParts);
}

} // namespace migtest
