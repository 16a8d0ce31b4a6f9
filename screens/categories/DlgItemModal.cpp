/*
 * Wraps a category page in a dialog and joins its signals with the two buttons, so that a
 * double-click ends in the same OnOK as the OK button and Escape in the same OnCancel as Cancel.
 * Edits made on the page stay stored even when the pick is cancelled.
 */
#include "screens/categories/DlgItemModal.h"

#include "screens/categories/DlgItemEmb.h"

#include "DB/SMDao.h"
#include "core/DataFolder.h"
#include "core/Settings.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

using namespace sorami;

namespace sorami::screens {

QString LastItemKey(int kind)
{
    // Kind 1 gives "lastitem1", so a pick of one kind leaves the others' remembered keys alone.
    return u"lastitem%1"_s.arg(kind);
}

CDlgItemModal::CDlgItemModal(int kind, QWidget* parent) : CDialog(parent), m_kind(kind)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 6, 6);
    // The page emits lowPicked only with its remember flag on; with false here a double-click
    // would not confirm.
    m_page = new CDlgItemEmb(kind, true, this);
    layout->addWidget(m_page, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    QPushButton* ok = MakeButton(this, ItemModalId::Ok, u"확인"_s);
    QPushButton* cancel = MakeButton(this, ItemModalId::Cancel, u"취소"_s);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(cancel, &QPushButton::clicked, this, [this] { OnCancel(); });
    connect(m_page, &CDlgItemEmb::lowPicked, this, [this] { OnOK(); });
    connect(m_page, &CDlgItemEmb::cancelRequested, this, [this] { OnCancel(); });
    resize(620, 420);
}

QString CDlgItemModal::Caption(int kind)
{
    switch (kind) {
    case 1: return u"수입 소분류를 더블클릭하거나, 선택후 확인을 누르세요."_s;
    case 2: return u"이체 소분류를 더블클릭하거나, 선택후 확인을 누르세요."_s;
    // Kind 0 and any value other than 1 or 2 get the expense caption.
    default: return u"지출 소분류를 더블클릭하거나, 선택후 확인을 누르세요."_s;
    }
}

bool CDlgItemModal::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_page->show();
    setWindowTitle(Caption(m_kind));
    return true;
}

void CDlgItemModal::OnOK()
{
    // Without both a high and a low category the page shows its message, and the picker stays open
    // with nothing saved.
    if (!m_page->GetSelection(highName, highKey, lowName, lowKey))
        return;
    WriteIniIntToFile(g_CurrentUserId, LastItemKey(m_kind), highKey, GetSettingsFilePath());
    EndDialog(IDOK);
}

} // namespace sorami::screens
