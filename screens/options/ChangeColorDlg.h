#pragma once
// "색/설명 변경": the editor of the highlight-colour palette. It edits its
// list only; OK writes every entry back into the palette and saves it, Esc
// leaves the palette as it was.

#include "controls/Dialog.h"

class CColorListBox;

namespace sorami::screens {

// The controls of the grid colour dialog.
enum class ChangeColorId : int {
    List = 1027,
    ChangeColour = 1067,
    ChangeText = 1068,
    Ok = CDialog::IDOK,
};

class CChangeColorDlg : public CDialog {
    Q_OBJECT
public:
    explicit CChangeColorDlg(QWidget* parent = nullptr);

    CColorListBox* list() const { return m_list; }

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    void OnChangeColor();
    void OnChangeText();

    CColorListBox* m_list = nullptr;
};

} // namespace sorami::screens
