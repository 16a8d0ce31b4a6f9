/*
 * Stores a table of rows and columns, shows it in a Qt table view and paints its cells from a
 * shared cache of laid out texts. Calls on the view go to the model, which changes its rows and
 * then signals the view. Appended rows are the exception: they enter m_rows at once, but m_shown,
 * the row count the view is told, catches up later in flush. Work that depends on the view knowing
 * the rows, such as inserting in the middle, removing, sorting or selecting, therefore flushes
 * first.
 */
#include "controls/ListCtrl.h"

#include <QApplication>
#include <QCache>
#include <QEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPainter>
#include <QPaintEvent>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTextLayout>
#include <QTimer>
#include <algorithm>

namespace {

// A cell's text laid out for its place. The lists keep the last pages of
// them: a list repainted, scrolled back or reloaded shows the same texts
// again, and their shaping is most of the cost of a cell. One store serves
// every list, so that what it holds stays within two pages of the largest
// list however many lists are open.
struct TextKey {
    // Whatever changes the finished layout has to be part of the key. Without the width, for
    // example, a text elided for 80 pixels would be drawn again after the column was widened to
    // 200.
    QString text;
    QFont font;
    int width;
    int alignment;
    int direction;
    int elide;
    bool operator==(const TextKey&) const = default;
};

// QCache finds this by the key's type. It must hash no field that operator== leaves out, since
// equal keys need equal hashes.
size_t qHash(const TextKey& key, size_t seed)
{
    return qHashMulti(seed, key.text, key.font, key.width, key.alignment, key.direction, key.elide);
}

// Created on first use and limited to 1000 layouts, as an entry inserted without a cost counts as
// 1. There is no lock, so it belongs to the thread that paints.
QCache<TextKey, QTextLayout>& LaidOutTexts()
{
    static QCache<TextKey, QTextLayout>* texts = nullptr;
    if (!texts) {
        texts = new QCache<TextKey, QTextLayout>(1000);
        // The layouts hold fonts: they go before the application does.
        qAddPostRoutine([] {
            // Setting the pointer back to null as well means that a later call would build a new
            // store instead of using the deleted one.
            delete texts;
            texts = nullptr;
        });
    }
    return *texts;
}

// Paints a cell as the style paints an item view's cell (background and
// selection, check box, text, focus frame) with its text laid out once.
// The style measures a cell's text and lays it out again for the eliding
// and once more to draw it: three times the text shaping on every paint,
// most of the cost of painting a long list. Cells with wrapped text, more
// than one line or an icon are left to the style.
class CellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // How many cell texts were laid out (not found laid out already).
    int TextsLaidOut() const { return m_laidOut; }

    // Draws from back to front: panel, check box, text, focus frame. The area left for text and
    // focus starts as the whole cell and shrinks by the check box's place, so the box must be
    // handled before the other two.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        // LaidOut gives correct results for single lines alone, because it elides just when the
        // layout has exactly one line. Everything else takes the slower standard path.
        if ((opt.features & (QStyleOptionViewItem::WrapText | QStyleOptionViewItem::HasDecoration))
            || opt.text.contains(QChar::LineSeparator) || opt.text.contains(u'\n')) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        const QWidget* widget = opt.widget;
        const QStyle* style = widget ? widget->style() : QApplication::style();

