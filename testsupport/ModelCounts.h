#pragma once
// What a model told its views while a test watched: resets, layout changes,
// rows inserted and removed, and the rows whose data changed.

#include <QAbstractItemModel>
#include <QObject>
#include <QSet>

namespace sorami::test {

struct ModelCounts {
    int resets = 0;
    int layouts = 0;
    int inserted = 0;
    int removed = 0;
    QSet<int> changedRows;

    explicit ModelCounts(QAbstractItemModel* model)
    {
        QObject::connect(model, &QAbstractItemModel::modelReset, [this] { ++resets; });
        QObject::connect(model, &QAbstractItemModel::layoutChanged, [this] { ++layouts; });
        QObject::connect(model, &QAbstractItemModel::rowsInserted,
                         [this](const QModelIndex&, int first, int last) { inserted += last - first + 1; });
        QObject::connect(model, &QAbstractItemModel::rowsRemoved,
                         [this](const QModelIndex&, int first, int last) { removed += last - first + 1; });
        QObject::connect(model, &QAbstractItemModel::dataChanged,
                         [this](const QModelIndex& from, const QModelIndex& to) {
                             for (int r = from.row(); r <= to.row(); ++r)
                                 changedRows.insert(r);
                         });
    }
    ModelCounts(const ModelCounts&) = delete;
    ModelCounts& operator=(const ModelCounts&) = delete;
    // Forgets what was counted (the connections stay).
    void clear()
    {
        resets = layouts = inserted = removed = 0;
        changedRows.clear();
    }
};

} // namespace sorami::test
