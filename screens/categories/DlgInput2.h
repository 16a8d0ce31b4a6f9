#pragma once
// The box that asks for a low category's name, property and auto-complete
// words. The property choices and the caption follow the category kind.

#include "controls/Dialog.h"

#include <QString>

class QComboBox;
class QLineEdit;

namespace sorami::screens {

// The controls of the category name dialog.
enum class Input2Id : int {
    Name = 1026,
    Property = 1006,
    Words = 1093,
    Ok = CDialog::IDOK,
    Cancel = CDialog::IDCANCEL,
};

class CDlgInput2 : public CDialog {
    Q_OBJECT
public:
    enum { IDD = 159 };
    CDlgInput2(int kind, const QString& name, int property, const QString& words, QWidget* parent = nullptr);

    // After IDOK: the result.
    QString name;
    int property;
    QString words;

    // The caption and the (name, property code) choices of a kind.
    static QString Caption(int kind);
    static QList<QPair<QString, int>> Choices(int kind);

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    int m_kind;
    QWidget* m_parent;
    QLineEdit* m_name;
    QComboBox* m_property;
    QLineEdit* m_words;
};

} // namespace sorami::screens
