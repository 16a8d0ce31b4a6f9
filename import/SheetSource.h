#pragma once
// The first worksheet of a workbook file as a stream of rows, read straight
// from the file (no spreadsheet program): .xls (OLE2 compound file, BIFF5 or
// BIFF8) by our own pass over the workbook stream, .xlsx (zip of XML parts)
// through libzip and a streaming XML reader. The format comes from the
// file's first bytes, never from its name.
//
// Every read is bounded before it is trusted, so that any file the size
// bound lets in is read or refused in time and memory proportional to the
// rows it gives: the file's size; each zip part's inflated size and ratio;
// the nesting depth of the XML and the length of any one XML token; the work
// of the whole package (inflated bytes and XML elements, the shared strings'
// included: they are read as the rows need them) beyond a fixed allowance,
// per row read; the shared strings, each and all of them, by what the cells
// of a sheet within the row bound can show; the text of one cell and of the
// whole sheet, a shared string counted at each cell that shows it; the cells
// of an .xls. A failure gives a Korean reason for the user that names the
// bound.

#include <QString>
#include <array>
#include <memory>

namespace sorami::importer {

inline constexpr int kColumns = 26;                 // A to Z
inline constexpr int kMaxRows = 100000;             // data rows of the table (the header row besides)
inline constexpr qint64 kMaxFileBytes = 64LL << 20; // the workbook file
inline constexpr qint64 kMaxPartBytes = 256LL << 20; // one inflated zip part
inline constexpr qint64 kRatioCheckBytes = 16LL << 20; // parts above this ...
inline constexpr int kMaxRatio = 200;                 // ... inflate at most 200:1
inline constexpr int kMaxXmlDepth = 128;            // nested XML elements
inline constexpr qint64 kMaxXmlToken = 1LL << 20;   // bytes of one tag, text run, comment or section
// The work a package may cost: a fixed allowance, and more for each row the
// sheet gives (a statement row needs a few hundred bytes and a few dozen
// elements).
inline constexpr qint64 kBaseBytes = 32LL << 20;
inline constexpr qint64 kBytesPerRow = 4096;
inline constexpr qint64 kBaseElements = 1000000;
inline constexpr qint64 kElementsPerRow = 256;
inline constexpr int kMaxCellChars = 32767;          // what a spreadsheet cell can hold
inline constexpr qint64 kMaxSheetChars = 32000000;  // the texts of all cells read, shared ones each time
// The shared strings: no more than the cells of a sheet within the row
// bound can show (256 columns, as many as an .xls holds), none longer than a
// cell holds, and all together no more characters than the sheet's cells
// are read with.
inline constexpr qint64 kMaxSharedStrings = qint64(kMaxRows + 1) * 256;
inline constexpr qint64 kMaxSharedChars = kMaxSheetChars;
inline constexpr qint64 kMaxXlsCells = (qint64(kMaxRows) + 1) * kColumns; // cell records of A to Z kept

// One cell as read. A formula without a stored result and an error value are
// kept as such: they refuse the file only when the layout reads that cell.
struct Cell {
    enum State : quint8 { Ok, NoResult, ErrorValue };
    QString text;
    State state = Ok;
};

struct SheetRow {
    int row = 0; // 1-based sheet row
    std::array<Cell, kColumns> cells;
    // Empties every cell, keeping the room of a text of its own for the
    // next row.
    void Clear()
    {
        for (Cell& c : cells) {
            EmptyText(c.text);
            c.state = Cell::Ok;
        }
    }
    static void EmptyText(QString& text)
    {
        if (text.isDetached())
            text.resize(0);
        else
            text.clear();
    }
};

class SheetSource {
public:
    virtual ~SheetSource() = default;
    // The next sheet row holding at least one cell in A to Z, in ascending
    // row order. False at the end, or on a failure (error() then says why).
    virtual bool Next(SheetRow& row) = 0;
    const QString& error() const { return m_error; }

protected:
    QString m_error;
};

enum class FileKind { Empty, Ole2, Zip, Other };
FileKind DetectKind(const QByteArray& head);

// Opens the first worksheet of the file; null with the reason on failure.
std::unique_ptr<SheetSource> OpenFirstSheet(const QString& path, QString& error);
std::unique_ptr<SheetSource> OpenXls(const QString& path, QString& error);
std::unique_ptr<SheetSource> OpenXlsx(const QString& path, QString& error);

// ---- cell texts -----------------------------------------------------------------

// Up to 15 significant digits, "." as decimal point, no grouping, no "-0".
QString NumberText(double value);
// A date serial as "YYYY-MM-DD", with " HH:MM:SS" when not midnight, or only
// "HH:MM:SS" for a time without a date (serial below 1). Empty when the
// serial is no date (negative, too large, not finite).
QString SerialDateText(double serial, bool date1904);
// "YYYY-MM-DD HH:MM:SS" -> "YYYY-MM-DD" when the time is midnight.
QString DropMidnight(const QString& text);
// Whether a number format shows a date or time.
bool IsBuiltinDateFormat(int id);
bool IsDateFormatCode(const QString& code);
// "B7" for 0-based column 1, 1-based row 7.
QString CellName(int row, int column);

// Reasons shared by both readers.
QString ReasonDamaged();
QString ReasonTooLarge();
QString ReasonTooManyRows();
QString ReasonPassword();
QString ReasonDtd();
QString ReasonTooDeep();
QString ReasonTokenTooLong();
QString ReasonTooMuchWork();
QString ReasonTooMuchText();
QString ReasonTooManyStrings();
QString ReasonSharedStringTooLong();
QString ReasonCellTooLong(int row, int column);
QString ReasonTooManyCells();

} // namespace sorami::importer
