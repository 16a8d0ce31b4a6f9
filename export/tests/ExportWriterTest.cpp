// The export writers, judged by independent readers: openpyxl reads the
// workbook, Python's html.parser the HTML file; the text file is compared
// byte for byte.

#include "export/ExportTable.h"
#include "export/XlsxBook.h"
#include "testsupport/SmallDisk.h"
#include "testsupport/TestEnv.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>

using namespace Qt::Literals::StringLiterals;

using namespace sorami::exporting;
using namespace Qt::StringLiterals;

namespace {

QJsonObject RunReader(const QString& script, const QString& file)
{
    QProcess p;
    // Debian's interpreter, which has the python3-openpyxl package.
    p.start(u"/usr/bin/python3"_s, {QStringLiteral(SORAMI_SOURCE_DIR "/export/tests/") + script, file});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        ADD_FAILURE() << script.toStdString() << ": " << p.readAllStandardError().toStdString();
        return {};
    }
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

QByteArray ReadBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Date, amount, memo, balance: two numeric columns, the second shown before
// the memo on screen (columns in screen order, cells by source index).
ExportTable Ledger()
{
    ExportTable t;
    t.title = u"가계부 내역"_s;
    t.columns = {{u"날짜"_s, false, 0}, {u"금액"_s, true, 1}, {u"잔액"_s, true, 3}, {u"메모"_s, false, 2}};
    t.rows = {
        {u"2024-01-02"_s, u"1,234"_s, u"점심"_s, u"1,234.5"_s},
        {u"2024-01-03"_s, u"-1,234"_s, u""_s, u".5"_s},
        {u"2024-01-04"_s, u"3,000,000,000"_s, u"007"_s, u"원"_s},
        {u"2024-01-05"_s, u""_s, u"a\tb\r\nc"_s, u"12.345원"_s},
    };
    return t;
}

} // namespace

TEST(ExportNumbers, AmountTextsBecomeNumbers)
{
    struct Case {
        QString text;
        double value;
        bool decimals;
    };
    const Case cases[] = {
        {u"1,234"_s, 1234, false},        {u"1,234.5"_s, 1234.5, true},   {u"-1,234"_s, -1234, false},
        {u"원"_s, 0, false},              {u".5"_s, 0.5, true},           {u"3,000,000,000"_s, 3e9, false},
        {u"12.345원"_s, 12.345, true},    {u"-0"_s, 0, false},            {u"1,000원"_s, 1000, false},
    };
    for (const Case& c : cases) {
        const ExportNumber n = ParseExportNumber(c.text);
        EXPECT_DOUBLE_EQ(n.value, c.value) << c.text.toStdString();
        EXPECT_EQ(n.decimals, c.decimals) << c.text.toStdString();
        EXPECT_FALSE(std::signbit(n.value) && n.value == 0) << c.text.toStdString();
    }
}

TEST(ExportNumbers, ColumnNames)
{
    const std::pair<int, const char*> cases[] = {{1, "A"},   {26, "Z"},   {27, "AA"}, {52, "AZ"},
                                                  {53, "BA"}, {256, "IV"}, {0, ""},    {257, ""}};
    for (const auto& [n, name] : cases)
        EXPECT_EQ(ExcelColumnName(n), QString::fromLatin1(name)) << n;
}

