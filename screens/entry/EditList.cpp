/*
 * Edits the cells of an entry list in place: a child widget is laid over one cell, and what was
 * typed or picked is written back when that edit ends. EditCell chooses the widget by column kind,
 * and losing the focus, a key or a commit ends the edit through OnEndLabelEdit and then
 * FinishEditor. OnEndLabelEdit stores the value, refreshes the cells that depend on it and may
 * name a next cell, which a short timer opens through EditCell again. The editors hold a plain
 * pointer back to the list, so the list's destructor clears it in an editor that is still open.
 */
#include "screens/entry/EditList.h"

#include "core/Amount.h"
#include "core/Settings.h"
#include "core/Utility.h"

#include <QAbstractItemView>
#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace sorami::screens {

namespace {

Qt::Alignment AlignmentOf(int format)
{
    return (format == LVCFMT_RIGHT ? Qt::AlignRight : format == LVCFMT_CENTER ? Qt::AlignHCenter : Qt::AlignLeft)
        | Qt::AlignVCenter;
}
} // namespace

// The protocol the three edit editors share: Tab, Enter and Escape, losing
// the focus, growing with the text.
struct EditorProtocol {
    // Queued, so the move runs only after the current key event has ended and closed its editor.
    // With the list as context, the call is dropped if the list dies first.
    static void Post(CEditList* list, int row, int col)
    {
        QMetaObject::invokeMethod(list, [list, row, col] { list->GoToCell(row, col); }, Qt::QueuedConnection);
    }

    // True when the key was taken.
    static bool Key(CellEditState& s, QKeyEvent* e)
    {
        if (!s.list)
            return false;
        // No key writes the cell here. Moving the focus to the list triggers the editor's
        // focusOutEvent, and that calls End. FinishEditor deletes with deleteLater, so the editor
        // outlives the key handler it is still running in.
        switch (e->key()) {
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            // Tab walks 8, then 9, then on to the next row (-1 stands for that in GoToCell). From
            // other columns it just ends the edit, and OnEndLabelEdit chooses what opens next.
            // Backtab does the same as Tab.
            if (s.col == 8)
                Post(s.list, s.row, 9);
            else if (s.col == 9)
                Post(s.list, s.row, -1);
            s.list->setFocus(Qt::OtherFocusReason);
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            s.list->setFocus(Qt::OtherFocusReason);
            return true;
        case Qt::Key_Escape:
            // Must be set before the focus moves, because End reads it during setFocus to decide
            // whether the text is passed on.
            s.escaped = true;
            s.list->setFocus(Qt::OtherFocusReason);
            return true;
        default:
            return false;
        }
    }

    // The common start of the two text editors: the cell, the control id,
    // the list's font and the first text (set by the caller's own setter).
    static void Begin(QLineEdit* editor, CellEditState& s, CEditList* list, int row, int col, const QString& text)
    {
        s.list = list;
        s.row = row;
        s.col = col;
        s.initial = text;
        editor->setObjectName(QString::number(CEditList::EDIT_ID));
        editor->setFont(list->font());
        // textEdited fires for typing but not for setText, so the first text does not widen the
        // editor. The editor is the context object, so the connection ends with it.
        QObject::connect(editor, &QLineEdit::textEdited, editor, [editor, list] { Grow(editor, list); });
    }

    // Tab never moves the focus between widgets inside a cell editor: the
    // list decides where it goes. True when the event was taken.
    static bool TabEvent(CellEditState& s, QEvent* e)
    {
        if (e->type() != QEvent::KeyPress)
            return false;
        auto* ke = static_cast<QKeyEvent*>(e);
        if (ke->key() != Qt::Key_Tab && ke->key() != Qt::Key_Backtab)
            return false;
        Key(s, ke);
        return true;
    }

