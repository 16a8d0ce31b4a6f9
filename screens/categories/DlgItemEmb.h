#pragma once
// The categories of one kind (expense, income or transfer): the high
// categories beside the low categories of the selected one, with the buttons
// that add, change, delete, reorder, move and sort them. Every change is
// written at once. The categories panel shows one page per kind; the
// category picker embeds a page with its remember flag on.

#include "controls/Dialog.h"

#include <QString>

class QListWidget;

namespace sorami::screens {

// The TransferType under which the auto-completion index keeps the
// categories of an ItemKind: 0 expense -> 1, 1 income -> 0, 2 -> 2, else -1.
int ItemKindToTransferType(int kind);

// The controls of the category page.
enum class ItemEmbId : int {
    Group = 1008,
    HighLabel = 1033,
    LowLabel = 1034,
    HighList = 1000,
    LowList = 1001,
    AddHigh = 1002,
    ModifyHigh = 1003,
    DeleteHigh = 1004,
    AddLow = 1005,
    ModifyLow = 1006,
    DeleteLow = 1007,
    HighTop = 1013,
    HighUp = 1009,
    HighDown = 1010,
    HighBottom = 1014,
    LowTop = 1015,
    LowUp = 1011,
    LowDown = 1012,
    LowBottom = 1016,
    MoveToHigh = 1026,
    SortLows = 1067,
};

class CDlgItemEmb : public CDialog {
    Q_OBJECT
public:
    enum { IDD = 166 };
    CDlgItemEmb(int kind, bool remember, QWidget* parent = nullptr);

    int Kind() const { return m_kind; }
    bool Remembers() const { return m_remember; }
    // "지출", "수입", "이체".
    QString GetKindName() const;
    QListWidget* HighList() const { return m_high; }
    QListWidget* LowList() const { return m_low; }

    // Lists the high categories (first selected) and the low ones under it.
    Q_INVOKABLE void Refresh();
    void FillLowList();
    // True when a high and a low category are selected; otherwise the kind's
    // message and false.
    bool GetSelection(QString& highName, int& highKey, QString& lowName, int& lowKey);

    // Commands (also run by the buttons).
    void AddHigh();
    void AddLow();
    void ModifyItem(bool high);
    void DeleteItem(bool high);
    void MoveItem(bool high, bool up);
    void MoveToTop(bool high);
    void MoveToBottom(bool high);
    void MoveToOtherHigh();
    void SortLowByName();

Q_SIGNALS:
    // A low category was double-clicked on a page that remembers (picker).
    void lowPicked();
    // Escape on the page.
    void cancelRequested();

protected:
    bool OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override;

private:
    void SelectEntry(QListWidget* list, int row);
    void StoreOrder(QListWidget* list);
    QList<int> Keys(QListWidget* list) const;
    int SelectedKey(QListWidget* list) const;
    int TransferType() const { return ItemKindToTransferType(m_kind); }

    int m_kind;
    bool m_remember;
    QListWidget* m_high;
    QListWidget* m_low;
};

} // namespace sorami::screens
