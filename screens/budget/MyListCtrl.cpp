/*
 * Lets the cells of a list be edited in place, with one line editor laid over the viewport and
 * moved from cell to cell. A click goes through MoveToCell and Tab or Enter through
 * HandleEditorKey, while a focus loss, a scroll or a press on the header goes through
 * CommitPendingEdit; these paths meet in WriteEditorTo, which asks the cell check before it
 * touches the cell. The current cell (m_nRow, m_nCol) says where the editor's text belongs, so a
 * write has to come before that pair moves. Column widths dragged by the user are saved
 * separately, shortly after the mouse is released.
 */
#include "screens/budget/MyListCtrl.h"

#include "core/Settings.h"
#include "controls/MouseRelay.h"
#include "core/AppServices.h"
#include "core/Utility.h"

#include <QApplication>
#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStringList>

using namespace Qt::Literals::StringLiterals;

namespace sorami::screens {

// ----------------------------------------------------------------- editor

CMyEdit::CMyEdit(CMyListCtrl* list) : CDbEdit(list->viewport()), m_pList(list)
{
    // Grouping and the keypad shortcuts, but no character filter: a text
    // that is no amount stays as typed, for the cell check to refuse.
    SetOptions(OPT_AMOUNT);
    setObjectName(QString::number(CMyListCtrl::EDITOR_ID));
    setFont(list->font());
    hide();
}

void CMyEdit::Show(bool show) { setVisible(show); }

bool CMyEdit::event(QEvent* e)
{
    // Qt's default event handling uses Tab and Backtab to move the focus before keyPressEvent sees
    // them, so they are taken here to step between cells instead.
    if (e->type() == QEvent::KeyPress) {
        auto* ke = static_cast<QKeyEvent*>(e);
        if (ke->key() == Qt::Key_Tab || ke->key() == Qt::Key_Backtab) {
            m_pList->HandleEditorKey(ke);
            return true;
        }
    }
    return CDbEdit::event(e);
}

void CMyEdit::keyPressEvent(QKeyEvent* e)
{
    if (m_pList->HandleEditorKey(e)) {
        e->accept();
        return;
    }
    m_bNoCommit = false; // every other key clears it
    CDbEdit::keyPressEvent(e);
}

void CMyEdit::focusOutEvent(QFocusEvent* e)
{
    CDbEdit::focusOutEvent(e);
    // While the calculator or a popup has the focus the edit is only interrupted: the editor stays
    // open and nothing is written yet.
    if (m_bCalcOpen || e->reason() == Qt::PopupFocusReason)
        return;
    if (!m_bNoCommit && isVisible())
        m_pList->CommitPendingEdit(); // nothing typed is dropped by a focus change
    m_bNoCommit = false;
}

// ------------------------------------------------------------------- grid

CMyListCtrl::CMyListCtrl(QWidget* parent) : CListCtrl(parent)
{
    SetSingleSelection(true);
    SetGridLines(true);
    // Single shot, so one drag of a divider ends in one write of the settings rather than one per
    // pixel moved.
    m_saveTimer.setSingleShot(true);
    m_saveTimer.setInterval(50);
    connect(&m_saveTimer, &QTimer::timeout, this, [this] {
        m_saveTimer.stop();
        PersistColumnWidths(false);
    });
    QHeaderView* h = horizontalHeader();
    h->viewport()->installEventFilter(this);
    // The signal also comes when code sets a width. Only a resize with the mouse down on the
    // header, and outside a load, counts as the user's.
    connect(h, &QHeaderView::sectionResized, this, [this](int, int, int) {
        if (!m_loading && m_headerPressed)
            m_userResized = true;
    });
    connect(h, &QHeaderView::sectionPressed, this, [this](int) { CommitPendingEdit(); });
}

// A width save still waiting for its timer is done now, while the columns can still be read.
CMyListCtrl::~CMyListCtrl()
{
    if (m_saveTimer.isActive())
        PersistColumnWidths(false);
}

// Row -1 empties the whole set; any other value adds one row to it.
void CMyListCtrl::SetReadOnlyRow(int row)
{
    if (row == -1)
        m_readOnlyRows.clear();
    else
        m_readOnlyRows.insert(row);
}

bool CMyListCtrl::EditorVisible() const { return m_pEdit && m_pEdit->isVisible(); }

// The name is remembered, so the timer and the destructor can save without passing one. Until a
// name has been given, nothing is loaded or saved.
void CMyListCtrl::PersistColumnWidths(bool load, const QString& name)
{
    if (!name.isEmpty())
        m_strName = name;
    if (m_strName.isEmpty())
        return;
    const QString section = u"Column"_s;
    if (load) {
        const QString value = sorami::GetIniString(section, m_strName).left(4096);
        if (value.isEmpty())
            return;
        // Widths are matched by position and held to at least 10: a stored "120,5,90" gives 120,
        // 10 and 90, and a fourth column keeps the width it has. m_loading keeps these calls from
        // passing for a user's resize.
        const QStringList parts = value.split(u',');
        m_loading = true;
        for (int i = 0; i < GetColumnCount() && i < parts.size(); ++i)
            SetColumnWidth(i, std::max(10, sorami::ParseInt(parts[i])));
        m_loading = false;
        return;
    }
    QStringList widths;
    for (int i = 0; i < GetColumnCount(); ++i)
        widths << QString::number(GetColumnWidth(i));
    sorami::WriteIniString(section, m_strName, widths.join(u','));
}

void CMyListCtrl::ShowEditor()
{
    if (m_nCol < 0 || !IsEditable(m_nCol) || m_nRow < 0 || m_nRow >= GetItemCount() || IsReadOnlyRow(m_nRow))
        return;
    const QRect r = GetSubItemRect(m_nRow, m_nCol);
    if (!m_pEdit)
        m_pEdit = new CMyEdit(this);
    const int fmt = GetColumnFormat(m_nCol);
    m_pEdit->setAlignment((fmt == LVCFMT_RIGHT ? Qt::AlignRight : fmt == LVCFMT_CENTER ? Qt::AlignHCenter : Qt::AlignLeft)
                          | Qt::AlignVCenter);
    m_pEdit->SetText(GetItemText(m_nRow, m_nCol));
    // The editor is a child of the viewport, so the cell's rectangle fits as it is. It stands out
    // 2 pixels above and below: a cell at top 36, 18 high, gets an editor at 34, 22 high.
    m_pEdit->setGeometry(r.left(), r.top() - 2, r.width(), r.height() + 4);
    m_pEdit->Show(true);
    m_pEdit->selectAll();
    m_pEdit->setFocus(Qt::OtherFocusReason);
}

// False means only that the cell check refused the text; with nothing to write the result is true.
// A refusal closes the editor and leaves the cell as it was. Listeners are not told here, that is
// up to the callers.
bool CMyListCtrl::WriteEditorTo(int row, int col)
{
    if (!m_pEdit || row < 0 || row >= GetItemCount() || !IsEditable(col))
        return true;
    const QString text = m_pEdit->text().trimmed();
    const QString problem = m_cellCheck ? m_cellCheck(row, col, text) : QString();
    if (!problem.isEmpty()) {
        CancelEdit();
        // Told once the event that wrote has been handled (a focus change
        // or a scroll may be under way).
        QMetaObject::invokeMethod(
            this, [problem] { sorami::AppMessageBox(problem, sorami::MB_OK | sorami::MB_ICONWARNING); },
            Qt::QueuedConnection);
        return false;
    }
    // A text the reader turns into a number is stored as a value, anything else as text. The
    // budget grid's reader gives no number for an empty text, so a cleared budget stays an empty
    // cell.
    if (const std::optional<double> value = m_cellReader ? m_cellReader(col, text) : std::nullopt)
        SetItemValue(row, col, *value);
    else
        SetItemText(row, col, text);
    return true;
}

// Leaves the editor open for the caller to move or hide, and notifies even when the text is the
// same; a listener that cares has to compare, as the budget panel does with its baseline.
bool CMyListCtrl::CommitEdit()
{
    if (IsEditable(m_nCol) && m_pEdit && !WriteEditorTo(m_nRow, m_nCol))
        return false;
    NotifyCellChanged();
    return true;
}

void CMyListCtrl::CommitPendingEdit()
{
    if (!EditorVisible())
        return;
    // Compared before the write, because afterwards the cell holds the new text.
    const bool changed = m_pEdit->text().trimmed() != GetItemText(m_nRow, m_nCol);
    const bool hadFocus = m_pEdit->hasFocus();
    if (!WriteEditorTo(m_nRow, m_nCol))
        return;
    m_pEdit->Show(false);
    if (changed)
        NotifyCellChanged();
    // The grid takes the focus only if the editor had it; when the user has gone to another
    // control, the focus stays there.
    if (hadFocus)
        setFocus(Qt::OtherFocusReason);
}

void CMyListCtrl::CancelEdit()
{
    if (!EditorVisible())
        return;
    // Hiding a focused editor makes it lose the focus, and without the flag focusOutEvent could
    // write the text being dropped.
    m_pEdit->m_bNoCommit = true;
    const bool hadFocus = m_pEdit->hasFocus();
    m_pEdit->Show(false);
    m_pEdit->m_bNoCommit = false;
    if (hadFocus)
        setFocus(Qt::OtherFocusReason);
}

void CMyListCtrl::NotifyCellChanged()
{
    // Queued, so listeners run after the current key, mouse or focus event is finished and may
    // rewrite the grid themselves.
    QMetaObject::invokeMethod(this, [this] { Q_EMIT cellWritten(); }, Qt::QueuedConnection);
}

void CMyListCtrl::MoveToCell(int row, int col)
{
    const int oldRow = m_nRow, oldCol = m_nCol;
    // A refused edit keeps the current cell where it was.
    if (EditorVisible() && !WriteEditorTo(oldRow, oldCol))
        return;
    // A refused write has returned above, so an editor still open here means its text is in the
    // old cell.
    const bool wrote = EditorVisible();
    // The row follows the click in any column, but m_nCol changes only for an editable one.
    m_nRow = row;
    if (col >= 0 && IsEditable(col)) {
        m_nCol = col;
        if (wrote)
            NotifyCellChanged();
        ShowEditor();
    } else if (wrote) {
        NotifyCellChanged();
        m_pEdit->Show(false);
    }
}

void CMyListCtrl::SetRowHeight(int height)
{
    verticalHeader()->setDefaultSectionSize(std::max(1, height));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    SetGridLines(true);
}

void CMyListCtrl::BringIntoView(int row, int col)
{
    if (row < 0 || row >= GetItemCount())
        return;
    // A negative column asks for the row alone, so the sideways position that scrollTo may change
    // is put back.
    const int before = horizontalScrollBar()->value();
    scrollTo(m_model->index(row, std::max(0, col)), QAbstractItemView::EnsureVisible);
    if (col < 0)
        horizontalScrollBar()->setValue(before);
}

// Moves the current cell one editable cell on (or back), skipping columns
// that cannot be edited and read-only rows. At either end it stays.
void CMyListCtrl::Step(bool backwards)
{
    const int cols = GetColumnCount();
    const int rows = GetItemCount();
    if (cols == 0 || rows == 0)
        return;
    // The search runs on copies, and the current cell changes only on a hit. With only column 4 of
    // 8 editable, a step on from row 2 passes columns 5 to 7, wraps to row 3 and stops at its
    // column 4, or goes on to row 4 if row 3 is read-only.
    int r = m_nRow, c = m_nCol;
    for (int guard = 0; guard < rows * cols + 1; ++guard) {
        if (backwards) {
            if (--c < 0) {
                c = cols - 1;
                if (--r < 0)
                    return; // before the first cell: stay
            }
        } else {
            if (++c >= cols) {
                c = 0;
                if (++r >= rows)
                    return; // past the last cell: stay
            }
        }
        if (IsEditable(c) && !IsReadOnlyRow(r)) {
            m_nRow = r;
            m_nCol = c;
            return;
        }
    }
}

bool CMyListCtrl::HandleEditorKey(QKeyEvent* e)
{
    if (!EditorVisible())
        return false;
    const int key = e->key();
    if (key == Qt::Key_Escape) {
        CancelEdit();
        return true;
    }
    const bool tab = key == Qt::Key_Tab || key == Qt::Key_Backtab;
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (!tab && !enter)
        return false;
    // CommitEdit does the writing for this key, so the focus changes that follow must not write a
    // second time.
    m_pEdit->m_bNoCommit = true;
    if (!CommitEdit()) {
        m_pEdit->m_bNoCommit = false;
        return true; // refused: the editor is closed, the cell stays current
    }
    // Shift+Tab arrives as Backtab; Shift with Enter goes back as well.
    const bool back = key == Qt::Key_Backtab || (e->modifiers() & Qt::ShiftModifier);
    Step(back);
    BringIntoView(m_nRow, m_nCol);
    // Tab goes on editing in the cell reached, which at either end is the same cell again; Enter
    // closes the editor and gives the grid the focus.
    if (tab) {
        ShowEditor();
    } else {
        m_pEdit->Show(false);
        setFocus(Qt::OtherFocusReason);
    }
    m_pEdit->m_bNoCommit = false;
    return true;
}

void CMyListCtrl::keyPressEvent(QKeyEvent* e)
{
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && !EditorVisible()) {
        e->accept(); // the panel does not close on Enter
        return;
    }
    CListCtrl::keyPressEvent(e);
}