    // Ends an edit once. The flag is set before the list is called, since hiding a focused editor
    // in FinishEditor sends another focus loss that lands here again. After Escape the list gets a
    // null text and leaves the cell as it was.
    static void End(QWidget* editor, CellEditState& s, const QString& text)
    {
        if (s.finished || !s.list)
            return;
        s.finished = true;
        s.list->OnEndLabelEdit(s.row, s.col, s.escaped ? nullptr : &text, -1);
        s.list->FinishEditor(editor);
    }

    // Widens the editor to its text plus 13 pixels, up to the viewport's right edge, and never
    // narrows it. With width 80 at x 300 in a viewport of 400, a text of 150 wants 163 and gets
    // 100.
    static void Grow(QLineEdit* edit, CEditList* list)
    {
        const int want = QFontMetrics(list->font()).horizontalAdvance(edit->text()) + 5 + 8;
        const int maxWidth = list->viewport()->width() - edit->x();
        const int w = std::min(std::max(edit->width(), want), std::max(edit->width(), maxWidth));
        if (w != edit->width())
            edit->resize(w, edit->height());
    }
};

// ------------------------------------------------------------- editors

CEditItem::CEditItem(CEditList* list, int row, int col, const QString& text) : QLineEdit(list->viewport())
{
    EditorProtocol::Begin(this, m_state, list, row, col, text);
    setText(text);
    setCursorPosition(0);
}

bool CEditItem::event(QEvent* e)
{
    return EditorProtocol::TabEvent(m_state, e) || QLineEdit::event(e);
}

void CEditItem::keyPressEvent(QKeyEvent* e)
{
    if (EditorProtocol::Key(m_state, e)) {
        e->accept();
        return;
    }
    QLineEdit::keyPressEvent(e);
}

void CEditItem::focusOutEvent(QFocusEvent* e)
{
    QLineEdit::focusOutEvent(e);
    if (e->reason() == Qt::PopupFocusReason)
        return; // a context menu of the edit itself
    EditorProtocol::End(this, m_state, text());
}

CAutoEditItem::CAutoEditItem(CEditList* list, int row, int col, const QString& text) : CEditItem(list, row, col, text) {}

void CAutoEditItem::keyReleaseEvent(QKeyEvent* e)
{
    // The hook runs on release, after the press has changed the text, so it sees the text with the
    // new character in it. An edit already ended is left out.
    CEditItem::keyReleaseEvent(e);
    if (!m_autoComplete || m_state.finished || !m_state.list)
        return;
    if (const KeyHook& handler = m_state.list->AutoCompleteKeyHandler())
        handler(this, 1, e);
}

CDbEditItem::CDbEditItem(CEditList* list, int row, int col, const QString& text) : CDbEdit(list->viewport())
{
    EditorProtocol::Begin(this, m_state, list, row, col, text);
    SetText(text); // shown grouped at once
    setCursorPosition(0);
}

bool CDbEditItem::event(QEvent* e)
{
    return EditorProtocol::TabEvent(m_state, e) || CDbEdit::event(e);
}

void CDbEditItem::keyPressEvent(QKeyEvent* e)
{
    if (EditorProtocol::Key(m_state, e)) {
        e->accept();
        return;
    }
    CDbEdit::keyPressEvent(e);
}

void CDbEditItem::focusOutEvent(QFocusEvent* e)
{
    CDbEdit::focusOutEvent(e);
    if (m_bCalcOpen || e->reason() == Qt::PopupFocusReason)
        return; // the calculator has the focus: the edit goes on afterwards
    EditorProtocol::End(this, m_state, text());
}

