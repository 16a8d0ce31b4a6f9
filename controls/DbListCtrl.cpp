/*
 * Sorts a list, colours its cells, remembers its column widths and maintains its sum row, the row
 * whose data is -1. A header click runs through OnColumnClick and SortByColumn to
 * CListCtrlSortClass, which works out an order of row numbers and hands it to the model. Colours
 * live in the rows, in a per-column map, or under a text key when no such row exists yet. The
 * header's event filter tells a width the user dragged from one set by code, and a short timer
 * then writes the widths. The free functions at the end rebuild the sum row after deletions.
 */
#include "controls/DbListCtrl.h"

#include "core/Settings.h"
#include "core/Utility.h"
#include "controls/MouseRelay.h"

#include <QDateTime>
#include <QHeaderView>
#include <QMouseEvent>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <numeric>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString kSumText = u"합계"_s;

// The sort key of a value cell.
struct Key {
    double num = 0;
};

// The key of a value cell under a sort type: a date counts seconds (as a
// day's value cell sorts among cells of other kinds), SORT_INT the whole part.
Key ValueKey(CellKind kind, double value, int type)
{
    // Under SORT_DATE a date value of 2 becomes 172800 and so sorts after an amount of 100,000 in
    // the same column. Under SORT_INT both 2.1 and 2.9 become 2; they tie and keep their order.
    Key k;
    if (type == CDbListCtrl::SORT_DATE)
        k.num = kind == CellKind::Date ? value * 86400 : value;
    else if (type == CDbListCtrl::SORT_INT)
        k.num = std::trunc(value);
    else
        k.num = value;
    return k;
}

// The sort type GetSortType falls back on for a column whose type was not set with SetSortType.
int KindSortType(CellKind kind)
{
    switch (kind) {
    case CellKind::Money:
        return CDbListCtrl::SORT_MONEY;
    case CellKind::Date:
        return CDbListCtrl::SORT_DATE;
    case CellKind::Count:
        return CDbListCtrl::SORT_INT;
    case CellKind::Percent:
        return CDbListCtrl::SORT_FLOAT;
    case CellKind::Text:
        break;
    }
    return CDbListCtrl::SORT_TEXT;
}

bool IsTextType(int type) { return type == CDbListCtrl::SORT_TEXT || type == CDbListCtrl::SORT_TEXT_NOCASE; }
// A type that is neither in this group nor a text type leaves the rows in their order in Sort,
// except that sum rows still move to the end.
bool IsKeyType(int type)
{
    return type == CDbListCtrl::SORT_INT || type == CDbListCtrl::SORT_FLOAT || type == CDbListCtrl::SORT_MONEY
        || type == CDbListCtrl::SORT_DATE;
}

} // namespace

// ------------------------------------------------------------- sorting

CListCtrlSortClass::CListCtrlSortClass(CListCtrl* list, int column) : m_pList(list), m_column(column) {}
CListCtrlSortClass::~CListCtrlSortClass() = default;

