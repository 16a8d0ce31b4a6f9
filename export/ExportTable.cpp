#include "export/ExportTable.h"

#include "core/Utility.h"

#include <QByteArray>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <xlsxwriter.h>
#include <zip.h>

#include <cerrno>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace sorami::exporting {

ExportNumber ParseExportNumber(const QString& text)
{
    ExportNumber n;
    n.value = ParseDouble(text);
    n.decimals = text.contains(u'.');
    if (!n.decimals)
        n.value = std::trunc(n.value);
    if (n.value == 0)
        n.value = 0; // no "-0"
    return n;
}

QString ExcelColumnName(int column)
{
    if (column < 1 || column > 256)
        return {};
    QString name;
    const int first = (column - 1) / 26;
    if (first > 0)
        name += QChar(u'A' + first - 1);
    name += QChar(u'A' + (column - 1) % 26);
    return name;
}

namespace {

// One line of the text file: a tab or line break inside a text would split
// the row, so it becomes a blank.
void AppendTextCell(QString& line, const QString& text)
{
    for (QChar c : text)
        line += (c == u'\t' || c == u'\r' || c == u'\n') ? QChar(u' ') : c;
    line += u'\t';
}

QString Escaped(const QString& text) { return text.toHtmlEscaped(); }

} // namespace

QByteArray TextBytes(const ExportTable& table)
{
    QString out;
    out.reserve(qsizetype(table.rows.size() + 2) * qsizetype(table.columns.size() + 1) * 12);
    out += QChar(0xFEFF);
    AppendTextCell(out, table.title);
    out += u"\r\n";
    for (const ExportTable::Column& c : table.columns)
        AppendTextCell(out, c.caption);
    out += u"\r\n";
    const qsizetype cols = table.columns.size();
    for (size_t r = 0; r < table.rows.size(); ++r) {
        for (qsizetype c = 0; c < cols; ++c)
            AppendTextCell(out, table.cell(qsizetype(r), c));
        out += u"\r\n";
    }
    return out.toUtf8();
}

QByteArray HtmlBytes(const ExportTable& table)
{
    QString out;
    out.reserve(qsizetype(table.rows.size() + 2) * qsizetype(table.columns.size() + 1) * 24);
    out += u"<meta charset=\"utf-8\">\r\n";
    out += u"<TR><td>";
    out += Escaped(table.title);
    out += u"</td></TR>\r\n";
    out += u"<Table width=100% border=1 cellspacing=0 cellpadding=4><TR>";
    for (const ExportTable::Column& c : table.columns)
    {
        out += u"<td>";
        out += Escaped(c.caption);
        out += u"</td>";
    }
    out += u"</TR>\r\n";
    const qsizetype cols = table.columns.size();
    for (size_t r = 0; r < table.rows.size(); ++r) {
        out += u"<TR>";
        for (qsizetype c = 0; c < cols; ++c) {
            const QString text = table.cell(qsizetype(r), c);
            out += table.columns[c].numeric ? QStringView(u"<td align=right>") : QStringView(u"<td>");
            out += text.isEmpty() ? u"&nbsp;"_s : Escaped(text);
            out += u"</td>";
        }
        out += u"</TR>\r\n";
    }
    out += u"</Table>";
    return out.toUtf8();
}

bool WriteText(const ExportTable& table, const QString& path, SaveError* error)
{
    return SaveWholeFile(path, TextBytes(table), error);
}

bool WriteHtml(const ExportTable& table, const QString& path, SaveError* error)
{
    return SaveWholeFile(path, HtmlBytes(table), error);
}

namespace {

class XlsxWriter {
public:
    XlsxWriter(const QByteArray& file, const QByteArray& tmpdir)
        : m_tmpdir(tmpdir)
    {
        lxw_workbook_options options{};
        options.constant_memory = LXW_TRUE; // rows go out in order
        options.tmpdir = m_tmpdir.data();
        m_book = workbook_new_opt(file.constData(), &options);
        if (!m_book)
            return;
        m_created = true;
        m_sheet = workbook_add_worksheet(m_book, nullptr);
        m_text = workbook_add_format(m_book);
        format_set_num_format(m_text, "@");
        m_textRight = Aligned("@");
        m_column = Aligned(nullptr);
        m_int = Aligned("#,##0_ ");
        m_dec = Aligned("#,##0.00_ ");
        m_date = workbook_add_format(m_book);
        format_set_num_format(m_date, "yyyy-mm-dd");
    }
    ~XlsxWriter()
    {
        if (m_book)
            workbook_close(m_book); // only after a failure: frees what was made
    }
    XlsxWriter(const XlsxWriter&) = delete;
    XlsxWriter& operator=(const XlsxWriter&) = delete;