CComboItem::CComboItem(CEditList* list, int row, int col, const QStringList& texts, const QList<uint>& data,
                       const QString& text)
    : QComboBox(list->viewport()), m_data(data)
{
    m_state.list = list;
    m_state.row = row;
    m_state.col = col;
    m_state.initial = text;
    setObjectName(QString::number(CEditList::COMBO_ID));
    setFont(list->font());
    // Texts and data are paired by index. An entry beyond the end of data gets no value, and
    // Finish reports -1 for it.
    for (int i = 0; i < texts.size(); ++i)
        addItem(texts[i], i < data.size() ? QVariant(data[i]) : QVariant());
    // The first entry that begins with the cell's text is preselected. Without a match the index
    // stays -1, and Finish then writes nothing unless the user picks an entry.
    int pick = -1;
    for (int i = 0; i < texts.size() && pick < 0; ++i)
        if (texts[i].startsWith(text))
            pick = i;
    setCurrentIndex(pick);
    // While the drop-down is open, its view receives the keys, so Escape has to be caught there
    // through eventFilter.
    view()->installEventFilter(this);
    connect(this, qOverload<int>(&QComboBox::activated), this, [this](int) { Finish(); });
}

// Ends the combo's edit once, whether a pick, a key, the closing drop-down or a commit asks for
// it. After Escape, or with no entry selected, OnEndLabelEdit is not called, so the cell stays
// unchanged and no next cell is opened.
void CComboItem::Finish()
{
    if (m_state.finished || !m_state.list)
        return;
    m_state.finished = true;
    CEditList* list = m_state.list;
    // Read before the popup and the combo are hidden, because hiding loses the focus and the list
    // would then not get it back.
    const bool hadFocus = hasFocus() || view()->isVisible();
    if (view()->isVisible())
        QComboBox::hidePopup();
    const int i = currentIndex();
    if (!m_state.escaped && i >= 0) {
        const QString t = currentText();
        list->OnEndLabelEdit(m_state.row, m_state.col, &t, i < m_data.size() ? qint64(m_data[i]) : -1);
    }
    list->FinishEditor(this);
    if (hadFocus)
        list->setFocus(Qt::OtherFocusReason);
}

void CComboItem::hidePopup()
{
    QComboBox::hidePopup();
    // The drop-down closed: the edit ends with the entry now selected (a
    // pick has ended it already).
    if (!m_state.finished)
        QMetaObject::invokeMethod(this, [this] { Finish(); }, Qt::QueuedConnection);
}

bool CComboItem::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == view() && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
        m_state.escaped = true;
    return QComboBox::eventFilter(watched, event);
}

void CComboItem::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape)
        m_state.escaped = true;
    if (e->key() == Qt::Key_Escape || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        Finish();
        e->accept();
        return;
    }
    QComboBox::keyPressEvent(e);
}

void CComboItem::focusOutEvent(QFocusEvent* e)
{
    QComboBox::focusOutEvent(e);
    if (e->reason() == Qt::PopupFocusReason || view()->isVisible())
        return; // the drop-down took the focus; its closing ends the edit
    Finish();
}

// ---------------------------------------------------------------- list

CEditList::CEditList(QWidget* parent) : CListCtrl(parent)
{
    SetSingleSelection(true);
    SetCheckBoxes(true);
    m_timer.setSingleShot(true);
    m_timer.setInterval(50);
    connect(&m_timer, &QTimer::timeout, this, &CEditList::OnTimer);
    connect(horizontalHeader(), &QHeaderView::sectionPressed, this, [this](int) { CommitPendingEdit(); });
}

// With a null list pointer, Key, End and Finish return at once, so a focus loss during destruction
// cannot call into a half-destroyed list. Each editor class keeps its own state, hence the three
// casts; a new editor class needs a branch here and in CommitPendingEdit.
CEditList::~CEditList()
{
    if (m_editor) {
        // the editor dies with the viewport; nothing more may reach the list
        if (auto* e = qobject_cast<CEditItem*>(m_editor.data()))
            e->State().list = nullptr;
        else if (auto* d = qobject_cast<CDbEditItem*>(m_editor.data()))
            d->State().list = nullptr;
        else if (auto* c = qobject_cast<CComboItem*>(m_editor.data()))
            c->State().list = nullptr;
    }
}

bool CEditList::LookupCategory(int key, EditListCategory& out) const { return m_lookup && m_lookup(key, out); }

void CEditList::FinishEditor(QWidget* editor)
{
    // Cleared only if it still points to this editor, so that ending an old editor cannot drop a
    // newer one.
    if (m_editor == editor)
        m_editor = nullptr;
    editor->hide();
    editor->deleteLater();
}