        // The background and the selection, then the check box beside the
        // text, as the style places it.
        style->drawPrimitive(QStyle::PE_PanelItemViewItem, &opt, painter, widget);
        // The same margin is used on both sides of the check box and of the text. With a focus
        // frame margin of 2 it is 3, so a 13 pixel box takes a place 19 pixels wide and the text
        // area starts right after it.
        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, &opt, widget) + 1;
        QRect display = opt.rect;
        if (opt.features & QStyleOptionViewItem::HasCheckIndicator) {
            const QSize box(style->pixelMetric(QStyle::PM_IndicatorWidth, &opt, widget),
                            style->pixelMetric(QStyle::PM_IndicatorHeight, &opt, widget));
            QRect place = opt.rect;
            place.setWidth(box.width() + 2 * margin);
            if (opt.direction == Qt::RightToLeft) {
                place.moveRight(opt.rect.right());
                display.setRight(place.left() - 1);
            } else {
                display.setLeft(place.right() + 1);
            }
            QStyleOptionViewItem check = opt;
            // The box is centred in its place, which spans the full cell height.
            check.rect = QStyle::alignedRect(opt.direction, Qt::AlignCenter, box, place);
            // The focus frame is drawn later around the text area, so the box must not show focus
            // as well.
            check.state &= ~QStyle::State_HasFocus;
            check.state |= opt.checkState == Qt::Checked            ? QStyle::State_On
                           : opt.checkState == Qt::PartiallyChecked ? QStyle::State_NoChange
                                                                    : QStyle::State_Off;
            // Saving the painter and setting a clip costs time, so it is done just when the box
            // sticks out of the cell, as in a row lower than the indicator.
            const bool clip = !opt.rect.contains(check.rect);
            if (clip) {
                painter->save();
                painter->setClipRect(opt.rect);
            }
            style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &check, painter, widget);
            if (clip)
                painter->restore();
        }

        // The text, shaped once, elided when it is wider than its place.
        if (!opt.text.isEmpty()) {
            painter->save();
            painter->setClipRect(opt.rect);
            // An enabled cell in a window that is not active takes the Inactive colours; a
            // disabled cell stays Disabled whether or not the window is active.
            QPalette::ColorGroup group = opt.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
            if (group == QPalette::Normal && !(opt.state & QStyle::State_Active))
                group = QPalette::Inactive;
            painter->setPen(opt.palette.color(
                group, opt.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
            const QRect textRect = display.adjusted(margin, 0, -margin, 0);
            const QTextLayout& layout = LaidOut(opt, textRect.width());
            // Just the top of this rectangle is used. The horizontal alignment is already inside
            // the layout, whose lines were given the full text width, so drawing starts at the
            // left of textRect. A layout 14 high in a cell 20 high starts 3 pixels down.
            const QRect placed = QStyle::alignedRect(Qt::LayoutDirectionAuto, opt.displayAlignment,
                                                     layout.boundingRect().size().toSize(), textRect);
            layout.draw(painter, QPointF(textRect.x(), placed.top()));
            painter->restore();
        }

        if (opt.state & QStyle::State_HasFocus) {
            QStyleOptionFocusRect focus;
            // Copies the fields common to all style options, such as state, palette and direction.
            // The rectangle is then replaced, so that the frame leaves out the check box.
            focus.QStyleOption::operator=(opt);
            focus.rect = display;
            focus.state |= QStyle::State_KeyboardFocusChange | QStyle::State_Item;
            const QPalette::ColorGroup group = opt.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
            focus.backgroundColor =
                opt.palette.color(group, opt.state & QStyle::State_Selected ? QPalette::Highlight : QPalette::Window);
            painter->save();
            painter->setClipRect(opt.rect);
            style->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, widget);
            painter->restore();
        }
    }

private:
    // Returns the layout for this text and place, from the store or newly made. The store owns it
    // and may delete it at a later insert, so the reference is for immediate drawing and must not
    // be kept.
    const QTextLayout& LaidOut(const QStyleOptionViewItem& opt, int width) const
    {
        TextKey key{opt.text, opt.font, width, int(opt.displayAlignment), int(opt.direction), int(opt.textElideMode)};
        QCache<TextKey, QTextLayout>& texts = LaidOutTexts();
        if (const QTextLayout* known = texts.object(key))
            return *known;
        QTextOption textOption;
        // ManualWrap keeps a text that is too long on one line, which the check for eliding below
        // relies on.
        textOption.setWrapMode(QTextOption::ManualWrap);
        textOption.setTextDirection(opt.direction);
        textOption.setAlignment(QStyle::visualAlignment(opt.direction, opt.displayAlignment));
        // Counts for this list's delegate alone, though the store is shared: a text that another
        // list has already laid out is found above and not counted. The counter is mutable because
        // painting is const.
        ++m_laidOut;
        auto* layout = new QTextLayout(opt.text, opt.font);
        layout->setTextOption(textOption);
        layout->setCacheEnabled(true); // the glyphs shaped for the layout are drawn
        LayOut(*layout, width);
        // Wider than its place: elided as the style elides it.
        if (layout->lineCount() == 1 && layout->lineAt(0).naturalTextWidth() > width) {
            layout->setText(QFontMetrics(opt.font).elidedText(opt.text, opt.textElideMode, width));
            LayOut(*layout, width);
        }
        // The store takes ownership here. An entry of cost 1 fits the limit of 1000, so the new
        // layout is not dropped by its own insertion and can still be returned.
        texts.insert(std::move(key), layout);
        return *layout;
    }

    // Stacks the lines from y = 0 downwards, each with the given width. Lines can be created just
    // between beginLayout and endLayout; an invalid line marks the end of the text.
    static void LayOut(QTextLayout& layout, int width)
    {
        layout.beginLayout();
        qreal y = 0;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            line.setPosition(QPointF(0, y));
            y += line.height();
        }
        layout.endLayout();
    }

    mutable int m_laidOut = 0;
};

} // namespace