    bool ok() const { return m_created && m_sheet && m_status == LXW_NO_ERROR; }
    QString reason() const
    {
        if (!m_created || !m_sheet)
            return u"xlsx 문서를 만들지 못했습니다."_s;
        return QString::fromUtf8(lxw_strerror(m_status));
    }

    void Column(int col, double width, bool numeric)
    {
        Check(worksheet_set_column(m_sheet, lxw_col_t(col), lxw_col_t(col), width, numeric ? m_column : nullptr));
    }
    void Text(int row, int col, const QString& text, bool numericColumn)
    {
        if (!ok() || text.isEmpty())
            return;
        const QByteArray utf8 = text.toUtf8();
        Check(worksheet_write_string(m_sheet, lxw_row_t(row), lxw_col_t(col), utf8.constData(),
                                     numericColumn ? m_textRight : m_text));
    }
    void Number(int row, int col, const QString& text)
    {
        if (!ok() || text.isEmpty())
            return;
        const ExportNumber n = ParseExportNumber(text);
        Check(worksheet_write_number(m_sheet, lxw_row_t(row), lxw_col_t(col), n.value, n.decimals ? m_dec : m_int));
    }
    // A value cell: an amount or a count as a number, with two decimals when
    // its display text has a decimal point (as for an amount text); a day
    // (its Julian day) as a date.
    void Value(int row, int col, CellKind kind, double value)
    {
        if (!ok())
            return;
        if (kind == CellKind::Date) {
            // The workbook counts days from 1899-12-30 (its day 0).
            const double serial = value - double(QDate(1899, 12, 30).toJulianDay());
            Check(worksheet_write_number(m_sheet, lxw_row_t(row), lxw_col_t(col), serial, m_date));
            return;
        }
        const bool decimals = CellText(kind, value).contains(u'.');
        Check(worksheet_write_number(m_sheet, lxw_row_t(row), lxw_col_t(col), value == 0 ? 0.0 : value,
                                     decimals ? m_dec : m_int));
    }
    // Writes the file; false (with the reason) when it cannot be written.
    bool Close()
    {
        if (!m_book)
            return false;
        lxw_workbook* book = m_book;
        m_book = nullptr;
        const lxw_error status = workbook_close(book);
        if (m_status == LXW_NO_ERROR)
            m_status = status;
        return m_status == LXW_NO_ERROR;
    }

private:
    lxw_format* Aligned(const char* numFormat)
    {
        lxw_format* f = workbook_add_format(m_book);
        if (numFormat)
            format_set_num_format(f, numFormat);
        format_set_align(f, LXW_ALIGN_RIGHT);
        format_set_align(f, LXW_ALIGN_VERTICAL_CENTER);
        return f;
    }
    void Check(lxw_error status)
    {
        if (m_status == LXW_NO_ERROR)
            m_status = status;
    }

    QByteArray m_tmpdir;
    lxw_workbook* m_book = nullptr;
    bool m_created = false;
    lxw_worksheet* m_sheet = nullptr;
    lxw_format* m_text = nullptr;
    lxw_format* m_textRight = nullptr;
    lxw_format* m_column = nullptr;
    lxw_format* m_int = nullptr;
    lxw_format* m_dec = nullptr;
    lxw_format* m_date = nullptr;
    lxw_error m_status = LXW_NO_ERROR;
};

} // namespace

