#pragma once
// The panels of the main window: each one creates its windows the first time
// it is shown, follows the view's size, shows, hides and reloads itself.
// A screen registers a factory for its panel index (screens/ScreenRegistry.h);
// the shell's view makes the panel on first use.

#include <QPointer>
#include <QString>
#include <QWidget>
#include <type_traits>

namespace sorami::screens {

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
    // Whether the panel follows the data layer's change notices itself, so
    // that the shell need not reload it after a dialog's writes.
    virtual bool FollowsDataChanges() const { return false; }
    // The panel's main window.
    virtual QWidget* GetWnd() = 0;
    // Destroys the panel's windows; the next show creates them again. Used
    // when the user logs out, so that no screen keeps another user's data.
    virtual void Destroy() { created = false; }
    // The main window's print command (File/Print) for what the panel
    // shows; a panel that does not print ignores it.
    virtual void OnFilePrint() {}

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
// a T that has SaveIfModified() (the budget page) saves before it is hidden,
// and a T that has OnFilePrint() prints on the main window's print command.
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
    // A T with kFollowsDataChanges set follows the notices itself.
    bool FollowsDataChanges() const override
    {
        if constexpr (requires { T::kFollowsDataChanges; })
            return T::kFollowsDataChanges;
        else
            return false;
    }
    QWidget* GetWnd() override { return m_dialog; }
    void OnFilePrint() override
    {
        if constexpr (requires(T& t) { t.OnFilePrint(); }) {
            if (m_dialog)
                m_dialog->OnFilePrint();
        }
    }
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

} // namespace sorami::screens
