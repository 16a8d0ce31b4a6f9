// The spreadsheet reader: committed workbooks made by independent writers
// (xlwt, openpyxl, LibreOffice) against the table that xlrd or openpyxl
// read from the same file, bad files against their reasons, the two
// layouts' rules on sheets written by openpyxl at test time, and the cell
// texts.

#include "import/ListImport.h"
#include "import/SheetSource.h"

#include "testsupport/ChildProcess.h"
#include "testsupport/ScriptedMessageBox.h"
#include "testsupport/TestEnv.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <gtest/gtest.h>

#include <cstdio>

using namespace Qt::Literals::StringLiterals;
using namespace sorami;

namespace {

const QString kTests = QStringLiteral(SORAMI_SOURCE_DIR "/import/tests/");
QString Fixture(const QString& name) { return kTests + u"fixtures/"_s + name; }

QString Python(const QStringList& args, int timeoutMs = 120000)
{
    QProcess p;
    p.start(u"/usr/bin/python3"_s, args);
    if (!p.waitForFinished(timeoutMs))
        return u"<timeout>"_s;
    if (p.exitCode() != 0)
        return u"<failed> "_s + QString::fromUtf8(p.readAllStandardError());
    return QString::fromUtf8(p.readAllStandardOutput());
}

struct Table {
    int columns = -1;
    QList<QStringList> rows;
    bool operator==(const Table&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Table& t)
{
    os << "columns " << t.columns << "\n";
    for (const QStringList& r : t.rows)
        os << "  [" << r.join(u" | "_s).toStdString() << "]\n";
    return os;
}

Table Expected(const QString& file, bool portal)
{
    QStringList args{kTests + u"expected_table.py"_s, file};
    if (portal)
        args << u"portal"_s;
    const QString out = Python(args);
    const QJsonObject o = QJsonDocument::fromJson(out.toUtf8()).object();
    Table t;
    t.columns = o.value(u"columns"_s).toInt(-1);
    for (const QJsonValue& r : o.value(u"rows"_s).toArray()) {
        QStringList row;
        for (const QJsonValue& c : r.toArray())
            row << c.toString();
        t.rows << row;
    }
    EXPECT_GE(t.columns, 0) << out.toStdString();
    return t;
}

Table Read(const CListImport& li)
{
    Table t;
    t.columns = li.GetColumnCount();
    for (int r = 0; r < li.GetRowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < li.GetColumnCount(); ++c)
            row << li.GetCell(r, c);
        t.rows << row;
    }
    return t;
}

// A sheet written by openpyxl from rows given as JSON (a text starting with
// "=" is a formula, which openpyxl stores without a result).
QString WriteSheet(const test::TempFolder& folder, const QString& name, const QJsonArray& rows)
{
    const QString path = folder.file(name);
    const QString script = uR"(import json, sys, openpyxl
wb = openpyxl.Workbook(); ws = wb.active
for r, row in enumerate(json.loads(sys.argv[2]), start=1):
    for c, v in enumerate(row, start=1):
        if v is not None: ws.cell(r, c, v)
wb.save(sys.argv[1]))"_s;
    const QString out = Python({u"-c"_s, script, path, QString::fromUtf8(QJsonDocument(rows).toJson())});
    EXPECT_FALSE(out.startsWith(u'<')) << out.toStdString();
    return path;
}

// A workbook made by make_hostile.py (or make_fixtures.py for "--biff5").
QString Made(const test::TempFolder& folder, const QString& kind, const QString& name, qint64 n = 0)
{
    const QString path = folder.file(name);
    const QString out = kind.startsWith(u"--"_s)
                            ? Python({kTests + u"make_fixtures.py"_s, kind, path}, 300000)
                            : Python({kTests + u"make_hostile.py"_s, kind, path, QString::number(n)}, 300000);
    EXPECT_EQ(out, QString()) << kind.toStdString();
    return path;
}

// What a read did in a process of its own, and how far that process's
// memory grew over what it had when the read began (its peak resident size
// less its resident size at the start).
//
// The process is a fresh run of this test program, not a fork: a fork's
// heap is the parent's, and after an earlier test has read a large workbook
// its freed space is carved up by the read, so that buffers the read frees
// stay resident and the peak depends on what ran before.
struct ChildRead {
    bool read = false;
    int rows = 0;
    qint64 grewKb = -1;
    QString error;
};

constexpr char kReadAlone[] = "SORAMI_TEST_READ_ALONE";
constexpr char16_t kReadAloneTest[] =
    u"ListImport.XlsStreamsOfManyRecordsAreReadOrRefusedInLittleMoreMemoryThanTheirBytes";

