#pragma once
// Where the rows of the several-expenses review come from: a card statement
// read from a workbook (CExcelImportData) or the entries fetched from the
// phone (_tagMobileEntry). Both give, per row, the date as a day (with the
// text it came as, shown when it is no day), the memo, the signed amount as a
// number (an income is negative), the category text to look up (and whether
// only whole texts may match it), and the account as a key or as a name; per
// source the co-user of the rows, the workbook's path for the import
// history, and the largest phone entry index.

#include "import/ExcelImportData.h"
#include "qpx/MobileClient.h"

#include <QDate>
#include <QString>
#include <vector>

namespace sorami::screens {

struct ReviewRow {
    QDate day;                    // invalid: the date below is no real day
    QString date;                 // the date as it came
    QString memo;
    double amount = 0;            // income rows are negative; NaN: no number
    QString amountText;           // with NaN, the text that held no number (may be empty)
    QString category;             // text looked up in the category index
    bool categoryTextsOnly = false;
    int accountKey = -1;          // the account, when the source knows its key
    QString accountName;          // otherwise its name (empty: none)
};

class IReviewSource {
public:
    virtual ~IReviewSource() = default;
    virtual int RowCount() const = 0;
    virtual ReviewRow Row(int index) const = 0;
    // The co-user of every saved row.
    virtual int CoUser() const = 0;
    // The workbook's path for "import_history.ini"; empty for other sources.
    virtual QString HistoryPath() const { return QString(); }
    // The largest phone entry index shown (covers unticked rows); -1 for
    // sources that have none.
    virtual int LargestIndex() const { return -1; }
    virtual bool KnowsAccountKey() const = 0;
};

// The rows of a card statement. An amount is judged by its value: a non-zero
// expense is the amount; otherwise a non-zero income, made negative;
// otherwise 0. A blank text or a dash is no amount (0); a text that holds no
// number ("nan", "Infinity", a word) makes the amount NaN, with that text,
// so that the review shows it and refuses the row rather than saving 0.
class ExcelReviewSource : public IReviewSource {
public:
    explicit ExcelReviewSource(const CExcelImportData& data) : m_data(data) {}
    int RowCount() const override { return m_data.GetRowCount(); }
    ReviewRow Row(int index) const override;
    int CoUser() const override { return m_data.userKey; }
    QString HistoryPath() const override { return m_data.GetFileName(); }
    bool KnowsAccountKey() const override { return true; }

    static double RowAmount(const StatementAmount& expense, const StatementAmount& income,
                            QString* badText = nullptr);

private:
    const CExcelImportData& m_data;
};

// The entries fetched from the phone for one co-user. Category and account
// texts are trimmed of blanks and line breaks; the category must match a
// whole text (the memo is tried next, against words too). A date is read
// from the text the phone sent ("y-m-d") once, here (ReadEntryDate).
class MobileReviewSource : public IReviewSource {
public:
    MobileReviewSource(const std::vector<_tagMobileEntry>& entries, int coUser)
        : m_entries(entries), m_coUser(coUser)
    {
    }
    int RowCount() const override { return int(m_entries.size()); }
    ReviewRow Row(int index) const override;
    int CoUser() const override { return m_coUser; }
    int LargestIndex() const override;
    bool KnowsAccountKey() const override { return false; }

private:
    const std::vector<_tagMobileEntry>& m_entries;
    int m_coUser;
};

// The day a date text sent by the phone names: "year-month-day", each part
// a decimal number (blanks around it allowed), exactly three parts, a real
// calendar day from year 1 on; invalid otherwise.
QDate ReadEntryDate(const QString& text);

// The key of a workbook in "import_history.ini": the path in lower case, the
// name after its last "/", the SHA-256 digest of that name's UTF-16LE code
// units in Base64 without "=" (43 characters).
QString ImportHistoryKey(const QString& path);
// Whether the workbook was recorded before, and recording it.
bool WasImportedBefore(const QString& path);
bool RecordImport(const QString& path);

} // namespace sorami::screens
