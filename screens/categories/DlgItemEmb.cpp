/*
 * Shows the categories of one kind as two linked lists, the high categories and the low categories
 * of the chosen high one, and lets the user edit both. Each row carries its category's key, which
 * the handlers read to address ItemDao. Adding, modifying and deleting write through ItemDao first
 * and touch the list only on success, while moving and sorting rearrange the rows first and then
 * save them through StoreOrder. Choosing another high row refills the low list, and changes to low
 * categories are passed on to the auto-complete index.
 */
#include "screens/categories/DlgItemEmb.h"

#include "screens/categories/DlgInput2.h"
#include "screens/categories/DlgItemModal.h"
#include "screens/common/Fillers.h"
#include "screens/Services.h"

#include "DB/ItemDao.h"
#include "DB/ItemFile.h"
#include "DB/SMDao.h"
#include "DB/autocomp/ItemAutoComp.h"
#include "controls/Appearance.h"
#include "controls/ListHelpers.h"
#include "core/AppServices.h"
#include "core/DataFolder.h"
#include "core/Settings.h"
#include "core/Utility.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

using namespace Qt::Literals::StringLiterals;

using namespace sorami;

namespace sorami::screens {

// The two numberings swap their first two values: kind 0, expense, is transfer type 1, and kind 1,
// income, is type 0. Transfer is 2 in both, and an unknown kind gives -1.
int ItemKindToTransferType(int kind)
{
    switch (kind) {
    case 0: return 1;
    case 1: return 0;
    case 2: return 2;
    default: return -1;
    }
}

namespace {

const QString kNoSelection = u"항목이 선택되지 않았습니다."_s;

// Asks for a high category's name until it is one the category file can
// carry and no other high category of the kind has (or the user cancels).
// names: the kind's high categories; name: the current one (empty for a new
// category).
bool AskCategoryName(QWidget* owner, const QString& title, QString& name, const QStringList& names)
{
    // On a rename, names also holds the category's own present name, so the old name goes along to
    // NameProblem. A new category has none. The caller's name changes only when an entry is
    // accepted.
    const std::optional<QString> oldName = name.isEmpty() ? std::nullopt : std::optional<QString>(name);
    QString text = name;
    for (;;) {
        if (!screens::AskText(owner, title, false, text))
            return false;
        if (text.isEmpty())
            continue; // the box itself refuses an empty value
        // The name is compared with the other names only if the file check found nothing, so one
        // attempt brings up at most one message.
        QString problem = ItemFile::CategoryNameProblem(text);
        if (problem.isEmpty())
            problem = NameProblem(text, oldName, names);
        if (problem.isEmpty()) {
            name = text;
            return true;
        }
        AppMessageBox(problem, MB_OK | MB_ICONWARNING);
    }
}

} // namespace

// With remember set the page acts as a picker: a double click on a low category emits lowPicked
// instead of opening the editor, and OnInitDialog goes back to the remembered high category.
CDlgItemEmb::CDlgItemEmb(int kind, bool remember, QWidget* parent)
    : CDialog(parent), m_kind(kind), m_remember(remember)
{
    if (parent)
        setWindowFlags(Qt::Widget);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 4, 4, 4);
    auto* group = new QGroupBox(this);
    SetId(group, ItemEmbId::Group);
    outer->addWidget(group);
    auto* grid = new QGridLayout(group);