// In the fresh run: reads the file named by kReadAlone and prints what the
// read did on one line of its own.
void ReadAlone()
{
    if (!test::ResetPeakResident()) {
        std::printf("\nREAD <no peak reset>\n");
        return;
    }
    const qint64 before = test::ResidentKb();
    CListImport li;
    const bool ok = li.Read(qEnvironmentVariable(kReadAlone));
    const QString line = u"READ %1 %2 %3 %4"_s.arg(ok ? 1 : 0).arg(li.GetRowCount())
                             .arg(test::PeakResidentKb() - before).arg(li.LastError());
    std::printf("\n%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

ChildRead ReadInChild(const QString& path)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kReadAlone), path);
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(),
                {u"--gtest_filter="_s + QString::fromUtf16(kReadAloneTest)});
    ChildRead r;
    if (!child.waitForFinished(300000)) {
        child.kill();
        child.waitForFinished();
        r.error = u"<the read did not end>"_s;
        return r;
    }
    QString out;
    for (const QString& line : QString::fromUtf8(child.readAllStandardOutput()).split(u'\n'))
        if (line.startsWith(u"READ "_s))
            out = line.mid(5);
    const QStringList parts = out.split(u' ');
    if (parts.size() < 3) {
        r.error = out.isEmpty() ? u"<no result: exit %1>"_s.arg(child.exitCode()) : out;
        return r;
    }
    r.read = parts[0] == u"1"_s;
    r.rows = parts[1].toInt();
    r.grewKb = parts[2].toLongLong();
    r.error = parts.mid(3).join(u' ');
    return r;
}

// A script's workbook made with xlwt and openpyxl from the same rows: the
// script is given the .xls path and the .xlsx path.
void WriteBoth(const QString& script, const QString& xls, const QString& xlsx)
{
    const QString out = Python({u"-c"_s, script, xls, xlsx});
    EXPECT_EQ(out, QString());
}

} // namespace

TEST(ListImport, GoodWorkbooksReadAsTheIndependentReadersSee)
{
    const struct {
        const char16_t* file;
        bool portal;
    } cases[] = {
        {u"generic.xls", false},      // xlwt: date formats, Korean, empty cells, a second sheet
        {u"generic.xlsx", false},     // openpyxl: first sheet stored as statement.xml, shared and inline strings
        {u"lo_calc.xls", false},      // LibreOffice: stored formula results, dates in several formats
        {u"lo_calc.xlsx", false},
        {u"mac1904.xlsx", false},     // the 1904 date system
        {u"네이버 가계부 2024-07.xls", true},
        {u"네이버 가계부 2024-07.xlsx", true},
    };
    for (const auto& c : cases) {
        const QString file = Fixture(QString::fromUtf16(c.file));
        SCOPED_TRACE(file.toStdString());
        CListImport li;
        ASSERT_TRUE(li.Read(file)) << li.LastError().toStdString();
        EXPECT_EQ(Read(li), Expected(file, c.portal));
        EXPECT_TRUE(li.LastError().isEmpty());
    }
}

TEST(ListImport, SpecificCellsOfTheGenericStatement)
{
    // What the table above proves through the independent readers, spelled
    // out once: the rules a reader could get wrong the same way.
    for (const QString& name : {u"generic.xls"_s, u"generic.xlsx"_s}) {
        SCOPED_TRACE(name.toStdString());
        CListImport li;
        ASSERT_TRUE(li.Read(Fixture(name)));
        EXPECT_EQ(li.GetColumnCount(), 8);           // headings up to G: H is read too
        EXPECT_EQ(li.GetCell(0, 5), u"6 번째"_s);     // an empty heading
        EXPECT_EQ(li.GetCell(0, 7), u"8 번째"_s);
        EXPECT_EQ(li.GetRowCount(), 8);               // the row with an empty A ends the table
        EXPECT_EQ(li.GetCell(1, 0), u"2024-07-10"_s); // midnight: no time
        EXPECT_EQ(li.GetCell(2, 0), u"2024-07-11 13:45:30"_s);
        EXPECT_EQ(li.GetCell(3, 1), u"GS25"_s);       // rich text runs, no phonetic run
        EXPECT_EQ(li.GetCell(4, 0), u"45000"_s);      // a date typed as a number stays a number
        EXPECT_EQ(li.GetCell(4, 2), u"1239067.5"_s);
        EXPECT_EQ(li.GetCell(6, 0), u"2024-07-14"_s); // a Korean custom date format
        EXPECT_EQ(li.GetCell(6, 2), u"0.3"_s);        // 15 significant digits
        EXPECT_EQ(li.GetCell(7, 2), u"1.23456789012346E+17"_s);
        // Outside the table.
        EXPECT_EQ(li.GetCell(-1, 0), QString());
        EXPECT_EQ(li.GetCell(li.GetRowCount(), 0), QString());
        EXPECT_EQ(li.GetCell(1, -1), QString());
        EXPECT_EQ(li.GetCell(1, li.GetColumnCount()), QString());
    }
}

