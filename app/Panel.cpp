/*
 * Builds the plain page of an empty panel, a widget with the panel's title centred on it, and
 * gives it the panel's object name.
 */
#include "app/Panel.h"

#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace sorami::app {

CEmptyPanelPage::CEmptyPanelPage(const QString& title, QWidget* parent) : QWidget(parent), m_title(title)
{
    setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(title, this);
    label->setObjectName(u"title"_s);
    QFont f = label->font();
    // Six points above the widget's own font, so 9 becomes 15.
    f.setPointSize(f.pointSize() + 6);
    f.setBold(true);
    label->setFont(f);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
}

CEmptyPanelPage* CEmptyPanel::MakeDialog(QWidget* parent)
{
    auto* page = new CEmptyPanelPage(m_title, parent);
    page->setObjectName(m_name);
    return page;
}

} // namespace sorami::app
