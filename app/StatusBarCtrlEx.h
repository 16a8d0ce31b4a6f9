#pragma once
// The main frame's status bar: the message pane, the current accounting
// period's sums and up to two boxes with the balance of chosen accounts.

#include "screens/CommandIds.h"

#include <QLabel>
#include <QStatusBar>

#include <QComboBox>

class QFontMetrics;

namespace sorami::app {

// The summary text on a light grey field, always in the default GUI font.
class CStaticEx : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// An account's line, "kind > name (balance)", fitted to a width: the
// balance stays whole, the kind goes first, then the name is cut at its end.
// Only where the balance alone does not fit is it cut as well.
QString FitAccountLine(const QString& line, const QFontMetrics& metrics, int width);

// A balance box: its closed face shows the chosen account's line fitted to
// the box (FitAccountLine), the whole line in its tool tip and its list.
class CBalanceBox : public QComboBox {
    Q_OBJECT
public:
    explicit CBalanceBox(QWidget* parent = nullptr);
    // The text the closed box shows now.
    QString ShownText() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRect TextRect() const;
};

// The ids of the status bar and its panes (the bar carries the id of the
// command that shows and hides it).
enum class StatusBarId : int {
    Bar = screens::cmd::ViewStatusBar,
    FirstBox = 101,
    SecondBox = 102,
    Summary = 103,
};

class CStatusBarCtrlEx : public QStatusBar {
    Q_OBJECT
public:
    explicit CStatusBarCtrlEx(QWidget* parent = nullptr);

    // Recomputes the summary and the two balance boxes.
    void Refresh();
    // Shows nothing of a ledger: used while no ledger is open (logout).
    void Clear();

    CBalanceBox* firstBox() const { return m_box1; }
    CBalanceBox* secondBox() const { return m_box2; }
    CStaticEx* summary() const { return m_summary; }
    int refreshCount() const { return m_refreshCount; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void Layout();

    CBalanceBox* m_box1 = nullptr;
    CBalanceBox* m_box2 = nullptr;
    CStaticEx* m_summary = nullptr;
    int m_refreshCount = 0;
};

} // namespace sorami::app