TEST(ListImport, TheFormatComesFromTheContentNotTheName)
{
    test::TempFolder folder;
    ASSERT_TRUE(QFile::copy(Fixture(u"generic.xlsx"_s), folder.file(u"really_xlsx.xls"_s)));
    ASSERT_TRUE(QFile::copy(Fixture(u"generic.xls"_s), folder.file(u"really_xls.xlsx"_s)));
    ASSERT_TRUE(QFile::copy(Fixture(u"generic.xls"_s), folder.file(u"no_extension"_s)));
    const struct {
        const char16_t* copy;
        const char16_t* original;
    } cases[] = {{u"really_xlsx.xls", u"generic.xlsx"}, {u"really_xls.xlsx", u"generic.xls"},
                 {u"no_extension", u"generic.xls"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.copy).toStdString());
        CListImport li;
        ASSERT_TRUE(li.Read(folder.file(QString::fromUtf16(c.copy)))) << li.LastError().toStdString();
        EXPECT_EQ(Read(li), Expected(Fixture(QString::fromUtf16(c.original)), false));
    }
}

TEST(ListImport, FormulaResultsStoredInTheXlsStreamAreRead)
{
    // FreeXL alone reads a formula cell as empty.
    CListImport li;
    ASSERT_TRUE(li.Read(Fixture(u"lo_calc.xls"_s)));
    EXPECT_EQ(li.GetCell(1, 0), u"2024-07-01"_s);          // =DATE(...) shown as a date
    EXPECT_EQ(li.GetCell(1, 1), u"편의점"_s);              // a text result
    EXPECT_EQ(li.GetCell(3, 2), u"1239067.5"_s);
    EXPECT_EQ(li.GetCell(2, 0), u"2024-07-02 18:30:00"_s);
}

TEST(ListImport, BadFilesGiveOneBoxWithTheirReasonAndNoTable)
{
    const struct {
        const char16_t* file;
        const char16_t* reason;
    } cases[] = {
        {u"bad_cut.xls", u"손상"},
        {u"bad_cut.xlsx", u"손상"},
        {u"bad_empty.xls", u"빈 파일"},
        {u"bad_html.xls", u"형식이 아닙니다"},
        {u"bad_csv.xls", u"형식이 아닙니다"},
        {u"bad_random.xlsx", u"형식이 아닙니다"},
        {u"bad_password.xls", u"암호"},
        {u"bad_password.xlsx", u"암호"},
        {u"bad_bomb.xlsx", u"너무 큽니다"},
        {u"bad_dtd.xlsx", u"DTD"},
        {u"bad_formula.xls", u"C2 셀의 수식에 저장된 결과값이 없습니다"},
        {u"bad_formula.xlsx", u"C2 셀의 수식에 저장된 결과값이 없습니다"},
        {u"lo_errors.xls", u"C6 셀에 오류 값(#DIV/0!)"},
        {u"lo_errors.xlsx", u"C6 셀에 오류 값(#DIV/0!)"},
        {u"no_such_file.xlsx", u"파일이 없습니다"},
    };
    for (const auto& c : cases) {
        const QString file = Fixture(QString::fromUtf16(c.file));
        SCOPED_TRACE(file.toStdString());
        test::ScriptedMessageBox boxes;
        CListImport li;
        EXPECT_FALSE(li.Import(file));
        EXPECT_EQ(li.GetRowCount(), 0);
        EXPECT_EQ(li.GetColumnCount(), 0);
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.lastText(), CListImport::FailureText(li.LastError()));
        EXPECT_TRUE(boxes.lastText().startsWith(
            u"엑셀 파일을 열지 못했습니다.\n엑셀 파일(.xls, .xlsx)이 아니거나 읽을 수 없는 파일입니다.\n\n"_s));
        EXPECT_TRUE(li.LastError().contains(QString::fromUtf16(c.reason))) << li.LastError().toStdString();
    }
}

TEST(ListImport, AHugeSheetIsRefusedAtTheRowBound)
{
    test::TempFolder folder;
    const QString big = folder.file(u"big.xlsx"_s);
    ASSERT_EQ(Python({kTests + u"make_fixtures.py"_s, u"--big"_s, big}, 300000), QString());
    CListImport li;
    EXPECT_FALSE(li.Read(big));
    EXPECT_TRUE(li.LastError().contains(u"100,000"_s)) << li.LastError().toStdString();
    EXPECT_EQ(li.GetRowCount(), 0);

    // A sheet that ends (an empty A) before the bound is read whatever lies beyond.
    const QString fine = folder.file(u"fine.xlsx"_s);
    ASSERT_EQ(Python({kTests + u"make_fixtures.py"_s, u"--big"_s, fine, u"1000"_s}), QString());
    CListImport ok;
    EXPECT_TRUE(ok.Read(fine)) << ok.LastError().toStdString();
    EXPECT_EQ(ok.GetRowCount(), 1001);
}

