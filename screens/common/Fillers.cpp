/*
 * Loads rows through the data functions and turns them into entries of combo boxes, list boxes,
 * report lists and popup menus. Combo and list box entries carry the row's key as Qt::UserRole
 * data, which is how a selection finds its way back to a database row. Most fillers empty their
 * control before they load, so a failed load leaves it empty instead of stale; those for hidden
 * accounts and users only append. The menu functions encode keys or positions as entry ids above
 * 0, since an id of 0 or less counts as no choice.
 */
#include "screens/common/Fillers.h"

#include "screens/Services.h"
#include "screens/ShellContext.h"

#include "DB/AccountDao.h"
#include "DB/AccountTypeDao.h"
#include "DB/ItemDao.h"
#include "DB/UsersDao.h"
#include "controls/ListCtrl.h"
#include "core/Utility.h"

#include <QComboBox>
#include <QCursor>
#include <QListWidget>
#include <QVariant>

using namespace Qt::Literals::StringLiterals;

namespace {

void AddComboEntry(QComboBox* combo, const QString& text, int data, int height)
{
    combo->addItem(text, data);
    // addItem has just appended the entry, so it is the last one; its text and key are already in
    // place.
    combo->setItemData(combo->count() - 1, QSize(0, height), Qt::SizeHintRole);
}

void AddListEntry(QListWidget* list, const QString& text, int data, int height)
{
    // Constructing the item with the list as parent appends it and hands its ownership to the
    // list.
    auto* item = new QListWidgetItem(text, list);
    item->setData(Qt::UserRole, data);
    item->setSizeHint(QSize(0, height));
}

// kinds is appended to and not cleared, so its indexes match the combo rows only when the caller
// passes an empty list.
int FillChoices(bool bankOnly, QComboBox* first, QComboBox* second, QList<int>* kinds, QListWidget* list)
{
    for (QComboBox* c : {first, second})
        if (c)
            c->clear();
    if (list)
        list->clear();
    QList<AccountChoice> choices;
    const int read = AccountDao::LoadAccountChoices(bankOnly, choices);
    for (const AccountChoice& c : choices) {
        const QString text = AccountDao::ChoiceText(c);
        for (QComboBox* combo : {first, second})
            if (combo)
                AddComboEntry(combo, text, c.key, 18);
        if (list)
            AddListEntry(list, text, c.key, 18);
        if (kinds)
            kinds->append(c.typeCode);
    }
    return read;
}

} // namespace

// Gives -1 for a null list or a row outside it, so a currentRow() of -1 can be passed straight in.
int ListWidgetData(QListWidget* list, int row)
{
    if (!list || row < 0 || row >= list->count())
        return -1;
    return list->item(row)->data(Qt::UserRole).toInt();
}

namespace AccountDao {

int FillAccountCombos(QComboBox* first, QComboBox* second, QList<int>* kinds, QListWidget* list)
{
    return FillChoices(false, first, second, kinds, list);
}

int FillBankAccountCombo(QComboBox* combo)
{
    return FillChoices(true, combo, nullptr, nullptr, nullptr);
}

bool FillAccountList(CListCtrl* list)
{
    list->DeleteAllItems();
    QList<AccountListRow> rows;
    if (!LoadAccountListRows(rows))
        return false;
    for (const AccountListRow& r : rows) {
        const int i = list->InsertItem(list->GetItemCount(), r.kindName, r.key);
        list->SetItemText(i, 1, r.name);
        list->SetItemValue(i, 2, r.balance);
        list->SetItemValue(i, 3, r.valuation);
        list->SetItemText(i, 4, r.rate);
        list->SetItemValue(i, 5, r.profit);
        list->SetItemText(i, 6, r.number);
        list->SetItemValue(i, 7, r.monthly);
        list->SetItemText(i, 8, r.listMemo());
    }
    return true;
}

// The list is not cleared here: a second call without emptying it shows the names twice.
bool FillHiddenAccountList(QListWidget* list)
{
    QList<HiddenAccount> hidden;
    if (!LoadHiddenAccounts(hidden))
        return false;
    for (const HiddenAccount& h : hidden)
        AddListEntry(list, h.name, h.key, 18);
    return true;
}

} // namespace AccountDao

namespace AccountTypeDao {

bool FillTypeCombo(QComboBox* combo, QMap<int, QString>* names, QMap<int, int>* types)
{
    combo->clear();
    if (names)
        names->clear();
    if (types)
        types->clear();
    QList<AccountKindRow> kinds;
    const bool ok = LoadAllTypes(kinds);
    for (const AccountKindRow& k : kinds) {
        AddComboEntry(combo, k.name, k.key, 18);
        if (names)
            names->insert(k.key, k.name);
        if (types)
            types->insert(k.key, k.type);
    }
    // Added even when the load failed, so the combo has at least this entry.
    AddComboEntry(combo, u" "_s, -1, 18);
    // Qt selects the first entry added to an empty combo by itself; the explicit -1 keeps the
    // blank entry unselected when there are no kinds.
    combo->setCurrentIndex(kinds.isEmpty() ? -1 : 0);
    return ok;
}

// Unlike FillTypeCombo, this leaves earlier entries of types in place and only adds or overwrites
// keys.
bool FillTypeList(CListCtrl* list, QMap<int, int>* types)
{
    list->DeleteAllItems();
    QList<AccountKindRow> kinds;
    if (!LoadAllTypes(kinds))
        return false;
    for (const AccountKindRow& k : kinds) {
        const int i = list->InsertItem(list->GetItemCount(), k.name, k.key);
        list->SetItemText(i, 1, GetTypeCodeName(k.type));
        if (types)
            types->insert(k.key, k.type);
    }
    return true;
}

} // namespace AccountTypeDao

