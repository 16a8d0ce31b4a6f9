#include "import/ListImport.h"

#include "import/SheetSource.h"

#include "core/AppServices.h"
#include "core/Utility.h"
#include "qpx/Config.h"
#include "qpx/Log.h"

#include <QFileInfo>

using namespace Qt::Literals::StringLiterals;

namespace sorami {

namespace {

const char kSource[] = "import/ListImport.cpp";

QString& ReportUser()
{
    static QString user;
    return user;
}

// The leading integer of a text: blanks skipped, an optional sign, digits.
long long LeadingInteger(const QString& text)
{
    int i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        negative = text[i++] == u'-';
    long long v = 0;
    for (; i < text.size() && text[i].isDigit() && text[i].unicode() < 128; ++i) {
        v = v * 10 + (text[i].unicode() - u'0');
        if (v > 1000000000000000LL)
            break;
    }
    return negative ? -v : v;
}

// Reads sheet rows in order, one at a time, as the layouts ask for row r:
// a row the sheet does not hold is empty.
class RowCursor {
public:
    explicit RowCursor(importer::SheetSource& source) : m_source(source) {}
    // The cells of sheet row r (r ascending between calls); false with
    // error set on a read failure.
    bool Row(int r, const importer::SheetRow*& row, QString& error)
    {
        while (!m_done && (!m_have || m_row.row < r)) {
            m_have = m_source.Next(m_row);
            if (!m_have) {
                m_done = true;
                if (!m_source.error().isEmpty()) {
                    error = m_source.error();
                    return false;
                }
            }
        }
        row = (m_have && m_row.row == r) ? &m_row : nullptr;
        return true;
    }

private:
    importer::SheetSource& m_source;
    importer::SheetRow m_row;
    bool m_have = false;
    bool m_done = false;
};

// The text of a cell the layout reads; false with the reason when the cell
// has no usable value.
bool CellText(const importer::SheetRow* row, int r, int c, QString& text, QString& error)
{
    text.clear();
    if (!row)
        return true;
    const importer::Cell& cell = row->cells[c];
    switch (cell.state) {
    case importer::Cell::Ok:
        text = cell.text;
        return true;
    case importer::Cell::NoResult:
        error = u"%1 셀의 수식에 저장된 결과값이 없습니다. 스프레드시트 프로그램에서 파일을 열어 계산한 뒤 "
                u"다시 저장해 주세요."_s.arg(importer::CellName(r, c));
        return false;
    case importer::Cell::ErrorValue:
        error = u"%1 셀에 오류 값(%2)이 있습니다."_s.arg(importer::CellName(r, c), cell.text);
        return false;
    }
    return true;
}

} // namespace

void CListImport::SetReportUser(const QString& userId) { ReportUser() = userId; }

QString CListImport::FailureText(const QString& reason)
{
    return u"엑셀 파일을 열지 못했습니다.\n엑셀 파일(.xls, .xlsx)이 아니거나 읽을 수 없는 파일입니다.\n\n%1"_s.arg(reason);
}

QString CListImport::GetCell(int row, int column) const
{
    if (row < 0 || row >= GetRowCount() || column < 0 || column >= m_columnCount || column >= importer::kColumns)
        return QString();
    const qsizetype first = m_rowStart[size_t(row)];
    const qsizetype last = size_t(row) + 1 < m_rowStart.size() ? m_rowStart[size_t(row) + 1] : m_cells.size();
    if (column >= last - first)
        return QString();
    return m_cells.At(first + column).toString();
}

void CListImport::AppendRow(std::vector<QString>& cells)
{
    // Empty texts at the end take no room: a row shorter than the column
    // count reads empty beyond its end.
    while (!cells.empty() && cells.back().isEmpty())
        cells.pop_back();
    m_rowStart.push_back(m_cells.size());
    for (const QString& c : cells)
        m_cells.Append(c);
    cells.clear();
}

bool CListImport::Import(const QString& path)
{
    if (Read(path))
        return true;
    ReportFailure(path);
    return false;
}

void CListImport::ReportFailure(const QString& path) const
{
    qpx::SendLog(qpx::ServerUrl(u"qpx/logging.php?proj=SM2"_s), u"Sorami.exe"_s, qpx::g_AppVersion,
                 QString::fromLatin1(kSource), __LINE__, qpx::g_EnvironmentText,
                 u"[%1, %2]:"_s.arg(ReportUser(), u"IMPORT"_s), m_error + u" ("_s + path + u')');
    AppMessageBox(FailureText(m_error), MB_OK | MB_ICONWARNING);
}

bool CListImport::Read(const QString& path)
{
    m_error.clear();
    m_lacksHeadings = false;
    const QString name = QFileInfo(path).fileName();
    const bool portal = name.contains(QString::fromUtf16(kPortalLayoutMarker));
    return ReadLayout(path, portal);
}

bool CListImport::ReadLayout(const QString& path, bool portal)
{
    std::unique_ptr<importer::SheetSource> source = importer::OpenFirstSheet(path, m_error);
    if (!source)
        return false;
    RowCursor rows(*source);
    // Rows go straight into the table; a failure takes this read's rows out
    // again, so the table is as it was.
    const size_t startRows = m_rowStart.size();
    const qsizetype startCells = m_cells.size();
    const auto fail = [&] {
        m_rowStart.resize(startRows);
        m_cells.Truncate(startCells);
        return false;
    };
    // Room for the header row and kMaxRows rows after it; one more refuses
    // the sheet.
    const auto room = [&] {
        if (m_rowStart.size() - startRows <= size_t(importer::kMaxRows))
            return true;
        m_error = importer::ReasonTooManyRows();
        return false;
    };
    int count = 0;
    const importer::SheetRow* row = nullptr;
    QString text;
    std::vector<QString> out;

    if (portal) {
        count = 3;
        for (int r = 5;; ++r) {
            if (!rows.Row(r, row, m_error) || !CellText(row, r, 0, text, m_error))
                return fail();
            if (text.isEmpty())
                break;
            if (!room())
                return fail();
            out.resize(3);
            out[0] = text;
            if (!CellText(row, r, 2, out[1], m_error))
                return fail();
            QString e;
            if (!CellText(row, r, 4, e, m_error))
                return fail();
            if (!e.isEmpty() && LeadingInteger(e) != 0) {
                out[2] = e;
            } else if (!CellText(row, r, 3, out[2], m_error)) {
                return fail();
            }
            AppendRow(out);
        }
    } else {
        // The count is one more than the last heading's column among A to Y,
        // so the column after the last heading is read too.
        if (!rows.Row(1, row, m_error))
            return fail();
        int headings = 0;
        for (int c = 0; c < 25; ++c) {
            if (!CellText(row, 1, c, text, m_error))
                return fail();
            if (!text.isEmpty()) {
                count = c + 2;
                ++headings;
            }
        }
        for (int r = 1; count > 0; ++r) {
            if (r > 1 && !rows.Row(r, row, m_error))
                return fail();
            if (!CellText(row, r, 0, text, m_error))
                return fail();
            if (text.isEmpty())
                break;
            if (!room())
                return fail();
            out.resize(count);
            out[0] = text;
            for (int c = 1; c < count; ++c) {
                if (!CellText(row, r, c, text, m_error))
                    return fail();
                if (r == 1 && text.isEmpty())
                    text = u"%1 번째"_s.arg(c + 1);
                out[c] = text;
            }
            AppendRow(out);
        }
        m_lacksHeadings = headings <= 1 || m_rowStart.size() - startRows <= 1;
    }
    // A second read appends to the same table.
    m_columnCount = qMax(m_columnCount, count);
    return true;
}

} // namespace sorami