TEST(ListImport, LayoutRulesOnSheetsWrittenByOpenpyxl)
{
    test::TempFolder folder;
    QJsonArray wide, firstEmpty, gap, unread;
    QJsonArray heads;
    for (int c = 0; c < 25; ++c)
        heads.append(u"H%1"_s.arg(c + 1));
    wide.append(heads);
    wide.append(QJsonArray{u"x"_s});
    firstEmpty.append(QJsonArray{QJsonValue(), u"머리"_s});
    firstEmpty.append(QJsonArray{u"2024-01-01"_s, u"값"_s});
    gap = QJsonArray{QJsonArray{u"날짜"_s}, QJsonArray{u"a"_s}, QJsonArray{}, QJsonArray{u"b"_s}};
    // A formula without a result in a cell the layout does not read: a
    // column beyond the count, and a row after the end. (Every heading cell
    // from A to Y is read.)
    unread = QJsonArray{QJsonArray{u"날짜"_s, u"금액"_s},
                        QJsonArray{u"2024-01-01"_s, 10, QJsonValue(), u"=1+1"_s},
                        QJsonArray{},
                        QJsonArray{u"=2+2"_s}};

    CListImport a;
    ASSERT_TRUE(a.Read(WriteSheet(folder, u"wide.xlsx"_s, wide)));
    EXPECT_EQ(a.GetColumnCount(), 26); // A to Y headed: all of A to Z
    EXPECT_EQ(a.GetCell(0, 25), u"26 번째"_s);

    CListImport b;
    EXPECT_TRUE(b.Read(WriteSheet(folder, u"first_empty.xlsx"_s, firstEmpty)));
    EXPECT_EQ(b.GetRowCount(), 0); // a heading row with A1 empty: no rows, true

    CListImport c;
    ASSERT_TRUE(c.Read(WriteSheet(folder, u"gap.xlsx"_s, gap)));
    EXPECT_EQ(c.GetRowCount(), 2);

    CListImport d;
    EXPECT_TRUE(d.Read(WriteSheet(folder, u"unread.xlsx"_s, unread))) << d.LastError().toStdString();
    EXPECT_EQ(d.GetColumnCount(), 3);
    EXPECT_EQ(d.GetRowCount(), 2);

    // The portal layout is chosen by the marker in the file name only, in any
    // folder; an ordinary sheet so named is read from row 5.
    QJsonArray ordinary;
    for (int r = 1; r <= 7; ++r)
        ordinary.append(QJsonArray{u"A%1"_s.arg(r), u"B%1"_s.arg(r), u"C%1"_s.arg(r), u"D%1"_s.arg(r),
                                   r == 6 ? QJsonValue(u"0원"_s) : QJsonValue(u"E%1"_s.arg(r))});
    const QString portal = WriteSheet(folder, u"내 네이버 명세.xlsx"_s, ordinary);
    CListImport e;
    ASSERT_TRUE(e.Read(portal));
    ASSERT_EQ(e.GetRowCount(), 3);
    EXPECT_EQ(e.GetColumnCount(), 3);
    EXPECT_EQ(e.GetCell(0, 0), u"A5"_s);
    EXPECT_EQ(e.GetCell(0, 1), u"C5"_s);
    EXPECT_EQ(e.GetCell(0, 2), u"D5"_s); // "E5" has no leading number: D
    EXPECT_EQ(e.GetCell(1, 2), u"D6"_s); // "0원" leads with 0: D
    EXPECT_EQ(Read(e), Expected(portal, true));

    QDir().mkpath(folder.file(u"네이버"_s));
    QFile::copy(portal, folder.file(u"네이버/statement.xlsx"_s));
    CListImport f;
    ASSERT_TRUE(f.Read(folder.file(u"네이버/statement.xlsx"_s)));
    EXPECT_EQ(f.GetCell(0, 0), u"A1"_s); // the folder's name does not count

    // A second read appends to the same table.
    ASSERT_TRUE(f.Read(folder.file(u"네이버/statement.xlsx"_s)));
    EXPECT_EQ(f.GetRowCount(), 14);
}