// Row numbers are sorted, not the rows, and the model gets the finished order once: order[i] is
// the present number of the row that is to stand at i. With row data 0, -1, 0 and equal cells,
// order is {0, 2}, the sum row is added behind it, and the result is {0, 2, 1}.
void CListCtrlSortClass::Sort(bool ascending, int type)
{
    CListModel* model = m_pList->listModel();
    std::vector<ListRow>& rows = model->rows();
    const int n = int(rows.size());
    std::vector<int> order;
    order.reserve(size_t(n));
    std::vector<int> sums;
    for (int i = 0; i < n; ++i) {
        if (rows[size_t(i)].data == -1)
            sums.push_back(i);
        else
            order.push_back(i);
    }
    const int col = m_column;
    if (IsTextType(type)) {
        // The texts are fetched once per row, as the comparison runs many times. They are indexed
        // by row number, not by place in order, so they stay right while order is shuffled.
        std::vector<QString> texts(static_cast<size_t>(n));
        for (int i : order)
            texts[size_t(i)] = model->text(i, col);
        const Qt::CaseSensitivity cs = type == CDbListCtrl::SORT_TEXT ? Qt::CaseSensitive : Qt::CaseInsensitive;
        // The descending case tests c > 0 instead of reversing an ascending result: rows with
        // equal texts then keep their present order in both directions.
        std::stable_sort(order.begin(), order.end(), [&](int x, int y) {
            const int c = QString::compare(texts[size_t(x)], texts[size_t(y)], cs);
            return ascending ? c < 0 : c > 0;
        });
    } else if (IsKeyType(type)) {
        // Values by value, then texts (a text that looks like a number or
        // a date too: it is no value) in text order, then empty cells; the
        // values and the texts in the clicked direction, the empty cells last
        // in both. Nothing reads a shown text as a value.
        enum Rank : std::uint8_t { Value, Text, Empty };
        // A row starts as Empty, so a cell with neither a value nor a text needs no further step
        // below.
        std::vector<Rank> ranks(static_cast<size_t>(n), Empty);
        std::vector<Key> keys(static_cast<size_t>(n));
        std::vector<QString> texts;
        for (int i : order) {
            const ListCells& cells = rows[size_t(i)].cells;
            if (cells.hasValue(col)) {
                ranks[size_t(i)] = Value;
                keys[size_t(i)] = ValueKey(cells.kind(col), cells.number(col), type);
            } else if (const QString* text = cells.textAt(col); text && !text->isEmpty()) {
                // Space for texts is taken at the first text found, so a column of pure values
                // needs none. The comparison reads texts only for rows ranked Text, hence never
                // from the empty vector.
                if (texts.empty())
                    texts.resize(static_cast<size_t>(n));
                ranks[size_t(i)] = Text;
                texts[size_t(i)] = *text;
            }
        }
        std::stable_sort(order.begin(), order.end(), [&](int x, int y) {
            const Rank a = ranks[size_t(x)], b = ranks[size_t(y)];
            // The rank is compared before the direction is looked at, which keeps the groups in
            // place both ways: 5, "n/a", empty, 2 becomes 2, 5, "n/a", empty ascending and 5, 2,
            // "n/a", empty descending.
            if (a != b)
                return a < b;
            if (a == Value) {
                const double ka = keys[size_t(x)].num, kb = keys[size_t(y)].num;
                return ascending ? ka < kb : ka > kb;
            }
            if (a == Text) {
                const int c = QString::compare(texts[size_t(x)], texts[size_t(y)], Qt::CaseSensitive);
                return ascending ? c < 0 : c > 0;
            }
            // Two empty cells are equal; the stable sort leaves them as they were.
            return false;
        });
    }
    // Sum rows took no part in the comparison and go last whatever the direction.
    order.insert(order.end(), sums.begin(), sums.end());
    // When the order is already right the model is left alone, so KeepSorted can be called freely
    // without a needless change of the rows.
    bool same = true;
    for (int i = 0; i < n && same; ++i)
        same = order[size_t(i)] == i;
    if (!same)
        model->permute(order);
}

// -------------------------------------------------------------- control