    // Builds one side of the page: label, list and edit buttons in the given column, move buttons
    // in the column after it. The two calls below use columns 0 and 2, which leaves column 4 for
    // the extra buttons.
    auto makeSide = [&](int column, ItemEmbId labelId, const QString& labelText, ItemEmbId listId, QListWidget*& list,
                        const ItemEmbId addIds[3], const ItemEmbId moveIds[4], bool high) {
        auto* label = new QLabel(labelText, group);
        SetId(label, labelId);
        grid->addWidget(label, 0, column);
        list = new QListWidget(group);
        SetId(list, listId);
        list->setSelectionMode(QAbstractItemView::SingleSelection);
        list->setMinimumWidth(140);
        grid->addWidget(list, 1, column);
        auto* moves = new QVBoxLayout;
        const QString moveTexts[4] = {u"맨 위로"_s, u"↑"_s, u"↓"_s,
                                      u"맨 아래로"_s};
        for (int i = 0; i < 4; ++i) {
            QPushButton* b = MakeButton(group, moveIds[i], moveTexts[i]);
            moves->addWidget(b);
            // The handlers run long after the constructor has returned, so i and high are captured
            // by value. The order of moveIds must match the tests on i: top, up, down, bottom.
            connect(b, &QPushButton::clicked, this, [this, i, high] {
                if (i == 0)
                    MoveToTop(high);
                else if (i == 3)
                    MoveToBottom(high);
                else
                    MoveItem(high, i == 1);
            });
        }
        moves->addStretch(1);
        grid->addLayout(moves, 1, column + 1);
        auto* adds = new QHBoxLayout;
        const QString addTexts[3] = {u"추가"_s, u"수정"_s, u"삭제"_s};
        for (int i = 0; i < 3; ++i) {
            QPushButton* b = MakeButton(group, addIds[i], addTexts[i]);
            // Two-letter words: the style's least button width would make
            // the row, and so the list above it, wider than a small screen
            // leaves the picker.
            LetButtonNarrowToText(b);
            adds->addWidget(b);
            connect(b, &QPushButton::clicked, this, [this, i, high] {
                if (i == 0)
                    high ? AddHigh() : AddLow();
                else if (i == 1)
                    ModifyItem(high);
                else
                    DeleteItem(high);
            });
        }
        grid->addLayout(adds, 2, column);
    };
    using Id = ItemEmbId;
    const Id highAdds[3] = {Id::AddHigh, Id::ModifyHigh, Id::DeleteHigh};
    const Id highMoves[4] = {Id::HighTop, Id::HighUp, Id::HighDown, Id::HighBottom};
    const Id lowAdds[3] = {Id::AddLow, Id::ModifyLow, Id::DeleteLow};
    const Id lowMoves[4] = {Id::LowTop, Id::LowUp, Id::LowDown, Id::LowBottom};
    makeSide(0, Id::HighLabel, u"대분류 :"_s, Id::HighList, m_high, highAdds, highMoves, true);
    makeSide(2, Id::LowLabel, u"소분류 :"_s, Id::LowList, m_low, lowAdds, lowMoves, false);

    auto* extra = new QVBoxLayout;
    QPushButton* move = MakeButton(group, ItemEmbId::MoveToHigh, u"대분류 변경"_s);
    QPushButton* sort = MakeButton(group, ItemEmbId::SortLows, u"모든 소분류\n이름순으로\n소트"_s);
    // The caption has three lines, so the height is three font heights plus 12 for the margins: a
    // font height of 16 gives 60.
    sort->setMinimumHeight(sort->fontMetrics().height() * 3 + 12);
    extra->addWidget(move);
    extra->addWidget(sort);
    extra->addStretch(1);
    grid->addLayout(extra, 1, 4);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(2, 1);
    connect(move, &QPushButton::clicked, this, [this] { MoveToOtherHigh(); });
    connect(sort, &QPushButton::clicked, this, [this] { SortLowByName(); });

    connect(m_high, &QListWidget::currentRowChanged, this, [this] { FillLowList(); });
    connect(m_high, &QListWidget::itemDoubleClicked, this, [this] { ModifyItem(true); });
    connect(m_low, &QListWidget::itemDoubleClicked, this, [this] {
        if (m_remember)
            Q_EMIT lowPicked();
        else
            ModifyItem(false);
    });
}

QString CDlgItemEmb::GetKindName() const
{
    switch (m_kind) {
    case 0: return u"지출"_s;
    case 1: return u"수입"_s;
    case 2: return u"이체"_s;
    default: return QString();
    }
}