TEST(ListImport, CellTexts)
{
    using namespace importer;
    const struct {
        double v;
        const char16_t* text;
    } numbers[] = {
        {0, u"0"}, {-0.0, u"0"}, {4500, u"4500"}, {-3000, u"-3000"}, {1239067.5, u"1239067.5"},
        {0.1 + 0.2, u"0.3"}, {123456789012345678.0, u"1.23456789012346E+17"}, {100000000000000, u"100000000000000"},
        {0.00001, u"1E-05"}, {1234567.891, u"1234567.891"},
    };
    for (const auto& n : numbers)
        EXPECT_EQ(NumberText(n.v), QString::fromUtf16(n.text)) << n.v;

    const struct {
        double serial;
        bool mac;
        const char16_t* text;
    } dates[] = {
        {45483, false, u"2024-07-10"}, {45483.5, false, u"2024-07-10 12:00:00"}, {1, false, u"1900-01-01"},
        {59, false, u"1900-02-28"}, {61, false, u"1900-03-01"}, {0.75, false, u"18:00:00"},
        {0, true, u"1904-01-01"}, {43975, true, u"2024-05-25"}, {45483.99999999, false, u"2024-07-11"},
        {-1, false, u""}, {3e6, false, u""},
    };
    for (const auto& d : dates)
        EXPECT_EQ(SerialDateText(d.serial, d.mac), QString::fromUtf16(d.text)) << d.serial;

    const struct {
        const char16_t* code;
        bool date;
    } formats[] = {
        {u"yyyy-mm-dd", true}, {u"yyyy\"년\" mm\"월\" dd\"일\"", true}, {u"[$-412]yyyy-mm-dd", true},
        {u"hh:mm:ss", true}, {u"[h]:mm", true}, {u"General", false}, {u"#,##0", false}, {u"0.00E+00", false},
        {u"\"day\" 0", false}, {u"[Red]#,##0;[Blue]-#,##0", false}, {u"#,##0\"원\"", false},
    };
    for (const auto& f : formats)
        EXPECT_EQ(IsDateFormatCode(QString::fromUtf16(f.code)), f.date) << QString::fromUtf16(f.code).toStdString();

    EXPECT_EQ(DetectKind(QByteArray()), FileKind::Empty);
    EXPECT_EQ(DetectKind(QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8)), FileKind::Ole2);
    EXPECT_EQ(DetectKind(QByteArray("PK\x03\x04", 4)), FileKind::Zip);
    EXPECT_EQ(DetectKind(QByteArray("<html>")), FileKind::Other);
}

