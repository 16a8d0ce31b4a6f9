#pragma once
// The shell's own panel: the empty page of a panel whose screen is not part
// of this build.

#include "screens/Panel.h"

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

} // namespace sorami::app