// ---------------------------------------------------------------- model

CListModel::CListModel(CListCtrl* owner) : QAbstractTableModel(owner), m_owner(owner) {}

// Answers m_shown and not the size of m_rows: the view must not learn of appended rows before
// flush announces them. A cell has no children, hence 0 for a valid parent.
int CListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_shown; }

int CListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_columns.size()); }

// Serves the view from m_rows. The alignment comes from the column, the background from the
// owner's CellBackground, and the check state exists in column 0 alone while check boxes are on.
QVariant CListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_rows.size()))
        return QVariant();
    const int r = index.row(), c = index.column();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return text(r, c);
    case Qt::TextAlignmentRole: {
        const int fmt = c < m_columns.size() ? m_columns[c].format : LVCFMT_LEFT;
        const Qt::Alignment h = fmt == LVCFMT_RIGHT ? Qt::AlignRight : fmt == LVCFMT_CENTER ? Qt::AlignHCenter : Qt::AlignLeft;
        return QVariant::fromValue(h | Qt::AlignVCenter);
    }
    case Qt::BackgroundRole:
        if (auto col = m_owner->CellBackground(r, c))
            return *col;
        return QVariant();
    case Qt::CheckStateRole:
        if (m_checkBoxes && c == 0)
            return m_rows[size_t(r)].checked ? Qt::Checked : Qt::Unchecked;
        return QVariant();
    default:
        return QVariant();
    }
}

// The way by which a click on a check box reaches the row. Anything but Qt::Checked switches the
// row off. itemCheckChanged is emitted after the row is changed, and not at all when the state
// stays the same.
bool CListModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::CheckStateRole || !m_checkBoxes || index.column() != 0 || index.row() >= int(m_rows.size()))
        return false;
    const bool on = value.toInt() == Qt::Checked;
    ListRow& row = m_rows[size_t(index.row())];
    if (row.checked == on)
        return true;
    row.checked = on;
    rowChanged(index.row());
    Q_EMIT m_owner->itemCheckChanged(index.row(), on);
    return true;
}

QVariant CListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && section >= 0 && section < m_columns.size()) {
        if (role == Qt::DisplayRole)
            return m_columns[section].title;
        if (role == Qt::TextAlignmentRole) {
            const int fmt = m_columns[section].format;
            const Qt::Alignment h = fmt == LVCFMT_RIGHT ? Qt::AlignRight : fmt == LVCFMT_CENTER ? Qt::AlignHCenter : Qt::AlignLeft;
            return QVariant::fromValue(h | Qt::AlignVCenter);
        }
    }
    // With name columns set, a row's header is the last of them that is not empty. For first 1 and
    // count 3 the columns 3, 2 and 1 are tried in that order. If all are empty the header stays
    // blank and does not fall back to the row number.
    if (orientation == Qt::Vertical && m_rowNameCount > 0) {
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
        if (role == Qt::DisplayRole) {
            for (int c = m_rowNameFirst + m_rowNameCount - 1; c >= m_rowNameFirst; --c)
                if (const QString t = text(section, c); !t.isEmpty())
                    return t;
            return QString();
        }
    }
    if (orientation == Qt::Vertical && role == Qt::DisplayRole)
        return section + 1;
    return QVariant();
}

void CListModel::setRowNameColumns(int first, int count)
{
    if (first == m_rowNameFirst && count == m_rowNameCount)
        return;
    m_rowNameFirst = first;
    // A count of 0 or less switches the names off, and headerData goes back to row numbers
    // starting at 1.
    m_rowNameCount = std::max(0, count);
    if (m_shown > 0)
        Q_EMIT headerDataChanged(Qt::Vertical, 0, m_shown - 1);
}

Qt::ItemFlags CListModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (m_checkBoxes && index.column() == 0)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

// Answers an empty text for a row or column out of range, so callers may pass a negative index.
// Rows still waiting for flush are readable here as well.
QString CListModel::text(int row, int col) const
{
    if (row < 0 || row >= int(m_rows.size()) || col < 0)
        return QString();
    return m_rows[size_t(row)].cells.value(col);
}

// Joins a burst of appends into one announcement. A loop that appends 1000 rows to an empty list
// queues a single call, and the view then gets one insertion of rows 0 to 999 when the event loop
// runs.
void CListModel::scheduleFlush()
{
    if (m_flushQueued)
        return;
    m_flushQueued = true;
    QMetaObject::invokeMethod(this, [this] { flush(); }, Qt::QueuedConnection);
}

