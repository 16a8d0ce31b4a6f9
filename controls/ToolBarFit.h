#pragma once
// CToolBarLabelFit: keeps every button of a toolbar on show, reached in one
// click, at every width. The buttons carry their text labels beside their
// icons where the toolbar has room for them, in the toolbar's order; the
// buttons left over show their icons alone (their text stays in the tool
// tip). With labels off, every button shows its icon alone. It follows the
// toolbar's size, font, style and actions by itself; an action shown or
// hidden calls for Fit().

#include <QObject>

class QToolBar;

class CToolBarLabelFit : public QObject {
    Q_OBJECT
public:
    // Belongs to the toolbar.
    explicit CToolBarLabelFit(QToolBar* bar);

    void SetLabels(bool on);
    bool Labels() const { return m_labels; }
    // Gives the labels out again for the toolbar as it is now.
    void Fit();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QToolBar* m_bar;
    bool m_labels = true;
    bool m_fitting = false;
};
