/*
 * Hosts three category pages, one per kind, behind a tab strip. The constructor creates the pages
 * without a parent, OnInitDialog hands them to the strip, and PlacePages fits those that have
 * become children of this window into the space below it.
 */
#include "screens/categories/DlgItem.h"

#include "screens/categories/DlgItemEmb.h"

#include "controls/Appearance.h"
#include "controls/SmallControls.h"

#include <QResizeEvent>

using namespace Qt::Literals::StringLiterals;

namespace sorami::screens {

CDlgItem::CDlgItem(QWidget* parent, bool flag) : CResizingDialog(IDD, parent), m_flag(flag)
{
    if (parent)
        setWindowFlags(Qt::Widget);
    SetRememberSize(false);
    m_tabs = new CTabCtrlBar(this);
    SetId(m_tabs, ItemId::Tabs);
    for (int kind = 0; kind < 3; ++kind)
        m_pages[kind] = new CDlgItemEmb(kind, false, nullptr);
    resize(640, 420);
}

bool CDlgItem::OnInitDialog()
{
    CResizingDialog::OnInitDialog();
    const QString captions[3] = {u"지출 항목 관리"_s, u"수입 항목 관리"_s,
                                 u"이체 항목 관리"_s};
    for (int kind = 0; kind < 3; ++kind)
        m_tabs->AddPage(m_pages[kind], CDlgItemEmb::IDD, captions[kind]);
    // Connected before the first SelectTab, so that a page created by that selection is already
    // placed.
    connect(m_tabs, &CTabCtrlBar::pageCreated, this, [this] { PlacePages(); });
    m_tabs->SelectTab(0);
    PlacePages();
    GetFontManager().RegisterWindow(this);
    return true;
}

void CDlgItem::Refresh()
{
    if (auto* page = qobject_cast<CDlgItemEmb*>(m_tabs->CurrentPage()))
        page->Refresh();
}

void CDlgItem::resizeEvent(QResizeEvent* event)
{
    CResizingDialog::resizeEvent(event);
    PlacePages();
}

void CDlgItem::PlacePages()
{
    m_tabs->move(4, 4);
    m_tabs->resize(std::max(m_tabs->sizeHint().width(), 0), m_tabs->sizeHint().height());
    const int top = m_tabs->geometry().bottom() + 2;
    // A page that is not yet a child of this window is skipped. The lower bound of 0 matters when
    // the window is shorter than the strip.
    for (CDlgItemEmb* page : m_pages)
        if (page && page->parentWidget() == this)
            page->setGeometry(0, top, width(), std::max(0, height() - top));
}

} // namespace sorami::screens
