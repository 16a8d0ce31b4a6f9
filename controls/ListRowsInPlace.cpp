#include "controls/ListRowsInPlace.h"

#include "controls/ListCtrl.h"

#include <QHash>

#include <algorithm>

namespace {

bool SameColors(const CellColors& a, const CellColors& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

} // namespace

bool SameRow(const ListRow& a, const ListRow& b)
{
    return a.data == b.data && a.hasRowColor == b.hasRowColor && (!a.hasRowColor || a.rowColor == b.rowColor)
           && a.cells == b.cells && SameColors(a.cellColors, b.cellColors);
}

namespace {

// Rewrites what the list shows to row in place (the check mark stays).
void WriteRow(CListModel* model, int at, ListRow&& row)
{
    const bool checked = model->rows()[size_t(at)].checked;
    model->rows()[size_t(at)] = std::move(row);
    model->rows()[size_t(at)].checked = checked;
    model->rowChanged(at);
}

RowsReplaced ReplaceKeepingOrder(CListCtrl* list, std::vector<ListRow> rows, const RowIdentity& identity)
{
    RowsReplaced done;
    CListModel* model = list->listModel();
    // The new rows of each identity, in their order.
    QHash<QString, std::vector<size_t>> fresh;
    for (size_t i = 0; i < rows.size(); ++i)
        fresh[identity(rows[i])].push_back(i);
    QHash<QString, size_t> taken;
    std::vector<bool> used(rows.size(), false);
    std::vector<int> gone;
    for (int at = 0; at < model->count(); ++at) {
        const QString id = identity(model->rows()[size_t(at)]);
        const auto it = fresh.constFind(id);
        size_t& next = taken[id];
        if (it == fresh.constEnd() || next >= it->size()) {
            gone.push_back(at);
            continue;
        }
        const size_t i = (*it)[next++];
        used[i] = true;
        if (!SameRow(model->rows()[size_t(at)], rows[i])) {
            WriteRow(model, at, std::move(rows[i]));
            ++done.rewritten;
        }
    }
    for (auto at = gone.rbegin(); at != gone.rend(); ++at) {
        list->DeleteItem(*at);
        ++done.removed;
    }
    for (size_t i = 0; i < rows.size(); ++i) {
        if (used[i])
            continue;
        const int at = list->InsertItem(model->count(), QString(), rows[i].data);
        model->flush();
        WriteRow(model, at, std::move(rows[i]));
        ++done.inserted;
    }
    return done;
}

} // namespace

RowsReplaced ReplaceRowsInPlace(CListCtrl* list, std::vector<ListRow> rows, const RowIdentity& identity,
                                bool keepShownOrder)
{
    CListModel* model = list->listModel();
    model->flush();
    if (keepShownOrder)
        return ReplaceKeepingOrder(list, std::move(rows), identity);
    RowsReplaced done;
    // How many rows of each identity are still ahead, on either side.
    QHash<QString, int> oldAhead, newAhead;
    std::vector<QString> oldIds, newIds;
    oldIds.reserve(model->rows().size());
    for (const ListRow& r : model->rows()) {
        oldIds.push_back(identity(r));
        ++oldAhead[oldIds.back()];
    }
    newIds.reserve(rows.size());
    for (const ListRow& r : rows) {
        newIds.push_back(identity(r));
        ++newAhead[newIds.back()];
    }
    const auto write = [&](int at, ListRow&& row) { WriteRow(model, at, std::move(row)); };
    const auto insert = [&](int at, ListRow&& row) {
        list->InsertItem(at, QString(), row.data);
        model->flush();
        write(at, std::move(row));
        ++done.inserted;
    };

    int at = 0; // the list's row being compared
    size_t oi = 0, ni = 0;
    while (oi < oldIds.size() || ni < rows.size()) {
        if (oi < oldIds.size() && ni < rows.size() && oldIds[oi] == newIds[ni]) {
            --oldAhead[oldIds[oi]];
            --newAhead[newIds[ni]];
            if (!SameRow(model->rows()[size_t(at)], rows[ni])) {
                write(at, std::move(rows[ni]));
                ++done.rewritten;
            }
            ++oi, ++ni, ++at;
        } else if (oi < oldIds.size() && (ni >= rows.size() || newAhead.value(oldIds[oi]) == 0)) {
            // A row that has left.
            --oldAhead[oldIds[oi]];
            list->DeleteItem(at);
            ++done.removed;
            ++oi;
        } else if (ni < rows.size() && (oi >= oldIds.size() || oldAhead.value(newIds[ni]) == 0)) {
            // A new row.
            --newAhead[newIds[ni]];
            insert(at, std::move(rows[ni]));
            ++ni, ++at;
        } else {
            // Both come again further on: one of them moved. The one whose
            // match is nearer stays; the other goes out here (an old row,
            // to come in again where it now stands) or comes in here (a new
            // row, whose old place goes when it is reached).
            const auto distance = [](const std::vector<QString>& ids, size_t from, const QString& id) {
                return size_t(std::find(ids.begin() + qsizetype(from), ids.end(), id) - ids.begin()) - from;
            };
            if (distance(newIds, ni, oldIds[oi]) <= distance(oldIds, oi, newIds[ni])) {
                --newAhead[newIds[ni]];
                insert(at, std::move(rows[ni]));
                ++ni, ++at;
            } else {
                --oldAhead[oldIds[oi]];
                list->DeleteItem(at);
                ++done.removed;
                ++oi;
            }
        }
    }
    return done;
}
