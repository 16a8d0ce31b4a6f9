#pragma once
// Category suggestions while typing: an auto-completion edit (CEdit_Auto, or
// the grid's auto-completion cell editor) reports its key releases and text
// changes to the one suggestion popup of the process (CNacWnd), which
// searches the category index with the edit's text and shows the matches
// beside the edit, without taking the focus. Up and Down in the edit move
// the selection; Enter or a click picks, and the pick (a low category key)
// goes to the edit's owner.
//
// The popup is a child of the edit's window (a modal entry dialog included),
// so that the window's own mouse handling reaches it. It is only as tall as
// its lines need (200 pixels at most) and opens above the edit when there
// is room for a few lines there, so that the controls below the edit, where
// the user goes next, stay in reach. While it shows it watches the
// application for Enter, Escape and mouse presses: Enter picks and never
// reaches a default button, Escape closes only the popup, and a press
// elsewhere closes it and goes on to where it was aimed.

#include <QFrame>
#include <QLineEdit>
#include <QPointer>
#include <functional>

class QListWidget;

namespace sorami::screens {

// The controls of the auto-complete popup.
enum class NacId : int {
    List = 101,
};

class CNacWnd : public QFrame {
    Q_OBJECT
public:
    using PickHandler = std::function<void(int lowKey)>;

    // The popup of the process, made on first need.
    static CNacWnd* Instance();
    // The popup when it has been made, else null.
    static CNacWnd* Existing();

    // The TransferType whose index is searched (0 income, 1 expense, 2 transfer).
    int transactionType = 0;

    // Makes edit the target: the popup moves into the edit's window, the
    // edit's place in it places the popup, and its picks go to onPick.
    void SetTarget(QLineEdit* edit, PickHandler onPick);
    QLineEdit* Target() const { return m_target; }
    // A key notification from the target (key 0: the text changed).
    void OnAutoCompKey(int key);
    // Hides the popup (and stops watching the application).
    void HidePopup();
    void ForgetTarget(QLineEdit* edit);

    QListWidget* List() const { return m_list; }
    QString LastText() const { return m_lastText; }
    int SearchCount() const { return m_searches; }

    // The time (ms since the epoch) of the last suggestion picked with Enter.
    static qint64 PickTime();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    CNacWnd();
    ~CNacWnd() override;
    bool Search(const QString& text);
    void ShowPopup();
    void Place();
    void Pick(int row);
    void MoveSelection(bool down);

    QListWidget* m_list;
    QList<int> m_keys; // the category key of each line
    QPointer<QLineEdit> m_target;
    PickHandler m_onPick;
    QString m_lastText;
    bool m_filtering = false;
    int m_searches = 0;
};

// An edit that proposes categories while the user types.
class CEdit_Auto : public QLineEdit {
    Q_OBJECT
public:
    explicit CEdit_Auto(QWidget* parent = nullptr);
    ~CEdit_Auto() override;

    // 1: auto-completion on (the owner clears it to switch it off).
    int enabled = 1;
    // The TransferType searched, set on the popup when this edit reports.
    int transferType = 1;

Q_SIGNALS:
    // A suggestion was picked (the low category key).
    void autoCompletePicked(int lowKey);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void Report(int key);
};

} // namespace sorami::screens
