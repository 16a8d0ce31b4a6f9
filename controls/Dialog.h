#pragma once
// CDialog: the dialog base of the program's own dialogs. It keeps the
// framework's shape the screens were written for: DoModal returns IDOK or
// IDCANCEL (or the code given to EndDialog), OnInitDialog runs once each
// time the window comes up (before it is first shown), Enter calls OnOK and
// Escape calls OnCancel, and controls are found by their control id, which
// every control carries as its objectName.

#include "controls/ControlId.h"

#include <QDialog>

class QPushButton;

class CDialog : public QDialog {
    Q_OBJECT
public:
    enum { IDOK = 1, IDCANCEL = 2 };

    explicit CDialog(QWidget* parent = nullptr);
    ~CDialog() override;

    int DoModal();
    void EndDialog(int result);
    // The child whose objectName is the control id.
    QWidget* GetDlgItem(ControlId id) const;
    template <class T> T* Item(ControlId id) const { return qobject_cast<T*>(GetDlgItem(id)); }
    static void SetId(QWidget* w, ControlId id);
    // A push button with its control id. It is never an auto-default button:
    // Enter belongs to the dialog (OnOK), not to whichever button has focus.
    static QPushButton* MakeButton(QWidget* parent, ControlId id, const QString& text);
    // Lets a button of a short word become as narrow as its word and a
    // little room, below the style's least button width, so that a row of
    // them fits a small screen; where there is room it keeps its usual width.
    static void LetButtonNarrowToText(QPushButton* b);

    bool IsInitialised() const { return m_initialised; }
    // Dialog units (as the dialog templates give them) to pixels, from the
    // dialog font's average character width and height.
    QRect MapDialogRect(int x, int y, int w, int h) const;
    // Centres the dialog on a window, or on a page inside one (by where it
    // lies on the screen).
    void CenterOn(QWidget* other);

protected:
    // Runs before the window is first shown; the return value is kept for
    // the framework's meaning (TRUE: default focus).
    virtual bool OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();
    // The window goes away (end of a modal run, or destruction).
    virtual void OnDestroy();

    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

public:
    void done(int r) override;
    void accept() override { OnOK(); }
    void reject() override { OnCancel(); }

private:
    bool m_initialised = false;
};