// Writes the open edit without waiting for a focus change. An amount editor with its calculator
// open is left as it is, so callers cannot count on the editor being gone afterwards.
void CEditList::CommitPendingEdit()
{
    QWidget* ed = m_editor;
    if (!ed)
        return;
    const bool hadFocus = ed->hasFocus();
    if (auto* e = qobject_cast<CEditItem*>(ed)) {
        EditorProtocol::End(e, e->State(), e->text());
    } else if (auto* d = qobject_cast<CDbEditItem*>(ed)) {
        if (d->IsCalcOpen())
            return;
        EditorProtocol::End(d, d->State(), d->text());
    } else if (auto* c = qobject_cast<CComboItem*>(ed)) {
        c->Finish();
    }
    if (hadFocus)
        setFocus(Qt::OtherFocusReason);
}

QWidget* CEditList::EditCell(int row, int column)
{
    if (column == DATE_COLUMN) {
        // Runs after the current event has ended; the owner is tested again because it may have
        // been cleared by then.
        if (m_owner)
            QMetaObject::invokeMethod(this, [this, row] {
                if (m_owner)
                    m_owner->EditDate(row);
            }, Qt::QueuedConnection);
        return nullptr;
    }
    // The old edit is written and all scrolling done before the new editor exists, since
    // scrollContentsBy commits whatever editor is open at that moment.
    CommitPendingEdit();
    const int kind = ColumnKind(column);
    if (!EnsureVisible(row, true) || column < 0 || column >= GetColumnCount())
        return nullptr;
    QRect rect = GetSubItemRect(row, column);
    const int clientRight = viewport()->width();
    if (rect.left() < 0 || rect.left() > clientRight) {
        QScrollBar* bar = horizontalScrollBar();
        // Scrolls by the cell's left edge to bring the column to the left side: at bar value 100,
        // a cell at -30 asks for 70. The bar limits the value to its range, so the rectangle is
        // read again.
        const int offset = rect.left();
        bar->setValue(bar->value() + offset);
        rect = GetSubItemRect(row, column);
    }
    // QRect's right edge is inclusive, hence the -1. A column of width 150 at 300 in a viewport of
    // 400 ends at 399, not 449.
    rect.setRight(std::min(rect.left() + GetColumnWidth(column) - 1, clientRight - 1));
    const QString text = GetItemText(row, column);
    QWidget* editor = nullptr;
    if (kind == KIND_CHOICE) {
        // Choice columns come in pairs of text and value, so columns 0, 2, 4 and 6 use lists 0 to
        // 3.
        const int list = std::clamp(column / 2, 0, 3);
        auto* combo = new CComboItem(this, row, column, m_choiceTexts[list], m_choiceData[list], text);
        combo->setGeometry(rect.left(), rect.top(), rect.width(), std::max(rect.height(), combo->sizeHint().height()));
        int widest = 0;
        const QFontMetrics fm(combo->font());
        for (const QString& t : m_choiceTexts[list])
            widest = std::max(widest, fm.horizontalAdvance(t));
        widest += 2 * combo->view()->frameWidth() + 24;
        if (widest > rect.width())
            combo->view()->setMinimumWidth(widest);
        editor = combo;
        m_editor = editor;
        combo->show();
        combo->setFocus(Qt::OtherFocusReason);
        combo->showPopup();
        return editor;
    }
    QLineEdit* edit = nullptr;
    if (kind == KIND_AMOUNT) {
        edit = new CDbEditItem(this, row, column, text);
    } else if (kind == KIND_AUTO) {
        auto* a = new CAutoEditItem(this, row, column, text);
        // Kept in the list because OnAutoCompletePick receives just a category key and needs to
        // know which row to fill.
        m_nAutoEditRow = row;
        m_nAutoEditCol = column;
        a->SetAutoComplete((sorami::bUseItemAutocomp.Get() != 0));
        edit = a;
    } else {
        edit = new CEditItem(this, row, column, text);
    }
    edit->setAlignment(AlignmentOf(GetColumnFormat(column)));
    edit->setGeometry(rect);
    m_editor = edit;
    edit->show();
    edit->setFocus(Qt::OtherFocusReason);
    edit->selectAll();
    return edit;
}

