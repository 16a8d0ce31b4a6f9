#include "DB/InputDao.h"

#include "DB/DaoUtil.h"
#include "DB/SMDao.h"
#include "core/AppServices.h"
#include "core/Utility.h"
#include "qpx/NumberText.h"

#include <charconv>
#include <climits>

using namespace Qt::Literals::StringLiterals;

namespace {

// The C runtime's integer conversion (leading blanks, optional sign, as many
// digits as there are, 0 when none), independent of the process locale.
QByteArray IntegerPrefix(const QString& text)
{
    const QByteArray s = text.toLatin1();
    int i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n' || s[i] == '\r' || s[i] == '\v' || s[i] == '\f'))
        ++i;
    QByteArray out;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        if (s[i] == '-')
            out += '-';
        ++i;
    }
    int digits = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
        out += s[i++];
        ++digits;
    }
    if (digits == 0)
        return QByteArray();
    return out;
}

int CInt(const QString& text)
{
    const QByteArray n = IntegerPrefix(text);
    if (n.isEmpty())
        return 0;
    long long v = 0;
    const auto r = std::from_chars(n.constData(), n.constData() + n.size(), v);
    if (r.ec == std::errc::result_out_of_range)
        return n.startsWith('-') ? INT_MIN : INT_MAX;
    if (v > INT_MAX)
        return INT_MAX;
    if (v < INT_MIN)
        return INT_MIN;
    return static_cast<int>(v);
}

// The amount line: the one reading of number texts (qpx/NumberText.h); a
// huge amount stays huge, for the amount rule to refuse; no number is 0.
double CDouble(const QString& text)
{
    qsizetype end = 0;
    double v = 0;
    return qpx::NumberValue(qpx::ScanNumber(text, end), v, true) ? v : 0;
}

} // namespace

namespace InputDao {

void ParseDatas(const QString& datas, _tagTransfer& t)
{
    QStringList lines = datas.split(QLatin1Char('\n'));
    if (lines.size() < 7)
        return;
    // A template written by an older program may hold line breaks in its
    // memo: the five numbers are always the last five lines, and what lies
    // between the title and them is the memo.
    QString memo = lines[1];
    if (lines.size() > 7) {
        const QStringList middle = lines.mid(1, lines.size() - 6);
        memo = middle.join(QLatin1Char('\n'));
        lines = QStringList { lines[0], memo } + lines.mid(lines.size() - 5);
    }
    if (!memo.isEmpty())
        t.memo = memo;
    if (lines[2] != u"-1"_s)
        t.item = CInt(lines[2]);
    const double amount = CDouble(lines[3]);
    if (amount != -1.0)
        t.money = amount;
    if (lines[4] != u"-1"_s)
        t.to = CInt(lines[4]);
    if (lines[5] != u"-1"_s)
        t.from = CInt(lines[5]);
    if (lines[6] != u"-1"_s)
        t.property = CInt(lines[6]);
}

} // namespace InputDao

namespace {
const QString kSource = u".\\DB\\InputDao"_s;

QString TitleOf(const QString& datas)
{
    const qsizetype lf = datas.indexOf(QLatin1Char('\n'));
    return lf < 0 ? QString() : datas.left(lf);
}
} // namespace

namespace InputDao {

bool InsertInput(int type, const QString& datas, int* newKey)
{
    int key = 0;
    if (!ExecDML(u"insert into t_inputs (i_datas, i_type) values (?1, ?2)"_s, {datas, type}, key))
        return false;
    if (newKey)
        *newKey = key;
    AnnounceDataChange(DataKind::MobileInput, key, ChangeOp::Inserted);
    return true;
}

bool UpdateDatas(int key, const QString& datas)
{
    return Announced(ExecDML(u"update t_inputs set i_datas=?1 where i_key=?2"_s, {datas, key}),
                     DataKind::MobileInput, key, ChangeOp::Updated);
}

bool DeleteInput(int key)
{
    return Announced(ExecDML(u"delete from t_inputs where i_key=?1"_s, SqlParams { key }),
                     DataKind::MobileInput, key, ChangeOp::Deleted);
}

bool GetDatas(int key, QString& datas)
{
    QString v;
    if (!QueryFirstRow(u"select i_datas from t_inputs where i_key=?1"_s, {key}, &v, 1))
        return false;
    datas = v;
    return true;
}

bool LoadInputList(int type, std::vector<InputListEntry>& out)
{
    const QString sql = u"select i_key, i_datas from t_inputs where i_type=?1 order by i_order"_s;
    bool any = false;
    int pos = 1;
    const bool ok = ReadRows(kSource, __LINE__, sql, {type}, [&](const SqlQuery& q) {
        InputListEntry e;
        e.key = q.getIntField(0, 0);
        e.title = TitleOf(q.getStringField(1));
        e.text = u"%1 %2"_s.arg(pos++, 2, 10, QLatin1Char('0')).arg(e.title);
        out.push_back(std::move(e));
        any = true;
    });
    return ok && any;
}

bool UpdateOrder(const std::vector<int>& keys)
{
    const QString sql = u"update t_inputs set i_order=?1 where i_key=?2"_s;
    try {
        WriteOrder(sql, keys);
        AnnounceDataChange(DataKind::MobileInput, kManyRows, ChangeOp::Updated);
    } catch (const SqlException& e) {
        ReportDbWriteError(kSource, __LINE__, "InputDao::UpdateOrder", sql, e);
        // Shown once no transaction is open any more (a caller may hold one).
        GetDB()->ShowBox(u"자주쓰는 거래정보 입력에 오류가 발생했습니다."_s, u"소라미2"_s,
            sorami::MB_OK);
        return false;
    }
    return true;
}

} // namespace InputDao
