/*
 * Lets the user edit the account kinds in a list with a name and type form below it, and wraps
 * that page in a modal with a single OK button. Each row carries its kind's key as item data, and
 * m_types maps that key to the type code, so a selected row can be shown in the form without
 * asking the ledger. Adding, modifying and deleting write through AccountTypeDao first and touch
 * the list only when the write succeeds. The constructor only builds and wires the controls;
 * columns, type names and rows arrive in OnInitDialog, which has to run before the page is usable.
 */
#include "screens/accounts/DlgAccountKind.h"

#include "screens/common/Fillers.h"

#include "DB/AccountTypeDao.h"
#include "controls/Appearance.h"
#include "controls/DbListCtrl.h"
#include "controls/ListHelpers.h"
#include "controls/SmallDialogs.h"
#include "core/AppServices.h"
#include "core/Utility.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

using namespace sorami;

namespace sorami::screens {

namespace {
const QString kEmptyName = u"이름이 비었습니다.."_s;
}

CDlgAccountKind::CDlgAccountKind(QWidget* parent) : CDialog(parent)
{
    // A dialog is a top-level window even with a parent; the plain widget flag lets the page sit
    // inside its host.
    if (parent)
        setWindowFlags(Qt::Widget);
    auto* outer = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    m_list = new CDbListCtrl(this);
    SetId(m_list, AccountKindId::List);
    m_list->SetSingleSelection(true);
    // Row positions are what OnAdd and OnMove store as the order, so a header sort must not
    // rearrange them.
    m_list->EnableSort(false);
    top->addWidget(m_list, 1);
    auto* arrows = new QVBoxLayout;
    QPushButton* up = MakeButton(this, AccountKindId::Up, u"↑"_s);
    QPushButton* down = MakeButton(this, AccountKindId::Down, u"↓"_s);
    arrows->addWidget(up);
    arrows->addWidget(down);
    arrows->addStretch(1);
    top->addLayout(arrows);
    outer->addLayout(top, 1);

    auto* form = new QGridLayout;
    form->addWidget(new QLabel(u"자산의 종류 :"_s, this), 0, 0);
    m_name = new QLineEdit(this);
    SetId(m_name, AccountKindId::Name);
    form->addWidget(m_name, 0, 1);
    form->addWidget(new QLabel(u"자산의 코드 :"_s, this), 1, 0);
    m_type = new QComboBox(this);
    SetId(m_type, AccountKindId::Type);
    form->addWidget(m_type, 1, 1);
    form->setColumnStretch(1, 1);
    outer->addLayout(form);

    auto* buttons = new QHBoxLayout;
    QPushButton* add = MakeButton(this, AccountKindId::Add, u"추가(&A)"_s);
    QPushButton* modify = MakeButton(this, AccountKindId::Modify, u"수정(&M)"_s);
    QPushButton* del = MakeButton(this, AccountKindId::Delete, u"삭제"_s);
    QPushButton* help = MakeButton(this, AccountKindId::Help, u"? (도움말)"_s);
    buttons->addWidget(add);
    buttons->addWidget(modify);
    buttons->addWidget(del);
    buttons->addStretch(1);
    buttons->addWidget(help);
    outer->addLayout(buttons);

    connect(add, &QPushButton::clicked, this, [this] { OnAdd(); });
    connect(modify, &QPushButton::clicked, this, [this] { OnModify(); });
    connect(del, &QPushButton::clicked, this, [this] { OnDelete(); });
    connect(up, &QPushButton::clicked, this, [this] { OnMove(true); });
    connect(down, &QPushButton::clicked, this, [this] { OnMove(false); });
    connect(help, &QPushButton::clicked, this, [] { ShowHelp(2); });
    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { OnRowChanged(); });
    // Qt emits activated only for a user's choice, not for setCurrentIndex, so showing a row's
    // type in OnRowChanged never triggers the default name.
    connect(m_type, &QComboBox::activated, this, [this](int index) { OnTypeChosen(index); });
    resize(500, 480);
}

bool CDlgAccountKind::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_list->SetGridLines(true);
    m_list->InsertColumn(0, u"자산종류"_s, LVCFMT_LEFT, 150);
    m_list->InsertColumn(1, u"자산코드"_s, LVCFMT_LEFT, 150);
    m_list->verticalHeader()->setDefaultSectionSize(20);
    // Items are added in code order from 0, which makes the combo index equal to the type code;
    // OnAdd, OnModify and OnRowChanged rely on that.
    for (int code = 0; code < kAccountTypeCodeCount; ++code)
        m_type->addItem(AccountTypeDao::GetTypeCodeName(code));
    m_type->setCurrentIndex(0);
    m_setUp = true;
    // The column widths stay as designed.
    m_list->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    Refresh();
    GetFontManager().RegisterWindow(this);
    return true;
}

void CDlgAccountKind::Refresh()
{
    if (!IsInitialised())
        return; // the set-up refreshes
    m_list->DeleteAllItems();
    m_types.clear();
    AccountTypeDao::FillTypeList(m_list, &m_types);
}