namespace {

// Whether every part of a workbook is there and whole: each entry reads back
// with its checksum, and each XML part is well-formed to its end.
// libxlsxwriter passes a sheet's rows through scratch files whose writes it
// does not check, so a scratch disk that fills up would otherwise give a
// workbook with its sheet cut short.
bool WorkbookIsWhole(const QByteArray& bytes)
{
    zip_error_t err;
    zip_error_init(&err);
    zip_source_t* source = zip_source_buffer_create(bytes.constData(), zip_uint64_t(bytes.size()), 0, &err);
    zip_t* zip = source ? zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &err) : nullptr;
    if (!zip) {
        if (source)
            zip_source_free(source);
        zip_error_fini(&err);
        return false;
    }
    bool whole = true;
    const zip_int64_t entries = zip_get_num_entries(zip, 0);
    for (zip_int64_t i = 0; i < entries && whole; ++i) {
        const QByteArray name(zip_get_name(zip, zip_uint64_t(i), 0));
        zip_file_t* part = zip_fopen_index(zip, zip_uint64_t(i), 0);
        if (!part) {
            whole = false;
            break;
        }
        // An XML part is read as it comes, piece by piece (a long sheet is
        // never held whole).
        const bool isXml = name.endsWith(".xml") || name.endsWith(".rels");
        QXmlStreamReader xml;
        bool xmlBad = false;
        char buffer[16384];
        zip_int64_t n = 0;
        while ((n = zip_fread(part, buffer, sizeof buffer)) > 0) {
            if (!isXml || xmlBad)
                continue;
            xml.addData(QByteArray(buffer, qsizetype(n)));
            while (!xml.atEnd())
                xml.readNext();
            xmlBad = xml.hasError() && xml.error() != QXmlStreamReader::PrematureEndOfDocumentError;
        }
        whole = n == 0 && zip_fclose(part) == 0;
        if (whole && isXml) {
            // Everything given: a document still open at the end is cut short.
            whole = !xmlBad && !xml.hasError() && xml.tokenType() == QXmlStreamReader::EndDocument;
        }
    }
    zip_discard(zip);
    zip_error_fini(&err);
    return whole;
}

} // namespace

bool WriteXlsx(const ExportTable& table, const QString& path, SaveError* error)
{
    // The workbook is made in memory (its scratch files in a folder of its
    // own) and then saved whole, so that a failure leaves the target as it was.
    const auto failed = [error](int systemError, const QString& reason) {
        if (error)
            *error = {systemError, reason};
        return false;
    };
    QTemporaryDir scratch;
    if (!scratch.isValid())
        return failed(0, scratch.errorString());
    MemoryFile staged;
    if (!staged.isValid()) {
        if (error)
            *error = staged.error();
        return false;
    }
    {
        XlsxWriter xlsx(QFile::encodeName(staged.path()), QFile::encodeName(scratch.path()));
        const qsizetype cols = table.columns.size();
        const bool firstNumeric = cols > 0 && table.columns[0].numeric;
        xlsx.Text(0, 0, table.title, firstNumeric);
        for (qsizetype c = 0; c < cols; ++c) {
            const bool numeric = table.columns[c].numeric;
            xlsx.Column(int(c), numeric ? (table.wideNumeric ? 15 : 10) : 15, numeric);
            xlsx.Text(2, int(c), table.columns[c].caption, numeric);
        }
        for (size_t r = 0; r < table.rows.size() && xlsx.ok(); ++r) {
            const int row = int(r) + 3;
            for (qsizetype c = 0; c < cols; ++c) {
                const ExportTable::Column& column = table.columns[c];
                double value = 0;
                if (column.kind != CellKind::Text && table.value(qsizetype(r), c, value))
                    xlsx.Value(row, int(c), column.kind, value);
                else if (column.numeric)
                    xlsx.Number(row, int(c), table.cell(qsizetype(r), c));
                else
                    xlsx.Text(row, int(c), table.cell(qsizetype(r), c), false);
            }
        }
        errno = 0;
        if (!xlsx.ok() || !xlsx.Close())
            return failed(errno, xlsx.reason());
    }
    QByteArray bytes;
    if (!staged.Contents(&bytes)) {
        if (error)
            *error = staged.error();
        return false;
    }
    if (!WorkbookIsWhole(bytes))
        return failed(0, u"임시 폴더(%1)에 쓰지 못해 통합 문서를 끝까지 만들지 못했습니다."_s
                             .arg(QDir::tempPath()));
    return SaveWholeFile(path, bytes, error);
}

} // namespace sorami::exporting
