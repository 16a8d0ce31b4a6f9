#pragma once
// The panels of the main window: each one creates its windows the first time
// it is shown, follows the view's size, shows, hides and reloads itself.

#include <QPointer>
#include <QString>
#include <QWidget>
#include <type_traits>

class QLabel;

namespace sorami::app {

class CPanel {
public:
    CPanel() = default;
    virtual ~CPanel() = default;
    CPanel(const CPanel&) = delete;
    CPanel& operator=(const CPanel&) = delete;

    virtual void Create(QWidget* parent)
    {
        created = true;
        this->parent = parent;
    }
    virtual void Resize(int cx, int cy) = 0;
    virtual void Show() = 0;
    virtual void Hide() = 0;
    // Reloads the panel's data.
    virtual void Refresh() = 0;
    // The panel's main window (it receives the print command).
    virtual QWidget* GetWnd() = 0;
    // Destroys the panel's windows; the next show creates them again. Used
    // when the user logs out, so that no screen keeps another user's data.
    virtual void Destroy() { created = false; }

    void SetSize(int cx, int cy)
    {
        this->cx = cx;
        this->cy = cy;
        Resize(cx, cy);
    }
    bool IsCreated() const { return created; }

    int cx = 0;
    int cy = 0;
    QWidget* parent = nullptr;

protected:
    bool created = false;
};

// A panel hosting one page widget T, made as a child of the view on first
// show. T needs a constructor taking the parent widget and a Refresh();
// a T that has SaveIfModified() (the budget page) saves before it is hidden.
template <class T>
class CDlgPanel : public CPanel {
public:
    void Create(QWidget* parent) override
    {
        if (created)
            return;
        CPanel::Create(parent);
        m_dialog = MakeDialog(parent);
        if (!m_dialog)
            return;
        m_dialog->setGeometry(parent->rect());
        m_dialog->show();
    }
    void Resize(int, int) override
    {
        if (m_dialog && parent)
            m_dialog->setGeometry(parent->rect());
    }
    void Show() override
    {
        Resize(cx, cy);
        if (m_dialog)
            m_dialog->show();
    }
    void Hide() override
    {
        if (!m_dialog)
            return;
        if constexpr (requires(T& t) { t.SaveIfModified(); })
            m_dialog->SaveIfModified();
        m_dialog->hide();
    }
    void Refresh() override
    {
        if (m_dialog)
            m_dialog->Refresh();
    }
    QWidget* GetWnd() override { return m_dialog; }
    void Destroy() override
    {
        delete m_dialog.data();
        m_dialog = nullptr;
        CPanel::Destroy();
    }
    T* dialog() const { return m_dialog; }

protected:
    virtual T* MakeDialog(QWidget* parent)
    {
        if constexpr (std::is_constructible_v<T, QWidget*>)
            return new T(parent);
        else
            return nullptr;
    }

private:
    QPointer<T> m_dialog;
};

// The page a panel shows while its screen is not part of this build: an
// empty page with the panel's title.
class CEmptyPanelPage : public QWidget {
    Q_OBJECT
public:
    CEmptyPanelPage(const QString& title, QWidget* parent);
    void Refresh() { ++m_refreshCount; }
    int refreshCount() const { return m_refreshCount; }
    QString title() const { return m_title; }

private:
    QString m_title;
    int m_refreshCount = 0;
};

class CEmptyPanel : public CDlgPanel<CEmptyPanelPage> {
public:
    CEmptyPanel(QString title, QString objectName) : m_title(std::move(title)), m_name(std::move(objectName)) {}

protected:
    CEmptyPanelPage* MakeDialog(QWidget* parent) override;

private:
    QString m_title;
    QString m_name;
};

// The calendar panel: the month calendar at the left and the day's income
// (top third) and spending panes at the right, sideWidth pixels wide.
class CPanelCal : public CPanel {
public:
    CPanelCal();
    void Create(QWidget* parent) override;
    void Resize(int cx, int cy) override;
    void Show() override;
    void Hide() override;
    void Refresh() override;
    QWidget* GetWnd() override { return m_calendar; }
    void Destroy() override;

    int sideWidth = 300;
    QWidget* incomePane() const { return m_income; }
    QWidget* spendingPane() const { return m_spending; }
    QWidget* calendar() const { return m_calendar; }
    int refreshCount() const { return m_refreshCount; }

private:
    QPointer<QWidget> m_income;
    QPointer<QWidget> m_spending;
    QPointer<QWidget> m_calendar;
    int m_refreshCount = 0;
};

} // namespace sorami::app
