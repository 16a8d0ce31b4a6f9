// List export over a transaction-list-sized table: 100,000 rows of eleven
// columns (two of them amounts), written as xlsx, HTML and text; and, as the
// yardstick for the workbook, a bare libxlsxwriter loop writing the same
// cells with the same formats.

#include "export/ExportTable.h"

#include <QByteArray>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <xlsxwriter.h>

using namespace Qt::Literals::StringLiterals;

using namespace sorami::exporting;

namespace {

// Built on the first call and kept for the whole process, so the benchmarks all write identical
// cells and pay for the generation at most once.
const ExportTable& Table()
{
    static const ExportTable table = [] {
        ExportTable t;
        t.title = u"가계부 내역"_s;
        // Of these eleven columns, those at index 3 and 10 are marked numeric. The order must
        // match the cells streamed into each row below.
        const char* captions[] = {"날짜", "구분", "내용", "금액", "분류", "출금", "입금", "메모", "태그", "등록", "번호"};
        for (int c = 0; c < 11; ++c)
            t.columns.append({QString::fromUtf8(captions[c]), c == 3 || c == 10, c});
        t.rows.reserve(100000);
        for (int r = 0; r < 100000; ++r) {
            // Everything derives from r, so each run gets the same data. Row 13 gives "2024-02-14"
            // and the amount 13 * 37 + 1000 = 1481; days stop at 28 and so exist in every month.
            // Columns 6 and 8 stay empty. Every tenth row has a fraction in the last column, such
            // as "20.5", which exercises the decimal format.
            QList<QString> cells;
            cells << u"2024-%1-%2"_s.arg(r % 12 + 1, 2, 10, QChar(u'0')).arg(r % 28 + 1, 2, 10, QChar(u'0'))
                  << u"지출"_s << u"점심 식사 %1"_s.arg(r) << QString::number(r * 37 % 90000 + 1000)
                  << u"식비:외식"_s << u"현금"_s << QString() << u"메모 %1"_s.arg(r % 97)
                  << QString() << u"2024-01-01 12:00"_s << (r % 10 ? QString::number(r) : u"%1.5"_s.arg(r));
            t.rows.push_back(cells);
        }
        return t;
    }();
    return table;
}

void BM_Xlsx(benchmark::State& state)
{
    QTemporaryDir dir;
    Table(); // made once, outside the timed runs
    for (auto _ : state)
        benchmark::DoNotOptimize(WriteXlsx(Table(), dir.filePath(u"list.xlsx"_s)));
}
// The count is fixed at three instead of being chosen by the library from the elapsed time; each
// iteration writes the whole table over the same file.
BENCHMARK(BM_Xlsx)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_BareXlsx(benchmark::State& state)
{
    QTemporaryDir dir;
    const ExportTable& t = Table();
    // Both byte arrays live outside the loop because libxlsxwriter gets bare pointers into them,
    // and the one for tmpdir must stay valid while the workbook is open.
    const QByteArray path = dir.filePath(u"bare.xlsx"_s).toUtf8();
    const QByteArray tmp = dir.path().toUtf8();
    for (auto _ : state) {
        lxw_workbook_options options{};
        // In this mode a row is flushed to a temporary file once a later row is begun, so rows
        // have to be written in ascending order, as they are below: 0, 2, then 3 onwards.
        options.constant_memory = LXW_TRUE;
        options.tmpdir = const_cast<char*>(tmp.constData());
        lxw_workbook* book = workbook_new_opt(path.constData(), &options);
        lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
        // Formats belong to their workbook and are freed by workbook_close, so they are created
        // anew in each iteration.
        lxw_format* text = workbook_add_format(book);
        format_set_num_format(text, "@");
        lxw_format* right = workbook_add_format(book);
        format_set_align(right, LXW_ALIGN_RIGHT);
        // The horizontal and vertical alignments are kept separately, so this second call adds to
        // the first and does not replace it.
        format_set_align(right, LXW_ALIGN_VERTICAL_CENTER);
        lxw_format* num = workbook_add_format(book);
        format_set_num_format(num, "#,##0_ ");
        format_set_align(num, LXW_ALIGN_RIGHT);
        format_set_align(num, LXW_ALIGN_VERTICAL_CENTER);
        lxw_format* dec = workbook_add_format(book);
        format_set_num_format(dec, "#,##0.00_ ");
        format_set_align(dec, LXW_ALIGN_RIGHT);
        format_set_align(dec, LXW_ALIGN_VERTICAL_CENTER);
        // The title takes row 0 and the captions row 2, with row 1 left blank. That is why table
        // row r lands on sheet row r + 3.
        worksheet_write_string(sheet, 0, 0, t.title.toUtf8().constData(), text);
        for (int c = 0; c < 11; ++c) {
            worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), t.columns[c].numeric ? 10 : 15,
                                 t.columns[c].numeric ? right : nullptr);
            worksheet_write_string(sheet, 2, lxw_col_t(c), t.columns[c].caption.toUtf8().constData(), text);
        }
        for (size_t r = 0; r < t.rows.size(); ++r) {
            for (int c = 0; c < 11; ++c) {
                const QString& s = t.rows[r][c];
                // Skipping empty texts leaves nine written cells out of eleven in each row.
                if (s.isEmpty())
                    continue;
                if (t.columns[c].numeric) {
                    const bool decimals = s.contains(u'.');
                    worksheet_write_number(sheet, lxw_row_t(r + 3), lxw_col_t(c), s.toDouble(), decimals ? dec : num);
                } else {
                    worksheet_write_string(sheet, lxw_row_t(r + 3), lxw_col_t(c), s.toUtf8().constData(), text);
                }
            }
        }
        // Closing assembles and packs the file, a large part of the cost, so it has to stay inside
        // the timed loop.
        benchmark::DoNotOptimize(workbook_close(book));
    }
}
BENCHMARK(BM_BareXlsx)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Html(benchmark::State& state)
{
    QTemporaryDir dir;
    for (auto _ : state)
        benchmark::DoNotOptimize(WriteHtml(Table(), dir.filePath(u"list.htm"_s)));
}
BENCHMARK(BM_Html)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Text(benchmark::State& state)
{
    QTemporaryDir dir;
    for (auto _ : state)
        benchmark::DoNotOptimize(WriteText(Table(), dir.filePath(u"list.txt"_s)));
}
BENCHMARK(BM_Text)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