TEST(ExportXlsx, SheetAsOpenpyxlReadsIt)
{
    sorami::test::TempFolder dir;
    const QString path = dir.file(u"목록.xlsx"_s);
    sorami::SaveError error;
    ASSERT_TRUE(WriteXlsx(Ledger(), path, &error)) << error.text().toStdString();
    const QJsonObject sheet = RunReader(u"read_xlsx.py"_s, path);
    const QJsonObject cells = sheet["cells"].toObject();
    EXPECT_EQ(sheet["sheets"].toInt(), 1);
    EXPECT_EQ(sheet["max_row"].toInt(), 7);

    struct Want {
        const char* cell;
        QJsonValue value;
        const char* type;
        const char* format;
        bool right;
    };
    const Want wants[] = {
        {"A1", u"가계부 내역"_s, "str", "@", false},
        {"A3", u"날짜"_s, "str", "@", false},
        {"B3", u"금액"_s, "str", "@", true},
        {"C3", u"잔액"_s, "str", "@", true},
        {"D3", u"메모"_s, "str", "@", false},
        {"A4", u"2024-01-02"_s, "str", "@", false},
        {"B4", 1234, "int", "#,##0_ ", true},
        {"C4", 1234.5, "float", "#,##0.00_ ", true},
        {"D4", u"점심"_s, "str", "@", false},
        {"B5", -1234, "int", "#,##0_ ", true},
        {"C5", 0.5, "float", "#,##0.00_ ", true},
        {"B6", 3000000000.0, "int", "#,##0_ ", true},
        {"C6", 0, "int", "#,##0_ ", true},
        {"D6", u"007"_s, "str", "@", false},
        {"C7", 12.345, "float", "#,##0.00_ ", true},
        {"D7", u"a\tb\r\nc"_s, "str", "@", false}, // compared with the CR dropped (below)
    };
    for (const Want& w : wants) {
        SCOPED_TRACE(w.cell);
        const QJsonObject c = cells[QLatin1StringView(w.cell)].toObject();
        ASSERT_FALSE(c.isEmpty());
        // openpyxl 3.0 leaves a CR as Excel's escape "_x000D_"; Excel reads it back.
        if (w.value.isString())
            EXPECT_EQ(c["value"].toString().replace(u"_x000D_"_s, u"\r"_s), w.value.toString());
        else
            EXPECT_DOUBLE_EQ(c["value"].toDouble(), w.value.toDouble());
        EXPECT_EQ(c["type"].toString(), QLatin1StringView(w.type));
        EXPECT_EQ(c["format"].toString(), QLatin1StringView(w.format));
        EXPECT_EQ(c["horizontal"].toString(), w.right ? u"right"_s : QString());
        EXPECT_EQ(c["vertical"].toString(), w.right ? u"center"_s : QString());
    }
    // Row 2 stays empty; an empty amount leaves its cell empty.
    for (const char* empty : {"A2", "B2", "B7", "D5"})
        EXPECT_FALSE(cells.contains(QLatin1StringView(empty))) << empty;

    const QJsonObject widths = sheet["widths"].toObject();
    const QJsonObject aligns = sheet["column_alignment"].toObject();
    for (const auto& [col, width, right] : {std::tuple{"A", 15, false}, {"B", 10, true}, {"C", 10, true}, {"D", 15, false}}) {
        SCOPED_TRACE(col);
        // openpyxl reports the stored width, which carries Excel's padding.
        EXPECT_NEAR(widths[QLatin1StringView(col)].toDouble(), width, 0.72);
        const QJsonArray a = aligns[QLatin1StringView(col)].toArray();
        EXPECT_EQ(a.at(0).toString(), right ? u"right"_s : QString());
        EXPECT_EQ(a.at(1).toString(), right ? u"center"_s : QString());
    }
}