TEST(ListImport, DamagedCopiesOfGoodWorkbooksAreRefusedOrReadNeverCrash)
{
    // Cut short at many lengths and with bytes overwritten: every read ends
    // with a table or a reason.
    test::TempFolder folder;
    const QString copy = folder.file(u"damaged"_s);
    for (const QString& name : {u"generic.xls"_s, u"lo_calc.xls"_s, u"generic.xlsx"_s, u"lo_calc.xlsx"_s}) {
        QFile f(Fixture(name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray good = f.readAll();
        quint32 seed = 12345;
        const auto next = [&seed] {
            seed = seed * 1103515245u + 12345u;
            return seed >> 8;
        };
        int refused = 0;
        for (int i = 0; i < 120; ++i) {
            QByteArray bad = good;
            if (i < 40) {
                bad.truncate(qsizetype(next() % good.size()));
            } else {
                for (int k = 0; k < 1 + i % 8; ++k)
                    bad[qsizetype(next() % good.size())] = char(next());
            }
            QFile out(copy);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
            out.write(bad);
            out.close();
            CListImport li;
            if (!li.Read(copy)) {
                ++refused;
                EXPECT_FALSE(li.LastError().isEmpty());
                EXPECT_EQ(li.GetRowCount(), 0);
            }
        }
        EXPECT_GT(refused, 0) << name.toStdString();
    }
}

TEST(ListImport, HostileShapesAreRefusedPastTheirBoundAndReadWithinIt)
{
    // Small files that cost much to read: each is refused by the bound it
    // breaks, with the table left empty and the reason naming the bound;
    // the same shape just within the bound is a statement like any other.
    test::TempFolder folder;
    const struct {
        const char16_t* kind;
        qint64 past;   // the make_hostile.py size past the bound
        qint64 within; // and within it (0: none)
        int rows;      // rows read within the bound
        const char16_t* reason;
    } cases[] = {
        {u"deep-sheet", 20000, 120, 2, u"너무 깊이 중첩되어 있습니다. (128단계까지"},
        {u"deep-shared", 20000, 0, 0, u"너무 깊이 중첩되어 있습니다."},
        {u"deep-workbook", 20000, 0, 0, u"너무 깊이 중첩되어 있습니다."},
        // The headers declare 1,000 inflated bytes; the part holds 64 MB.
        {u"lying-bomb", 64 << 20, 0, 0, u"하나가 너무 깁니다. (하나에 1MB까지"},
        {u"lying-rows", 32 << 20, 0, 0, u"행 수에 비해 파일 내용이 너무 많습니다."},
        {u"flat-elements", 1100000, 900000, 2, u"행 수에 비해 파일 내용이 너무 많습니다."},
        {u"text-runs", 40, 0, 0, u"행 수에 비해 파일 내용이 너무 많습니다."},
        {u"long-cell", 40000, 32767, 2, u"B2 셀의 글자가 너무 깁니다. (셀 하나에 32,767자까지"},
        {u"long-shared", 40000, 32767, 2, u"공유 문자열 하나의 글자가 너무 깁니다. (하나에 32,767자까지"},
        // One row's memo is the last of the shared strings: the table is
        // read for it while it fits the allowance of the rows read so far.
        {u"shared-last", 2000000, 300000, 2, u"행 수에 비해 파일 내용이 너무 많습니다."},
        // Rows showing one shared string of 32,000 characters.
        {u"repeated-shared", 1100, 900, 901, u"시트의 글자가 너무 많습니다. (모든 셀의 글자를 합쳐 32,000,000자"},
        {u"xls-shared", 1100, 900, 901, u"시트의 글자가 너무 많습니다."},
        // The header and 100,000 rows are read.
        {u"rows", 100001, 100000, 100001, u"시트의 행이 너무 많습니다. (100,000행까지"},
    };
    for (const auto& c : cases) {
        const QString kind = QString::fromUtf16(c.kind);
        SCOPED_TRACE(kind.toStdString());
        const QString ext = kind.startsWith(u"xls-"_s) ? u".xls"_s : u".xlsx"_s;
        CListImport past;
        EXPECT_FALSE(past.Read(Made(folder, kind, kind + u"_past"_s + ext, c.past)));
        EXPECT_TRUE(past.LastError().contains(QString::fromUtf16(c.reason))) << past.LastError().toStdString();
        EXPECT_EQ(past.GetRowCount(), 0);
        if (c.within == 0)
            continue;
        CListImport within;
        ASSERT_TRUE(within.Read(Made(folder, kind, kind + u"_within"_s + ext, c.within)))
            << within.LastError().toStdString();
        EXPECT_EQ(within.GetRowCount(), c.rows);
        EXPECT_EQ(within.GetCell(1, 0), u"2024-07-01"_s);
    }
    CListImport longCell;
    ASSERT_TRUE(longCell.Read(folder.file(u"long-cell_within.xlsx"_s)));
    EXPECT_EQ(longCell.GetCell(1, 1), QString(32767, u'가'));
    CListImport longShared;
    ASSERT_TRUE(longShared.Read(folder.file(u"long-shared_within.xlsx"_s)));
    EXPECT_EQ(longShared.GetCell(1, 1), QString(32767, u'가'));
    CListImport sharedLast;
    ASSERT_TRUE(sharedLast.Read(folder.file(u"shared-last_within.xlsx"_s)));
    EXPECT_EQ(sharedLast.GetCell(1, 1), u"가게 299999"_s);
}

TEST(ListImport, TheHundredThousandthRowIsTheLastOneRead)
{
    // The bound counts the rows after the header: a sheet of exactly 100,000
    // rows is read to its end, in either layout.
    test::TempFolder folder;
    const QString sheet = Made(folder, u"rows"_s, u"rows.xlsx"_s, 99999); // 100,000 sheet rows
    CListImport li;
    ASSERT_TRUE(li.Read(sheet)) << li.LastError().toStdString();
    EXPECT_EQ(li.GetRowCount(), 100000);
    EXPECT_EQ(li.GetCell(99999, 2), u"99998"_s);

    const QString portal = Made(folder, u"rows"_s, u"네이버 rows.xlsx"_s, 100004); // sheet rows 5 to 100,005
    CListImport p;
    ASSERT_TRUE(p.Read(portal)) << p.LastError().toStdString();
    EXPECT_EQ(p.GetRowCount(), 100001);
    const QString over = Made(folder, u"rows"_s, u"네이버 over.xlsx"_s, 100005);
    CListImport q;
    EXPECT_FALSE(q.Read(over));
    EXPECT_TRUE(q.LastError().contains(u"100,000"_s)) << q.LastError().toStdString();
}

TEST(ListImport, LongTextsOfAnXlsAreReadWhole)
{
    // Texts long enough to run over two and more records of the shared
    // string table, and the rows after them, as xlrd reads them.
    test::TempFolder folder;
    const QString path = folder.file(u"long.xls"_s);
    WriteBoth(uR"(import sys, xlwt
wb = xlwt.Workbook(encoding="utf-8"); ws = wb.add_sheet("명세")
for c, v in enumerate(["이용일시", "가맹점명", "이용금액"]): ws.write(0, c, v)
texts = ["가" * 8000, "나" * 9000, "다" * 32000, "English " * 4000, "끝"]
for r, t in enumerate(texts, start=1):
    ws.write(r, 0, "2024-07-%02d" % r); ws.write(r, 1, t); ws.write(r, 2, 1000 * r)
wb.save(sys.argv[1]))"_s,
              path, QString());
    CListImport li;
    ASSERT_TRUE(li.Read(path)) << li.LastError().toStdString();
    EXPECT_EQ(Read(li), Expected(path, false));
    ASSERT_EQ(li.GetRowCount(), 6);
    EXPECT_EQ(li.GetCell(3, 1), QString(32000, u'다'));
    EXPECT_EQ(li.GetCell(5, 1), u"끝"_s);
}

TEST(ListImport, ADateTimeUnderADateOnlyFormatKeepsItsTime)
{
    // The same cells written by xlwt and by openpyxl read the same, and as
    // xlrd and openpyxl read them.
    test::TempFolder folder;
    const QString xls = folder.file(u"times.xls"_s), xlsx = folder.file(u"times.xlsx"_s);
    WriteBoth(uR"(import datetime, sys, openpyxl, xlwt
D = datetime.datetime
rows = [(D(2024, 7, 4, 12, 40), "YYYY-MM-DD", "yyyy-mm-dd"),
        (D(2024, 7, 5), "YYYY-MM-DD", "yyyy-mm-dd"),
        (D(2024, 7, 6, 23, 59, 59), 'YYYY"년" MM"월" DD"일"', 'yyyy"년" mm"월" dd"일"'),
        (D(2024, 7, 7, 8, 5), "HH:MM", "hh:mm"),
        (D(2024, 7, 8, 18, 30), "YYYY-MM-DD HH:MM", "yyyy-mm-dd hh:mm")]
wb = xlwt.Workbook(encoding="utf-8"); ws = wb.add_sheet("명세")
book = openpyxl.Workbook(); sh = book.active
for c, v in enumerate(["이용일시", "가맹점명"]):
    ws.write(0, c, v); sh.cell(1, c + 1, v)
for r, (d, f1, f2) in enumerate(rows, start=1):
    ws.write(r, 0, d, xlwt.easyxf(num_format_str=f1)); ws.write(r, 1, "가게%d" % r)
    sh.cell(r + 1, 1, d).number_format = f2; sh.cell(r + 1, 2, "가게%d" % r)
wb.save(sys.argv[1]); book.save(sys.argv[2]))"_s,
              xls, xlsx);
    CListImport a, b;
    ASSERT_TRUE(a.Read(xls)) << a.LastError().toStdString();
    ASSERT_TRUE(b.Read(xlsx)) << b.LastError().toStdString();
    EXPECT_EQ(Read(a), Read(b));
    EXPECT_EQ(Read(a), Expected(xls, false));
    EXPECT_EQ(Read(b), Expected(xlsx, false));
    EXPECT_EQ(a.GetCell(1, 0), u"2024-07-04 12:40:00"_s);
    EXPECT_EQ(a.GetCell(2, 0), u"2024-07-05"_s);
    EXPECT_EQ(a.GetCell(3, 0), u"2024-07-06 23:59:59"_s);
}

