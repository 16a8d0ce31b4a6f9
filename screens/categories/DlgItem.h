#pragma once
// The categories panel: a tab strip with one category page per kind
// (expense, income, transfer).

#include "controls/ResizingDialog.h"

class CTabCtrlBar;

namespace sorami::screens {

class CDlgItemEmb;

// The controls of the category window.
enum class ItemId : int {
    Tabs = 1103,
};

class CDlgItem : public CResizingDialog {
    Q_OBJECT
public:
    enum { IDD = 131 };
    explicit CDlgItem(QWidget* parent = nullptr, bool flag = false);

    // Refreshes the page of the tab that is shown.
    Q_INVOKABLE void Refresh();
    CTabCtrlBar* Tabs() const { return m_tabs; }
    CDlgItemEmb* Page(int kind) const { return m_pages[kind]; }

protected:
    bool OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}
    void resizeEvent(QResizeEvent* event) override;

private:
    void PlacePages();

    bool m_flag;
    CTabCtrlBar* m_tabs;
    CDlgItemEmb* m_pages[3];
};

} // namespace sorami::screens