// Shows a choice by its value: logical column 3, for example, writes its text to column 6 and its
// value to column 7. Returns false for a column outside 0 to 3 or a value that is not in that
// column's list.
bool CEditList::SetCellData(int row, int logicalColumn, uint value)
{
    if (logicalColumn < 0 || logicalColumn > 3)
        return false;
    const int pos = int(m_choiceData[logicalColumn].indexOf(value));
    if (pos < 0)
        return false;
    if (pos < m_choiceTexts[logicalColumn].size()) {
        SetItemText(row, 2 * logicalColumn, m_choiceTexts[logicalColumn][pos]);
        SetItemText(row, 2 * logicalColumn + 1, QString::number(value));
    }
    return true;
}

void CEditList::OnEndLabelEdit(int row, int column, const QString* text, qint64 data)
{
    // A null text is a cancelled edit: nothing is written and no next cell is opened.
    if (row < 0 || !text)
        return;
    if (ColumnKind(column) == KIND_AMOUNT)
        SetTypedAmount(row, column, *text);
    else
        SetItemText(row, column, *text);
    qint64 value = -1;
    if (ColumnKind(column) == KIND_CHOICE) {
        SetItemText(row, column + 1, QString::number(data));
        value = data;
    }
    // The item in columns 2 and 3 depends on column 0, so a new choice there clears both and has
    // the owner load the matching items.
    if (column == 0) {
        SetItemText(row, 2, QString());
        SetItemText(row, 3, QString());
        if (m_owner)
            m_owner->LoadLowItemChoices(row);
    }
    if (column == 2 && value >= 0) {
        EditListCategory c;
        if (LookupCategory(int(value), c))
            SetCellData(row, 3, uint(c.property == -1 ? 2 : c.property));
    }
    // Leads the user through a row: 0, 2, 4, then 9 or 8 depending on the setting. Apart from the
    // step from 0 to 2, the next cell opens only if it is still empty, so changing the item of a
    // filled row opens nothing more.
    int nextCol = -1;
    switch (column) {
    case 0:
        nextCol = 2;
        break;
    case 2:
        if (GetItemText(row, 4).isEmpty() || GetItemText(row, 5).isEmpty())
            nextCol = 4;
        break;
    case 4: {
        const int target = sorami::bTransMoneyFocus.IsOn() ? 9 : 8;
        if (GetItemText(row, target).isEmpty())
            nextCol = target;
        break;
    }
    case 5:
    case 9:
        if (m_owner) {
            m_owner->LoadAccountChoices();
            m_owner->UpdateTotal();
        }
        break;
    default:
        break;
    }
    if (nextCol >= 0) {
        m_nPendingRow = row;
        m_nPendingCol = nextCol;
        m_timer.start(50);
    }
}

void CEditList::SetTypedAmount(int row, int column, const QString& typed)
{
    if (row < 0 || row >= GetItemCount() || column < 0 || column >= GetColumnCount())
        return;
    // Read once, as every entry path reads a typed amount; what keeps the
    // rule is kept as the amount, anything else as typed (for saving to
    // refuse, naming the row), a blank as nothing.
    double amount = 0;
    // Commas are dropped for the blank test, so a lone "," is not read as an amount; it stays in
    // the cell as typed.
    if (QString(typed).remove(u',').trimmed().isEmpty() || !sorami::ReadAmount(typed, amount)) {
        SetItemText(row, column, typed.trimmed().isEmpty() ? QString() : typed);
        return;
    }
    // Written straight into the model to store a number rather than text, which is why the range
    // check above is needed and the view must be told of the change.
    listModel()->rows()[size_t(row)].cells.setValue(column, CellKind::Money, amount);
    listModel()->cellChanged(row, column);
}