// Cells that hold values go into the workbook as what they are: amounts and
// counts as numbers (also in a column outside the numeric set), days as
// dates; a text in such a column stays a text. The HTML and text files show
// the values' display texts.
TEST(ExportXlsx, ValuesAreNumbersAndDates)
{
    sorami::test::TempFolder dir;
    ExportTable t;
    t.title = u"내역"_s;
    t.columns = {{u"날짜"_s, false, 0, CellKind::Date},
                 {u"입금액"_s, false, 1, CellKind::Money},
                 {u"출금액"_s, true, 2, CellKind::Money},
                 {u"건수"_s, false, 3, CellKind::Count}};
    const double day = double(QDate(2025, 6, 1).toJulianDay());
    ListCells first;
    first.setValue(0, CellKind::Date, day);
    first.setValue(1, CellKind::Money, 1234.5);
    first.setValue(2, CellKind::Money, -12000);
    first.setValue(3, CellKind::Count, 7);
    ListCells second;
    second.set(0, u"합계"_s);
    second.set(1, u"(1,234)"_s);
    second.set(2, u"3,000"_s);
    t.rows = {first, second};
    const QString path = dir.file(u"values.xlsx"_s);
    sorami::SaveError error;
    ASSERT_TRUE(WriteXlsx(t, path, &error)) << error.text().toStdString();
    const QJsonObject cells = RunReader(u"read_xlsx.py"_s, path)["cells"].toObject();
    const struct {
        const char* cell;
        QJsonValue value;
        const char* type;
        const char* format;
    } wants[] = {
        {"A4", u"2025-06-01T00:00:00"_s, "datetime", "yyyy-mm-dd"},
        {"B4", 1234.5, "float", "#,##0.00_ "},
        {"C4", -12000, "int", "#,##0_ "},
        {"D4", 7, "int", "#,##0_ "},
        {"A5", u"합계"_s, "str", "@"},
        {"B5", u"(1,234)"_s, "str", "@"}, // a text, outside the numeric set
        {"C5", 3000, "int", "#,##0_ "},    // an amount text in a numeric column
    };
    for (const auto& w : wants) {
        SCOPED_TRACE(w.cell);
        const QJsonObject c = cells[QLatin1StringView(w.cell)].toObject();
        ASSERT_FALSE(c.isEmpty());
        if (w.value.isString())
            EXPECT_EQ(c["value"].toString(), w.value.toString());
        else
            EXPECT_DOUBLE_EQ(c["value"].toDouble(), w.value.toDouble());
        EXPECT_EQ(c["type"].toString(), QLatin1StringView(w.type));
        EXPECT_EQ(c["format"].toString(), QLatin1StringView(w.format));
    }
    const QString text = QString::fromUtf8(TextBytes(t));
    EXPECT_TRUE(text.contains(u"2025-06-01\t1,234.5\t-12,000\t7\t"_s)) << text.toStdString();
    EXPECT_TRUE(QString::fromUtf8(HtmlBytes(t)).contains(u"<td>2025-06-01</td>"_s));
}

TEST(ExportXlsx, WideNumericColumnsAndEmptyList)
{
    sorami::test::TempFolder dir;
    ExportTable t = Ledger();
    t.rows.clear();
    t.wideNumeric = true;
    t.columns[0].numeric = true; // the title stands in a numeric column too
    const QString path = dir.file(u"empty.xlsx"_s);
    ASSERT_TRUE(WriteXlsx(t, path));
    const QJsonObject sheet = RunReader(u"read_xlsx.py"_s, path);
    EXPECT_EQ(sheet["max_row"].toInt(), 3);
    const QJsonObject widths = sheet["widths"].toObject();
    for (const char* col : {"A", "B", "C", "D"})
        EXPECT_NEAR(widths[QLatin1StringView(col)].toDouble(), 15, 0.72) << col;
    const QJsonObject a1 = sheet["cells"].toObject()["A1"].toObject();
    EXPECT_EQ(a1["horizontal"].toString(), u"right"_s);
    EXPECT_EQ(a1["format"].toString(), u"@"_s);
}

// LibreOffice, a second reader, opens the workbook and shows every cell as
// a user would see it: the amounts and dates in their number formats, and
// texts exactly as they were, markup characters, control characters, blanks
// at the ends and a text that looks like the workbook's own escape included.
TEST(ExportXlsx, LibreOfficeShowsEveryCellAsExported)
{
    sorami::test::TempFolder dir;
    ExportTable t;
    t.title = u"<가계부> & \"내역\""_s;
    t.columns = {{u"날짜"_s, false, 0, CellKind::Date}, {u"금액"_s, true, 1}, {u"메모"_s, false, 2}};
    const double day = double(QDate(2025, 6, 1).toJulianDay());
    const QString memos[] = {u"점심 <김밥> & 라면"_s, u"_x0001_ 그대로"_s, u"  앞뒤 공백  "_s,
                             u"제어\x01문자\x1f끝"_s, u"탭\t줄\n바꿈"_s, u"😀 이모지"_s};
    const QString amounts[] = {u"1,234"_s, u"-1,234.5"_s, u"3,000,000,000"_s, u"0"_s, u".5"_s, u""_s};
    for (int i = 0; i < 6; ++i) {
        ListCells row;
        row.setValue(0, CellKind::Date, day + i);
        row.set(1, amounts[i]);
        row.set(2, memos[i]);
        t.rows.push_back(row);
    }
    const QString path = dir.file(u"내역.xlsx"_s);
    sorami::SaveError error;
    ASSERT_TRUE(WriteXlsx(t, path, &error)) << error.text().toStdString();
    const QJsonArray rows = RunReader(u"read_xlsx_libreoffice.py"_s, path)["rows"].toArray();
    const auto row = [&](int i) {
        QStringList cells;
        for (const QJsonValue& v : rows.at(i).toArray())
            cells << v.toString();
        while (!cells.isEmpty() && cells.last().isEmpty())
            cells.removeLast();
        return cells;
    };
    ASSERT_EQ(rows.size(), 9);
    EXPECT_EQ(row(0), QStringList{t.title});
    EXPECT_EQ(row(1), QStringList{});
    EXPECT_EQ(row(2), (QStringList{u"날짜"_s, u"금액"_s, u"메모"_s}));
    const QStringList shown[] = {
        {u"2025-06-01"_s, u"1,234 "_s, memos[0]},
        {u"2025-06-02"_s, u"-1,234.50 "_s, memos[1]},
        {u"2025-06-03"_s, u"3,000,000,000 "_s, memos[2]},
        {u"2025-06-04"_s, u"0 "_s, memos[3]},
        {u"2025-06-05"_s, u"0.50 "_s, memos[4]},
        {u"2025-06-06"_s, u""_s, memos[5]},
    };
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(row(3 + i), shown[i]) << i;
}

