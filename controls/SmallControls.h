#pragma once
// CTabCtrlBar: a tab strip that owns one page per tab and shows the page of
// the selected tab just below itself (pages are embedded on first show and
// refreshed on every selection). CNoDragHeaderCtrl: a list header whose
// columns cannot be resized with the mouse. CDragEdit: an edit whose text
// can be dragged onto another edit.

#include <QHeaderView>
#include <QLineEdit>
#include <QList>
#include <QPointer>
#include <QTabBar>

class CTabCtrlBar : public QTabBar {
    Q_OBJECT
public:
    explicit CTabCtrlBar(QWidget* parent = nullptr);

    // The page runs its Refresh() (an invokable of the page) on every selection.
    void AddPage(QWidget* page, uint templateId, const QString& title);
    void SelectTab(int index);
    QWidget* CurrentPage() const { return m_pCurrent; }
    QWidget* Page(int index) const { return index >= 0 && index < m_pages.size() ? m_pages[index].data() : nullptr; }
    uint TemplateId(int index) const { return index >= 0 && index < m_templateIds.size() ? m_templateIds[index] : 0; }

Q_SIGNALS:
    void pageCreated(int index, QWidget* page);

private:
    QList<QPointer<QWidget>> m_pages;
    QList<uint> m_templateIds;
    QList<bool> m_created;
    QWidget* m_pCurrent = nullptr;
};

class CNoDragHeaderCtrl : public QHeaderView {
    Q_OBJECT
public:
    explicit CNoDragHeaderCtrl(Qt::Orientation orientation = Qt::Horizontal, QWidget* parent = nullptr);

protected:
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    bool viewportEvent(QEvent* e) override;
};

class CDragEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit CDragEdit(QWidget* parent = nullptr);
    virtual void SetText(const QString& text);
    virtual QString GetText() const;

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    enum DragState { None, Pressed, Dragging };
    DragState m_state = None;
    bool m_bTextSet = false;
};
