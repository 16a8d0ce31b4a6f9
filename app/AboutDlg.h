#pragma once
// The about box: version line, credits and OK.

#include "controls/ControlId.h"

#include <QDialog>

class QLabel;

namespace sorami::app {

// The controls of the about box.
enum class AboutId : int {
    Version = 1117,
    Credits = 1026,
    Ok = 1,
};

class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    enum { IDD = 100 };
    explicit CAboutDlg(QWidget* parent = nullptr);
    // The version line as shown.
    QString versionLine() const;

private:
    QLabel* m_version = nullptr;
};

// The version text of the program.
QString AppVersionText();

} // namespace sorami::app