// What a sheet cannot hold is refused with the reason, and nothing is packed.
TEST(ExportXlsx, WhatASheetCannotHoldIsRefused)
{
    using Style = XlsxBook::Style;
    struct Case {
        const char* what;
        std::function<bool(XlsxBook&)> cell;
        const char* reason; // a part of the reason
    };
    const Case cases[] = {
        {"a text longer than a cell holds",
         [](XlsxBook& b) { return b.Text(0, 0, QString(XlsxBook::kMaxTextLength + 1, u'가'), Style::Text); }, "32767"},
        {"a row below the last",
         [](XlsxBook& b) { return b.Number(XlsxBook::kMaxRows, 0, 1, Style::Integer); }, "1048576"},
        {"a column right of the last",
         [](XlsxBook& b) { return b.Number(0, XlsxBook::kMaxColumns, 1, Style::Integer); }, "16384"},
        {"a cell before the last one written",
         [](XlsxBook& b) { return b.Text(5, 1, u"b"_s, Style::Text) && b.Text(5, 0, u"a"_s, Style::Text); }, "차례"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        XlsxBook book;
        EXPECT_TRUE(book.Text(0, 0, QString(XlsxBook::kMaxTextLength, u'가'), Style::Text)); // the longest is fine
        EXPECT_FALSE(c.cell(book));
        EXPECT_TRUE(book.error().contains(QString::fromUtf8(c.reason))) << book.error().toStdString();
        QByteArray bytes("untouched");
        EXPECT_FALSE(book.Pack(&bytes));
        EXPECT_EQ(bytes, QByteArray("untouched"));
    }
}

TEST(ExportHtml, ParsedTableEscapesEverything)
{
    sorami::test::TempFolder dir;
    ExportTable t = Ledger();
    t.title = u"<b>수입 & 지출</b> \"1\""_s;
    t.columns[3].caption = u"메모 <&>"_s;
    t.rows[0].set(2, u"<script>alert(1)</script>"_s);
    const QString path = dir.file(u"list.htm"_s);
    ASSERT_TRUE(WriteHtml(t, path));
    const QByteArray bytes = ReadBytes(path);
    EXPECT_TRUE(bytes.startsWith("<meta charset=\"utf-8\">\r\n"));
    EXPECT_TRUE(bytes.endsWith("</Table>"));
    EXPECT_FALSE(bytes.contains("<script>"));
    EXPECT_EQ(bytes.count("</TR>\r\n"), 6);
    EXPECT_EQ(bytes.count("\n"), bytes.count("\r\n")); // the memo "a\tb\r\nc" keeps its line break

    const QJsonObject html = RunReader(u"read_html.py"_s, path);
    EXPECT_EQ(html["first_tag"].toString(), u"meta"_s);
    EXPECT_EQ(html["charset"].toString(), u"utf-8"_s);
    const QJsonObject table = html["table"].toObject();
    EXPECT_EQ(table["border"].toString(), u"1"_s);
    EXPECT_EQ(table["cellpadding"].toString(), u"4"_s);
    const QJsonArray rows = html["rows"].toArray();
    ASSERT_EQ(rows.size(), 6);
    auto cellsOf = [&](int r) { return rows[r].toObject()["cells"].toArray(); };
    EXPECT_FALSE(rows[0].toObject()["in_table"].toBool());
    EXPECT_EQ(cellsOf(0).size(), 1);
    EXPECT_EQ(cellsOf(0)[0].toObject()["text"].toString(), t.title);
    const QStringList captions = {u"날짜"_s, u"금액"_s, u"잔액"_s, u"메모 <&>"_s};
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(cellsOf(1)[c].toObject()["text"].toString(), captions[c]);
        EXPECT_TRUE(cellsOf(1)[c].toObject()["align"].isNull());
    }
    for (int r = 0; r < 4; ++r) {
        SCOPED_TRACE(r);
        EXPECT_TRUE(rows[r + 2].toObject()["in_table"].toBool());
        const QJsonArray cells = cellsOf(r + 2);
        ASSERT_EQ(cells.size(), 4);
        for (int c = 0; c < 4; ++c) {
            const QString want = t.cell(r, c);
            // An empty text is a non-breaking space.
            EXPECT_EQ(cells[c].toObject()["text"].toString(), want.isEmpty() ? QString(QChar(0xA0)) : want);
            EXPECT_EQ(cells[c].toObject()["align"].toString(), t.columns[c].numeric ? u"right"_s : QString());
        }
    }
}

