/*
 * Turns statement rows and phone entries into one ReviewRow shape, so that a review can treat both
 * alike, and remembers which workbooks were imported. Both Row methods build the row afresh from
 * data the source only refers to, so that data must outlive the source. Unreadable values are
 * carried along as an invalid day or a NaN amount instead of stopping the conversion. The history
 * functions share one key per workbook name, so a recorded import is found again.
 */
#include "screens/entry/OutgoingsSource.h"

#include "core/DataFolder.h"
#include "core/Settings.h"
#include "core/Utility.h"

#include <QCryptographicHash>

#include <limits>
#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace sorami::screens {

namespace {

// Tabs and blanks inside the text stay. For a text of blanks only, b reaches e and the result is
// empty.
QString TrimBlanks(const QString& text)
{
    qsizetype b = 0, e = text.size();
    const auto blank = [](QChar c) { return c == u' ' || c == u'\r' || c == u'\n'; };
    while (b < e && blank(text[b]))
        ++b;
    while (e > b && blank(text[e - 1]))
        --e;
    return text.mid(b, e - b);
}

QString HistoryFile() { return GetDataFilePath(u"import_history.ini"_s); }

} // namespace

double ExcelReviewSource::RowAmount(const StatementAmount& expense, const StatementAmount& income, QString* badText)
{
    // A number too large for a double stays huge, for the amount rule to
    // refuse when the rows are saved; a text that holds no number is NaN.
    const auto noNumber = [badText](const StatementAmount& a) {
        if (badText)
            *badText = a.text;
        return std::numeric_limits<double>::quiet_NaN();
    };
    // The order matters: an expense without a number ends the search even when the income is good,
    // while a non-zero expense hides whatever the income holds. Expense 0 with income 500 gives
    // -500.
    if (expense.IsNoNumber())
        return noNumber(expense);
    if (expense.value != 0)
        return expense.value;
    if (income.IsNoNumber())
        return noNumber(income);
    if (income.value != 0)
        return -income.value;
    return 0;
}

ReviewRow ExcelReviewSource::Row(int index) const
{
    const StatementRow s = m_data.GetRow(index);
    ReviewRow r;
    r.day = s.date;
    r.date = s.date.isValid() ? FormatDate(s.date) : QString();
    r.memo = s.memo;
    r.amount = RowAmount(s.expense, s.income, &r.amountText);
    r.category = s.item;
    r.categoryTextsOnly = false;
    r.accountKey = m_data.accountKey;
    return r;
}

QDate ReadEntryDate(const QString& text)
{
    const QStringList parts = text.split(u'-');
    if (parts.size() != 3)
        return {};
    int numbers[3] = {};
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        numbers[i] = parts[i].trimmed().toInt(&ok);
        if (!ok)
            return {};
    }
    // QDate by itself accepts years before 1, hence the separate test.
    if (numbers[0] < 1 || !QDate::isValid(numbers[0], numbers[1], numbers[2]))
        return {};
    return QDate(numbers[0], numbers[1], numbers[2]);
}

ReviewRow MobileReviewSource::Row(int index) const
{
    const _tagMobileEntry& e = m_entries[size_t(index)];
    ReviewRow r;
    r.date = e.date;
    r.day = ReadEntryDate(e.date);
    r.memo = e.memo;
    r.amount = e.money;
    r.category = TrimBlanks(e.item);
    r.categoryTextsOnly = true;
    r.accountName = TrimBlanks(e.account);
    return r;
}

int MobileReviewSource::LargestIndex() const
{
    // Starting at 0 means an empty list gives 0, not the -1 of sources without indexes.
    int largest = 0;
    for (const _tagMobileEntry& e : m_entries)
        largest = std::max(largest, e.index);
    return largest;
}

QString ImportHistoryKey(const QString& path)
{
    QString name = path.toLower();
    // Folders don't count: "/a/May.xlsx" and "/b/may.xlsx" get the same key.
    const qsizetype slash = name.lastIndexOf(u'/');
    if (slash >= 0)
        name = name.mid(slash + 1);
    QByteArray utf16le;
    utf16le.reserve(name.size() * 2);
    // Low byte first by hand, so the key doesn't depend on the machine's byte order.
    for (const QChar c : name) {
        utf16le.append(char(c.unicode() & 0xFF));
        utf16le.append(char(c.unicode() >> 8));
    }
    QString key = QString::fromLatin1(QCryptographicHash::hash(utf16le, QCryptographicHash::Sha256).toBase64());
    key.remove(u'=');
    return key;
}

bool WasImportedBefore(const QString& path)
{
    return GetIniIntFromFile(u"main"_s, ImportHistoryKey(path), 0, HistoryFile()) != 0;
}

bool RecordImport(const QString& path)
{
    return WriteIniIntToFile(u"main"_s, ImportHistoryKey(path), 1, HistoryFile());
}

} // namespace sorami::screens
