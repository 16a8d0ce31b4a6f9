#pragma once
// A workbook of one sheet, made in memory and packed as an xlsx file (Office
// Open XML): the list export's workbook. Nothing goes through scratch files,
// so no write can fail unseen on the way; the packed bytes are then saved
// whole by the caller (SaveWholeFile checks every write, the close and the
// sync).
//
//     XlsxBook book;
//     book.SetColumn(0, 15, XlsxBook::Style::General);
//     book.Text(0, 0, u"가계부 내역", XlsxBook::Style::Text);
//     book.Number(3, 1, 1234, XlsxBook::Style::Integer);
//     QByteArray bytes;
//     if (!book.Pack(&bytes))
//         ... book.error() says why
//
// Cells go in row by row, and from left to right within a row; rows and
// columns count from 0. Strings are inline strings of the sheet; a text's
// control characters are kept with the workbook's own escape (_xHHHH_).

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <cstring>
#include <map>
#include <utility>

namespace sorami::exporting {

class XlsxBook {
public:
    // The cell formats of the workbook: text ("@"), a whole number
    // ("#,##0_ "), two decimals ("#,##0.00_ "), a date ("yyyy-mm-dd");
    // the right-aligned ones are also centred vertically.
    enum class Style : int {
        General = 0,
        Text,
        TextRight,
        Right, // general format, right-aligned: a numeric column as a whole
        Integer,
        Decimal,
        Date,
    };

    // The sheet's limits (those of the spreadsheet programs that read it).
    static constexpr int kMaxRows = 1048576;
    static constexpr int kMaxColumns = 16384;
    static constexpr int kMaxTextLength = 32767;

    XlsxBook();

    // Column col is width characters wide, in style as a whole; columns are
    // set before the first cell.
    void SetColumn(int col, double width, Style style);
    // A text cell; false (see error()) when the text is longer than a cell
    // holds or the cell lies outside the sheet or before the last one.
    bool Text(int row, int col, QStringView text, Style style);
    // A number cell (a day as its serial number with Style::Date); a value
    // that is no finite number leaves the cell empty.
    bool Number(int row, int col, double value, Style style);
    // The xlsx file; false (see error()) when it could not be packed or a
    // cell was refused.
    bool Pack(QByteArray* bytes);

    // Why the last call failed, in the user's words.
    const QString& error() const { return m_error; }

private:
    // The sheet part as it is written: a byte buffer grown by doubling,
    // written into directly (a list of a year has some ten thousand cells,
    // each of a dozen small pieces).
    class Buffer {
    public:
        char* Room(qsizetype n)
        {
            if (m_used + n > m_bytes.size())
                Grow(n);
            return m_bytes.data() + m_used;
        }
        void Used(qsizetype n) { m_used += n; }
        template <qsizetype N>
        void Put(const char (&literal)[N])
        {
            std::memcpy(Room(N - 1), literal, N - 1);
            m_used += N - 1;
        }
        void Put(const char* data, qsizetype n)
        {
            std::memcpy(Room(n), data, size_t(n));
            m_used += n;
        }
        qsizetype size() const { return m_used; }
        char* at(qsizetype i) { return m_bytes.data() + i; }
        void Truncate(qsizetype n) { m_used = n; }
        QByteArray Take();

    private:
        void Grow(qsizetype n);
        QByteArray m_bytes;
        qsizetype m_used = 0;
    };

    bool StartCell(int row, int col, Style style);
    void StartSheet();
    void PutColumnName(int col);
    void PutNumber(long long n);
    void PutXmlText(QStringView text);

    Buffer m_sheet;
    bool m_started = false;        // the sheet's head is written (the columns are fixed)
    qsizetype m_dimensionAt = 0;   // where the used range is filled in
    std::map<int, std::pair<double, Style>> m_columns;
    int m_row = -1;
    int m_col = -1;
    int m_minRow = -1, m_maxRow = -1, m_minCol = -1, m_maxCol = -1;
    QString m_error;
};

} // namespace sorami::exporting