void CDlgAccountKind::OnRowChanged()
{
    if (!m_setUp)
        return;
    const int row = GetSelectedRow(m_list, false);
    // With nothing selected the form keeps its last texts.
    if (row < 0)
        return;
    const int key = int(m_list->GetItemData(row));
    // OnAdd inserts the row before its map entry, so a selection change in between finds no key.
    // Without this check value() would return 0, which is a real type code.
    if (!m_types.contains(key))
        return;
    m_name->setText(m_list->GetItemText(row, 0));
    m_type->setCurrentIndex(m_types.value(key));
}

// Offers the type's own name as a default for cards and bank accounts, but only into an empty
// field, so a typed name survives a change of type.
void CDlgAccountKind::OnTypeChosen(int type)
{
    if ((type == Code(AccountTypeCode::CreditCard) || type == Code(AccountTypeCode::CheckCard) || type == Code(AccountTypeCode::Bank)) && m_name->text().isEmpty())
        m_name->setText(AccountTypeDao::GetTypeCodeName(type));
}

void CDlgAccountKind::OnAdd()
{
    const QString name = m_name->text();
    if (name.isEmpty()) {
        AppMessageBox(kEmptyName);
        return;
    }
    // The combo reports -1 when it has no current item; that is stored as code 0.
    const int type = std::max(0, m_type->currentIndex());
    int key = -1;
    // The row count is the zero-based position after the last row: with four kinds the new one
    // gets order 4. The call also hands back the new key.
    if (!AccountTypeDao::InsertType(name, type, m_list->GetItemCount(), key))
        return;
    const int row = m_list->InsertItem(m_list->GetItemCount(), name, key);
    m_list->SetItemText(row, 1, AccountTypeDao::GetTypeCodeName(type));
    // Must precede the selection below, which runs OnRowChanged and looks the key up here.
    m_types.insert(key, type);
    SelectListRow(m_list, row, true);
    QList<int> keys;
    for (int i = 0; i < m_list->GetItemCount(); ++i)
        keys.append(int(m_list->GetItemData(i)));
    // Renumbers every kind by its row, because OnDelete passes no new order. If orders 0, 1, 3
    // remain after a delete, the new kind's 3 would tie with the last one; this makes them 0, 1,
    // 2, 3.
    AccountTypeDao::UpdateAllOrder(keys);
}

void CDlgAccountKind::OnModify()
{
    // Passing true makes a missing selection show a message.
    const int row = GetSelectedRow(m_list, true);
    if (row < 0)
        return;
    const QString name = m_name->text();
    if (name.isEmpty()) {
        AppMessageBox(kEmptyName);
        return;
    }
    const int type = std::max(0, m_type->currentIndex());
    const int key = int(m_list->GetItemData(row));
    if (!AccountTypeDao::UpdateType(key, name, type))
        return;
    // Replaces the old code under the same key, so selecting the row again shows the new type.
    m_types.insert(key, type);
    m_list->SetItemText(row, 0, name);
    m_list->SetItemText(row, 1, AccountTypeDao::GetTypeCodeName(type));
}

void CDlgAccountKind::OnDelete()
{
    const int row = GetSelectedRow(m_list, true);
    if (row < 0)
        return;
    if (!ConfirmDelete(m_list->GetItemText(row, 0)))
        return;
    if (!AccountTypeDao::DeleteType(int(m_list->GetItemData(row))))
        return;
    m_list->DeleteItem(row);
    const int count = m_list->GetItemCount();
    // Deleting row 4 of five leaves four, and min(4, 3) selects row 3; deleting row 1 selects the
    // row that moved up into 1. An emptied list selects nothing.
    if (count > 0)
        SelectListRow(m_list, std::min(row, count - 1), true);
}

void CDlgAccountKind::OnMove(bool up)
{
    // Stops before any write when there is no selection or the row is already at the edge.
    if (!MoveListRow(m_list, up))
        return;
    QList<int> keys;
    for (int i = 0; i < m_list->GetItemCount(); ++i)
        keys.append(int(m_list->GetItemData(i)));
    AccountTypeDao::UpdateAllOrder(keys);
}

CDlgAcctypeModal::CDlgAcctypeModal(QWidget* parent) : CDialog(parent)
{
    setWindowTitle(u"자산 종류 등록"_s);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 6, 6);
    m_page = new CDlgAccountKind(this);
    // A layout sets its children's sizes, so the page's own resize does not hold here; the minimum
    // keeps the designed size.
    m_page->setMinimumSize(500, 480);
    layout->addWidget(m_page, 1);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    QPushButton* ok = MakeButton(this, AcctypeModalId::Ok, u"확인"_s);
    row->addWidget(ok);
    layout->addLayout(row);
    // Closing has nothing to save, since the page has already written each change.
    connect(ok, &QPushButton::clicked, this, [this] { EndDialog(IDOK); });
}

bool CDlgAcctypeModal::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_page->show();
    return true;
}

} // namespace sorami::screens