// Announces the rows from m_shown to the end. They are in m_rows already, but rowCount still gives
// the old number until m_shown is raised between the begin and end calls, as Qt requires. When it
// was called directly, the queued call may still arrive; with nothing waiting it does nothing.
void CListModel::flush()
{
    m_flushQueued = false;
    if (m_shown < int(m_rows.size())) {
        beginInsertRows(QModelIndex(), m_shown, int(m_rows.size()) - 1);
        m_shown = int(m_rows.size());
        endInsertRows();
    }
}

// Returns the row's real position, which differs from the one asked for when that is negative or
// past the end: both mean append. Appending is deferred, inserting in the middle is announced at
// once.
int CListModel::insertRow(int at, const QString& text)
{
    ListRow row;
    row.cells.append(text);
    if (at < 0 || at >= int(m_rows.size())) {
        m_rows.push_back(std::move(row));
        scheduleFlush();
        return int(m_rows.size()) - 1;
    }
    // The insertion below counts on m_shown being equal to the number of rows. With 5 rows of
    // which 3 are shown, this first announces rows 3 and 4; inserting at 1 then takes both counts
    // to 6.
    flush();
    beginInsertRows(QModelIndex(), at, at);
    m_rows.insert(m_rows.begin() + at, std::move(row));
    ++m_shown;
    endInsertRows();
    return at;
}

bool CListModel::removeRowAt(int row)
{
    if (row < 0 || row >= int(m_rows.size()))
        return false;
    // The row to remove may itself be waiting. Announcing it first keeps the removal and the
    // lowered m_shown in step with what the view knows.
    flush();
    beginRemoveRows(QModelIndex(), row, row);
    m_rows.erase(m_rows.begin() + row);
    --m_shown;
    endRemoveRows();
    return true;
}

// Waiting rows are dropped without ever being announced. A flush still queued stays queued, and
// serves rows appended in the meantime. The reset also makes the view forget its selection and
// current cell, and shrink_to_fit asks for the memory back.
void CListModel::clearRows()
{
    beginResetModel();
    m_rows.clear();
    m_rows.shrink_to_fit();
    m_shown = 0;
    endResetModel();
}

bool CListModel::setText(int row, int col, const QString& text)
{
    if (row < 0 || row >= int(m_rows.size()) || col < 0 || col >= m_columns.size())
        return false;
    m_rows[size_t(row)].cells.set(col, text);
    cellChanged(row, col);
    return true;
}

// Stores a number together with the column's kind. The column must exist, as the kind is read from
// it.
bool CListModel::setValue(int row, int col, double value)
{
    if (row < 0 || row >= int(m_rows.size()) || col < 0 || col >= m_columns.size())
        return false;
    m_rows[size_t(row)].cells.setValue(col, m_columns[col].kind, value);
    cellChanged(row, col);
    return true;
}

bool CListModel::setCells(int row, ListCells cells)
{
    if (row < 0 || row >= int(m_rows.size()))
        return false;
    m_rows[size_t(row)].cells = std::move(cells);
    rowChanged(row);
    return true;
}

void CListModel::cellChanged(int row, int col)
{
    // A change in a row that is not yet announced needs no signal: the view will read the row as
    // it is then, after flush.
    if (row < m_shown && col < m_columns.size()) {
        const QModelIndex i = index(row, col);
        Q_EMIT dataChanged(i, i);
    }
}

void CListModel::rowChanged(int row)
{
    if (row < m_shown && !m_columns.isEmpty())
        Q_EMIT dataChanged(index(row, 0), index(row, int(m_columns.size()) - 1));
}

// A position out of range means the end; the position used is returned. The stored rows are
// adjusted between the begin and end calls, so that cells and colours stay with their column.
int CListModel::insertColumn(int at, const QString& title, int format, CellKind kind)
{
    flush();
    if (at < 0 || at > m_columns.size())
        at = int(m_columns.size());
    beginInsertColumns(QModelIndex(), at, at);
    m_columns.insert(at, Column{title, format, kind});
    for (ListRow& r : m_rows) {
        // A row may hold fewer cells than there are columns. With 2 cells and a new column at 1,
        // the old cell 1 moves to 2; with a new column at 2 there is nothing to move.
        if (r.cells.size() > at)
            r.cells.insert(at, QString());
        for (auto& cc : r.cellColors)
            if (cc.first >= at)
                ++cc.first;
    }
    endInsertColumns();
    return at;
}