bool CDlgItemEmb::OnInitDialog()
{
    CDialog::OnInitDialog();
    Refresh();
    if (m_remember) {
        // The default of -1 means that nothing is remembered. The stored number is looked up among
        // the high keys, which Refresh has just loaded; if it is no longer there, the first row
        // stays chosen.
        const int last = GetIniIntFromFile(g_CurrentUserId, LastItemKey(m_kind), -1, GetSettingsFilePath());
        if (last >= 0) {
            for (int i = 0; i < m_high->count(); ++i)
                if (ListWidgetData(m_high, i) == last) {
                    SelectEntry(m_high, i);
                    FillLowList();
                    break;
                }
        }
    }
    GetFontManager().RegisterWindow(this);
    return true;
}

void CDlgItemEmb::OnCancel()
{
    // The base handler is not called, so the page does not end itself; whoever listens to the
    // signal decides what happens.
    Q_EMIT cancelRequested();
}

void CDlgItemEmb::Refresh()
{
    {
        // Filling the list and choosing row 0 would otherwise fire currentRowChanged and load the
        // low list along the way. It is loaded once, after this block. The former selection is not
        // kept.
        const QSignalBlocker block(m_high);
        ItemDao::FillItemList(m_kind, m_high, -1);
        if (m_high->count() > 0)
            m_high->setCurrentRow(0);
    }
    FillLowList();
}

void CDlgItemEmb::FillLowList()
{
    // Cleared before the test, so the low list is empty when no high category is chosen. The test
    // also matters because -1 as the parent key asks for the high categories, as in Refresh.
    m_low->clear();
    if (ChosenRow(m_high) >= 0)
        ItemDao::FillItemList(m_kind, m_low, SelectedKey(m_high));
}

// Writes the four results only when both lists have a chosen row. Otherwise it names the first
// missing choice in a message and returns false.
bool CDlgItemEmb::GetSelection(QString& highName, int& highKey, QString& lowName, int& lowKey)
{
    if (ChosenRow(m_high) < 0) {
        AppMessageBox(GetKindName() + u" 대분류가 선택되지 않았습니다."_s);
        return false;
    }
    if (ChosenRow(m_low) < 0) {
        AppMessageBox(GetKindName() + u" 소분류가 선택되지 않았습니다."_s);
        return false;
    }
    highName = m_high->currentItem()->text();
    highKey = SelectedKey(m_high);
    lowName = m_low->currentItem()->text();
    lowKey = SelectedKey(m_low);
    return true;
}

// Ignores a row outside the list. On the high list the change of row also refills the low list,
// unless the caller has blocked the list's signals.
void CDlgItemEmb::SelectEntry(QListWidget* list, int row)
{
    if (row < 0 || row >= list->count())
        return;
    list->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
    list->scrollToItem(list->item(row));
}

int CDlgItemEmb::SelectedKey(QListWidget* list) const
{
    return ListWidgetData(list, ChosenRow(list));
}

QList<int> CDlgItemEmb::Keys(QListWidget* list) const
{
    QList<int> keys;
    for (int i = 0; i < list->count(); ++i)
        keys.append(ListWidgetData(list, i));
    return keys;
}

void CDlgItemEmb::StoreOrder(QListWidget* list)
{
    // The whole list is handed over from top to bottom, so rows with the keys 7, 3 and 9 are
    // stored in just that order.
    Item_Sort(Keys(list));
}

void CDlgItemEmb::AddHigh()
{
    QString name;
    if (!AskCategoryName(this, GetKindName() + u" 대분류 이름을 입력하세요."_s, name,
                         ListWidgetTexts(m_high)))
        return;
    int key = -1;
    // The row count serves as the index of the new last row: with three rows, 0 to 2 are taken and
    // the new one gets 3. The -1 after it is the parent key, which marks a high category.
    if (!ItemDao::InsertItem(m_kind, name, &key, m_high->count(), -1, -1, QString()))
        return;
    auto* item = new QListWidgetItem(name, m_high);
    item->setData(Qt::UserRole, key);
    item->setSizeHint(QSize(0, 20));
    SelectEntry(m_high, m_high->count() - 1);
    FillLowList();
    StoreOrder(m_high);
}