void CMyListCtrl::mouseReleaseEvent(QMouseEvent* e)
{
    RelayMouseToMainFrame(this, e);
    CListCtrl::mouseReleaseEvent(e);
    if (e->button() != Qt::LeftButton)
        return;
    const QModelIndex i = indexAt(e->position().toPoint());
    // A click on the empty area below or beside the cells has no target, so it just finishes the
    // open edit.
    if (i.isValid()) {
        MoveToCell(i.row(), i.column());
    } else if (EditorVisible() && IsEditable(m_nCol)) {
        CommitPendingEdit();
    }
}

void CMyListCtrl::wheelEvent(QWheelEvent* e)
{
    if (EditorVisible()) {
        e->accept(); // the wheel does nothing while a cell is edited
        return;
    }
    CListCtrl::wheelEvent(e);
}

void CMyListCtrl::scrollContentsBy(int dx, int dy)
{
    CommitPendingEdit(); // a scroll writes the edit instead of dropping it
    CListCtrl::scrollContentsBy(dx, dy);
}

bool CMyListCtrl::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == horizontalHeader()->viewport()) {
        if (event->type() == QEvent::MouseButtonPress) {
            RelayMouseToMainFrame(this, event);
            m_headerPressed = true;
            CommitPendingEdit(); // a divider drag or a header click writes the edit
        } else if (event->type() == QEvent::MouseButtonRelease) {
            m_headerPressed = false;
            // The save waits for the release and then 50 ms more; a plain header click resized
            // nothing and starts no timer.
            if (m_userResized) {
                m_userResized = false;
                m_saveTimer.start(50);
            }
        }
    }
    return CListCtrl::eventFilter(watched, event);
}

} // namespace sorami::screens