TEST(ExportText, BytesAreUtf8WithBomAndCrlf)
{
    sorami::test::TempFolder dir;
    const QString path = dir.file(u"list.txt"_s);
    ASSERT_TRUE(WriteText(Ledger(), path));
    const QByteArray want = "\xEF\xBB\xBF"
                            "가계부 내역\t\r\n"
                            "날짜\t금액\t잔액\t메모\t\r\n"
                            "2024-01-02\t1,234\t1,234.5\t점심\t\r\n"
                            "2024-01-03\t-1,234\t.5\t\t\r\n"
                            "2024-01-04\t3,000,000,000\t원\t007\t\r\n"
                            "2024-01-05\t\t12.345원\ta b  c\t\r\n";
    EXPECT_EQ(ReadBytes(path), want);

    ExportTable empty = Ledger();
    empty.rows.clear();
    ASSERT_TRUE(WriteText(empty, path)); // replaces the file
    EXPECT_EQ(ReadBytes(path), QByteArray("\xEF\xBB\xBF가계부 내역\t\r\n날짜\t금액\t잔액\t메모\t\r\n"));
}

TEST(ExportFailures, NothingWrittenAndExistingFileUntouched)
{
    sorami::test::TempFolder dir;
    // A folder stands where the file should go; a file stands where a folder should.
    QDir(dir.path()).mkdir(u"taken.xlsx"_s);
    QFile plain(dir.file(u"plain"_s));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    using Writer = bool (*)(const ExportTable&, const QString&, sorami::SaveError*);
    for (Writer write : {Writer(WriteXlsx), Writer(WriteHtml), Writer(WriteText)}) {
        for (const QString& path : {dir.file(u"taken.xlsx"_s), dir.file(u"plain/list.x"_s), dir.file(u"none/list.x"_s)}) {
            sorami::SaveError error;
            EXPECT_FALSE(write(Ledger(), path, &error)) << path.toStdString();
            EXPECT_FALSE(error.text().isEmpty()) << path.toStdString();
        }
    }
    EXPECT_TRUE(QFileInfo(dir.file(u"taken.xlsx"_s)).isDir());

    // A workbook that cannot be made (a text longer than a cell holds)
    // leaves the existing file as it was and nothing beside it.
    const QString path = dir.file(u"keep.xlsx"_s);
    QFile keep(path);
    ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
    keep.write("old contents");
    keep.close();
    ExportTable t = Ledger();
    t.rows[1].set(2, QString(40000, u'가'));
    sorami::SaveError error;
    EXPECT_FALSE(WriteXlsx(t, path, &error));
    EXPECT_FALSE(error.text().isEmpty());
    EXPECT_EQ(ReadBytes(path), QByteArray("old contents"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2); // plain, keep.xlsx
}

namespace {

// A year of a ledger: enough rows that no writer's file fits into a few
// kibibytes, with texts that do not compress away.
ExportTable Year()
{
    ExportTable t = Ledger();
    t.rows.clear();
    for (int i = 0; i < 3000; ++i) {
        const QString n = QString::number((i * 7919) % 100003);
        t.rows.push_back({u"2024-%1-%2"_s.arg(1 + i % 12, 2, 10, QChar(u'0')).arg(1 + i % 28, 2, 10, QChar(u'0')),
                          n + u",000"_s, u"메모 "_s + n + QString::number(i * 31), n + u".5"_s});
    }
    return t;
}

} // namespace

// On a full disk (a small tmpfs) no writer touches the old file or leaves
// anything beside it, and each says the disk is full; with room again the
// same export is whole (openpyxl reads every row of the workbook). The
// disk is full to the last byte, or has a little room left that a short
// list fits into and a year's list does not.
TEST(ExportFailures, FullDiskKeepsTheOldFile)
{
    struct Writer {
        const char* name;
        bool (*write)(const ExportTable&, const QString&, sorami::SaveError*);
    };
    const Writer writers[] = {{"내역.xlsx", WriteXlsx}, {"내역.htm", WriteHtml}, {"내역.txt", WriteText}};
    struct Fill {
        const char* what;
        ExportTable table;
        qint64 room;
    };
    const Fill fills[] = {{"a short list, no room", Ledger(), 0}, {"a year's list, a little room", Year(), 8 * 1024}};
    for (const Writer& w : writers) {
        for (const Fill& f : fills) {
            SCOPED_TRACE(std::string(w.name) + ", " + f.what);
            sorami::test::SmallDisk disk(512);
            if (!disk.available())
                GTEST_SKIP() << disk.why().toStdString();
            const QString target = disk.file(QString::fromUtf8(w.name));
            const QByteArray old("the export of last month");
            sorami::test::PutFileBytes(target, old);
            disk.Fill(f.room);
            sorami::SaveError error;
            EXPECT_FALSE(w.write(f.table, target, &error));
            EXPECT_EQ(error.systemError, ENOSPC) << error.text().toStdString();
            EXPECT_EQ(ReadBytes(target), old);
            EXPECT_EQ(sorami::test::FolderEntries(disk.path()), (QStringList{u"filler"_s, target.section(u'/', -1)}));

            disk.Unfill();
            ASSERT_TRUE(w.write(f.table, target, &error)) << error.text().toStdString();
            if (target.endsWith(u".xlsx"_s)) {
                const QJsonObject sheet = RunReader(u"read_xlsx.py"_s, target);
                EXPECT_EQ(sheet["max_row"].toInt(), int(f.table.rows.size()) + 3);
            } else {
                EXPECT_EQ(ReadBytes(target),
                          target.endsWith(u".htm"_s) ? HtmlBytes(f.table) : TextBytes(f.table));
            }
        }
    }
}

// The workbook is made in memory: a temporary folder on a full disk does
// not touch it (the export is whole, openpyxl reads every row) and gets
// nothing of it.
TEST(ExportFailures, FullTemporaryDiskDoesNotCutTheWorkbook)
{
    sorami::test::SmallDisk scratch(256);
    if (!scratch.available())
        GTEST_SKIP() << scratch.why().toStdString();
    sorami::test::TempFolder dir;
    const QString target = dir.file(u"내역.xlsx"_s);
    sorami::test::PutFileBytes(target, "the export of last month");
    const QByteArray tmpdir = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(scratch.path()));
    scratch.Fill();
    sorami::SaveError error;
    const bool written = WriteXlsx(Year(), target, &error);
    qputenv("TMPDIR", tmpdir);
    ASSERT_TRUE(written) << error.text().toStdString();
    EXPECT_EQ(sorami::test::FolderEntries(scratch.path()), QStringList{u"filler"_s});
    EXPECT_EQ(sorami::test::FolderEntries(dir.path()), QStringList{u"내역.xlsx"_s});
    EXPECT_EQ(RunReader(u"read_xlsx.py"_s, target)["max_row"].toInt(), int(Year().rows.size()) + 3);
}