void CEditList::GoToCell(int row, int column)
{
    m_nPendingRow = row;
    m_nPendingCol = column;
    // Moves on to the next row's entry cell. In a list of 5, leaving row 2 goes to row 3, while
    // leaving row 4 asks the owner for a new row and goes to row 5. The count is read again, so if
    // no row was added the last one is used.
    if (column == -1) {
        if (row >= GetItemCount() - 1) {
            if (m_owner)
                m_owner->AddRow();
            m_nPendingRow = GetItemCount() - 1;
        } else {
            m_nPendingRow = row + 1;
        }
        SelectRow(m_nPendingRow, false);
        m_nPendingCol = sorami::bTransMoneyFocus.IsOn() ? 9 : 8;
    }
    m_timer.start(50);
}

// The delay lets the previous editor finish closing before the next one takes the focus.
void CEditList::OnTimer()
{
    m_timer.stop();
    EditCell(m_nPendingRow, m_nPendingCol);
}

void CEditList::OnAutoCompletePick(int categoryKey)
{
    EditListCategory c;
    if (!LookupCategory(categoryKey, c))
        return;
    const int row = m_nAutoEditRow;
    if (row < 0 || row >= GetItemCount())
        return;
    SetItemText(row, 0, c.highName);
    SetItemText(row, 1, QString::number(c.highKey));
    // Called once the row holds its new columns 0 and 1, and before the item's text and key are
    // filled in.
    if (m_owner)
        m_owner->LoadLowItemChoices(row);
    SetItemText(row, 2, c.name);
    SetItemText(row, 3, QString::number(categoryKey));
    if (c.accountKey >= 0) {
        // The balance shown is what the rows of this list leave over: 1000 with two rows of 300
        // and 150 on the same account gives 550. This row counts only if column 5 already held
        // that account, as its key is written after the loop.
        double remaining = c.accountBalance;
        for (int r = 0; r < GetItemCount(); ++r)
            if (sorami::ParseInt(GetItemText(r, 5)) == c.accountKey)
                remaining -= listModel()->rows()[size_t(r)].cells.number(9); // a text adds nothing
        SetItemText(row, 4, u"%1 (%2, %3)"_s.arg(c.accountName, c.accountKindName,
                                                                sorami::FormatMoney(remaining)));
        SetItemText(row, 5, QString::number(c.accountKey));
        SetCellData(row, 3, uint(c.property));
    }
}

void CEditList::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Delete) {
        const int row = GetSelectionMark();
        if (row >= 0)
            DeleteItem(row);
        e->accept();
        return;
    }
    CListCtrl::keyPressEvent(e);
}

void CEditList::scrollContentsBy(int dx, int dy)
{
    CommitPendingEdit(); // a scroll writes the open edit, never drops it
    CListCtrl::scrollContentsBy(dx, dy);
}

void CEditList::mouseReleaseEvent(QMouseEvent* e)
{
    // The base class goes first, so the selection is up to date before an editor opens.
    CListCtrl::mouseReleaseEvent(e);
    if (e->button() != Qt::LeftButton)
        return;
    const QModelIndex index = indexAt(e->position().toPoint());
    if (index.isValid())
        OnClick(index, e->position().toPoint());
}

void CEditList::OnClick(const QModelIndex& index, const QPoint& pos)
{
    if (!hasFocus())
        setFocus(Qt::MouseFocusReason); // ends an open editor
    // Covers an editor that the focus change did not end. It comes before the check box test, so a
    // click on the box writes the open edit too.
    CommitPendingEdit();
    if (index.column() == 0 && HasCheckBoxes()) {
        const QRect r = visualRect(index);
        // The first 18 pixels of column 0 belong to the box: a click at offset 17 opens no editor,
        // one at 18 does.
        if (pos.x() - r.left() < 18)
            return; // the check box
    }
    EditCell(index.row(), index.column());
}

} // namespace sorami::screens
