#pragma once
// CMyListCtrl: an amount grid edited in place (the monthly budget panel
// fills it; the grid knows nothing of budgets or the ledger). Only the columns
// flagged editable can be typed into, through one reusable amount editor
// (CMyEdit) that moves from cell to cell: Tab and Shift+Tab walk the
// editable cells, Enter writes and closes, Escape closes without writing.
// Anything else that takes the editor away (a focus change, a scroll, a
// header press, a divider drag) writes what was typed first. A text the
// owner's cell check refuses is not written: the cell keeps what it had and
// the user is told why. The editor keeps every character typed (it drops
// none silently), so what is refused is what the user sees. Every cell
// written from the editor is announced with cellWritten() (queued), so the
// panel knows it has unsaved changes. Column widths are kept in Sorami.ini,
// section "Column", under the grid's name (never below 10 pixels).

#include "controls/DbEdit.h"
#include "controls/ListCtrl.h"

#include <QSet>
#include <QTimer>

#include <functional>
#include <optional>

namespace sorami::screens {

class CMyListCtrl;

class CMyEdit : public CDbEdit {
    Q_OBJECT
public:
    explicit CMyEdit(CMyListCtrl* list);
    virtual void Show(bool show);

    CMyListCtrl* m_pList;
    bool m_bNoCommit = false;

protected:
    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
};

class CMyListCtrl : public CListCtrl {
    Q_OBJECT
public:
    enum { EDITOR_ID = 1001, MAX_EDITABLE = 10 };

    explicit CMyListCtrl(QWidget* parent = nullptr);
    ~CMyListCtrl() override;

    int m_editableCols[MAX_EDITABLE] = {};
    bool IsEditable(int col) const { return col >= 0 && col < MAX_EDITABLE && m_editableCols[col] != 0; }
    void SetEditable(int col, bool on)
    {
        if (col >= 0 && col < MAX_EDITABLE)
            m_editableCols[col] = on ? 1 : 0;
    }
    // Rows whose cells never open the editor; -1 empties the set.
    void SetReadOnlyRow(int row);
    bool IsReadOnlyRow(int row) const { return m_readOnlyRows.contains(row); }

    void PersistColumnWidths(bool load, const QString& name = QString());
    void ShowEditor();
    void MoveToCell(int row, int col);
    // False when the cell check refused the text (nothing written).
    bool CommitEdit();
    void NotifyCellChanged();
    void SetRowHeight(int height);
    // Writes an open edit (a screen calls it before it saves).
    void CommitPendingEdit();
    // Hides the editor without writing.
    void CancelEdit();

    CMyEdit* Editor() const { return m_pEdit; }
    bool EditorVisible() const;
    int CurrentRow() const { return m_nRow; }
    int CurrentCol() const { return m_nCol; }

    // Key handling of the editor (Tab, Shift+Tab, Enter, Escape); true when taken.
    bool HandleEditorKey(QKeyEvent* e);

    // Whether a typed text may go into a cell: empty when it may, else the
    // message that tells the user why not. Without a check every text goes.
    using CellCheck = std::function<QString(int row, int col, const QString& text)>;
    void SetCellCheck(CellCheck check) { m_cellCheck = std::move(check); }
    // How a typed text that passed the check is kept: as the value read
    // from it (read once, here), or as the text when none is read.
    using CellReader = std::function<std::optional<double>(int col, const QString& text)>;
    void SetCellReader(CellReader reader) { m_cellReader = std::move(reader); }

Q_SIGNALS:
    void cellWritten(); // message 0x62c to the panel

protected:
    void mouseReleaseEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void scrollContentsBy(int dx, int dy) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class CMyEdit;
    // Writes the editor's text into the cell; false, with the editor closed
    // and the cell as it was, when the cell check refuses the text.
    bool WriteEditorTo(int row, int col);
    void Step(bool backwards);
    void BringIntoView(int row, int col);

    CMyEdit* m_pEdit = nullptr;
    int m_nRow = 0;
    int m_nCol = -1;
    QString m_strName;
    QSet<int> m_readOnlyRows;
    QTimer m_saveTimer;
    CellCheck m_cellCheck;
    CellReader m_cellReader;
    bool m_headerPressed = false;
    bool m_userResized = false;
    bool m_loading = false;
};

} // namespace sorami::screens
