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

// A statement cell that stands for no amount: blank, or dashes only.
bool IsNoAmount(const QString& text)
{
    for (const QChar c : text)
        if (!c.isSpace() && c != u'-' && c != u'\u2013' && c != u'\u2014' && c != u'\u2212')
            return false;
    return true;
}

} // namespace

double ExcelReviewSource::RowAmount(const QString& expense, const QString& income, QString* badText)
{
    // A number too large for a double stays huge, for the amount rule to
    // refuse when the rows are saved; a text that holds no number is NaN.
    const auto read = [badText](const QString& text, double& value) {
        value = 0;
        if (IsNoAmount(text))
            return true;
        if (const std::optional<double> v = ParseLeadingNumberSaturating(text)) {
            value = *v;
            return true;
        }
        if (badText)
            *badText = text;
        return false;
    };
    double spent = 0, earned = 0;
    if (!read(expense, spent))
        return std::numeric_limits<double>::quiet_NaN();
    if (spent != 0)
        return spent;
    if (!read(income, earned))
        return std::numeric_limits<double>::quiet_NaN();
    if (earned != 0)
        return -earned;
    return 0;
}

ReviewRow ExcelReviewSource::Row(int index) const
{
    ReviewRow r;
    QString expense, income;
    m_data.GetRow(index, r.date, r.memo, expense, income, r.category);
    r.amount = RowAmount(expense, income, &r.amountText);
    r.categoryTextsOnly = false;
    r.accountKey = m_data.accountKey;
    return r;
}

ReviewRow MobileReviewSource::Row(int index) const
{
    const _tagMobileEntry& e = m_entries[size_t(index)];
    ReviewRow r;
    r.date = e.date;
    r.memo = e.memo;
    r.amount = e.money;
    r.category = TrimBlanks(e.item);
    r.categoryTextsOnly = true;
    r.accountName = TrimBlanks(e.account);
    return r;
}

int MobileReviewSource::LargestIndex() const
{
    int largest = 0;
    for (const _tagMobileEntry& e : m_entries)
        largest = std::max(largest, e.index);
    return largest;
}

QString ImportHistoryKey(const QString& path)
{
    QString name = path.toLower();
    const qsizetype slash = name.lastIndexOf(u'/');
    if (slash >= 0)
        name = name.mid(slash + 1);
    QByteArray utf16le;
    utf16le.reserve(name.size() * 2);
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
