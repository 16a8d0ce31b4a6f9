#pragma once
// Announcements of data changes. Writers say what they changed (the kind of
// row, its key, what happened to it); subscribers (the auto-completion
// index, the status bar, open panels) hear it once the change is final:
//
//  - a change made outside any transaction guard is announced right after
//    its statement;
//  - inside guards it is collected, and all the changes of the transaction
//    are announced together, in one call, after the outermost guard has
//    committed (each distinct change once, in the order made);
//  - a change made inside a guard that rolls back is never announced (an
//    inner guard's rollback drops only what was made inside it).
//
// Subscribing (a screen or panel; the subscription ends with the object):
//
//     DataChangeSubscription m_changes { [this](const DataChanges& changes) {
//         if (Touches(changes, DataKind::Transaction))
//             Reload();
//     } };
//
// Announcing (a Dao, once its statement has succeeded; inside its guard when
// it has one, so that a rollback takes the announcement back too):
//
//     if (!ExecDML(sql, {name, key}))
//         return false;
//     AnnounceDataChange(DataKind::Account, key, ChangeOp::Updated);
//
// Handlers run on the thread that wrote (the user-interface thread). They may
// read and write the ledger: a change a handler makes is announced in its
// own right.

#include <functional>
#include <utility>
#include <vector>

// The kind of row that changed.
enum class DataKind {
    Transaction,  // t_transfer
    Account,      // t_account
    AccountKind,  // t_acctype
    Category,     // t_item
    CoUser,       // t_users
    Scheduled,    // t_auto: scheduled rows and instalments
    MobileInput,  // t_inputs
    Memo,         // t_memo
    DayInfo,      // t_dayinfo
    Budget,       // t_buget, t_buget_memo: a month's budgets (key: its yearmonth)
    Setting,      // t_version rows kept in the ledger (the fee category, ...),
                  // and the options of how amounts and balances are shown
};

enum class ChangeOp { Inserted, Updated, Deleted };

// Key of a change that touches several rows of its kind (an order, a bulk
// update).
inline constexpr int kManyRows = -1;

struct DataChange {
    DataKind kind = DataKind::Transaction;
    int key = kManyRows;
    ChangeOp op = ChangeOp::Updated;
    bool operator==(const DataChange&) const = default;
};

using DataChanges = std::vector<DataChange>;
using DataChangeHandler = std::function<void(const DataChanges&)>;

// Whether any of the changes is of the kind.
bool Touches(const DataChanges& changes, DataKind kind);

// Announces a change of the program's ledger connection (GetDB()).
void AnnounceDataChange(DataKind kind, int key, ChangeOp op);

// Adds a subscriber; the number names it for UnsubscribeDataChanges. A
// subscriber removed while an announcement is under way hears no more.
int SubscribeDataChanges(DataChangeHandler handler);
void UnsubscribeDataChanges(int id);

// A subscription that lasts as long as the object.
class DataChangeSubscription {
public:
    DataChangeSubscription() = default;
    explicit DataChangeSubscription(DataChangeHandler handler) : m_id(SubscribeDataChanges(std::move(handler))) {}
    ~DataChangeSubscription() { reset(); }
    DataChangeSubscription(const DataChangeSubscription&) = delete;
    DataChangeSubscription& operator=(const DataChangeSubscription&) = delete;
    DataChangeSubscription(DataChangeSubscription&& other) noexcept : m_id(std::exchange(other.m_id, 0)) {}
    DataChangeSubscription& operator=(DataChangeSubscription&& other) noexcept
    {
        if (this != &other) {
            reset();
            m_id = std::exchange(other.m_id, 0);
        }
        return *this;
    }
    void reset()
    {
        if (m_id)
            UnsubscribeDataChanges(std::exchange(m_id, 0));
    }
    bool active() const { return m_id != 0; }

private:
    int m_id = 0;
};

// The bookkeeping behind the functions above, for one connection. The
// program's one instance follows GetDB()'s connection; tests may drive one
// of their own.
class DataChangeHub {
public:
    int subscribe(DataChangeHandler handler);
    void unsubscribe(int id);

    // A change made while `level` guards were open; inTransaction: whether a
    // transaction (a guard's or a plain BEGIN) was open.
    void announce(const DataChange& change, int level, bool inTransaction);
    // A guard has ended (see SqlDB::setGuardEndHandler); inTransaction:
    // whether a transaction is still open afterwards.
    void guardEnded(int depth, bool committed, bool inTransaction);

    // Changes collected and not yet announced.
    std::size_t pendingCount() const { return m_pending.size(); }

    static DataChangeHub& Instance();

private:
    void deliver(DataChanges changes);

    struct Pending {
        DataChange change;
        int level = 0;
    };
    std::vector<Pending> m_pending;
    std::vector<std::pair<int, DataChangeHandler>> m_subscribers;
    int m_nextId = 1;
};