CDbListCtrl::CDbListCtrl(QWidget* parent) : CListCtrl(parent)
{
    // GetSortType ignores this text default until SetSortType marks the column as set; before that
    // the column's kind decides.
    std::fill(std::begin(m_nSortType), std::end(m_nSortType), int(SORT_TEXT));
    std::fill(std::begin(m_sortTypeSet), std::end(m_sortTypeSet), false);
    std::fill(std::begin(m_bAscending), std::end(m_bAscending), true);
    horizontalHeader()->setSortIndicatorShown(false);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &CDbListCtrl::OnColumnClick);
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int, int, int) {
        // Loading stored widths resizes sections too; that must not count as a change by the user.
        if (m_loadingWidths)
            return;
        // A resize counts as the user's only while a mouse button is held on the header. Nothing
        // is saved yet, since a drag sends many of these; the release in eventFilter starts the
        // save.
        if (m_headerPressed)
            m_userResized = true;
    });
    // A double click on a divider starts the save directly, without waiting for a drag. The widths
    // are read when the timer fires, after the other receivers of this signal have had their turn.
    connect(horizontalHeader(), &QHeaderView::sectionHandleDoubleClicked, this, [this](int) {
        m_unsavedWidths = true;
        m_saveTimer.start(50);
    });
    // Qt runs the filter installed last first, so eventFilter sees a press before the header does
    // and can hold it back.
    horizontalHeader()->viewport()->installEventFilter(this);
    horizontalHeader()->installEventFilter(this);
    m_saveTimer.setSingleShot(true);
    m_saveTimer.setInterval(50);
    connect(&m_saveTimer, &QTimer::timeout, this, &CDbListCtrl::OnTimer);
}

CDbListCtrl::~CDbListCtrl()
{
    // Widths the user changed and that were not written yet are written now.
    if (m_bNamed && (m_unsavedWidths || m_saveTimer.isActive()))
        PersistColumnWidths(false);
}

void CDbListCtrl::SetSortType(int column, int type)
{
    // Columns from MAX_SORT_COLUMNS on have no slot in the arrays: the call is ignored, and a
    // click on such a column does not sort.
    if (column >= 0 && column < MAX_SORT_COLUMNS) {
        m_nSortType[column] = type;
        m_sortTypeSet[column] = true;
    }
}

int CDbListCtrl::GetSortType(int column) const
{
    if (column < 0 || column >= MAX_SORT_COLUMNS)
        return SORT_NONE;
    return m_sortTypeSet[column] ? m_nSortType[column] : KindSortType(GetColumnKind(column));
}

bool CDbListCtrl::IsAscending(int column) const
{
    return column >= 0 && column < MAX_SORT_COLUMNS ? m_bAscending[column] : true;
}

void CDbListCtrl::ClearSortMark()
{
    // Only the arrow goes. m_nSortColumn stays, so KeepSorted still sorts by it and the next click
    // on that column turns its direction.
    if (m_nSortColumn >= 0)
        horizontalHeader()->setSortIndicatorShown(false);
}

void CDbListCtrl::UpdateSortMarks()
{
    // Needs a valid m_nSortColumn, as it indexes m_bAscending with it; callers check or set it
    // first.
    QHeaderView* h = horizontalHeader();
    h->setSortIndicatorShown(true);
    h->setSortIndicator(m_nSortColumn, m_bAscending[m_nSortColumn] ? Qt::AscendingOrder : Qt::DescendingOrder);
}

void CDbListCtrl::OnColumnClick(int c)
{
    // Qt moves a visible arrow by itself when a header is clicked, so a click that sorts nothing
    // has to put it back.
    if (!m_bSortEnabled || c < 0 || c >= MAX_SORT_COLUMNS || GetSortType(c) == SORT_NONE) {
        // nothing sorts: the header's arrow stays where it was
        if (m_nSortColumn >= 0 && horizontalHeader()->isSortIndicatorShown())
            UpdateSortMarks();
        else
            horizontalHeader()->setSortIndicatorShown(false);
        return;
    }
    // A second click on the same column turns the direction. A click on another column takes the
    // direction that column had last, ascending at first.
    if (c == m_nSortColumn)
        m_bAscending[c] = !m_bAscending[c];
    else
        m_nSortColumn = c;
    UpdateSortMarks();
    // The direction and the arrow are already the new ones when beforeSort goes out. KeepSorted
    // goes straight to SortByColumn and sends neither signal.
    Q_EMIT beforeSort(this);
    SortByColumn(c);
    Q_EMIT afterSort(this);
}

