/*
 * Keeps scheduled transactions and instalment plans in t_auto and turns due ones into stored
 * transactions. A row holds a template text, a cycle (x, y), the next due date and a count: below
 * 0 it runs without end, 0 is paused, above 0 is the number of payments left. The nominal date
 * follows the cycle alone, while the due date may be moved off holidays; stepping goes from
 * nominal to nominal so that shifts do not add up. EnterDueRows calls EnterDue for each entry,
 * which finds the next date, stores the transaction and lets AdvanceNext move, count down or
 * delete the row, within a transaction.
 */
#include "DB/AutoDao.h"

#include "DB/DaoUtil.h"
#include "DB/InputDao.h"
#include "DB/SMDao.h"
#include "core/AppServices.h"
#include "core/Utility.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// Line feeds separate the fields of a template, so a break inside a title or memo would shift the
// fields after it. The pair "\r\n" goes first; otherwise it would turn into two spaces.
QString OneLine(QString text)
{
    text.replace(u"\r\n"_s, u" "_s);
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return text;
}

} // namespace

namespace AutoDao {

// The fields are title, memo, item, money, to, from and property, one per line, and readers depend
// on this order. The money is written in fixed notation with six decimals, so 500 becomes
// "500.000000" and a large amount does not get an exponent.
QString PackTemplate(const QString& title, const _tagTransfer& t)
{
    return OneLine(title) + QLatin1Char('\n') + OneLine(t.memo) + QLatin1Char('\n') + QString::number(t.item)
        + QLatin1Char('\n') + QString::number(t.money, 'f', 6) + QLatin1Char('\n') + QString::number(t.to)
        + QLatin1Char('\n') + QString::number(t.from) + QLatin1Char('\n') + QString::number(t.property);
}

QString TemplateTitle(const QString& datas)
{
    const qsizetype lf = datas.indexOf(QLatin1Char('\n'));
    // A text without a line feed has no title field and gives an empty title, not the whole text.
    return lf < 0 ? QString() : datas.left(lf);
}

// x picks the kind of cycle. 0 means every y days, 1 to 99 that many months with y as the day, and
// 101 to 199 means x - 100 weeks with y as the weekday, Sunday being 0. So (0, 10) is every ten
// days and (102, 1) is two weeks on, then forward to a Monday. x = 100 is refused, as it would be
// zero weeks.
bool IsValidCycle(int x, int y)
{
    if (x == 0)
        return y > 0;
    if (x >= 1 && x <= 99)
        return y >= 0 && y <= 31;
    if (x >= 101 && x <= 199)
        return y >= 0 && y <= 6;
    return false;
}

QString InstalmentProgress(int months, int count, const QString& total, const QString& rate)
{
    // count is the number of payments left, this one included: 12 months with 11 left is payment
    // 12 - 11 + 1 = 2, shown as 2/12. The two texts go in with one arg call, so a percent sign in
    // them is not replaced again.
    return u"%1/%2개월 %3 %4%"_s.arg(months - count + 1).arg(months).arg(total, rate);
}

} // namespace AutoDao

namespace {

const QString kSource = u".\\DB\\AutoDao"_s;

// The next date as stored: "YYYY-MM-DD" (a quoted SQL literal is taken too).
QString PlainDate(const QString& text)
{
    if (text.size() >= 2 && text.startsWith(QLatin1Char('\'')) && text.endsWith(QLatin1Char('\'')))
        return text.mid(1, text.size() - 2);
    return text;
}

// a_a2 of a scheduled row: the nominal date as yyyymmdd, -1 when it is the
// due date itself.
int NominalNumber(const _tagAuto& a)
{
    // A nominal date of 2024-05-05 with a due date of 2024-05-03 is stored as 20240505. An
    // unreadable nominal date also gives -1, and the row then counts from its due date.
    const QDate n = sorami::ParseDate(PlainDate(a.nominal));
    if (!n.isValid() || PlainDate(a.nominal) == PlainDate(a.next))
        return -1;
    return n.year() * 10000 + n.month() * 100 + n.day();
}

QString NominalText(int number)
{
    // Covers the -1 that NominalNumber stores as well as 0; the empty text tells callers to use
    // the due date.
    if (number <= 0)
        return QString();
    const QDate d(number / 10000, number / 100 % 100, number % 100);
    return sorami::FormatStoredDate(d);
}

// Reads a row; false when there is none. Throws SqlException.
bool ReadAuto(int key, _tagAuto& a, QString* sqlOut)
{
    const QString sql = u"select a_key, a_datas, date(a_next), a_x, a_y, a_type, a_hori, a_count, a_a2, "
                                       "a_mode from t_auto where a_key=?1"_s;
    // Handed out before the query runs, so a caller that catches the exception can still name the
    // statement.
    if (sqlOut)
        *sqlOut = sql;
    SqlQuery q = ExecQuery(sql, {key});
    if (q.eof())
        return false;
    a.key = q.getIntField(0, 0);
    a.datas = q.getStringField(1);
    a.next = q.getStringField(2);
    a.x = q.getIntField(3, 0);
    a.y = q.getIntField(4, 0);
    a.type = q.getIntField(5, 0);
    a.hori = q.getIntField(6, 0);
    a.count = q.getIntField(7, 0);
    a.paused = a.count == 0;
    // a_a2 is taken as a nominal date only in rows of mode 0; for instalment rows the text stays
    // empty and EnterDue starts from the due date.
    a.nominal = q.getIntField(9, 0) == 0 ? NominalText(q.getIntField(8, -1)) : QString();
    return true;
}

} // namespace