void CDlgItemEmb::AddLow()
{
    if (ChosenRow(m_high) < 0) {
        AppMessageBox(GetKindName() + u" 대분류를 먼저 선택하세요.."_s);
        return;
    }
    // Read before the box opens; the new category is stored under this key.
    const int high = SelectedKey(m_high);
    CDlgInput2 dlg(m_kind, QString(), -1, QString(), this);
    if (dlg.DoModal() != IDOK)
        return;
    int key = -1;
    if (!ItemDao::InsertItem(m_kind, dlg.name, &key, m_low->count(), high, dlg.property, dlg.words))
        return;
    auto* item = new QListWidgetItem(dlg.name, m_low);
    item->setData(Qt::UserRole, key);
    item->setSizeHint(QSize(0, 20));
    SelectEntry(m_low, m_low->count() - 1);
    // Comes after the insert because the index entry needs the key that InsertItem has filled in.
    AddItemAutoComp(key, dlg.words, m_high->currentItem()->text(), dlg.name, TransferType(), true, -1);
}

void CDlgItemEmb::ModifyItem(bool high)
{
    QListWidget* list = high ? m_high : m_low;
    const int row = ChosenRow(list);
    const int key = SelectedKey(list);
    if (row < 0) {
        AppMessageBox(kNoSelection);
        return;
    }
    int highKey = -1, property = -1;
    QString highName, name, words;
    // The editor takes only the property and the words from here; the name shown comes from the
    // list row.
    ItemDao::GetItem(key, &highKey, &highName, &name, nullptr, &property, &words);
    if (!high) {
        CDlgInput2 dlg(m_kind, list->item(row)->text(), property, words, this);
        if (dlg.DoModal() != IDOK)
            return;
        if (!ItemDao::UpdateItem(dlg.name, key, dlg.property, &dlg.words))
            return;
        list->item(row)->setText(dlg.name);
        SelectEntry(list, row);
        // The index shows the new name and finds the new words at once.
        RefreshItemAutoCompKeys({key}, TransferType());
        return;
    }
    QString newName = list->item(row)->text();
    if (!AskCategoryName(this, u"수정.."_s, newName, ListWidgetTexts(m_high)))
        return;
    const QString empty;
    // A high category has no property and no words, so the same empty values go in as in AddHigh.
    if (!ItemDao::UpdateItem(newName, key, -1, &empty))
        return;
    list->item(row)->setText(newName);
    SelectEntry(list, row);
    // Its low categories are suggested under the new high name.
    QList<ItemDao::ItemEntry> children;
    ItemDao::LoadItemList(m_kind, key, children);
    QList<int> keys;
    for (const auto& c : children)
        keys.append(c.key);
    RefreshItemAutoCompKeys(keys, TransferType());
}