bool CListModel::removeColumn(int col)
{
    if (col < 0 || col >= m_columns.size())
        return false;
    flush();
    beginRemoveColumns(QModelIndex(), col, col);
    m_columns.removeAt(col);
    for (ListRow& r : m_rows) {
        if (r.cells.size() > col)
            r.cells.removeAt(col);
        auto& cc = r.cellColors;
        // Colours are stored by column number, so those of the removed column go and those to its
        // right move down by one. After removing column 1, a colour on column 3 belongs to column
        // 2.
        cc.erase(std::remove_if(cc.begin(), cc.end(), [col](const auto& p) { return p.first == col; }), cc.end());
        for (auto& p : cc)
            if (p.first > col)
                --p.first;
    }
    endRemoveColumns();
    return true;
}

void CListModel::setColumnTitle(int col, const QString& title)
{
    if (col < 0 || col >= m_columns.size())
        return;
    m_columns[col].title = title;
    Q_EMIT headerDataChanged(Qt::Horizontal, col, col);
}

// The checked flags of the rows are left alone, so switching the boxes off and on again brings
// back the same marks. Just column 0 is repainted.
void CListModel::setCheckBoxes(bool on)
{
    if (m_checkBoxes == on)
        return;
    m_checkBoxes = on;
    if (m_shown > 0 && !m_columns.isEmpty())
        Q_EMIT dataChanged(index(0, 0), index(m_shown - 1, 0));
}

// Reorders the rows: order[i] is the old number of the row that goes to place i. It must name
// every row exactly once, waiting ones included, since rows left out would be lost and the numbers
// are used as indexes unchecked.
void CListModel::permute(const std::vector<int>& order)
{
    flush();
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    // The inverse of order, from old place to new. For order 2, 0, 1 it holds 1, 2, 0: old row 0
    // is now row 1, and old row 2 is now row 0.
    std::vector<int> newPos(order.size());
    for (size_t i = 0; i < order.size(); ++i)
        newPos[size_t(order[i])] = int(i);
    std::vector<ListRow> moved;
    moved.reserve(m_rows.size());
    for (int old : order)
        moved.push_back(std::move(m_rows[size_t(old)]));
    m_rows.swap(moved);
    // Persistent indexes, among them those behind the selection and the current cell, are pointed
    // at the new places, so they follow their rows through a sort. Both lists must correspond
    // entry by entry.
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& i : before)
        after.append(index(newPos[size_t(i.row())], i.column()));
    changePersistentIndexList(before, after);
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// ----------------------------------------------------------------- view

