#pragma once
// Scheduled transactions ("자동거래") and installment rows ("할부") of t_auto,
// and the 7-line template text in which t_auto and the favourite entries
// (InputDao) keep a transaction template.
//
// Cycle encoding (a_x, a_y):
//   a_x 0,       a_y days > 0 : every a_y days            "%d일 마다"
//   a_x 1..99,   a_y 1..31    : every a_x months on day a_y (clamped)
//   a_x 1..99,   a_y 0        : every a_x months on the last day
//   a_x 100+w,   a_y 0..6     : every w (1..99) weeks on that weekday
// A cycle that could never move its date on is refused.
//
// Holiday modes (a_hori): 0 none, 1 the next business day, 2 the previous
// one. The shifted date is what falls due (a_next); the cycle goes on from
// the nominal, unshifted date, which scheduled rows keep in a_a2 as the
// number yyyymmdd (-1: the same as a_next). So a shifted row neither sticks
// on one date nor books a date twice.

#include "DB/TransferDao.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <vector>

// One t_auto row in memory.
struct _tagAuto {
    int type = -1;
    QString datas;      // the template text (plain, as typed)
    QString next;       // next due date "YYYY-MM-DD" (a quoted SQL literal is accepted on writing)
    int key = -1;
    int x = 0;
    int y = 0;
    int hori = 0;
    bool paused = false;
    int count = -1;
    QString nominal;    // nominal (unshifted) next date "YYYY-MM-DD"; empty = next
};

// One row of the scheduled / installment / due lists.
struct AutoListRow {
    int key = -1;
    int type = -1;
    bool instalment = false;
    QString title;
    double money = 0;       // installments: the payment with its interest, rounded (InstalmentPayment)
    QString next;           // "YYYY-MM-DD"
    int day = 0;            // the next date's Julian day; 0 when the stored date is no day
    int x = 0, y = 0;       // the cycle as stored (see above)
    QString progress;       // installments: the progress text (InstalmentProgress)
    int order = 0;          // a_order, a_mode: the list's order, with the key
    int mode = 0;
    QString datas;          // the template (installments: re-packed)
    _tagTransfer transfer;  // the template parsed into a fresh record
};

namespace AutoDao {

// --- Pure rules -----------------------------------------------------------

// Packs title and transaction into the 7-line template
// "title\nmemo\nitem\namount(%f)\nto\nfrom\nproperty". Line breaks in title
// and memo become blanks, so they cannot shift the fields.
QString PackTemplate(const QString& title, const _tagTransfer& t);
// The title of a template text: its text before the first line feed.
QString TemplateTitle(const QString& datas);

// True when the stored cycle (a_x, a_y) moves a date on.
bool IsValidCycle(int x, int y);

// Moves date to the next occurrence of the cycle. dayOrMonth false: weekly,
// x is the number of weeks (without the 100) and y the weekday (0 Sunday ..
// 6 Saturday). Without holiday mode the date is both nominal and due date.
// With out: hori, key -1, next (the shifted date), nominal (the unshifted
// one), x (weekly: 100 + weeks) and y are written into it. A cycle that
// cannot move the date leaves it as it is.
void CalcNextDate(QDate& date, bool dayOrMonth, int x, int y, int hori, _tagAuto* out);
// The same from a stored cycle; returns the nominal date and sets due to the
// date shifted by the holiday mode.
QDate NextNominal(const QDate& nominal, int x, int y, int hori, QDate* due);
// Shifts a nominal date by the holiday mode (1 forward, 2 back).
QDate ShiftForHoliday(const QDate& nominal, int hori);

// "%d/%d개월 %s %s%%" of an installment row.
QString InstalmentProgress(int months, int count, const QString& total, const QString& rate);

// --- Database ---------------------------------------------------------------

// Inserts a scheduled row (mode 0) with the order; a.key receives the key.
// Refused (false, nothing written) when the cycle cannot advance.
bool InsertAuto(_tagAuto& a, int order);
// Rewrites a scheduled row (type, next date, cycle, holiday mode, template,
// count -1 or 0 when paused).
bool UpdateAuto(int key, const _tagAuto& a, const QString& datas);
bool DeleteAuto(int key);
// Stores the order of the scheduled list: keys[i] gets a_order i; all or
// nothing.
bool UpdateOrder(const std::vector<int>& keys);
// Lists rows: due (next date today or earlier, count not 0), else the
// installments (mode 1, count > 0), else the scheduled rows (mode 0).
// False after a failing query (rows read so far stay).
bool LoadAutoList(bool instalments, bool due, std::vector<AutoListRow>& out);
// The one row of the key as LoadAutoList would list it; shown: whether that
// list holds it (a deleted row, or one the list's filter leaves out, is not
// shown). False after a failing query.
bool LoadAutoListRow(bool instalments, bool due, int key, AutoListRow& out, bool& shown);
// Whether any row is due (what LoadAutoList lists with due set), without
// reading the rows. False also after a failing query (reported and shown).
bool AnyDue();
// Reads a row and parses its template into t. False when there is none.
bool GetAuto(int key, _tagAuto& a, _tagTransfer& t);
// Moves the row on to next (nominal: the unshifted date, or an invalid
// date when next is nominal): scheduled rows take the date, an installment
// counts down, and its last payment deletes it.
bool AdvanceNext(int key, const QDate& next, const QDate& nominal = QDate());
// Enters a due row: inserts the transaction t (which the caller filled
// from the row) and moves the row on by one cycle from its nominal date,
// in one savepoint. False, with nothing written, when anything fails.
// A paused row is refused unless evenPaused is set; then it is entered and
// moved on, and stays paused.
bool EnterDue(int key, _tagTransfer& t, bool evenPaused = false);

// One row of a due batch: the row's key and the template to enter it with
// (the listed one, or a text changed for this one entry).
struct DueEntry {
    int key = -1;
    QString datas;
    bool entered = false;   // set by EnterDueRows
};
// Enters the rows in order inside one transaction. Each row becomes a fresh
// transaction filled from its template, with the row's type, dated on the
// row's next date, entered as EnterDue does in a savepoint of its own: a
// row that fails is taken back whole and keeps its schedule, and the others
// go on. Returns how many were entered; 0, with every row taken back, when
// the batch cannot be begun or committed. Boxes of failed rows show after
// the commit.
int EnterDueRows(std::vector<DueEntry>& rows);
// Inserts the installment row of a card purchase stored as purchase (with
// its key): N - 1 payments remain, the first one month after the purchase.
bool InsertInstalment(const _tagTransfer& purchase, const QString& title, double monthly,
    double total);
// A card purchase in installments as one all-or-nothing step: the
// transaction t (with its fee row and postings, InsertTransfer) and its
// installment row (InsertInstalment with title, monthly and total). On
// success t is as InsertTransfer leaves it; on any failure nothing is
// written and t is unchanged.
bool InsertInstalmentPurchase(_tagTransfer& t, const QString& title, double monthly, double total);

} // namespace AutoDao
