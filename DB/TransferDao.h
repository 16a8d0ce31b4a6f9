#pragma once
// Transactions of a ledger file (t_transfer): writing them with their
// postings to the account balances, and the queries of the transaction
// list, the calendar, the day lists and the account ledger.
//
// Posting rules (every caller relies on them):
//  - an income posts +amount to the linked account of `to`, an expense
//    -(amount + fee) to the linked account of `from` (a check card posts to
//    the bank account it is linked to), on insert, update and delete alike;
//  - a transfer posts -(amount + fee) to the stored `from` and +amount to
//    the stored `to`, with no link rule;
//  - an account that carries a valuation has it moved together with its
//    balance, on every posting and every reversal;
//  - an update reverses the stored row by its own type and posts the new
//    row by its new type;
//  - every operation is one savepoint: it happens entirely or not at all.
// So a_money of every account = its opening balance + the sum of the
// effects (RowPostings) of the rows that name it.

#include "DB/LedgerCodes.h"

#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <vector>

// One transaction in memory, copied by value.
struct _tagTransfer {
    int key = -1;
    int year = 0;
    int month = 0;
    int day = 0;
    int item = -1;       // low category (t_low), -1 uncategorised
    QString memo;
    int from = -1;       // account the money leaves
    int to = -1;         // account the money enters
    double money = 0;
    int type = -1;       // TransferType (DB/LedgerCodes.h)
    int property = -1;   // TransferProperty (DB/LedgerCodes.h)
    int halbu = 0;       // installment months
    QString halburate;   // installment rate as typed
    double fee = 0;
    int card = 0;        // 1: expense paid with a credit card
    int user;            // co-user (t_users), the current co-user by default
    int col = -1;        // highlight palette index (read only by GetTransfer)

    _tagTransfer();
};

// The ten sums the transaction list adds up; the caller zeroes them.
struct TransListTotals {
    double income = 0;          // type 0 (excluded income included)
    double expense = 0;         // type 1 (every expense)
    double investTransfer = 0;  // type 2, property 6
    double card = 0;            // type 1 with the card flag
    double fixed = 0;           // type 1, property 7
    double oneOff = 0;          // type 1, property 4
    double mistake = 0;         // type 1, property 3
    double saving = 0;          // type 1, property 8
    double excludedExpense = 0; // type 1, property 9
    double excludedIncome = 0;  // type 0, property 10
};
using TransferListSums = TransListTotals;

// One row of the transaction list (and of the account ledger).
struct TransListRow {
    int key = -1;
    int type = -1;
    int low = -1;
    double money = 0;
    int property = -1;
    QString memo;
    int card = 0;
    QString date;      // as stored
    int day = 0;       // the date's Julian day when the stored date is a plain
                       // day (yyyy-MM-dd); 0 when it is something else
    int from = -1;
    int to = -1;
    int col = -1;
    int user = -1;
    QString highName;
    QString lowName;
    int highKey = -1;
    QString userName;
    QString fromName;
    QString toName;
};

// One row of the account ledger: the list row plus the linked bank accounts
// of both sides and the account's balance right after the transaction.
struct AccountLedgerRow : TransListRow {
    int fromCheck = -1;
    int toCheck = -1;
    double balance = 0;
};

// One row of a calendar day list.
struct DayListRow {
    int key = -1;
    int type = -1;
    QString highName;
    QString lowName;
    double money = 0;
    int property = -1;
    QString memo;
    int card = 0;
};

// One day of the calendar month.
struct _tagCalDayData {
    int flag = 0;
    double income = 0;
    double expense = 0;
    double transfer = 0;
    QString memos; // memo titles, one per line
};

// The month data behind the calendar: 40 day records indexed by the day of
// the month, and eight month texts (amounts formatted for display).
struct TransferCalMonth {
    std::array<_tagCalDayData, 40> days;
    QString cardExpense;
    QString fixedExpense;
    QString nonFixedExpense;
    QString savingExpense;
    QString variableExpense;
    QString income;
    QString investTransfer;
    QString allExpense;
    QString incomeLessExpense; // income less all expense
};

// One amount posted to one account.
struct Posting {
    int account = -1;
    double amount = 0;
    bool operator==(const Posting&) const = default;
};