TEST(ListImport, AnExcel5WorkbookIsReadInItsCodePage)
{
    // Texts in code page 949, RK and NUMBER amounts, dates with and without
    // a time, as xlrd reads them.
    test::TempFolder folder;
    const QString path = Made(folder, u"--biff5"_s, u"excel5.xls"_s);
    CListImport li;
    ASSERT_TRUE(li.Read(path)) << li.LastError().toStdString();
    EXPECT_EQ(Read(li), Expected(path, false));
    EXPECT_EQ(li.GetRowCount(), 121);
    EXPECT_EQ(li.GetCell(1, 1), u"가맹점 1호 (카페)"_s);
    EXPECT_EQ(li.GetCell(1, 0), u"2024-07-02 12:40:00"_s);
}

TEST(ListImport, XlsStreamsOfManyRecordsAreReadOrRefusedInLittleMoreMemoryThanTheirBytes)
{
    // Each read runs in a process of its own and costs little more memory
    // than the file's bytes (the stream in them is read where it lies), and
    // for a stream of cells the 16 bytes kept of each cell record and the
    // table read (three times the file).
    //
    // A text's characters may run on into the CONTINUE records after it;
    // records that carry none of them (empty, or holding only the byte that
    // restates the character width) are damage, found at the first one,
    // whatever follows. Records that no text needs are passed over.
    //
    // A text of its own in every cell of A to Z of the 65,536 rows an .xls
    // holds is read whole; 4,400,000 such texts (64 MB) repeat those cells
    // past the bound of cells kept.
    if (qEnvironmentVariableIsSet(kReadAlone)) {
        ReadAlone();
        return;
    }
    test::TempFolder folder;
    const struct {
        const char16_t* kind;
        qint64 n;
        int rows; // 0: refused
        const char16_t* reason;
        int timesTheFile;
    } cases[] = {
        // 15,000,000 empty records (60 MB) after a text that wants 200 characters.
        {u"xls-continue", 15000000, 0, u"손상", 1},
        {u"xls-continue-flags", 3000000, 0, u"손상", 1},
        // A shared string table that declares one string more than it holds.
        {u"xls-continue-sst", 3000000, 0, u"손상", 1},
        // Empty records after a whole text.
        {u"xls-continue-unused", 3000000, 2, u"", 1},
        {u"xls-labels", 65536 * 26, 65536, u"", 3},
        // More different texts than 65,536 rows of A to Z can show (what
        // 256 columns can), the memo the last of them.
        {u"xls-sst-many", 2000000, 2, u"", 3},
        {u"xls-labels", 4400000, 0, u"시트의 셀이 너무 많습니다", 3},
    };
    for (const auto& c : cases) {
        const QString kind = QString::fromUtf16(c.kind);
        SCOPED_TRACE(kind.toStdString() + " " + std::to_string(c.n));
        const QString path = Made(folder, kind, kind + u".xls"_s, c.n);
        const qint64 fileKb = QFileInfo(path).size() / 1024;
        const ChildRead r = ReadInChild(path);
        EXPECT_EQ(r.read, c.rows > 0) << r.error.toStdString();
        EXPECT_EQ(r.rows, c.rows);
        EXPECT_TRUE(r.error.contains(QString::fromUtf16(c.reason))) << r.error.toStdString();
        EXPECT_GE(r.grewKb, 0);
        if (!test::kUnderAddressSanitizer) {
            EXPECT_LE(r.grewKb, c.timesTheFile * fileKb + 16 * 1024) << "file " << fileKb << " KB";
        }
        if (kind == u"xls-sst-many"_s) {
            CListImport li;
            ASSERT_TRUE(li.Read(path)) << li.LastError().toStdString();
            EXPECT_EQ(li.GetCell(1, 1), u"s%1"_s.arg(c.n - 1));
            EXPECT_EQ(Read(li), Expected(path, false));
        }
        QFile::remove(path);
    }
}