void CDbListCtrl::SortByColumn(int column)
{
    if (column < 0 || column >= MAX_SORT_COLUMNS)
        return;
    CListCtrlSortClass sorter(this, column);
    sorter.Sort(m_bAscending[column], GetSortType(column));
}

void CDbListCtrl::KeepSorted()
{
    // Sorts again in the current direction without turning it, for rows added or changed since the
    // last click.
    if (m_bSortEnabled && m_nSortColumn >= 0 && GetSortType(m_nSortColumn) != SORT_NONE)
        SortByColumn(m_nSortColumn);
}

void CDbListCtrl::SetCheckTint(bool on)
{
    m_bTintChecked = on;
    viewport()->update();
}

// Colours --------------------------------------------------------------

void CDbListCtrl::SetCellColor(int row, int column, COLORREF colour)
{
    // Keys name the column first, unlike the arguments: row 3, column 1 is "1,3".
    SetColorByKey(u"%1,%2"_s.arg(column).arg(row), colour);
}

bool CDbListCtrl::GetCellColor(int row, int column, COLORREF& colour) const
{
    return FindColor(u"%1,%2"_s.arg(column).arg(row), colour);
}

void CDbListCtrl::SetColumnColor(int column, COLORREF colour) { SetColorByKey(u"%1,*"_s.arg(column), colour); }

void CDbListCtrl::SetRowColor(int row, COLORREF colour) { SetColorByKey(u"*,%1"_s.arg(row), colour); }

bool CDbListCtrl::RemoveRowColor(int row)
{
    // A row's colour may be held under its key, in the row, or in both, so both places are
    // cleared; otherwise the one left over would show through.
    bool removed = m_otherColors.remove(u"*,%1"_s.arg(row)) > 0;
    if (row >= 0 && row < GetItemCount()) {
        ListRow& r = m_model->rows()[size_t(row)];
        if (r.hasRowColor) {
            r.hasRowColor = false;
            removed = true;
        }
        if (removed)
            m_model->rowChanged(row);
    }
    return removed;
}

namespace {
// Splits a colour key into column and row; -1 stands for "*".
bool SplitKey(const QString& key, int& col, int& row)
{
    // "3,*" gives column 3 and row -1, "*,5" gives column -1 and row 5. Keys such as "*,*",
    // "1,2,3" or "a,1" are refused, and the callers then treat them as plain text keys.
    const qsizetype comma = key.indexOf(u',');
    if (comma < 0 || key.indexOf(u',', comma + 1) >= 0)
        return false;
    const QString a = key.left(comma), b = key.mid(comma + 1);
    bool okA = true, okB = true;
    col = a == u"*"_s ? -1 : a.toInt(&okA);
    row = b == u"*"_s ? -1 : b.toInt(&okB);
    if (!okA || !okB || (col == -1 && row == -1))
        return false;
    // A negative number is refused because -1 already means "*": "-1,2" would otherwise be taken
    // for the whole of row 2.
    if ((a != u"*"_s && col < 0) || (b != u"*"_s && row < 0))
        return false;
    return true;
}
} // namespace

void CDbListCtrl::SetColorByKey(const QString& key, COLORREF colour)
{
    int col = 0, row = 0;
    if (SplitKey(key, col, row)) {
        if (row == -1) {
            m_columnColors.insert(col, colour);
            viewport()->update();
            return;
        }
        // A colour for an existing row is stored in the row itself. A row number past the end
        // falls through to the text key below.
        if (row < GetItemCount()) {
            ListRow& r = m_model->rows()[size_t(row)];
            if (col == -1) {
                r.hasRowColor = true;
                r.rowColor = colour;
            } else {
                // An existing entry is overwritten, so a column has one entry per row; lookups
                // stop at the first match and would miss a later one.
                auto it = std::find_if(r.cellColors.begin(), r.cellColors.end(),
                                       [col](const auto& p) { return p.first == col; });
                if (it != r.cellColors.end())
                    it->second = colour;
                else
                    r.cellColors.emplace_back(col, colour);
            }
            m_model->rowChanged(row);
            return;
        }
    }
    m_otherColors.insert(key, colour);
}