CListCtrl::CListCtrl(QWidget* parent) : QTableView(parent), m_model(new CListModel(this))
{
    setModel(m_model);
    setItemDelegate(new CellDelegate(this));
    // The view's own grid lines are drawn with a pen, one pixel run at a
    // time; the list fills the same pixels as rectangles (paintEvent). The
    // view keeps its grid (the cells leave room for the lines) and draws
    // it with no pen.
    setGridStyle(Qt::NoPen);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    setShowGrid(false);
    setAlternatingRowColors(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // The header is hidden but still governs the row heights. A font 16 pixels high gives rows of
    // 22; changeEvent uses the same sum and has to be changed along with it.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    verticalHeader()->setMinimumSectionSize(1);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setStretchLastSection(false);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionsClickable(true);
    // Lets a column shrink to width 0, which the width functions below allow.
    horizontalHeader()->setMinimumSectionSize(0);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setTextElideMode(Qt::ElideRight);
    // A list is one stop of its window's Tab chain: the arrow keys walk its
    // rows and cells, Tab and Shift+Tab go on to the next control (a grid
    // walked cell by cell with Tab would keep the keyboard for good, as
    // the view wraps from its last cell to its first).
    setTabKeyNavigation(false);
}

CListCtrl::~CListCtrl() = default;

int CListCtrl::InsertColumn(int col, const QString& title, int format, int width)
{
    // The model may put the column elsewhere than asked, at the end for -1, so the width goes to
    // the returned position. The header has the new section by then, as it follows the model's
    // signal.
    const int at = m_model->insertColumn(col, title, format);
    horizontalHeader()->resizeSection(at, std::max(0, width));
    return at;
}

int CListCtrl::InsertColumn(int col, const ListColumn& column)
{
    const int at = m_model->insertColumn(col, column.title, column.format, column.kind);
    horizontalHeader()->resizeSection(at, std::max(0, column.width));
    return at;
}

// Replaces the whole table, rows included. The rows go first so that no cells need moving, and the
// columns are removed from the last to the first so that the remaining numbers stay valid.
void CListCtrl::SetColumns(const QList<ListColumn>& columns)
{
    m_model->clearRows();
    for (int c = GetColumnCount() - 1; c >= 0; --c)
        m_model->removeColumn(c);
    for (const ListColumn& column : columns)
        InsertColumn(GetColumnCount(), column);
}

CellKind CListCtrl::GetColumnKind(int col) const { return m_model->kind(col); }

// Sets the flag without a signal, so a view already on screen is not repainted by this call.
void CListCtrl::SetColumnWhole(int col, bool whole)
{
    if (col >= 0 && col < GetColumnCount())
        m_model->columns()[col].whole = whole;
}

void CListCtrl::SetRowNameColumns(int first, int count) { m_model->setRowNameColumns(first, count); }

bool CListCtrl::IsColumnWhole(int col) const
{
    return col >= 0 && col < GetColumnCount() && m_model->columns()[col].whole;
}

bool CListCtrl::DeleteColumn(int col) { return m_model->removeColumn(col); }
int CListCtrl::GetColumnCount() const { return int(m_model->columns().size()); }
int CListCtrl::GetColumnWidth(int col) const
{
    return col >= 0 && col < GetColumnCount() ? horizontalHeader()->sectionSize(col) : 0;
}
void CListCtrl::SetColumnWidth(int col, int width)
{
    if (col >= 0 && col < GetColumnCount())
        horizontalHeader()->resizeSection(col, std::max(0, width));
}
QString CListCtrl::GetColumnTitle(int col) const
{
    return col >= 0 && col < GetColumnCount() ? m_model->columns()[col].title : QString();
}
void CListCtrl::SetColumnTitle(int col, const QString& title) { m_model->setColumnTitle(col, title); }
int CListCtrl::GetColumnFormat(int col) const
{
    return col >= 0 && col < GetColumnCount() ? m_model->columns()[col].format : LVCFMT_LEFT;
}

int CListCtrl::GetItemCount() const { return m_model->count(); }
int CListCtrl::InsertItem(int row, const QString& text) { return m_model->insertRow(row, text); }
int CListCtrl::InsertItem(int row, const QString& text, qintptr data)
{
    const int at = m_model->insertRow(row, text);
    // Uses the returned position and not the argument, which may be -1 for an append.
    m_model->rows()[size_t(at)].data = data;
    return at;
}
bool CListCtrl::SetItemText(int row, int col, const QString& text) { return m_model->setText(row, col, text); }
QString CListCtrl::GetItemText(int row, int col) const { return m_model->text(row, col); }
bool CListCtrl::SetItemValue(int row, int col, double value) { return m_model->setValue(row, col, value); }
// Leaves value untouched when it returns false, which happens for a row out of range, a negative
// column or a cell without a number.
bool CListCtrl::GetItemValue(int row, int col, double& value) const
{
    if (row < 0 || row >= GetItemCount() || col < 0)
        return false;
    const ListCells& cells = m_model->rows()[size_t(row)].cells;
    if (!cells.hasValue(col))
        return false;
    value = cells.number(col);
    return true;
}
bool CListCtrl::SetItemCells(int row, const ListCells& cells) { return m_model->setCells(row, cells); }
ListCells CListCtrl::GetItemCells(int row) const
{
    return row >= 0 && row < GetItemCount() ? m_model->rows()[size_t(row)].cells : ListCells();
}
// Sends no signal, as the model's data function does not give this value to the view.
bool CListCtrl::SetItemData(int row, qintptr data)
{
    if (row < 0 || row >= GetItemCount())
        return false;
    m_model->rows()[size_t(row)].data = data;
    return true;
}
// A row out of range answers 0, which cannot be told from a stored 0.
qintptr CListCtrl::GetItemData(int row) const
{
    return row >= 0 && row < GetItemCount() ? m_model->rows()[size_t(row)].data : 0;
}
bool CListCtrl::DeleteItem(int row) { return m_model->removeRowAt(row); }
bool CListCtrl::DeleteAllItems()
{
    m_model->clearRows();
    return true;
}

void CListCtrl::SetCheckBoxes(bool on) { m_model->setCheckBoxes(on); }
bool CListCtrl::HasCheckBoxes() const { return m_model->checkBoxes(); }
bool CListCtrl::GetCheck(int row) const
{
    return row >= 0 && row < GetItemCount() && m_model->rows()[size_t(row)].checked;
}
// Sets the mark from the program. Unlike a change through the model's setData it does not emit
// itemCheckChanged, so a handler of that signal may call it without starting a loop.
void CListCtrl::SetCheck(int row, bool checked)
{
    if (row < 0 || row >= GetItemCount())
        return;
    m_model->rows()[size_t(row)].checked = checked;
    m_model->rowChanged(row);
}

void CListCtrl::SetSingleSelection(bool single)
{
    setSelectionMode(single ? QAbstractItemView::SingleSelection : QAbstractItemView::ExtendedSelection);
}

int CListCtrl::GetSelectedCount() const
{
    flushRows();
    return int(selectionModel()->selectedRows().size());
}

QList<int> CListCtrl::GetSelectedRows() const
{
    flushRows();
    QList<int> rows;
    for (const QModelIndex& i : selectionModel()->selectedRows())
        rows.append(i.row());
    // The selection model promises no order, whereas callers get the rows ascending.
    std::sort(rows.begin(), rows.end());
    return rows;
}

bool CListCtrl::IsItemSelected(int row) const
{
    flushRows();
    return row >= 0 && row < GetItemCount() && selectionModel()->isRowSelected(row, QModelIndex());
}

// Adds one row to the selection or takes it out, leaving the other rows and the current cell as
// they are. SelectRow, in contrast, clears the rest and moves the current cell.
void CListCtrl::SetItemSelected(int row, bool selected)
{
    flushRows();
    if (row < 0 || row >= GetItemCount() || GetColumnCount() == 0)
        return;
    selectionModel()->select(m_model->index(row, 0),
                             (selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect)
                                 | QItemSelectionModel::Rows);
}

void CListCtrl::SelectRow(int row, bool focus)
{
    flushRows();
    if (row < 0 || row >= GetItemCount() || GetColumnCount() == 0)
        return;
    selectionModel()->setCurrentIndex(m_model->index(row, 0),
                                      QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    if (focus)
        setFocus();
}

// The row of the current cell, or -1 without one. That row need not be selected, for instance
// after ClearSelection.
int CListCtrl::GetSelectionMark() const
{
    const QModelIndex i = currentIndex();
    return i.isValid() ? i.row() : -1;
}

void CListCtrl::ClearSelection() { selectionModel()->clearSelection(); }

// Scrolls vertically just when needed. In a viewport 100 high, a row from 90 to 111 is partly
// visible: it stays with partialOK and is scrolled to otherwise. The result says whether the row
// exists, not whether anything moved.
bool CListCtrl::EnsureVisible(int row, bool partialOK)
{
    flushRows();
    if (row < 0 || row >= GetItemCount() || GetColumnCount() == 0)
        return false;
    // Takes the column at the left edge of the viewport, or 0 if there is none, to keep sideways
    // movement small. The horizontal position is put back after scrolling in any case.
    const QModelIndex idx = m_model->index(row, horizontalHeader()->logicalIndexAt(0) >= 0
                                                    ? std::max(0, horizontalHeader()->logicalIndexAt(0))
                                                    : 0);
    const QRect r = visualRect(idx);
    const QRect vp = viewport()->rect();
    const bool fully = r.top() >= 0 && r.bottom() <= vp.bottom();
    const bool partly = r.bottom() >= 0 && r.top() <= vp.bottom();
    if (!(partialOK ? partly : fully) || r.isEmpty()) {
        const int before = horizontalScrollBar()->value();
        scrollTo(idx, QAbstractItemView::EnsureVisible);
        horizontalScrollBar()->setValue(before);
    }
    return true;
}

QRect CListCtrl::GetSubItemRect(int row, int col) const
{
    flushRows();
    if (row < 0 || row >= GetItemCount() || col < 0 || col >= GetColumnCount())
        return QRect();
    return visualRect(m_model->index(row, col));
}

int CListCtrl::HitTestRow(const QPoint& viewportPos) const
{
    flushRows();
    const QModelIndex i = indexAt(viewportPos);
    return i.isValid() ? i.row() : -1;
}

// No colour by default, in which case the model reports no background for the cell.
std::optional<QColor> CListCtrl::CellBackground(int, int) const { return std::nullopt; }

// The delegate may have been replaced by one of another type; then there is no counter and the
// answer is 0.
int CListCtrl::CellTextsLaidOut() const
{
    const auto* cells = dynamic_cast<const CellDelegate*>(itemDelegate());
    return cells ? cells->TextsLaidOut() : 0;
}

// Draws the grid over the finished cells, and nothing extra while the grid is off, as the
// constructor leaves it.
void CListCtrl::paintEvent(QPaintEvent* event)
{
    QTableView::paintEvent(event);
    const QHeaderView* columns = horizontalHeader();
    const QHeaderView* rows = verticalHeader();
    if (!showGrid() || columns->count() == 0 || rows->count() == 0 || !itemDelegate())
        return;
    // The lines the view would draw: below every row and right of every
    // column of each dirty rectangle, within it.
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const QColor colour = QColor::fromRgba(QRgb(style()->styleHint(QStyle::SH_Table_GridLineColor, &option, this)));
    const bool drawWhenHidden = style()->styleHint(QStyle::SH_Table_AlwaysDrawLeftTopGridLines, &option, this);
    const bool rightToLeft = isRightToLeft();
    // The last pixel that belongs to a column, so that no lines run into the empty area. Columns
    // 300 wide in total, scrolled by 50, end at x = 249. From right to left the value is a width
    // measured from the right edge, used below to limit the left side.
    const int lastX = columns->length() - columns->offset() - (rightToLeft ? 0 : 1);
    const int lastY = rows->length() - rows->offset() - 1;
    QPainter painter(viewport());
    for (QRect dirty : event->region()) {
        dirty.setBottom(std::min(dirty.bottom(), lastY));
        if (rightToLeft)
            dirty.setLeft(std::max(dirty.left(), viewport()->width() - lastX));
        else
            dirty.setRight(std::min(dirty.right(), lastX));
        if (!dirty.isValid())
            continue;
        // An answer of -1 means that no column lies at that x; the range then extends to the first
        // or last column.
        int left = columns->visualIndexAt(dirty.left());
        int right = columns->visualIndexAt(dirty.right());
        if (rightToLeft)
            std::swap(left, right);
        if (left == -1)
            left = 0;
        if (right == -1)
            right = columns->count() - 1;
        int bottom = rows->visualIndexAt(dirty.bottom());
        if (bottom == -1)
            bottom = rows->count() - 1;
        int top = 0;
        if (alternatingRowColors() && rows->sectionsHidden()) {
            // Finds the first visible row by adding up heights until they pass the scroll offset.
            // With heights 20, 0, 20 and an offset of 20 the sums are 20, 20 and 40, so top ends
            // at 2.
            for (int y = 0; (y += rows->sectionSize(top)) <= rows->offset() && top < bottom; ++top) {
            }
        } else {
            top = rows->visualIndexAt(dirty.top());
        }
        if (top == -1 || top > bottom)
            continue;
        while (bottom > 0 && rows->isSectionHidden(rows->logicalIndex(bottom)))
            --bottom;
        for (int visual = top; visual <= bottom; ++visual) {
            const int row = rows->logicalIndex(visual);
            if (rows->isSectionHidden(row))
                continue;
            // The line covers the last pixel row of the table row: one at 40 with height 22 gets
            // its line at y = 61.
            const int y = rowViewportPosition(row) + rowHeight(row) - 1;
            painter.fillRect(QRect(QPoint(dirty.left(), y), QPoint(dirty.right(), y)), colour);
        }
        for (int visual = left; visual <= right; ++visual) {
            const int col = columns->logicalIndex(visual);
            if (columns->isSectionHidden(col))
                continue;
            // The column's last pixel, or its first when the layout runs from right to left.
            const int x = columnViewportPosition(col) + (rightToLeft ? 0 : columnWidth(col) - 1);
            painter.fillRect(QRect(QPoint(x, dirty.top()), QPoint(x, dirty.bottom())), colour);
        }
        // With the header hidden, nothing else marks the upper edge of the first row. Some styles
        // ask for a line there, drawn when that edge is the top of the dirty rectangle.
        if (drawWhenHidden && columns->isHidden()) {
            const int row = rows->logicalIndex(top);
            const int y = rowViewportPosition(row);
            if (!rows->isSectionHidden(row) && y == dirty.top())
                painter.fillRect(QRect(QPoint(dirty.left(), y), QPoint(dirty.right(), y)), colour);
        }
        if (drawWhenHidden && rows->isHidden()) {
            const int col = columns->logicalIndex(left);
            if (!columns->isSectionHidden(col)) {
                const int x = columnViewportPosition(col) + (rightToLeft ? columnWidth(left) - 1 : 0);
                if (x == (rightToLeft ? dirty.right() : dirty.left()))
                    painter.fillRect(QRect(QPoint(x, dirty.top()), QPoint(x, dirty.bottom())), colour);
            }
        }
    }
}

void CListCtrl::changeEvent(QEvent* event)
{
    // The base class handles the change before the row height is worked out from the view's font
    // metrics.
    QTableView::changeEvent(event);
    if (event->type() == QEvent::FontChange) // rows follow the font (the user's dialog font)
        verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
}
