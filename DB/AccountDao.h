#pragma once
// Accounts and assets (t_account): cash, bank accounts, credit and check
// cards, savings and loans, each with its balance, valuation, kind, place in
// the lists and visibility; the balance primitives under the transaction
// postings; the check-card link.
//
// Data functions only: the combo and list fillers of the screens build on
// LoadAccountChoices, LoadAccountListRows and LoadHiddenAccounts.

#include <QList>
#include <QString>
#include <QStringList>
#include <vector>

using namespace Qt::Literals::StringLiterals;

// One account in memory.
struct _tagAccount {
    int key = 0;
    int kind = 1;            // a_kind: key of its account kind
    QString name;
    QString number;
    double money = 0;        // a_money: balance
    double valuemoney = 0;   // a_valuemoney: valuation, 0 = none
    QString rate;            // a_rate
    QString month;           // a_month: contract term in months
    QString outday;          // a_outday: maturity date
    double money_month = 0;  // a_money_month: monthly payment
    double money_plus = 0;   // a_money_plus: profit
    int transday = 1;        // a_transday
    QString memo;
    int order = 0;           // a_order
};

// One entry of the account choosers.
struct AccountChoice {
    int key = -1;
    QString kindName;  // empty when the kind is missing
    QString name;
    double balance = 0;
    int typeCode = 0;  // AccountTypeCode of the kind (0 when missing)
};

// One row of the account list.
struct AccountListRow {
    int key = -1;
    QString kindName;
    QString name;
    double balance = 0;
    double valuation = 0;
    QString rate;
    double profit = 0;
    QString number;
    double monthly = 0;
    QString memo;        // as stored
    // The memo as the list shows it: every line break as "/".
    QString listMemo() const
    {
        QString m = memo;
        m.replace(u"\r\n"_s, u"/"_s);
        m.replace(u'\n', u'/');
        m.replace(u'\r', u'/');
        return m;
    }
};

// One hidden account.
struct HiddenAccount {
    int key = -1;
    QString name;
};

// The five sums of the account panel's summary.
struct BalanceSummaryValues {
    double capital = 0;    // sum of positive balances
    double debt = 0;       // sum of negative balances
    double valuation = 0;  // V: over positive balances, the valuation when positive, else the balance
    double longTerm = 0;   // V + profits of accounts with balance >= 0, valuation <= 0, profit != 0
    double net = 0;        // V + debt
};

namespace AccountDao {

// --- check-card link ------------------------------------------------------
// a_check of the account (the bank account of a check card); -1 for a
// negative key, no row or an empty value.
int GetCheckAccount(int key);
// Sets a_check alone, moving no balance (a ledger being built, before its
// rows are stored); a user's change of the link is ChangeCheckAccount.
bool SetCheckAccount(int key, int bankKey);

// What the stored rows of a check card do to the account they post to (its
// linked bank account, or the card itself when unlinked): the number of
// income rows into it and expense rows out of it, and their net effect.
struct CardRowEffect {
    int rows = 0;
    double sum = 0;
};
bool GetCardRowEffect(int card, CardRowEffect& out);
// The same summed over every card linked to bankKey.
bool GetLinkedCardsEffect(int bankKey, CardRowEffect& out);
// Changes the link of a card (-1: none) and, in the same transaction, moves
// the effect of the card's stored rows from the account they posted to
// before to the one they post to now, so that every balance stays its
// opening balance plus the effects of the rows under the current links.
bool ChangeCheckAccount(int card, int bankKey);

// --- rows -------------------------------------------------------------------
// Reads the row into out. A key without a row leaves out zeroed (key 0,
// kind 0, empty texts) and gives false; a failing query is reported.
bool GetAccount(int key, _tagAccount& out);
// Inserts the record with a_order = largest a_order + 1 (0 in an empty
// table); the record's key and order are not used.
bool InsertAccount(int& newKey, const _tagAccount& account);
// Writes every field but order (a_order, a_check, a_visible untouched).
bool UpdateAccount(int key, const _tagAccount& account);
// Deletes the row and clears every check-card link to it, all or nothing;
// the rows of the unlinked cards then post to the cards themselves, so their
// effect moves onto the cards in the same transaction.
bool DeleteAccountWithLinks(int key);
bool SetVisible(int key, bool shown);
// Stores the list order (keys[i] gets a_order i), all or nothing; on a
// failure the developer box is shown and no order changes.
bool UpdateAllOrder(const QList<int>& keysInListOrder);
// Appends every visible account whose a_kind is not 0, by a_order, a_key.
bool LoadAllAccounts(std::vector<_tagAccount>& out);

// --- data of the choosers and lists -----------------------------------------
// Visible accounts whose kind is missing or of a type other than 0, by
// a_order, a_key; bankOnly keeps only type 4. Returns the number of rows
// read (skipped ones included), 0 after a failing query (reported).
int LoadAccountChoices(bool bankOnly, QList<AccountChoice>& out);
// Every visible account, by a_order, a_key. False after a failing query.
bool LoadAccountListRows(QList<AccountListRow>& out);
// Appends every hidden account, by a_order, a_key.
bool LoadHiddenAccounts(QList<HiddenAccount>& out);
// The names of every account, hidden ones included, by a_order, a_key.
bool LoadAccountNames(QStringList& out);
// How many transactions name the account on either side.
bool CountAccountTransactions(int key, int& count);

// The chooser text of an account: "kind > name (balance)", balance through
// FormatMoney.
QString ChoiceText(const AccountChoice& choice);

// --- summary ----------------------------------------------------------------
BalanceSummaryValues GetBalanceSummaryValues();
// The five summary texts: "자본: ", "부채: ", "평가: ", "장기: ", "실질: ", each
// followed by its sum through FormatMoney.
void GetBalanceSummary(QString texts[5]);

} // namespace AccountDao
