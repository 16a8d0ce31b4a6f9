#pragma once
// The rows a card statement import accepted, as the several-expenses dialog
// reviews them: the chosen co-user and account, the rows (each date as a
// day, the amounts as read from the statement's cells, as numbers) and the
// workbook's path (for the import history).

#include <QDate>
#include <QString>

#include <vector>

namespace sorami {

// A statement's amount cell, read once when the cell is read: a number; no
// amount (a blank cell or dashes only, counted as 0); or a text that holds
// no number ("nan", "Infinity", a word), kept as read so that the review
// shows it and refuses its row rather than saving 0. A number starts the
// text (blanks, sign, digits, point, exponent; grouping commas skipped:
// "1,234원" is 1234); one too large for a double is the largest double of its
// sign, for the amount rule to refuse.
struct StatementAmount {
    enum class Read { Number, None, NoNumber };
    Read read = Read::None;
    double value = 0;  // the number; 0 for none and for no number
    QString text;      // the cell as read

    static StatementAmount FromCell(const QString& cell);
    static StatementAmount Of(double number) { return {Read::Number, number, QString()}; }
    bool IsNumber() const { return read == Read::Number; }
    bool IsNoNumber() const { return read == Read::NoNumber; }
};

// One accepted row.
struct StatementRow {
    QDate date;
    QString memo;
    StatementAmount expense;
    StatementAmount income;
    QString item;
};

class CExcelImportData {
public:
    int userKey = 0;     // co-user key, -1 when none was chosen
    int accountKey = 0;  // account key, -1 when none was chosen

    void AddRow(StatementRow row) { m_rows.push_back(std::move(row)); }
    void SetFileName(const QString& path) { m_fileName = path; }
    QString GetFileName() const { return m_fileName; }
    int GetRowCount() const { return static_cast<int>(m_rows.size()); }
    // The row at index (an empty row when index is out of range).
    StatementRow GetRow(int index) const;
    // Drops every row (an earlier, declined attempt of the import dialog).
    void ClearRows() { m_rows.clear(); }

private:
    std::vector<StatementRow> m_rows;
    QString m_fileName;
};

} // namespace sorami