TEST(ListImport, AStatementOfRichTextMemosSavedByLibreOfficeIsReadWhole)
{
    // 40,000 rows whose memos, Korean and Latin runs in fonts of their own,
    // LibreOffice saves as shared strings of several runs: more than a
    // million XML elements of shared strings before the first row. Read
    // whole, as the same sheet as .xls is and as openpyxl reads it.
    test::TempFolder folder;
    ASSERT_EQ(Python({kTests + u"make_fixtures.py"_s, u"--lo-rich"_s, folder.path(), u"40000"_s}, 300000), QString());
    CListImport xls, xlsx;
    ASSERT_TRUE(xlsx.Read(folder.file(u"rich.xlsx"_s))) << xlsx.LastError().toStdString();
    ASSERT_TRUE(xls.Read(folder.file(u"rich.xls"_s))) << xls.LastError().toStdString();
    ASSERT_EQ(xlsx.GetRowCount(), 40001);
    EXPECT_EQ(xlsx.GetCell(40000, 1), u"스타벅스 Store 40000 지점 36"_s);
    EXPECT_EQ(xlsx.GetCell(39999, 3), u"할부 5개월"_s);
    const Table table = Read(xlsx);
    EXPECT_EQ(table, Read(xls));
    EXPECT_EQ(table, Expected(folder.file(u"rich.xlsx"_s), false));
}

TEST(ListImport, AFirstRowWithoutTheHeadingsIsToldAndStillReadAsTheHeadings)
{
    // Many card downloads put a title (and a blank row) above the column
    // headings. The first row is still read as the headings; the table says
    // that it holds one heading at most or no row under it.
    test::TempFolder folder;
    const QJsonArray heads{u"이용일시"_s, u"가맹점명"_s, u"이용금액"_s};
    const QJsonArray data{u"2024-07-01"_s, u"가게"_s, 1000};
    const struct {
        const char16_t* name;
        QJsonArray rows;
        bool lacks;
        int columns, tableRows;
    } cases[] = {
        {u"title_blank_heads.xlsx", {QJsonArray{u"신한카드 이용내역서"_s}, QJsonArray{}, heads, data}, true, 2, 1},
        {u"title_heads.xlsx", {QJsonArray{u"신한카드 이용내역서"_s}, heads, data}, true, 2, 3},
        {u"heads_only.xlsx", {heads}, true, 4, 1},
        {u"a1_empty.xlsx", {QJsonArray{QJsonValue(), u"가맹점명"_s, u"이용금액"_s}, data}, true, 4, 0},
        {u"heads_data.xlsx", {heads, data}, false, 4, 2},
        // The portal layout reads from row 5 whatever the rows above hold.
        {u"네이버 가계부.xlsx", {QJsonArray{u"제목"_s}, QJsonArray{}, QJsonArray{}, QJsonArray{}, data}, false, 3, 1},
    };
    for (const auto& c : cases) {
        const QString name = QString::fromUtf16(c.name);
        SCOPED_TRACE(name.toStdString());
        CListImport li;
        ASSERT_TRUE(li.Read(WriteSheet(folder, name, c.rows))) << li.LastError().toStdString();
        EXPECT_EQ(li.FirstRowLacksHeadings(), c.lacks);
        EXPECT_EQ(li.GetColumnCount(), c.columns);
        EXPECT_EQ(li.GetRowCount(), c.tableRows);
    }
    CListImport title;
    ASSERT_TRUE(title.Read(folder.file(u"title_blank_heads.xlsx"_s)));
    EXPECT_EQ(title.GetCell(0, 0), u"신한카드 이용내역서"_s);
    EXPECT_EQ(title.GetCell(0, 1), u"2 번째"_s);
}
