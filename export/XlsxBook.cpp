/*
 * Builds a workbook of one sheet in memory. Cells are appended as XML to one growing buffer,
 * m_sheet, so they must come in ascending order and column widths before the first of them. The
 * sheet's head is written with the first cell, or by Pack if there was none; Pack then closes the
 * sheet, fills in the used range and zips it with the fixed parts. The first error stays in
 * m_error and makes later cells and Pack fail, so a caller may check at the end.
 */
#include "export/XlsxBook.h"

#include <QStringEncoder>

#include <zip.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <initializer_list>
#include <utility>

using namespace Qt::Literals::StringLiterals;

namespace sorami::exporting {

namespace {

constexpr char kMain[] = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
constexpr char kRelationships[] = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
constexpr char kXmlHead[] = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n";

void AppendNumber(QByteArray& out, long long n)
{
    // A long long needs at most 20 characters, sign included, so to_chars cannot run out of room.
    char digits[24];
    const auto r = std::to_chars(digits, digits + sizeof digits, n);
    out.append(digits, r.ptr - digits);
}

// The column's letters: A..Z, AA..ZZ, AAA..XFD.
void AppendColumnName(QByteArray& out, int col)
{
    // col counts from 0. The letters come out last one first and are then appended in reverse: col
    // 27 starts with c = 28, yields 'B', then c = 1 yields 'A', giving "AB".
    char letters[4];
    int n = 0;
    for (int c = col + 1; c > 0; c = (c - 1) / 26)
        letters[n++] = char('A' + (c - 1) % 26);
    while (n > 0)
        out.append(letters[--n]);
}

bool IsHex(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }

// A text as the content of an element: the markup characters as entities;
// the characters XML cannot carry (the controls but tab and line feed, and
// U+FFFE, U+FFFF), the carriage return (which a reader would turn into a
// line feed) and an underscore that would read as such an escape in the
// workbook's own escape _xHHHH_, which spreadsheet programs read back.
void AppendXmlText(QByteArray& out, const QByteArray& utf8)
{
    const char* p = utf8.constData();
    const char* const end = p + utf8.size();
    // Start of the bytes not yet copied. Plain bytes only move p on; they are copied in one piece
    // when a replacement or the end comes.
    const char* run = p;
    char escape[8];
    // Copies the pending plain bytes up to at, then the replacement, and resumes after the length
    // bytes it stands for.
    const auto put = [&](const char* at, qsizetype length, const char* replacement, qsizetype replacementLength) {
        out.append(run, at - run);
        out.append(replacement, replacementLength);
        run = at + length;
    };
    // Fills the shared buffer with seven characters and no terminator, so the length is passed
    // along: 0x0D becomes _x000D_. The next call overwrites it.
    const auto hexEscape = [&](unsigned code) {
        static const char hex[] = "0123456789ABCDEF";
        escape[0] = '_';
        escape[1] = 'x';
        escape[2] = hex[(code >> 12) & 15];
        escape[3] = hex[(code >> 8) & 15];
        escape[4] = hex[(code >> 4) & 15];
        escape[5] = hex[code & 15];
        escape[6] = '_';
        return escape;
    };
    for (; p < end; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        // 0xEF begins the UTF-8 form of U+F000 to U+FFFF, of which only the last two need
        // replacing. The others, like tab, line feed and a lone underscore, match no branch below
        // and stay in the run.
        if (c >= 0x20 && c != '&' && c != '<' && c != '>' && c != '_' && c != 0xEF)
            continue;
        if (c == '&')
            put(p, 1, "&amp;", 5);
        else if (c == '<')
            put(p, 1, "&lt;", 4);
        else if (c == '>')
            put(p, 1, "&gt;", 4);
        else if (c < 0x20 && c != '\t' && c != '\n')
            put(p, 1, hexEscape(c), 7);
        else if (c == '_' && end - p >= 7 && p[1] == 'x' && IsHex(p[2]) && IsHex(p[3]) && IsHex(p[4]) &&
                 IsHex(p[5]) && p[6] == '_')
            put(p, 1, "_x005F_", 7);
        else if (c == 0xEF && end - p >= 3 && static_cast<unsigned char>(p[1]) == 0xBF &&
                 (static_cast<unsigned char>(p[2]) == 0xBE || static_cast<unsigned char>(p[2]) == 0xBF)) {
            // The code is three bytes long (EF BF BE or EF BF BF); p skips two here and the loop's
            // own step takes the third.
            put(p, 3, hexEscape(static_cast<unsigned char>(p[2]) == 0xBE ? 0xFFFE : 0xFFFF), 7);
            p += 2;
        }
    }
    out.append(run, end - run);
}

bool IsBlank(QChar c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; }

// The stored width of a column width characters wide: the width of that
// many digits of the default font (7 pixels) and the 5 pixels of padding,
// in 1/256 of a digit, as spreadsheet programs store it.
double StoredWidth(double width)
{
    // Example: 10 characters are 10 * 7 + 5 = 75 pixels; 75 / 7 * 256 is 2742.86, cut to 2742, and
    // 2742 / 256 gives 10.7109375. Below one character the padding shrinks in proportion, and both
    // formulas meet at 12 pixels for a width of 1.
    if (width <= 0)
        return 0;
    constexpr double digit = 7;
    constexpr double padding = 5;
    const double pixels = width < 1 ? std::floor(width * (digit + padding) + 0.5)
                                    : std::floor(width * digit + 0.5) + padding;
    return std::floor(pixels / digit * 256.0) / 256.0;
}

QByteArray StylesXml()
{
    QByteArray xml(kXmlHead);
    xml += "<styleSheet xmlns=\"";
    xml += kMain;
    xml += "\">"
           "<numFmts count=\"3\">"
           "<numFmt numFmtId=\"164\" formatCode=\"#,##0_ \"/>"
           "<numFmt numFmtId=\"165\" formatCode=\"#,##0.00_ \"/>"
           "<numFmt numFmtId=\"166\" formatCode=\"yyyy-mm-dd\"/>"
           "</numFmts>"
           "<fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Calibri\"/><family val=\"2\"/></font></fonts>"
           "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill>"
           "<fill><patternFill patternType=\"gray125\"/></fill></fills>"
           "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders>"
           "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>"
           "<cellXfs count=\"7\">";
    // In the order of XlsxBook::Style.
    const struct {
        // A cell refers to its entry by position, since StartCell writes int(style) as the s
        // attribute. A new style therefore needs its place in the enum, a row here and a higher
        // cellXfs count; inserting one in the middle shifts the look of all that follow. Formats
        // 164 to 166 are those declared in numFmts above.
        int format;
        bool right;
    } styles[] = {{0, false}, {49, false}, {49, true}, {0, true}, {164, true}, {165, true}, {166, false}};
    for (const auto& s : styles) {
        xml += "<xf numFmtId=\"";
        AppendNumber(xml, s.format);
        xml += "\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"";
        if (s.format != 0)
            xml += " applyNumberFormat=\"1\"";
        if (s.right)
            xml += " applyAlignment=\"1\"><alignment horizontal=\"right\" vertical=\"center\"/></xf>";
        else
            xml += "/>";
    }
    xml += "</cellXfs>"
           "<cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/></cellStyles>"
           "<dxfs count=\"0\"/>"
           "<tableStyles count=\"0\" defaultTableStyle=\"TableStyleMedium9\" defaultPivotStyle=\"PivotStyleLight16\"/>"
           "</styleSheet>\r\n";
    return xml;
}

QByteArray WorkbookXml()
{
    QByteArray xml(kXmlHead);
    xml += "<workbook xmlns=\"";
    xml += kMain;
    xml += "\" xmlns:r=\"";
    xml += kRelationships;
    // rId1 is looked up in the workbook's relationships, where Pack must therefore list the
    // worksheet first.
    xml += "\"><bookViews><workbookView/></bookViews>"
           "<sheets><sheet name=\"Sheet1\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>\r\n";
    return xml;
}

// Numbers the ids from rId1 in the order of the list, so the order is part of what the caller
// passes.
QByteArray Relationships(std::initializer_list<std::pair<const char*, const char*>> targets)
{
    QByteArray xml(kXmlHead);
    xml += "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    int id = 0;
    for (const auto& [type, target] : targets) {
        xml += "<Relationship Id=\"rId";
        AppendNumber(xml, ++id);
        xml += "\" Type=\"";
        xml += type;
        xml += "\" Target=\"";
        xml += target;
        xml += "\"/>";
    }
    xml += "</Relationships>\r\n";
    return xml;
}

// The part names here must match the entry names Pack gives to Zip, apart from the leading slash;
// a part renamed in one place only would not be found under its type.
QByteArray ContentTypesXml()
{
    QByteArray xml(kXmlHead);
    xml += "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
           "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
           "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
           "<Override PartName=\"/xl/workbook.xml\" "
           "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
           "<Override PartName=\"/xl/worksheets/sheet1.xml\" "
           "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
           "<Override PartName=\"/xl/styles.xml\" "
           "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>"
           "</Types>\r\n";
    return xml;
}

// The parts packed into one zip archive in memory, each deflated.
bool Zip(const std::initializer_list<std::pair<const char*, const QByteArray*>>& parts, QByteArray* bytes,
         QString* why)
{
    // Every way out has to release this error: the failing ones through failed, which first puts
    // its text into *why, the good one at the end.
    zip_error_t error;
    zip_error_init(&error);
    const auto failed = [&](const char* what) {
        *why = u"xlsx 문서를 묶지 못했습니다: %1 (%2)"_s.arg(QString::fromUtf8(what),
                                                              QString::fromUtf8(zip_error_strerror(&error)));
        zip_error_fini(&error);
        return false;
    };
    zip_source_t* archive = zip_source_buffer_create(nullptr, 0, 0, &error);
    if (!archive)
        return failed("buffer");
    zip_t* zip = zip_open_from_source(archive, ZIP_TRUNCATE, &error);
    if (!zip) {
        // The archive takes over the source only when opening succeeds, so here it is still ours
        // to free.
        zip_source_free(archive);
        return failed("open");
    }
    zip_source_keep(archive); // still read after zip_close
    for (const auto& [name, data] : parts) {
        // The bytes are not copied: the last argument leaves them with the caller, and they are
        // read only in zip_close. The arrays behind parts must live and stay unchanged until then.
        zip_source_t* part = zip_source_buffer(zip, data->constData(), zip_uint64_t(data->size()), 0);
        const zip_int64_t index = part ? zip_file_add(zip, name, part, ZIP_FL_ENC_UTF_8) : -1;
        if (index < 0) {
            // A part that was added belongs to the archive; one that was refused must be freed
            // here.
            if (part)
                zip_source_free(part);
            // The reason lives inside zip and goes away with it, so it is copied out before
            // zip_discard.
            zip_error_set(&error, zip_error_code_zip(zip_get_error(zip)), zip_error_code_system(zip_get_error(zip)));
            zip_discard(zip);
            zip_source_free(archive);
            return failed(name);
        }
        // Deflate's fastest level: the sheet's markup still shrinks some
        // ninefold (a quarter larger than at the default level, in less than
        // half its time).
        zip_set_file_compression(zip, zip_uint64_t(index), ZIP_CM_DEFLATE, 1);
    }
    // Compression and writing happen here. On success zip is freed; on failure it is not, hence
    // the zip_discard, and our own reference to the source is given up as well.
    if (zip_close(zip) != 0) {
        zip_error_set(&error, zip_error_code_zip(zip_get_error(zip)), zip_error_code_system(zip_get_error(zip)));
        zip_discard(zip);
        zip_source_free(archive);
        return failed("close");
    }
    // The finished archive is read back from the source: a seek to the end gives its size, then it
    // is read from the start in one go. Anything but exactly size bytes counts as failure.
    bool read = zip_source_open(archive) == 0;
    zip_int64_t size = -1;
    if (read && zip_source_seek(archive, 0, SEEK_END) == 0)
        size = zip_source_tell(archive);
    read = read && size >= 0 && zip_source_seek(archive, 0, SEEK_SET) == 0;
    if (read) {
        bytes->resize(qsizetype(size));
        read = zip_source_read(archive, bytes->data(), zip_uint64_t(size)) == size;
    }
    // Copied before the source that holds it is freed.
    if (!read)
        zip_error_set(&error, zip_error_code_zip(zip_source_error(archive)), zip_error_code_system(zip_source_error(archive)));
    zip_source_close(archive);
    zip_source_free(archive);
    if (!read) {
        bytes->clear();
        return failed("read");
    }
    zip_error_fini(&error);
    return true;
}

} // namespace

// At least doubles the storage, so that many small appends stay cheap, and always leaves room for
// n more bytes. The storage may move, so a pointer into the buffer does not survive growth; keep
// an offset instead, as PutXmlText and m_dimensionAt do.
void XlsxBook::Buffer::Grow(qsizetype n)
{
    m_bytes.resize(std::max<qsizetype>(m_bytes.size() * 2, m_used + n + 4096));
}

// Cuts off the spare room behind the used bytes and hands the storage over without a copy; the
// buffer is empty afterwards.
QByteArray XlsxBook::Buffer::Take()
{
    m_bytes.truncate(m_used);
    m_used = 0;
    return std::move(m_bytes);
}

XlsxBook::XlsxBook() = default;

// The widths stand before the cells in the sheet, so a call after the first cell has no effect, as
// has one for a column out of range. Neither sets an error.
void XlsxBook::SetColumn(int col, double width, Style style)
{
    if (col >= 0 && col < kMaxColumns && !m_started)
        m_columns[col] = {width, style};
}

void XlsxBook::PutNumber(long long n)
{
    // Room gives space to write into and Used then counts what was written; the number goes
    // straight into the sheet.
    char* out = m_sheet.Room(24);
    m_sheet.Used(std::to_chars(out, out + 24, n).ptr - out);
}

void XlsxBook::PutColumnName(int col)
{
    QByteArray name;
    AppendColumnName(name, col);
    m_sheet.Put(name.constData(), name.size());
}

void XlsxBook::PutXmlText(QStringView text)
{
    // Straight into the sheet, then escaped where needed (rarely).
    QStringEncoder utf8(QStringEncoder::Utf8, QStringConverter::Flag::Stateless);
    const qsizetype start = m_sheet.size();
    char* out = m_sheet.Room(utf8.requiredSpace(text.size()));
    char* const end = utf8.appendToBuffer(out, text);
    m_sheet.Used(end - out);
    bool plain = true;
    // Tests for the same bytes as the first check in AppendXmlText, and the two must stay alike: a
    // byte missed here would reach the sheet unescaped. Hangul syllables begin with EA to ED in
    // UTF-8, so ordinary Korean text passes as plain.
    for (const char* p = out; p < end && plain; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        plain = c >= 0x20 && c != '&' && c != '<' && c != '>' && c != '_' && c != 0xEF;
    }
    if (plain)
        return;
    // A copy of its own is needed, because the escaped text is written over the same place once
    // the sheet is truncated.
    const QByteArray raw(m_sheet.at(start), m_sheet.size() - start);
    m_sheet.Truncate(start);
    QByteArray escaped;
    AppendXmlText(escaped, raw);
    m_sheet.Put(escaped.constData(), escaped.size());
}

void XlsxBook::StartSheet()
{
    m_started = true;
    m_sheet.Put(kXmlHead);
    m_sheet.Put("<worksheet xmlns=\"");
    m_sheet.Put(kMain);
    m_sheet.Put("\" xmlns:r=\"");
    m_sheet.Put(kRelationships);
    // The used range is known at the end: room for the largest one, the
    // rest filled with blanks.
    m_sheet.Put("\"><dimension ref=\"");
    // Remembered as an offset, since the buffer may move before Pack comes back to it. "A1"
    // already makes a valid range for a sheet without cells.
    m_dimensionAt = m_sheet.size();
    m_sheet.Put("A1\"/>                       ");
    m_sheet.Put("<sheetViews><sheetView tabSelected=\"1\" workbookViewId=\"0\"/></sheetViews>"
                "<sheetFormatPr defaultRowHeight=\"15\"/>");
    // The element is left out when there are no columns, as the format does not allow an empty
    // one.
    if (!m_columns.empty()) {
        m_sheet.Put("<cols>");
        for (const auto& [col, spec] : m_columns) {
            m_sheet.Put("<col min=\"");
            PutNumber(col + 1);
            m_sheet.Put("\" max=\"");
            PutNumber(col + 1);
            m_sheet.Put("\" width=\"");
            char* out = m_sheet.Room(32);
            m_sheet.Used(std::to_chars(out, out + 32, StoredWidth(spec.first)).ptr - out);
            m_sheet.Put("\"");
            if (spec.second != Style::General) {
                m_sheet.Put(" style=\"");
                PutNumber(int(spec.second));
                m_sheet.Put("\"");
            }
            m_sheet.Put(" customWidth=\"1\"/>");
        }
        m_sheet.Put("</cols>");
    }
    m_sheet.Put("<sheetData>");
}

// Opens a cell and leaves its start tag unclosed, so that Text can add its type and Number can
// simply end it. Nothing is written unless every check passes. A false return means m_error holds
// a reason.
bool XlsxBook::StartCell(int row, int col, Style style)
{
    if (!m_error.isEmpty())
        return false;
    if (row < 0 || row >= kMaxRows || col < 0 || col >= kMaxColumns) {
        m_error = u"행이나 열이 너무 많아 통합 문서 한 장(%1행, %2열)에 담을 수 없습니다."_s.arg(kMaxRows).arg(kMaxColumns);
        return false;
    }
    // Each cell must come after the last one, in a later row or further right; the same cell twice
    // is an error too. Rows and columns may be skipped.
    if (row < m_row || (row == m_row && col <= m_col)) {
        m_error = u"통합 문서의 칸을 차례대로 채우지 못했습니다."_s;
        return false;
    }
    if (!m_started)
        StartSheet();
    // A row is closed only when the next one begins; Pack closes the last.
    if (row != m_row) {
        if (m_row >= 0)
            m_sheet.Put("</row>");
        m_sheet.Put("<row r=\"");
        PutNumber(row + 1);
        m_sheet.Put("\">");
        m_row = row;
        if (m_minRow < 0)
            m_minRow = row;
        m_maxRow = row;
    }
    m_col = col;
    // Rows only ascend, so the first and the latest are the limits, but columns start anew in each
    // row and must be compared. Cells B1, A3 and C3 give the range A1:C3.
    if (m_minCol < 0 || col < m_minCol)
        m_minCol = col;
    if (col > m_maxCol)
        m_maxCol = col;
    // The quote put last closes whichever attribute is open: r="B2" alone, or r="B2" s="4" when a
    // style follows.
    m_sheet.Put("<c r=\"");
    PutColumnName(col);
    PutNumber(row + 1);
    if (style != Style::General) {
        m_sheet.Put("\" s=\"");
        PutNumber(int(style));
    }
    m_sheet.Put("\"");
    return true;
}

bool XlsxBook::Text(int row, int col, QStringView text, Style style)
{
    // Checked before StartCell, so that a refused text leaves no half-written cell. The length is
    // in UTF-16 units, and an earlier error is kept.
    if (text.size() > kMaxTextLength) {
        if (m_error.isEmpty())
            m_error = u"한 칸에 담을 수 있는 %1자보다 긴 글이 있어 통합 문서를 만들지 못했습니다."_s.arg(kMaxTextLength);
        return false;
    }
    if (!StartCell(row, col, style))
        return false;
    // Without this attribute a reader may drop blanks at the ends of the text.
    if (!text.isEmpty() && (IsBlank(text.front()) || IsBlank(text.back())))
        m_sheet.Put(" t=\"inlineStr\"><is><t xml:space=\"preserve\">");
    else
        m_sheet.Put(" t=\"inlineStr\"><is><t>");
    PutXmlText(text);
    m_sheet.Put("</t></is></c>");
    return true;
}

bool XlsxBook::Number(int row, int col, double value, Style style)
{
    // Infinity and NaN have no form in a cell, so the cell is left out. That is no error, and the
    // result only tells whether one came earlier.
    if (!std::isfinite(value))
        return m_error.isEmpty();
    if (!StartCell(row, col, style))
        return false;
    m_sheet.Put("><v>");
    // Whole numbers in digits (a reader takes "3e+09" for a fraction);
    // others in the shortest form that reads back as the same double.
    if (std::trunc(value) == value && std::fabs(value) < 9007199254740992.0) {
        PutNumber(static_cast<long long>(value)); // also "0" for -0
    } else {
        char* out = m_sheet.Room(32);
        m_sheet.Used(std::to_chars(out, out + 32, value).ptr - out);
    }
    m_sheet.Put("</v></c>");
    return true;
}

// Meant to be called once, after the last cell: it closes the sheet and takes its bytes out of the
// buffer. After an earlier error it leaves *bytes alone.
bool XlsxBook::Pack(QByteArray* bytes)
{
    if (!m_error.isEmpty())
        return false;
    constexpr char kDocument[] =
        "http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument";
    constexpr char kWorksheet[] = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet";
    constexpr char kStyles[] = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles";
    const QByteArray types = ContentTypesXml();
    const QByteArray rootRels = Relationships({{kDocument, "xl/workbook.xml"}});
    const QByteArray workbook = WorkbookXml();
    const QByteArray workbookRels =
        Relationships({{kWorksheet, "worksheets/sheet1.xml"}, {kStyles, "styles.xml"}});
    const QByteArray styles = StylesXml();
    if (!m_started)
        StartSheet();
    if (m_row >= 0) {
        m_sheet.Put("</row>");
        // The used range over the blanks kept for it.
        QByteArray range;
        AppendColumnName(range, m_minCol);
        AppendNumber(range, m_minRow + 1);
        // A single cell is given as "B2", without a colon.
        if (m_maxRow != m_minRow || m_maxCol != m_minCol) {
            range += ':';
            AppendColumnName(range, m_maxCol);
            AppendNumber(range, m_maxRow + 1);
        }
        range += "\"/>";
        // Written over the placeholder without changing the sheet's length. The range brings its
        // own end of tag, and blanks it does not reach remain as space between elements. This must
        // happen before Take empties the buffer.
        std::memcpy(m_sheet.at(m_dimensionAt), range.constData(), size_t(range.size()));
    }
    m_sheet.Put("</sheetData>"
                "<pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" footer=\"0.3\"/>"
                "</worksheet>\r\n");
    const QByteArray sheet = m_sheet.Take();

    // Zip gets pointers to the local arrays, which live until it returns, and puts its reason for
    // a failure into m_error, where WriteXlsx reads it.
    return Zip({{"[Content_Types].xml", &types},
                {"_rels/.rels", &rootRels},
                {"xl/workbook.xml", &workbook},
                {"xl/_rels/workbook.xml.rels", &workbookRels},
                {"xl/styles.xml", &styles},
                {"xl/worksheets/sheet1.xml", &sheet}},
               bytes, &m_error);
}

} // namespace sorami::exporting
