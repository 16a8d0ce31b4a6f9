#pragma once
// CEditList: the grid of the several-expenses dialog, edited in place. A
// click on a cell opens an editor of the column's kind exactly over the
// cell: a plain edit (CEditItem), a drop-down choice (CComboItem), a text
// edit with category auto-completion (CAutoEditItem) or the amount edit
// (CDbEditItem). When the editor loses the focus its text is written into
// the cell, the cells that depend on it are filled, and the next cell the
// user has to fill opens 50 ms later. Tab in the memo column goes to the
// amount, Tab in the amount column to the next row (asking the owner for a
// new row at the end).
//
// Nothing the user typed is dropped: losing the focus, scrolling the list
// or pressing a header ends the edit by writing the text; only Escape
// cancels. CommitPendingEdit lets a screen write an open edit before it
// saves.

#include "controls/DbEdit.h"
#include "controls/ListCtrl.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <functional>

namespace sorami::screens {

// What the grid asks of the dialog that holds it.
class IEditListOwner {
public:
    virtual ~IEditListOwner() = default;
    virtual void LoadLowItemChoices(int row) = 0;  // reload choice list 1 for the row's high category
    virtual void LoadAccountChoices() = 0;         // remaining amounts of the accounts
    virtual void UpdateTotal() = 0;                // total of all amounts
    virtual void AddRow() = 0;                     // command 1067: append a row
    virtual void EditDate(int row) = 0;            // the date column (10) of a row
};

// A category as the grid needs it (looked up by key).
struct EditListCategory {
    int highKey = -1;
    QString highName;
    QString name;
    int accountKey = -1;
    int property = -1;
    QString accountName;
    QString accountKindName;
    double accountBalance = 0;
};

class CEditList;

// Shared editing protocol of the three edit editors.
struct CellEditState {
    CEditList* list = nullptr;
    int row = -1;
    int col = -1;
    QString initial;
    bool escaped = false;
    bool finished = false;
};

class CEditItem : public QLineEdit {
    Q_OBJECT
public:
    CEditItem(CEditList* list, int row, int col, const QString& text);
    CellEditState& State() { return m_state; }

protected:
    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    CellEditState m_state;
};

class CAutoEditItem : public CEditItem {
    Q_OBJECT
public:
    CAutoEditItem(CEditList* list, int row, int col, const QString& text);
    void SetAutoComplete(bool on) { m_autoComplete = on; }
    bool AutoComplete() const { return m_autoComplete; }

    // Every key release of an auto-completing edit goes to the grid's
    // completion handler (transaction type 1, expense) when it has one.
    using KeyHook = std::function<void(QLineEdit* edit, int transferType, QKeyEvent* event)>;

protected:
    void keyReleaseEvent(QKeyEvent* e) override;

private:
    bool m_autoComplete = true;
};

class CDbEditItem : public CDbEdit {
    Q_OBJECT
public:
    CDbEditItem(CEditList* list, int row, int col, const QString& text);
    CellEditState& State() { return m_state; }

protected:
    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    CellEditState m_state;
};

class CComboItem : public QComboBox {
    Q_OBJECT
public:
    CComboItem(CEditList* list, int row, int col, const QStringList& texts, const QList<uint>& data, const QString& text);
    CellEditState& State() { return m_state; }
    void hidePopup() override;
    // Ends the edit: the selected entry is written unless Escape was pressed.
    void Finish();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CellEditState m_state;
    QList<uint> m_data;
};

class CEditList : public CListCtrl {
    Q_OBJECT
public:
    enum { KIND_TEXT = 0, KIND_CHOICE = 1, KIND_AUTO = 2, KIND_AMOUNT = 3 };
    enum { EDIT_ID = 0x1234, COMBO_ID = 0x1235, DATE_COLUMN = 10 };

    explicit CEditList(QWidget* parent = nullptr);
    ~CEditList() override;

    void SetColumnKindCallback(std::function<int(int)> callback) { m_pfnColumnKind = std::move(callback); }
    int ColumnKind(int column) const { return m_pfnColumnKind ? m_pfnColumnKind(column) : KIND_TEXT; }
    void SetOwner(IEditListOwner* owner) { m_owner = owner; }
    // Looks a category up by key; the screen that holds the grid installs
    // it (screens/entry/CategoryLookup.h). Without one nothing is found.
    void SetCategoryLookup(std::function<bool(int key, EditListCategory& out)> lookup) { m_lookup = std::move(lookup); }
    // Where the auto-completing cell's key releases go; the screen that holds
    // the grid connects its suggestion popup. Without one the cell proposes
    // nothing.
    void SetAutoCompleteKeyHandler(CAutoEditItem::KeyHook handler) { m_autoKeys = std::move(handler); }
    const CAutoEditItem::KeyHook& AutoCompleteKeyHandler() const { return m_autoKeys; }

    // The choice lists 0 to 3 (texts and their data values, parallel).
    QStringList m_choiceTexts[4];
    QList<uint> m_choiceData[4];
    int m_nAutoEditRow = -1, m_nAutoEditCol = -1;
    int m_nPendingRow = -1, m_nPendingCol = -1;
    // True while the next cell's editor is about to open (timer 50 running).
    bool IsEditPending() const { return m_timer.isActive(); }

    // Opens the editor of a cell; null for the date column (the owner is
    // asked instead) or a row that cannot be shown.
    QWidget* EditCell(int row, int column);
    bool SetCellData(int row, int logicalColumn, uint value);
    QWidget* CurrentEditor() const { return m_editor; }
    // Ends an open edit by writing its text (no-op without one).
    void CommitPendingEdit();

    // Message handlers (also called by the editors).
    void OnEndLabelEdit(int row, int column, const QString* text, qint64 data);
    // Writes an amount typed into a cell of the amount column: the amount
    // (ReadAmount) when it keeps the amount rule, else the text as typed.
    void SetTypedAmount(int row, int column, const QString& typed);
    void GoToCell(int row, int column);   // column -1: next row
    Q_INVOKABLE void OnAutoCompletePick(int categoryKey);
    // An editor is done: it goes away.
    void FinishEditor(QWidget* editor);

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void scrollContentsBy(int dx, int dy) override;
    void OnClick(const QModelIndex& index, const QPoint& pos);
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    friend struct EditorProtocol;
    void OnTimer();
    bool LookupCategory(int key, EditListCategory& out) const;

    std::function<int(int)> m_pfnColumnKind;
    std::function<bool(int, EditListCategory&)> m_lookup;
    CAutoEditItem::KeyHook m_autoKeys;
    IEditListOwner* m_owner = nullptr;
    QPointer<QWidget> m_editor;
    QTimer m_timer; // timer 50
};

} // namespace sorami::screens
