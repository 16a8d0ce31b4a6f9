#pragma once
// CResizingDialog: base of the resizable dialogs and panel pages. A subclass
// names, once, which of its controls follow the right or bottom edge and
// which grow with the dialog (AddAnchor with the control id and the flags);
// the base moves and stretches them on every size change, never lets the
// dialog become smaller than its designed size, and remembers the last size
// of each dialog template in the application profile (section = template id
// in lower-case hexadecimal, keys "CX" and "CY"), so that the dialog opens
// at that size next time. A restored size never exceeds the screen.
// A control that a Qt layout places follows its layout, not its anchor.

#include "controls/Dialog.h"
#include "controls/MouseRelay.h"

#include <QList>
#include <QMargins>
#include <QRect>
#include <QSize>

class QScreen;

class CResizingDialog : public CDialog {
    Q_OBJECT
public:
    enum AnchorFlags { ANCHOR_MOVE_X = 1, ANCHOR_MOVE_Y = 2, ANCHOR_SIZE_X = 4, ANCHOR_SIZE_Y = 8 };

    CResizingDialog(int templateId, QWidget* parent = nullptr);
    ~CResizingDialog() override;

    // Appends one anchor: control id and flags (0 adds nothing).
    void AddAnchor(ControlId id, quint16 flags);

    int TemplateId() const { return m_nTemplateId; }
    QSize MinTrackSize() const { return m_sizeMinTrack; }
    bool WasResized() const { return m_bResized; }
    void SetRememberSize(bool on) { m_bRememberSize = on; }

    // Name of the profile section that holds this dialog's size.
    virtual void GetProfileSection(QString& section) const;

protected:
    bool OnInitDialog() override;
    void OnDestroy() override;
    // Layout hooks, run inside OnInitDialog before the saved size is
    // applied: SetupAnchors, then InitLayout. Both empty here.
    virtual void SetupAnchors();
    virtual void InitLayout();
    // Every mouse event inside the dialog passes here first; the base
    // relays button presses to the main frame.
    virtual bool PreTranslateMessage(QObject* target, QEvent* event);

    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SaveSize();

    bool m_bRememberSize = true;
    QSize m_sizeMinTrack{0, 0};
    QSize m_sizeLast{0, 0};
    bool m_bResized = false;
    QList<quint32> m_anchors;
    int m_nTemplateId = 0;
};

// A rectangle moved and shrunk, as little as possible, so that it lies on
// the available area of the screen that holds most of it (or the primary
// screen). Used for every restored window position and size.
QRect ClampRectToScreen(const QRect& rect, QScreen* preferred = nullptr);
// The frame the window manager draws round a window, as Qt last learnt it
// (none before the window is first framed).
QMargins FrameMargins(const QWidget* window);
