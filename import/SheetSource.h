#pragma once
// The first worksheet of a workbook file as a stream of rows, read straight
// from the file (no spreadsheet program): .xls (OLE2 compound file, BIFF)
// through FreeXL plus our own pass over the workbook stream for what FreeXL
// leaves out (formula results, error cells, number formats), .xlsx (zip of
// XML parts) through libzip and a streaming XML reader. The format comes from
// the file's first bytes, never from its name.
//
// Every read is bounded: the file's size, each zip part's inflated size and
// ratio, the sheet's rows, the shared strings. A failure gives a Korean
// reason for the user.

#include <QString>
#include <array>
#include <memory>

namespace sorami::importer {

inline constexpr int kColumns = 26;                 // A to Z
inline constexpr int kMaxRows = 100000;             // sheet rows that may be read
inline constexpr qint64 kMaxFileBytes = 64LL << 20; // the workbook file
inline constexpr qint64 kMaxPartBytes = 256LL << 20; // one inflated zip part
inline constexpr qint64 kRatioCheckBytes = 16LL << 20; // parts above this ...
inline constexpr int kMaxRatio = 200;                 // ... inflate at most 200:1
inline constexpr int kMaxSharedStrings = 1000000;
inline constexpr qint64 kMaxSharedChars = 64LL << 20;
inline constexpr qint64 kMaxXlsCells = 8LL << 20;   // rows x columns FreeXL may allocate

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
    void Clear()
    {
        for (Cell& c : cells) {
            c.text.clear();
            c.state = Cell::Ok;
        }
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

} // namespace sorami::importer
