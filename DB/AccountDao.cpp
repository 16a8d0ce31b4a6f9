#include "DB/AccountDao.h"

#include "DB/DaoUtil.h"
#include "DB/FreshKey.h"
#include "DB/SMDao.h"
#include "core/AppServices.h"
#include "core/Utility.h"

#include <cmath>

namespace {

const QString kSource = QStringLiteral(".\\DB\\AccountDao");

// Amounts are stored as their six-decimal form.
double Money6(double v)
{
    return QString::number(v, 'f', 6).toDouble();
}

bool Finite(const _tagAccount& a)
{
    return std::isfinite(a.money) && std::isfinite(a.valuemoney) && std::isfinite(a.money_month)
        && std::isfinite(a.money_plus);
}

SqlParams RecordParams(const _tagAccount& a)
{
    return {a.kind, a.name, a.number, Money6(a.money), Money6(a.valuemoney), a.rate, a.month, a.outday,
            Money6(a.money_month), Money6(a.money_plus), a.transday, a.memo};
}

void Box(const QString& text)
{
    GetDB()->ShowBox(text, QStringLiteral("소라미2"), sorami::MB_OK | sorami::MB_ICONERROR);
}

double SumOf(const QString& sql)
{
    QString text;
    if (!QueryScalarText(sql, text, true))
        return 0;
    return text.toDouble();  // NULL (no rows) reads as 0
}

// Every column of an account, in the order ReadAccountRow reads them.
const QString kAccountColumns = QStringLiteral(
    "select a_key, a_kind, a_name, a_number, a_money, a_valuemoney, a_rate, a_month, a_outday, "
    "a_money_month, a_money_plus, a_transday, a_memo, a_order from t_account");

_tagAccount ReadAccountRow(const SqlQuery& q)
{
    _tagAccount a;
    a.key = q.getIntField(0);
    a.kind = q.getIntField(1);
    a.name = q.getStringField(2, QString());
    a.number = q.getStringField(3, QString());
    a.money = q.getFloatField(4);
    a.valuemoney = q.getFloatField(5);
    a.rate = q.getStringField(6, QString());
    a.month = q.getStringField(7, QString());
    a.outday = q.getStringField(8, QString());
    a.money_month = q.getFloatField(9);
    a.money_plus = q.getFloatField(10);
    a.transday = q.getIntField(11);
    a.memo = q.getStringField(12, QString());
    a.order = q.getIntField(13);
    return a;
}

} // namespace