namespace UsersDao {

bool FillUserCombo(QComboBox* combo)
{
    std::vector<_tagUser> users;
    if (!LoadAllUsers(users))
        return false;
    for (const _tagUser& u : users)
        combo->addItem(u.name, u.key);
    return true;
}

} // namespace UsersDao

namespace ItemDao {

// With a null list nothing is shown, and the result only tells whether the load succeeded.
bool FillItemList(int kind, QListWidget* list, int highKey)
{
    if (list)
        list->clear();
    QList<ItemEntry> entries;
    if (!LoadItemList(kind, highKey, entries))
        return false;
    if (list)
        for (const ItemEntry& e : entries)
            AddListEntry(list, e.name, e.key, 20);
    return true;
}

bool FillChildList(QListWidget* list, int highKey)
{
    if (list)
        list->clear();
    QList<ItemEntry> entries;
    if (!LoadChildList(highKey, entries))
        return false;
    if (list)
        for (const ItemEntry& e : entries)
            AddListEntry(list, e.name, e.key, 18);
    return true;
}

bool ShowQuickItemMenu(int* key, int kind, const QPoint& at, QWidget* owner)
{
    QList<UsedItem> byUse;
    if (!LoadUsedItemsByUse(kind, 15, byUse))
        return false;
    if (byUse.isEmpty()) {
        sorami::AppMessageBox(u"빠른 항목 선택 메뉴는 한 번이라도 거래를 입력한 후에 나옵니다."_s);
        return false;
    }
    QList<UsedItem> grouped;
    if (!LoadUsedItemsGrouped(kind, grouped))
        return false;

    using sorami::screens::PopupMenuEntry;
    QList<PopupMenuEntry> entries;
    entries.append({u"사용횟수 순으로"_s, 0, true, true, false});
    int counter = 0;
    // The id is the key plus 1, so that key 0 stays distinct from no choice. The name is joined
    // after arg(), so a percent sign in it is left alone.
    for (const UsedItem& u : byUse)
        entries.append({u"&%1 "_s.arg(counter++) + u.lowName, u.lowKey + 1, false, false, false});

    // The grouped part: columns of at most 16 rows, headers counted as rows.
    int rowsInColumn = 0;
    // Forces a column break at the first grouped entry, which sets this part apart from the most
    // used ones.
    bool firstOfPart = true;
    // Lets the first row get its header whatever its key. A header is added at each change of
    // highKey, so rows of one high category must be adjacent.
    int lastHigh = INT_MIN;
    char16_t letter = u'A';
    // A header and 20 categories under it make 21 rows: the first opens a column, the 17th finds
    // 16 counted, breaks and restarts the count, and the last 5 share the second column.
    auto add = [&](PopupMenuEntry e) {
        if (firstOfPart || rowsInColumn >= 16) {
            e.columnBreak = true;
            rowsInColumn = 0;
            firstOfPart = false;
        }
        ++rowsInColumn;
        entries.append(e);
    };
    for (const UsedItem& u : grouped) {
        if (u.highKey != lastHigh) {
            add({u.highName, 0, true, true, false});
            lastHigh = u.highKey;
        }
        QString text = u.lowName;
        // Only categories use up letters, not headers; from the 27th category on, the names appear
        // without one.
        if (letter <= u'Z')
            text = u"&"_s + QChar(letter++) + u' ' + u.lowName;
        add({text, u.lowKey + 1, false, false, false});
    }
    const int picked = sorami::screens::Shell().PopupMenuAt(owner, entries, at);
    if (picked <= 0)
        return false;
    // Undoes the offset of the ids: an entry for key 7 has id 8 and gives 7 back.
    if (key)
        *key = picked - 1;
    return true;
}

bool ShowMoveMenu(int lowKey, int highKey, int kind, QWidget* owner)
{
    QList<ItemEntry> highs;
    if (!LoadItemList(kind, -1, highs))
        return false;
    QList<sorami::screens::PopupMenuEntry> entries;
    QList<int> keys;
    for (const ItemEntry& h : highs) {
        // The category is already under this one, so it is no target.
        if (h.key == highKey)
            continue;
        QString text = h.name;
        // Tests entries, not the loop position, so the hint lands on the first line shown even
        // when the first high category was skipped.
        if (entries.isEmpty())
            text += u" (의 하위분류로 이동하기)"_s;
        keys.append(h.key);
        // The key is appended first, so ids are positions counted from 1: the first entry has id 1
        // and is read back as keys[0].
        entries.append({text, int(keys.size()), false, false, false});
    }
    if (entries.isEmpty())
        return false;
    const int picked = sorami::screens::Shell().PopupMenuAt(owner, entries, QCursor::pos());
    if (picked <= 0 || picked > keys.size())
        return false;
    return MoveItem(lowKey, keys[picked - 1]);
}

bool ChooseFeeItem(QWidget* window)
{
    sorami::screens::PickedCategory picker;
    if (!sorami::screens::PickCategory(window ? window->window() : nullptr, Code(ItemKind::Expense), picker))
        return false;
    // Stored before the text changes, so the window shows a new category only once it has been
    // saved.
    if (!SetFeeItem(picker.lowKey))
        return false;
    // Setting the property by name serves labels, edits and buttons alike without a cast. The
    // two-argument arg() replaces both places at once, so a "%2" inside highName stays as it is.
    if (window)
        window->setProperty("text", u"%1-%2"_s.arg(picker.highName, picker.lowName));
    return true;
}

} // namespace ItemDao