// Looks for exactly the colour the key names: asking for a cell does not fall back on its column
// or row. CellBackground is the one that combines them.
bool CDbListCtrl::FindColor(const QString& key, COLORREF& colour) const
{
    int col = 0, row = 0;
    if (SplitKey(key, col, row)) {
        if (row == -1) {
            auto it = m_columnColors.find(col);
            if (it == m_columnColors.end())
                return false;
            colour = *it;
            return true;
        }
        if (row < GetItemCount()) {
            const ListRow& r = m_model->rows()[size_t(row)];
            if (col == -1 && r.hasRowColor) {
                colour = r.rowColor;
                return true;
            }
            for (const auto& p : r.cellColors)
                if (col != -1 && p.first == col) {
                    colour = p.second;
                    return true;
                }
        }
    }
    // Reached by keys SplitKey refuses, by rows past the end, and by existing rows without that
    // colour, which may have been given it before they were inserted.
    auto it = m_otherColors.find(key);
    if (it == m_otherColors.end())
        return false;
    colour = *it;
    return true;
}

bool CDbListCtrl::FindRowColor(int row, COLORREF& colour) const { return FindColor(u"*,%1"_s.arg(row), colour); }

bool CDbListCtrl::FindColumnColor(int column, COLORREF& colour) const
{
    return FindColor(u"%1,*"_s.arg(column), colour);
}

void CDbListCtrl::ClearColors()
{
    m_columnColors.clear();
    m_otherColors.clear();
    for (ListRow& r : m_model->rows()) {
        r.hasRowColor = false;
        r.cellColors.clear();
    }
    viewport()->update();
}

bool CDbListCtrl::DeleteAllItems()
{
    // Colours kept by position must go with the rows, or they would reappear on whatever rows are
    // added next. Column colours go too, so they have to be set again after the list is emptied.
    m_columnColors.clear();
    m_otherColors.clear();
    return CListCtrl::DeleteAllItems();
}

std::optional<QColor> CDbListCtrl::CellBackground(int row, int col) const
{
    // The row must exist. The first match wins: check tint, cell, cell by key, column, row, row by
    // key. A red column therefore shows through a row painted blue, while a single cell's colour
    // beats both.
    const ListRow& r = m_model->rows()[size_t(row)];
    if (m_bTintChecked && r.checked)
        return ColorFromRef(kCheckTint);
    for (const auto& p : r.cellColors)
        if (p.first == col)
            return ColorFromRef(p.second);
    // colours set for a row before it existed are kept by position
    if (!m_otherColors.isEmpty()) {
        auto it = m_otherColors.find(u"%1,%2"_s.arg(col).arg(row));
        if (it != m_otherColors.end())
            return ColorFromRef(*it);
    }
    if (!m_columnColors.isEmpty()) {
        auto it = m_columnColors.find(col);
        if (it != m_columnColors.end())
            return ColorFromRef(*it);
    }
    if (r.hasRowColor)
        return ColorFromRef(r.rowColor);
    if (!m_otherColors.isEmpty()) {
        auto it = m_otherColors.find(u"*,%1"_s.arg(row));
        if (it != m_otherColors.end())
            return ColorFromRef(*it);
    }
    return std::nullopt;
}

// Column widths --------------------------------------------------------