namespace AccountDao {

bool AddMoney(int key, double amount)
{
    if (key == -1)
        return true;
    if (!std::isfinite(amount))
        return false;
    return ExecDML(QStringLiteral("update t_account set a_money = a_money + ?1 where a_key=?2"),
                   {Money6(amount), key});
}

bool AddMoneyAndValuation(int key, double amount)
{
    if (!std::isfinite(amount))
        return false;
    return ExecDML(QStringLiteral("update t_account set a_money = a_money + ?1, "
                                  "a_valuemoney = a_valuemoney + ?1 where a_key=?2"),
                   {Money6(amount), key});
}

bool HasValuation(int key)
{
    QString value;
    if (!QueryFirstRow(QStringLiteral("select a_valuemoney from t_account where a_key=?1"), {key}, &value, 1)) {
        Box(QStringLiteral("%1 [%2 Line]\n\n%3").arg(QStringLiteral("AccountDao")).arg(__LINE__)
                .arg(QStringLiteral("Account_Insert")));
        return false;
    }
    return value.toDouble() != 0.0;
}

int GetCheckAccount(int key)
{
    if (key < 0)
        return -1;
    QString value;
    if (!QueryFirstRow(QStringLiteral("select a_check from t_account where a_key=?1"), {key}, &value, 1))
        return -1;
    bool ok = false;
    const int bank = value.toInt(&ok);
    return ok ? bank : -1;
}

bool IsCreditCard(int key)
{
    if (key < 0)
        return false;
    QString value;
    if (!QueryFirstRow(QStringLiteral("select ifnull(at_type, 0) from t_account left join t_acctype "
                                      "on a_kind = at_key where a_key=?1"),
                       {key}, &value, 1)) {
        Box(QStringLiteral("Error 3"));
        return false;
    }
    return value.toInt() == 2;
}

bool SetCheckAccount(int key, int bankKey)
{
    return ExecDML(QStringLiteral("update t_account set a_check=?1 where a_key=?2"), {bankKey, key});
}

bool ClearCheckAccount(int key)
{
    return ExecDML(QStringLiteral("update t_account set a_check=-1 where a_check=?1"), SqlParams{key});
}

bool GetAccount(int key, _tagAccount& out)
{
    const QString sql = kAccountColumns + QStringLiteral(" where a_key=?1");
    out = _tagAccount();
    out.key = 0;
    out.kind = 0;
    out.transday = 0;
    try {
        SqlQuery q = ExecQuery(sql, {key});
        if (q.eof())
            return false;
        out = ReadAccountRow(q);
        return true;
    } catch (const SqlException& e) {
        ReportDbQueryError(kSource, __LINE__, sql, e);
        return false;
    }
}

bool InsertAccount(int& newKey, const _tagAccount& a)
{
    if (!Finite(a))
        return false;
    QString top;
    int order = 0;
    if (QueryScalarText(QStringLiteral("select max(a_order) from t_account"), top, true) && !top.isEmpty())
        order = top.toInt() + 1;
    SqlParams p = RecordParams(a);
    p.push_back(order);
    const qint64 key = FreshKey::NextOrNone(FreshKey::AccountSql());
    if (key > 0)
        p.emplace_back(key);
    else
        p.emplace_back();
    return ExecDML(QStringLiteral("insert into t_account (a_kind, a_name, a_number, a_money, a_valuemoney, "
                                  "a_rate, a_month, a_outday, a_money_month, a_money_plus, a_transday, a_memo, "
                                  "a_order, a_key) values (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14)"),
                   p, newKey);
}

bool UpdateAccount(int key, const _tagAccount& a)
{
    if (!Finite(a))
        return false;
    SqlParams p = RecordParams(a);
    p.push_back(key);
    return ExecDML(QStringLiteral("update t_account set a_kind=?1, a_name=?2, a_number=?3, a_money=?4, "
                                  "a_valuemoney=?5, a_rate=?6, a_month=?7, a_outday=?8, a_money_month=?9, "
                                  "a_money_plus=?10, a_transday=?11, a_memo=?12 where a_key=?13"),
                   p);
}

bool DeleteAccount(int key)
{
    return ExecDML(QStringLiteral("delete from t_account where a_key=?1"), SqlParams{key});
}

bool DeleteAccountWithLinks(int key)
{
    return ExecDMLAll(kSource, __LINE__, "AccountDao::DeleteAccountWithLinks",
                      {{QStringLiteral("delete from t_account where a_key=?1"), {key}},
                       {QStringLiteral("update t_account set a_check=-1 where a_check=?1"), {key}}});
}

bool SetVisible(int key, bool shown)
{
    return ExecDML(QStringLiteral("update t_account set a_visible=?1 where a_key=?2"), {shown ? 1 : 0, key});
}

bool UpdateAllOrder(const QList<int>& keys)
{
    const QString sql = QStringLiteral("update t_account set a_order=?1 where a_key=?2");
    try {
        WriteOrder(sql, keys);
        return true;
    } catch (const SqlException& e) {
        const QString hint = GetDB()->GetMissingFileHint();
        SendDbErrorReport(kSource, __LINE__,
                          QStringLiteral("%1\n\n%2%3").arg(QStringLiteral("UpdateAllOrder()"), e.errorMessage(), hint));
        ShowDeveloperBox(kSource, __LINE__, "AccountDao::UpdateAllOrder",
                         QStringLiteral("\n\n%1\n\n%2%3").arg(QStringLiteral("UpdateAllOrder()"), e.errorMessage(), hint));
        return false;
    }
}

bool LoadAllAccounts(std::vector<_tagAccount>& out)
{
    const QString sql = kAccountColumns + QStringLiteral(" where a_visible=1 and a_kind<>0 order by a_order, a_key");
    try {
        SqlQuery q = ExecQuery(sql);
        while (!q.eof()) {
            out.push_back(ReadAccountRow(q));
            q.nextRow();
        }
        return true;
    } catch (const SqlException& e) {
        ReportDbQueryError(kSource, __LINE__, sql, e);
        return false;
    }
}

int LoadAccountChoices(bool bankOnly, QList<AccountChoice>& out)
{
    const QString sql = QStringLiteral(
        "select a_key, at_name, a_name, a_money, ifnull(at_type, -1) from t_account "
        "left join t_acctype on a_kind = at_key "
        "where a_visible=1 and (at_type is null or at_type<>0) order by a_order, a_key");
    int read = 0;
    try {
        SqlQuery q = ExecQuery(sql);
        while (!q.eof()) {
            ++read;
            AccountChoice c;
            c.key = q.getIntField(0);
            c.kindName = q.getStringField(1, QString());
            c.name = q.getStringField(2, QString());
            c.balance = q.getFloatField(3);
            const int type = q.getIntField(4);
            c.typeCode = type < 0 ? 0 : type;
            if (!bankOnly || type == 4)
                out.append(c);
            q.nextRow();
        }
        return read;
    } catch (const SqlException& e) {
        ReportDbQueryError(kSource, __LINE__, sql, e);
        return 0;
    }
}

bool LoadAccountListRows(QList<AccountListRow>& out)
{
    const QString sql = QStringLiteral(
        "select a_key, at_name, a_name, a_money, a_valuemoney, a_rate, a_money_plus, a_number, "
        "a_money_month, a_memo from t_account left join t_acctype on a_kind = at_key "
        "where a_visible=1 order by a_order, a_key");
    try {
        SqlQuery q = ExecQuery(sql);
        while (!q.eof()) {
            AccountListRow r;
            r.key = q.getIntField(0);
            r.kindName = q.getStringField(1, QString());
            r.name = q.getStringField(2, QString());
            r.balance = q.getFloatField(3);
            r.valuation = q.getFloatField(4);
            r.rate = q.getStringField(5, QString());
            r.profit = q.getFloatField(6);
            r.number = q.getStringField(7, QString());
            r.monthly = q.getFloatField(8);
            r.memo = q.getStringField(9, QString());
            out.append(r);
            q.nextRow();
        }
        return true;
    } catch (const SqlException& e) {
        ReportDbQueryError(kSource, __LINE__, sql, e);
        return false;
    }
}

bool LoadHiddenAccounts(QList<HiddenAccount>& out)
{
    const QString sql =
        QStringLiteral("select a_key, a_name from t_account where a_visible=0 order by a_order, a_key");
    try {
        SqlQuery q = ExecQuery(sql);
        while (!q.eof()) {
            out.append({q.getIntField(0), q.getStringField(1, QString())});
            q.nextRow();
        }
        return true;
    } catch (const SqlException& e) {
        ReportDbQueryError(kSource, __LINE__, sql, e);
        return false;
    }
}

BalanceSummaryValues GetBalanceSummaryValues()
{
    BalanceSummaryValues v;
    v.capital = SumOf(QStringLiteral("select sum(a_money) from t_account where a_visible=1 and a_money>0"));
    v.debt = SumOf(QStringLiteral("select sum(a_money) from t_account where a_visible=1 and a_money<0"));
    v.valuation = SumOf(QStringLiteral(
        "select sum(case when a_valuemoney>0 then a_valuemoney else a_money end) from t_account "
        "where a_visible=1 and a_money>0"));
    v.longTerm = v.valuation + SumOf(QStringLiteral(
        "select sum(a_money_plus) from t_account where a_visible=1 and a_money>=0 and a_valuemoney<=0 "
        "and a_money_plus<>0"));
    v.net = v.valuation + v.debt;
    return v;
}

QString ChoiceText(const AccountChoice& c)
{
    return QStringLiteral("%1 > %2 (%3)").arg(c.kindName, c.name, sorami::FormatMoney(c.balance));
}

void GetBalanceSummary(QString texts[5])
{
    const BalanceSummaryValues v = GetBalanceSummaryValues();
    texts[0] = QStringLiteral("자본: ") + sorami::FormatMoney(v.capital);
    texts[1] = QStringLiteral("부채: ") + sorami::FormatMoney(v.debt);
    texts[2] = QStringLiteral("평가: ") + sorami::FormatMoney(v.valuation);
    texts[3] = QStringLiteral("장기: ") + sorami::FormatMoney(v.longTerm);
    texts[4] = QStringLiteral("실질: ") + sorami::FormatMoney(v.net);
}

} // namespace AccountDao
