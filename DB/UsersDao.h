#pragma once
// Co-users of a ledger file (t_users): the household members who keep the
// books together, each with an optional mobile key for entries recorded on
// a phone and the index of the last entry fetched with it.

#include <QString>
#include <vector>

// One co-user in memory.
struct _tagUser {
    int key = 0;         // pkey
    int lastIndex = 0;   // lastindex, -1 when nothing was fetched yet
    QString name;
    QString mobileKey;   // googlekey, empty when none is set
};

// The selected co-user of the process (a t_users key): the default co-user
// of every new transaction. 1 ("본인", the first co-user of every file) at
// start and again after every login.
extern int g_CurrentCoUser;
constexpr int kDefaultCoUser = 1;

namespace UsersDao {

// Inserts a co-user with the name only (no mobile key, last index -1).
bool InsertUser(const QString& name, int& newKey);
bool RenameUser(int key, const QString& name);
// Deletes the co-user and gives its transactions to the first co-user
// (kDefaultCoUser), in one transaction: both or neither. Announces the
// co-user deleted and, when any moved, the transactions updated.
bool DeleteUser(int key);
// The number of transactions kept under the co-user; false when the query
// fails (reported and shown).
bool CountTransactions(int key, int& count);
// False when there is no such row (a failing query is reported and shown).
bool GetUser(int key, _tagUser& out);
// Appends every co-user in key order; false when the query fails.
bool LoadAllUsers(std::vector<_tagUser>& out);
// The mobile key of the co-user (empty when none is set); false when there
// is no such co-user.
bool GetMobileKey(int key, QString& mobileKey);
// A new random mobile key: 36 lower-case characters, hexadecimal digits in
// groups 8-4-4-4-12 joined by hyphens, from the system's secure random
// source (never a predictable generator).
QString NewMobileKey();
bool SetMobileKey(int key, const QString& mobileKey, int lastIndex);
bool SetLastIndex(int key, int lastIndex);

} // namespace UsersDao