void CDbListCtrl::PersistColumnWidths(bool load, const QString& name)
{
    // The name is kept, so the timer and the destructor can save without one. Having a name is
    // also what makes the header answer the mouse, see eventFilter.
    if (!name.isEmpty()) {
        m_strListName = name;
        m_bNamed = true;
    }
    if (m_strListName.isEmpty())
        return;
    const QString section = u"Column"_s;
    const int count = GetColumnCount();
    if (load) {
        const QString value = sorami::GetIniString(section, m_strListName).left(4096);
        // Nothing stored yet: the columns keep the widths they have.
        if (value.isEmpty())
            return;
        const QStringList parts = value.split(u',');
        m_loadingWidths = true;
        // Stored widths and columns are matched by position. "120,80" in a list of three columns
        // sets the first two and leaves the third; surplus numbers are ignored and a negative one
        // becomes 0.
        for (int i = 0; i < count && i < parts.size(); ++i)
            SetColumnWidth(i, std::max(0, sorami::ParseInt(parts[i])));
        m_loadingWidths = false;
        return;
    }
    QStringList widths;
    for (int i = 0; i < count; ++i)
        widths << QString::number(GetColumnWidth(i));
    sorami::WriteIniString(section, m_strListName, widths.join(u','));
    // Marks the widths as written, so the destructor does not write them again.
    m_unsavedWidths = false;
}

void CDbListCtrl::OnTimer()
{
    m_saveTimer.stop();
    PersistColumnWidths(false);
}

// Mouse ----------------------------------------------------------------

bool CDbListCtrl::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == horizontalHeader()->viewport() || watched == horizontalHeader()) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            // The press is passed on before the name is checked, so the main frame hears of it
            // even when the header ignores it.
            RelayMouseToMainFrame(this, event);
            if (!m_bNamed)
                return true; // a list without a name ignores its header
            m_headerPressed = true;
            break;
        case QEvent::MouseButtonRelease:
            if (!m_bNamed)
                return true;
            m_headerPressed = false;
            // A plain click on the header, with no width changed, writes nothing.
            if (m_userResized) {
                m_userResized = false;
                m_unsavedWidths = true;
                m_saveTimer.start(50);
            }
            break;
        case QEvent::MouseMove:
            // Moves without a button go through; a drag is swallowed, so the columns of a list
            // without a name cannot be resized with the mouse.
            if (!m_bNamed && static_cast<QMouseEvent*>(event)->buttons() != Qt::NoButton)
                return true;
            break;
        default:
            break;
        }
    }
    return CListCtrl::eventFilter(watched, event);
}

// Returns true when the press is used up, and the caller then skips the base class. The relay
// comes first, so the main frame learns of presses that are used up as well.
bool CDbListCtrl::FilterPress(QMouseEvent* event)
{
    RelayMouseToMainFrame(this, event);
    const Qt::MouseButton b = event->button();
    // Other buttons go to the base class wherever they are pressed.
    if (b != Qt::LeftButton && b != Qt::RightButton)
        return false;
    if (HitTestRow(event->position().toPoint()) < 0) {
        event->accept(); // a press below the rows keeps the selection
        return true;
    }
    return false;
}

void CDbListCtrl::mousePressEvent(QMouseEvent* event)
{
    if (FilterPress(event))
        return;
    CListCtrl::mousePressEvent(event);
}

void CDbListCtrl::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (FilterPress(event))
        return;
    CListCtrl::mouseDoubleClickEvent(event);
}

void CDbListCtrl::mouseReleaseEvent(QMouseEvent* event)
{
    RelayMouseToMainFrame(this, event);
    CListCtrl::mouseReleaseEvent(event);
}

// ------------------------------------------------------- free functions

void RemoveSumRow(CListCtrl* list)
{
    if (!list)
        return;
    // Searches from the bottom, where AddSumRow and the sort put the sum row, and removes one row
    // at most.
    for (int r = list->GetItemCount() - 1; r >= 0; --r) {
        if (list->GetItemData(r) == -1) {
            list->DeleteItem(r);
            return;
        }
    }
}

