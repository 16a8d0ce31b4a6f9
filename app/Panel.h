#pragma once
// The shell's own panels: the empty page of a panel whose screen is not part
// of this build, and the calendar panel's frame.

#include "screens/Panel.h"

#include <QPointer>
#include <QString>
#include <QWidget>

namespace sorami::app {

using screens::CDlgPanel;
using screens::CPanel;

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
