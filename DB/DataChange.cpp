/*
 * Holds back row changes until no open transaction can undo them, then hands them to the
 * subscribers. announce delivers at once outside a transaction and otherwise queues the change
 * with its guard level; guardEnded relabels, drops or releases the queue, and deliver removes
 * duplicates and calls the handlers. The free functions work on the one Instance(), so writers and
 * subscribers share a queue. Nothing queued goes out until guardEnded is called.
 */
#include "DB/DataChange.h"

#include "DB/SMDao.h"

#include <algorithm>

bool Touches(const DataChanges& changes, DataKind kind)
{
    return std::any_of(changes.begin(), changes.end(), [kind](const DataChange& c) { return c.kind == kind; });
}

DataChangeHub& DataChangeHub::Instance()
{
    static DataChangeHub hub;
    return hub;
}

int DataChangeHub::subscribe(DataChangeHandler handler)
{
    const int id = m_nextId++;
    m_subscribers.emplace_back(id, std::move(handler));
    return id;
}

void DataChangeHub::unsubscribe(int id)
{
    std::erase_if(m_subscribers, [id](const auto& s) { return s.first == id; });
}

void DataChangeHub::announce(const DataChange& change, int level, bool inTransaction)
{
    // Under a plain BEGIN the level is 0 although a transaction is open, so the flag is tested too
    // and the change waits.
    if (level <= 0 && !inTransaction) {
        deliver({change});
        return;
    }
    m_pending.push_back({change, std::max(level, 0)});
}

void DataChangeHub::guardEnded(int depth, bool committed, bool inTransaction)
{
    if (depth <= 0) {
        // A plain COMMIT or ROLLBACK ends everything that was open.
        if (!committed)
            m_pending.clear();
    } else if (committed) {
        // What the released guard collected now belongs to its parent.
        for (Pending& p : m_pending) {
            // A change at level 2 moves to 1 when guard 2 is released; if guard 1 then rolls back,
            // 1 >= 1 removes it as well.
            if (p.level >= depth)
                p.level = depth - 1;
        }
    } else {
        std::erase_if(m_pending, [depth](const Pending& p) { return p.level >= depth; });
    }
    if (inTransaction || m_pending.empty())
        return;
    DataChanges changes;
    changes.reserve(m_pending.size());
    for (const Pending& p : m_pending)
        changes.push_back(p.change);
    // Emptied before delivery: a handler may write in a transaction of its own, which comes back
    // here and would deliver the same changes again.
    m_pending.clear();
    deliver(std::move(changes));
}

void DataChangeHub::deliver(DataChanges changes)
{
    // Each distinct change once, in the order made.
    DataChanges distinct;
    distinct.reserve(changes.size());
    for (const DataChange& c : changes) {
        if (std::find(distinct.begin(), distinct.end(), c) == distinct.end())
            distinct.push_back(c);
    }
    // Handlers may subscribe or unsubscribe (themselves or others) while
    // they run: work from a copy and skip those that have gone meanwhile.
    const auto subscribers = m_subscribers;
    for (const auto& [id, handler] : subscribers) {
        const bool stillThere = std::any_of(m_subscribers.begin(), m_subscribers.end(),
                                            [id = id](const auto& s) { return s.first == id; });
        if (stillThere && handler)
            handler(distinct);
    }
}

void AnnounceDataChange(DataKind kind, int key, ChangeOp op)
{
    SqlDB& db = GetDB()->Connection();
    DataChangeHub::Instance().announce({kind, key, op}, db.savepointDepth(), db.inTransaction());
}

int SubscribeDataChanges(DataChangeHandler handler)
{
    return DataChangeHub::Instance().subscribe(std::move(handler));
}

void UnsubscribeDataChanges(int id) { DataChangeHub::Instance().unsubscribe(id); }
