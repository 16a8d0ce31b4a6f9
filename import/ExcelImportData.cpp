/*
 * Sorts a statement's amount cell into a number, no amount or unreadable text, and hands out
 * accepted rows as copies.
 */
#include "import/ExcelImportData.h"

#include "core/Utility.h"

#include <optional>

namespace sorami {

namespace {

// A statement cell that stands for no amount: blank, or dashes only.
bool IsNoAmount(const QString& text)
{
    for (const QChar c : text)
        if (!c.isSpace() && c != u'-' && c != u'\u2013' && c != u'\u2014' && c != u'\u2212')
            return false;
    return true;
}

} // namespace

StatementAmount StatementAmount::FromCell(const QString& cell)
{
    StatementAmount a;
    a.text = cell;
    // Must come before parsing, or "-" would count as NoNumber; an empty cell passes the check
    // too, while "-500" goes on to the parser.
    if (IsNoAmount(cell))
        return a;
    if (const std::optional<double> v = ParseLeadingNumberSaturating(cell.trimmed())) {
        a.read = Read::Number;
        a.value = *v;
        return a;
    }
    a.read = Read::NoNumber;
    return a;
}

StatementRow CExcelImportData::GetRow(int index) const
{
    if (index < 0 || index >= GetRowCount())
        return {};
    return m_rows[size_t(index)];
}

} // namespace sorami