namespace TransferDao {

// --- Pure rules -----------------------------------------------------------

// The postings a stored row makes: at most two, accounts >= 0 only.
// linkOf(k) gives the bank account linked to check card k, or -1.
std::vector<Posting> RowPostings(const _tagTransfer& row, const std::function<int(int)>& linkOf);

// What the row does to one account's balance (0 when it does not touch it).
double EffectOn(const _tagTransfer& row, int account, const std::function<int(int)>& linkOf);

// Why a record cannot be written: empty when it can. A transfer needs both
// accounts, and the type must be 0, 1 or 2.
QString CheckRecord(const _tagTransfer& t);

// The row a day list selects: selectRow when it exists, else the last row;
// -1 for an empty list.
int DayListSelection(int selectRow, int rowCount);

// --- Writing ----------------------------------------------------------------

// Stores a new transaction, posts it, books a fee above 0 as a second
// expense row, feeds the auto-completion and asks for a status refresh.
// On success t.key is the new key, t.fee 0, and for an expense t.card tells
// whether the from account is a credit card. False, with nothing written,
// when the record is refused (CheckRecord) or a statement fails.
bool InsertTransfer(_tagTransfer& t);
// Replaces the stored row t.key by t, moving the balances from the stored
// row's postings to the new ones. False, nothing written, when the key has
// no row, the record is refused or a statement fails.
bool UpdateTransfer(_tagTransfer& t);
// Reverses the stored row's postings and deletes it with its installment
// schedule. False, nothing changed, when the key has no row or a statement
// fails.
bool DeleteTransfer(int key);
// Deletes the row and its installment schedule without touching balances.
bool DeleteRow(int key);
// Turns a stored income or expense into a simple transfer without accounts
// (its amount and fee go back to its account). False for other types.
bool ConvertToTransfer(_tagTransfer& t);
bool SetColor(int key, int paletteIndex);
bool SetItem(int key, int lowItem);
// Batches of the list screens: one transaction around the whole batch and one
// nested guard per key, so that a key whose step fails is left exactly as it
// was while the others are committed together. failed gets the keys that
// were not changed. False when the batch as a whole could not be begun or
// committed: then nothing changed and every key is in failed. No box is shown
// while the batch runs (failures are reported once it has ended).
bool DeleteTransfers(const std::vector<int>& keys, std::vector<int>& failed);
// Gives every key the low category; a key without a row counts as failed.
bool SetItems(const std::vector<int>& keys, int lowItem, std::vector<int>& failed);

// --- Reading ----------------------------------------------------------------

// Reads the row with the key. False when there is no such row (the record
// is then left as it was) or the query fails.
bool GetTransfer(int key, _tagTransfer& out);

// The transactions from the start to the end date (both included) that pass
// the filter, by date and key. key is the account (11), high item (13) or
// low item (14), or the type of the uncategorised rows (10; -1: every
// type); text the memo search (15). Rows are appended to out;
// totals, when given, are added to. False for a filter outside 0-22, for a
// start or end that is no real date (nothing read), and after a failing
// query (rows read so far stay in out).
bool LoadTransferList(int startYear, int startMonth, int startDay, int endYear, int endMonth,
    int endDay, int filter, const QString& text, int key, std::vector<TransListRow>& out,
    TransListTotals* totals = nullptr);

// The row with the key rowKey as the list of LoadTransferList's period and
// filter shows it: found is false when that list leaves it out (no such row,
// or one outside the period or the filter). False when the arguments are
// refused as LoadTransferList refuses them or the query fails.
bool LoadTransferListRow(int startYear, int startMonth, int startDay, int endYear, int endMonth, int endDay,
    int filter, const QString& text, int key, int rowKey, TransListRow& out, bool& found);

// The totals of the list LoadTransferList loads for the same period and
// filter, without its rows: the same rows added up in the same order, so
// that they equal the totals of that load exactly. totals is set (not added
// to); false as LoadTransferList is false (totals then zero).
bool LoadTransferListTotals(int startYear, int startMonth, int startDay, int endYear, int endMonth, int endDay,
    int filter, const QString& text, int key, TransListTotals& totals);

// The calendar data of one month; always true (each query fails alone).
bool LoadMonth(int year, int month, TransferCalMonth& data);

// The transactions of one date: incomes and transfers (incomePane) or
// expenses, by key; always true.
bool LoadDayList(int year, int month, int day, bool incomePane, std::vector<DayListRow>& out);

// The transactions of one account from the start to the end date text,
// newest first, with the balance after each; balance is the account's
// balance after the newest of them. False after a failing query.
bool LoadAccountLedger(int account, const QString& startDate, const QString& endDate,
    double balance, std::vector<AccountLedgerRow>& out);
// The same rows handed one by one to fn as they are read (for a caller that
// keeps only what it shows of each).
bool ForEachAccountLedgerRow(int account, const QString& startDate, const QString& endDate,
    double balance, const std::function<void(AccountLedgerRow&)>& fn);

// One row of the transaction list by its key, with the names the list
// query joins. False when there is no such row or the query fails.
bool LoadTransListRow(int key, TransListRow& out);

// The account's balance at the end of the date: its balance less the effect
// of every row dated after it (the rows of LoadAccountLedger's rule). False
// when the account has no row or a query fails.
bool AccountBalanceAt(int account, const QString& endDate, double& balance);

// The statements of the queries above (for measurements and checks): ?1 and
// ?2 are the start and end dates, ?3 the key or text of a filter or the
// account of the ledger; the month statements take the first day of the
// month and of the next one.
QString TransListSql(int filter);
// The same rows as TransListSql, only the fields the totals add up.
QString TransListTotalsSql(int filter);
QString AccountLedgerSql();
QString DayListSql(bool incomePane);
QStringList MonthSql(); // card sum, property sums, day sums, memo titles

} // namespace TransferDao

// Name of an expense property and of excluded income; empty for others.
QString GetPropertyName(int property);