namespace AutoDao {

QDate ShiftForHoliday(const QDate& nominal, int hori)
{
    QDate d = nominal;
    // A hori of 0 or less means no shift. Other values go on as the mode of NextBusinessDay, so 2
    // moves backwards and the rest forwards.
    if (hori > 0 && d.isValid())
        sorami::NextBusinessDay(d, hori);
    return d;
}

void CalcNextDate(QDate& date, bool dayOrMonth, int x, int y, int hori, _tagAuto* out)
{
    // nominal keeps the date the cycle gives, and date takes the shifted one. From 2024-05-01 with
    // x = 0, y = 4 and hori = 2, nominal is Sunday 2024-05-05 and date goes back over Saturday to
    // Friday 2024-05-03.
    QDate nominal = date;
    if (dayOrMonth) {
        if (x == 0 && y > 0)
            nominal = date.addDays(y);
        else if (x > 0)
            sorami::AddMonths(nominal, x, y);
        date = ShiftForHoliday(nominal, hori);
    } else {
        // Weekly: x weeks on, then forward to weekday y. A weekday outside
        // 0-6 leaves the date (the stepping must end).
        if (y >= 0 && y <= 6 && x >= 0) {
            // With x = 1 and y = 1, Wednesday 2024-05-01 goes to 2024-05-08 and then forward to
            // Monday 2024-05-13. Qt numbers Sunday as 7, which % 7 turns into 0. The holiday shift
            // is not applied to weekly cycles.
            nominal = date.addDays(7LL * x);
            while (nominal.isValid() && nominal.dayOfWeek() % 7 != y)
                nominal = nominal.addDays(1);
        }
        date = nominal;
    }
    // Weekly cycles get their 100 added back here, so out holds x in its stored form. The key of
    // -1 marks a record without a row.
    if (out) {
        out->hori = hori;
        out->key = -1;
        out->next = sorami::FormatStoredDate(date);
        out->nominal = sorami::FormatStoredDate(nominal);
        out->x = dayOrMonth ? x : x + 100;
        out->y = y;
    }
}

// Undoes the stored form of x, makes one step and returns the unshifted date, which the caller
// passes in again for the next step. The shifted date goes out through due. Weekly cycles pass
// hori 0.
QDate NextNominal(const QDate& nominal, int x, int y, int hori, QDate* due)
{
    QDate d = nominal;
    _tagAuto a;
    if (x >= 100)
        CalcNextDate(d, false, x - 100, y, 0, &a);
    else
        CalcNextDate(d, true, x, y, hori, &a);
    if (due)
        *due = d;
    return sorami::ParseDate(a.nominal);
}

bool InsertAuto(_tagAuto& a, int order)
{
    const QString next = PlainDate(a.next);
    // Checked before the write, because a row with an unusable cycle or date could not be moved on
    // by EnterDue later.
    if (!IsValidCycle(a.x, a.y) || !sorami::ParseDate(next).isValid())
        return false;
    int key = 0;
    if (!ExecDML(u"insert into t_auto (a_mode, a_type, a_datas, a_x, a_y, a_next, a_hori, a_count, "
                                "a_order, a_a2) values (0, ?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)"_s,
            {a.type, a.datas, a.x, a.y, next, a.hori, a.paused ? 0 : -1, order, NominalNumber(a)}, key))
        return false;
    a.key = key;
    AnnounceDataChange(DataKind::Scheduled, key, ChangeOp::Inserted);
    return true;
}

bool UpdateAuto(int key, const _tagAuto& a, const QString& datas)
{
    const QString next = PlainDate(a.next);
    if (!IsValidCycle(a.x, a.y) || !sorami::ParseDate(next).isValid())
        return false;
    // The template comes from the datas argument, not from a.datas. a_count becomes 0 or -1, so a
    // count of remaining payments would be lost; the function fits rows of mode 0, not instalment
    // plans.
    return Announced(ExecDML(u"update t_auto set a_type=?1, a_next=?2, a_x=?3, a_y=?4, a_hori=?5, "
                                            "a_datas=?6, a_count=?7, a_a2=?8 where a_key=?9"_s,
                             {a.type, next, a.x, a.y, a.hori, datas, a.paused ? 0 : -1, NominalNumber(a), key}),
                     DataKind::Scheduled, key, ChangeOp::Updated);
}

bool DeleteAuto(int key)
{
    return Announced(ExecDML(u"delete from t_auto where a_key=?1"_s, SqlParams { key }),
                     DataKind::Scheduled, key, ChangeOp::Deleted);
}

bool UpdateOrder(const std::vector<int>& keys)
{
    const QString sql = u"update t_auto set a_order=?1 where a_key=?2"_s;
    try {
        WriteOrder(sql, keys);
        AnnounceDataChange(DataKind::Scheduled, kManyRows, ChangeOp::Updated);
    } catch (const SqlException& e) {
        SendDbErrorReport(kSource, __LINE__, u"%1\n\n%2"_s.arg(sql, e.errorMessage()));
        ShowDeveloperBox(kSource, __LINE__, "AutoDao::UpdateOrder",
            u"\n\n%1\n\n%2%3"_s.arg(sql, e.errorMessage(), GetDB()->GetMissingFileHint()));
        return false;
    }
    return true;
}

namespace {

// Reads rows of the scheduled, installment or due list; key >= 0: only the
// row of that key.
bool ReadAutoListRows(bool instalments, bool due, int key, std::vector<AutoListRow>& out)
{
    QString sql = u"select a_key, a_datas, date(a_next), a_x, a_y, a_type, a_count, a_a1, a_s2, a_s1, "
                  u"a_order, a_mode from t_auto "_s;
    SqlParams params;
    // The due list takes both modes and does not look at instalments. Dates are compared as text,
    // which works because YYYY-MM-DD sorts in date order. Paused rows have a_count 0 and drop out.
    if (due) {
        sql += u"where a_next<=?1 and a_count<>0"_s;
        params.emplace_back(sorami::FormatStoredDate(sorami::Today()));
    } else if (instalments) {
        sql += u"where a_mode=1 and a_count>0"_s;
    } else {
        sql += u"where a_mode=0"_s;
    }
    if (key >= 0) {
        // The number follows the parameters already there: ?2 in the due list, where ?1 is today,
        // and ?1 in the other two lists.
        sql += u" and a_key=?%1"_s.arg(params.size() + 1);
        params.emplace_back(key);
    }
    sql += due ? u" order by a_order, a_mode, a_key"_s : u" order by a_order, a_key"_s;
    return ReadRows(kSource, __LINE__, sql, params, [&](const SqlQuery& q) {
        AutoListRow r;
        r.key = q.getIntField(0, 0);
        const QString datas = q.getStringField(1);
        r.next = q.getStringField(2);
        const QDate next = sorami::ParseDate(r.next);
        r.day = next.isValid() ? int(next.toJulianDay()) : 0;
        r.x = q.getIntField(3, 0);
        r.y = q.getIntField(4, 0);
        r.type = q.getIntField(5, 0);
        const int count = q.getIntField(6, 0);
        r.order = q.getIntField(10, 0);
        r.mode = q.getIntField(11, 0);
        InputDao::ParseDatas(datas, r.transfer);
        r.title = TemplateTitle(datas);
        // The due list mixes both modes, so there a count above 0 marks an instalment; the other
        // lists hold one mode each.
        r.instalment = due ? count > 0 : instalments;
        if (r.instalment) {
            const int months = q.getIntField(7, 0);
            const QString total = q.getStringField(8);
            const QString rate = q.getStringField(9);
            r.progress = InstalmentProgress(months, count, total, rate);
            // The payment for this month replaces the template's amount and the progress is added
            // to the memo. The template is then packed again, so that r.datas carries these values
            // when the row is entered. The stored a_datas does not change.
            r.transfer.money =
                sorami::InstalmentPayment(r.transfer.money, sorami::ParseDouble(total), months, count, rate);
            r.transfer.memo += u"("_s + r.progress + u")"_s;
            r.datas = PackTemplate(r.title, r.transfer);
        } else {
            r.datas = datas;
        }
        r.money = r.transfer.money;
        out.push_back(std::move(r));
    });
}

} // namespace

bool LoadAutoList(bool instalments, bool due, std::vector<AutoListRow>& out)
{
    return ReadAutoListRows(instalments, due, -1, out);
}

bool LoadAutoListRow(bool instalments, bool due, int key, AutoListRow& out, bool& shown)
{
    std::vector<AutoListRow> rows;
    shown = false;
    // A negative key has to be refused here, as ReadAutoListRows would take it as no filter and
    // the first row of the whole list would come back. True with shown false means the query
    // worked but the row is not in this list.
    if (key < 0 || !ReadAutoListRows(instalments, due, key, rows))
        return false;
    if (!rows.empty()) {
        out = std::move(rows.front());
        shown = true;
    }
    return true;
}

bool AnyDue()
{
    // A failing query leaves this false, the same as no due rows.
    bool any = false;
    ReadFirstRow(kSource, __LINE__, u"select 1 from t_auto where a_next<=?1 and a_count<>0 limit 1"_s,
                 {sorami::FormatStoredDate(sorami::Today())}, [&](const SqlQuery&) { any = true; });
    return any;
}

bool GetAuto(int key, _tagAuto& a, _tagTransfer& t)
{
    QString sql;
    try {
        // Read into a copy, so that a missing row or an error leaves the caller's record as it
        // was.
        _tagAuto r = a;
        if (!ReadAuto(key, r, &sql))
            return false;
        a = r;
    } catch (const SqlException& e) {
        ReportDbQueryError(kSource, __LINE__, sql, e);
        return false;
    }
    InputDao::ParseDatas(a.datas, t);
    return true;
}

bool AdvanceNext(int key, const QDate& next, const QDate& nominal)
{
    if (!next.isValid())
        return false;
    QString sql;
    return RunWriteTransaction(kSource, __LINE__, "AutoDao::AdvanceNext", sql, [&] {
        _tagAuto a;
        if (!ReadAuto(key, a, &sql))
            return false;
        SqlDB& db = GetDB()->Connection();
        // A count of 0 or -1 has nothing to count down, so just the dates move, and a paused row
        // stays paused. At 1 this was the last payment and the row is deleted. Otherwise the count
        // drops by one, say from 11 to 10, and a_a2 is left alone.
        if (a.count < 1) {
            const int n = nominal.isValid() && nominal != next
                ? nominal.year() * 10000 + nominal.month() * 100 + nominal.day()
                : -1;
            sql = u"update t_auto set a_next=?1, a_a2=?2 where a_key=?3"_s;
            db.execDML(sql, {sorami::FormatStoredDate(next), n, key});
            AnnounceDataChange(DataKind::Scheduled, key, ChangeOp::Updated);
        } else if (a.count == 1) {
            sql = u"delete from t_auto where a_key=?1"_s;
            db.execDML(sql, {key});
            AnnounceDataChange(DataKind::Scheduled, key, ChangeOp::Deleted);
        } else {
            sql = u"update t_auto set a_next=?1, a_count=?2 where a_key=?3"_s;
            db.execDML(sql, {sorami::FormatStoredDate(next), a.count - 1, key});
            AnnounceDataChange(DataKind::Scheduled, key, ChangeOp::Updated);
        }
        return true;
    });
}

bool EnterDue(int key, _tagTransfer& t, bool evenPaused)
{
    // Kept to give the caller back its own values on a failure after InsertTransfer, which can
    // change t.
    const _tagTransfer original = t;
    QString sql;
    try {
        DbTransaction tx;
        _tagAuto a;
        // A paused row is entered only when evenPaused is set. Each early return leaves the
        // transaction uncommitted, so nothing is stored.
        if (!ReadAuto(key, a, &sql) || (a.count == 0 && !evenPaused) || !IsValidCycle(a.x, a.y))
            return false;
        const QDate current = sorami::ParseDate(a.next);
        if (!current.isValid())
            return false;
        QDate nominal = a.nominal.isEmpty() ? current : sorami::ParseDate(a.nominal);
        if (!nominal.isValid())
            nominal = current;
        // Step from the nominal date until the due date has moved on; a row
        // that a holiday shifted back can thus neither stick nor repeat.
        QDate due;
        // For a daily row with hori 2, due on Friday 2024-07-05, the nominal dates Saturday and
        // Sunday both shift back to that Friday; the third step reaches Monday 2024-07-08 and ends
        // the loop. The limit of 1000 stops a cycle that does not get past the current date, and
        // the test below then refuses it.
        for (int i = 0; i < 1000; ++i) {
            nominal = NextNominal(nominal, a.x, a.y, a.hori, &due);
            if (!nominal.isValid() || due > current)
                break;
        }
        if (!due.isValid() || due <= current)
            return false;
        // The transaction and the new date are committed together. If one were stored without the
        // other, the same period could be entered twice or be skipped.
        if (!TransferDao::InsertTransfer(t)) {
            t = original;
            return false;
        }
        if (!AdvanceNext(key, due, nominal)) {
            t = original;
            return false;
        }
        tx.commit();
    } catch (const SqlException& e) {
        t = original;
        ReportDbWriteError(kSource, __LINE__, "AutoDao::EnterDue", sql, e);
        return false;
    }
    return true;
}

int EnterDueRows(std::vector<DueEntry>& rows)
{
    for (DueEntry& r : rows)
        r.entered = false;
    QString sql;
    int entered = 0;
    try {
        DbTransaction tx;
        for (DueEntry& r : rows) {
            _tagAuto a;
            // A row that is gone or has an unreadable date is passed over and keeps entered false;
            // the others still go in.
            if (!ReadAuto(r.key, a, &sql))
                continue;
            const QDate date = sorami::ParseDate(a.next);
            if (!date.isValid())
                continue;
            _tagTransfer t;
            InputDao::ParseDatas(r.datas, t);
            // Type and date come from the stored row, the remaining fields from the entry's
            // template. The date is the due date, not today, so late entries are booked on the day
            // they were due.
            t.type = a.type;
            t.year = date.year();
            t.month = date.month();
            t.day = date.day();
            // Enters one period. A row three periods behind needs three entries, and since the row
            // is read again each time, each one gets its own date.
            r.entered = EnterDue(r.key, t);
            if (r.entered)
                ++entered;
        }
        sql = u"COMMIT"_s;
        tx.commit();
    } catch (const SqlException& e) {
        // Without the commit nothing was stored, so flags set during the loop are taken back and
        // the count is 0.
        for (DueEntry& r : rows)
            r.entered = false;
        ReportDbWriteError(kSource, __LINE__, "AutoDao::EnterDueRows", sql, e);
        return 0;
    }
    return entered;
}

bool InsertInstalment(const _tagTransfer& purchase, const QString& title, double monthly, double total)
{
    QDate date(purchase.year, purchase.month, purchase.day);
    // The purchase must already be stored, because its key goes into a_halbukey. Fewer than two
    // instalments leave nothing to schedule.
    if (!date.isValid() || purchase.halbu < 2 || purchase.key < 0)
        return false;
    _tagTransfer tmpl = purchase;
    tmpl.memo = title;
    tmpl.money = monthly;
    const QString datas = PackTemplate(title, tmpl);
    CalcNextDate(date, true, 1, purchase.day, 0, nullptr);
    int key = 0;
    // The purchase counts as the first payment, so a_count starts at halbu - 1. For 12 instalments
    // a_a1 is 12 and a_count 11, and the list first shows 2/12. The total is stored as formatted
    // text, which the list reads back through ParseDouble.
    if (!ExecDML(u"insert into t_auto (a_mode, a_type, a_datas, a_x, a_y, a_next, a_hori, a_a1, "
                                "a_count, a_halbukey, a_s1, a_s2) values (1, 1, ?1, 1, ?2, ?3, 0, ?4, ?5, ?6, ?7, ?8)"_s,
            {datas, purchase.day, sorami::FormatStoredDate(date), purchase.halbu, purchase.halbu - 1, purchase.key,
                purchase.halburate, sorami::FormatMoney(total)},
            key))
        return false;
    AnnounceDataChange(DataKind::Scheduled, key, ChangeOp::Inserted);
    return true;
}

bool InsertInstalmentPurchase(_tagTransfer& t, const QString& title, double monthly, double total)
{
    const _tagTransfer original = t;
    try {
        DbTransaction tx;
        // The purchase goes first, since InsertInstalment stores the key of t and refuses a
        // negative one. The || skips the plan when the purchase fails.
        if (!TransferDao::InsertTransfer(t) || !InsertInstalment(t, title, monthly, total)) {
            t = original;
            return false; // tx rolls back
        }
        tx.commit();
    } catch (const SqlException& e) {
        t = original;
        ReportDbWriteError(kSource, __LINE__, "AutoDao::InsertInstalmentPurchase", u"COMMIT"_s, e);
        return false;
    }
    return true;
}

} // namespace AutoDao