void AddSumRow(CListCtrl* list, int firstColumn)
{
    if (!list)
        return;
    // The old sum row goes first, or its totals would be added in with the rows. When no column is
    // left to sum, the function ends with that row removed and no new one.
    RemoveSumRow(list);
    const int n = list->GetItemCount();
    const int k = list->GetColumnCount();
    if (std::max(0, firstColumn) >= k)
        return;
    const std::vector<ListRow>& rows = list->listModel()->rows();
    ListCells sumCells;
    sumCells.set(0, kSumText);
    for (int c = std::max(0, firstColumn); c < k; ++c) {
        // Amounts, counts and shares add their values; a date or a text
        // adds nothing.
        double sum = 0;
        // The kind is asked of each cell, not of the column, so a text among amounts is passed
        // over.
        for (int r = 0; r < n; ++r) {
            const ListCells& cells = rows[size_t(r)].cells;
            const CellKind kind = cells.kind(c);
            if (kind == CellKind::Money || kind == CellKind::Count || kind == CellKind::Percent)
                sum += cells.number(c);
        }
        // A total of 0 leaves the cell blank, also when amounts cancel out, as 100 and -100 do.
        if (sum != 0) {
            // Counts of 2 and 3 give a count of 5; a total in any other kind of column is shown as
            // money.
            const CellKind kind = list->GetColumnKind(c);
            sumCells.setValue(c, kind == CellKind::Count ? kind : CellKind::Money, sum);
        }
    }
    // The data -1 is the mark by which the sort and the functions here know the sum row. The
    // reference to the rows is not used after this insertion.
    const int sumRow = list->InsertItem(n, QString(), -1);
    list->SetItemCells(sumRow, sumCells);
}

namespace {
// Goes by the shown text. A firstColumn past the last column leaves nothing to look at, and the
// row counts as empty.
bool RowEmptyFrom(CListCtrl* list, int row, int firstColumn)
{
    const int k = list->GetColumnCount();
    for (int c = std::max(0, firstColumn); c < k; ++c)
        if (!list->GetItemText(row, c).isEmpty())
            return false;
    return true;
}

bool HasSumRow(CListCtrl* list)
{
    for (int r = list->GetItemCount() - 1; r >= 0; --r)
        if (list->GetItemData(r) == -1)
            return true;
    return false;
}
} // namespace

bool DeleteEmptyRows(CListCtrl* list, int firstColumn, bool testOnly)
{
    if (!list)
        return false;
    // The sum row is never taken for an empty row, neither in this test nor in the deletion below.
    if (testOnly) {
        for (int r = list->GetItemCount() - 1; r >= 0; --r)
            if (list->GetItemData(r) != -1 && RowEmptyFrom(list, r, firstColumn))
                return true;
        return false;
    }
    // Noted before the deletion so that the totals are worked out anew afterwards, but no sum row
    // appears in a list that had none.
    const bool hadSum = HasSumRow(list);
    // Runs from the bottom up, because a deletion moves the rows below it and would make a forward
    // loop skip one.
    for (int r = list->GetItemCount() - 1; r >= 0; --r)
        if (list->GetItemData(r) != -1 && RowEmptyFrom(list, r, firstColumn))
            list->DeleteItem(r);
    if (hadSum)
        AddSumRow(list, firstColumn);
    return true;
}

void DeleteSelectedRows(CListCtrl* list, int firstColumn)
{
    if (!list)
        return;
    const bool hadSum = HasSumRow(list);
    const QList<int> selected = list->GetSelectedRows();
    // Goes backwards so that the numbers still to come stay valid: of rows 2 and 5, row 5 goes
    // first and row 2 is still row 2. This relies on GetSelectedRows giving ascending numbers. A
    // selected sum row is passed over.
    for (auto it = selected.rbegin(); it != selected.rend(); ++it)
        if (list->GetItemData(*it) != -1)
            list->DeleteItem(*it);
    if (hadSum)
        AddSumRow(list, firstColumn);
}

bool HasMultipleSelection(CListCtrl* list) { return list && list->GetSelectedCount() >= 2; }