void CDlgItemEmb::DeleteItem(bool high)
{
    QListWidget* list = high ? m_high : m_low;
    const int row = ChosenRow(list);
    if (row < 0) {
        AppMessageBox(kNoSelection);
        return;
    }
    const int key = ListWidgetData(list, row);
    QString question = list->item(row)->text();
    if (!high)
        question += u"\n\n이 소분류로 입력했던 거래는 분류가 보이지 않게됩니다."_s;
    question += u"\n\n정말로 삭제하겠습니까?"_s;
    if (AppMessageBox(question, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    QList<int> children;
    if (high) {
        // The low keys are collected before the delete, since they can't be loaded by their parent
        // afterwards and are still needed to clear the index.
        QList<ItemDao::ItemEntry> entries;
        ItemDao::LoadItemList(m_kind, key, entries);
        for (const auto& c : entries)
            children.append(c.key);
    }
    if (!ItemDao::DeleteItem(key, high))
        return;
    // takeItem gives up the list's ownership of the row, so it has to be deleted here.
    delete list->takeItem(row);
    // The row that moves up takes over the selection, or the new last row if the last was deleted:
    // after row 2 of three goes, min(2, 1) chooses row 1.
    if (list->count() > 0)
        SelectEntry(list, std::min(row, list->count() - 1));
    if (high) {
        // When the last high category is gone nothing is chosen, and this call leaves the low list
        // empty.
        FillLowList();
        StoreOrder(m_high);
        // Its low categories went with it: no longer suggested.
        for (int child : children)
            RemoveItemAutoComp(child, TransferType());
    } else {
        RemoveItemAutoComp(key, TransferType());
    }
}

void CDlgItemEmb::MoveItem(bool high, bool up)
{
    QListWidget* list = high ? m_high : m_low;
    const int row = ChosenRow(list);
    if (row < 0) {
        AppMessageBox(kNoSelection);
        return;
    }
    // The target is the index after the row has been taken out. Moving B down in A, B, C, D takes
    // row 1, leaving A, C, D, and inserting at 2 gives A, C, B, D.
    const int target = up ? row - 1 : row + 1;
    if (target < 0 || target >= list->count())
        return;
    // Taking a row out changes the current row for a moment, which on the high list would reload
    // the low list for a neighbour. The same category is chosen again at the end, so the low list
    // still fits.
    const QSignalBlocker block(list);
    QListWidgetItem* item = list->takeItem(row);
    list->insertItem(target, item);
    SelectEntry(list, target);
    StoreOrder(list);
}

void CDlgItemEmb::MoveToTop(bool high)
{
    QListWidget* list = high ? m_high : m_low;
    // Covers both no selection, which is -1, and a row that is already at the top; neither shows a
    // message.
    const int row = ChosenRow(list);
    if (row <= 0)
        return;
    const QSignalBlocker block(list);
    QListWidgetItem* item = list->takeItem(row);
    list->insertItem(0, item);
    SelectEntry(list, 0);
    StoreOrder(list);
}

void CDlgItemEmb::MoveToBottom(bool high)
{
    QListWidget* list = high ? m_high : m_low;
    const int row = ChosenRow(list);
    if (row < 0 || row >= list->count() - 1)
        return;
    const QSignalBlocker block(list);
    QListWidgetItem* item = list->takeItem(row);
    list->addItem(item);
    // The row has been added back by now, so the count is the old one again and count - 1 is the
    // row just moved.
    SelectEntry(list, list->count() - 1);
    StoreOrder(list);
}

void CDlgItemEmb::MoveToOtherHigh()
{
    if (m_high->count() < 2) {
        AppMessageBox(u"대분류가 두개이상이어야 다른 대분류로 이동이 될걸요.."_s);
        return;
    }
    QString highName, lowName;
    int highKey = -1, lowKey = -1;
    if (!GetSelection(highName, highKey, lowName, lowKey))
        return;
    // The menu carries out the move itself; a false result leaves the list and the index as they
    // are.
    if (!ItemDao::ShowMoveMenu(lowKey, highKey, m_kind, this))
        return;
    // The low list still shows the former high category, which the moved row no longer belongs to.
    // Its key was copied by GetSelection, so it can still be used below.
    delete m_low->takeItem(ChosenRow(m_low));
    // Suggested under its new high category from now on.
    RefreshItemAutoCompKeys({lowKey}, TransferType());
}

void CDlgItemEmb::SortLowByName()
{
    if (AppMessageBox(u"모든 소분류를 이름 순으로 한번에 소트하겠니까?"_s,
                      MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
        return;
    struct Entry {
        QString name;
        int key;
    };
    // Names and keys are copied out first because clear() destroys the rows that hold them.
    QList<Entry> entries;
    for (int i = 0; i < m_low->count(); ++i)
        entries.append({m_low->item(i)->text(), ListWidgetData(m_low, i)});
    // Ordinal order of the UTF-16 code units; equal names keep their order.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        // Names compare by code unit, not by number or language: "10" comes before "2", and "B"
        // before "a".
        return std::lexicographical_compare(a.name.utf16(), a.name.utf16() + a.name.size(), b.name.utf16(),
                                            b.name.utf16() + b.name.size());
    });
    const QSignalBlocker block(m_low);
    m_low->clear();
    for (const Entry& e : entries) {
        auto* item = new QListWidgetItem(e.name, m_low);
        item->setData(Qt::UserRole, e.key);
        item->setSizeHint(QSize(0, 20));
    }
    // Must follow the rebuild, as the order is read from the keys of the rows now in the list.
    StoreOrder(m_low);
}

} // namespace sorami::screens
