// The in-memory part of the category auto-completion index: adding,
// removing, searching and matching. Loading from the ledger is in
// ItemAutoCompLoad.cpp.

#include "DB/autocomp/ItemAutoComp.h"
#include "DB/LedgerCodes.h"

#include <QStringList>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace {

// The maps are ordered by key; the tie order in FindItemAutoComp and the choice of the winner in
// MatchItemAutoComp rest on that.
ItemAutoCompMap g_income;
ItemAutoCompMap g_expense;
ItemAutoCompMap g_transfer;

// Separators of memos of categories and newly saved transactions.
const QString kSimpleSeparators = u", "_s;
// Separators of memos of loaded or changed transactions, and of imported texts.
const QString kFullSeparators = u", （(-[/／01_＿"_s;

// Upper limit of search terms taken from one text, the whole text included; further pieces are
// ignored.
constexpr int kMaxTerms = 100;

// Null for an unknown type, which is how adding and removing come to ignore such types.
ItemAutoCompMap* MapOf(int type)
{
    switch (type) {
    case Code(TransferType::Income): return &g_income;
    case Code(TransferType::Expense): return &g_expense;
    case Code(TransferType::Transfer): return &g_transfer;
    default: return nullptr;
    }
}

// Splits at any of the separator characters, dropping empty pieces.
QStringList SplitAt(const QString& text, const QString& separators)
{
    QStringList pieces;
    QString current;
    for (QChar c : text) {
        if (separators.contains(c)) {
            if (!current.isEmpty())
                pieces.append(current);
            current.clear();
        } else {
            current.append(c);
        }
    }
    if (!current.isEmpty())
        pieces.append(current);
    return pieces;
}

} // namespace

void ClearItemAutoComp()
{
    g_income.clear();
    g_expense.clear();
    g_transfer.clear();
}

const ItemAutoCompMap* GetItemAutoCompMap(int type)
{
    return MapOf(type);
}

void AddItemAutoComp(int key, const QString& memo, const QString& highName, const QString& lowName,
                     int type, bool simpleSplit, int useCount)
{
    ItemAutoCompMap* map = MapOf(type);
    if (!map)
        return;

    // Names and use count are taken only by the call that creates the entry; later calls just add
    // words and texts. Callers therefore enter a category before its memos, which carry a count of
    // -1.
    auto it = map->find(key);
    if (it == map->end()) {
        auto entry = std::make_unique<ItemAutoCompEntry>();
        entry->highName = highName;
        entry->lowName = lowName;
        entry->useCount = useCount;
        entry->key = key;
        // An entry made from a memo whose category has no name gets no empty word or text.
        if (!lowName.isEmpty()) {
            entry->words.insert(lowName);
            entry->texts.append(lowName);
        }
        it = map->emplace(key, std::move(entry)).first;
    }
    ItemAutoCompEntry& e = *it->second;

    if (memo.isEmpty())
        return;
    // The undivided memo is a word too, so a search phrase containing a blank can be found in it.
    e.words.insert(memo);
    if (!simpleSplit)
        e.texts.append(memo);

    const QStringList pieces = SplitAt(memo, simpleSplit ? kSimpleSeparators : kFullSeparators);
    if (simpleSplit) {
        for (const QString& piece : pieces)
            e.words.insert(piece);
        if (!pieces.isEmpty())
            e.texts.append(memo);
    } else {
        // Pieces of one character are dropped here, but not in the simple split: "버스/A" adds "버스"
        // and leaves out "A".
        for (const QString& piece : pieces) {
            if (piece.size() > 1)
                e.words.insert(piece);
        }
    }
}

void RemoveItemAutoComp(int key, int type)
{
    // Erasing a key that is not in the map does nothing, so callers need not check first.
    if (ItemAutoCompMap* map = MapOf(type))
        map->erase(key);
}

QList<ItemAutoCompMatch> FindItemAutoComp(const QString& typed, int type)
{
    QList<ItemAutoCompMatch> matches;
    // Unlike MapOf, an unknown type falls back to the expense map.
    const ItemAutoCompMap& map = type == Code(TransferType::Income) ? g_income : type == Code(TransferType::Transfer) ? g_transfer : g_expense;
    if (typed.isEmpty())
        return matches;

    // Leading commas must go before the whole text becomes a term: ",,점심 식사" is searched as "점심
    // 식사", which a word could contain, while the commas would spoil it.
    QString text = typed;
    qsizetype lead = 0;
    while (lead < text.size() && text.at(lead) == u',')
        ++lead;
    text = text.mid(lead);

    QStringList terms;
    // A blank after the first character adds the whole phrase as a term: "점심 식사" gives "점심 식사",
    // "점심" and "식사", but " 점심" gives only "점심".
    if (text.indexOf(u' ', 1) >= 1)
        terms.append(text);
    for (const QString& piece : SplitAt(text, kSimpleSeparators)) {
        if (terms.size() >= kMaxTerms)
            break;
        terms.append(piece);
    }
    if (terms.isEmpty())
        return matches;

    // Terms are alternatives: one term inside one word is enough, so typing more words widens the
    // result. Stopping at the first hit lists each category once.
    for (const auto& [key, entry] : map) {
        bool hit = false;
        for (const QString& word : entry->words) {
            for (const QString& term : terms) {
                if (word.contains(term, Qt::CaseSensitive)) {
                    hit = true;
                    break;
                }
            }
            if (hit)
                break;
        }
        if (hit)
            matches.append({entry->key, entry->highName, entry->lowName, entry->useCount});
    }
    // The sort must be stable, since equal counts keep the key order of the map. Entries with
    // count -1 come after used and unused categories.
    std::stable_sort(matches.begin(), matches.end(),
                     [](const ItemAutoCompMatch& a, const ItemAutoCompMatch& b) { return a.useCount > b.useCount; });
    return matches;
}

bool MatchItemAutoComp(const QString& text, QString* highName, QString* lowName, int* key, bool textsOnly)
{
    if (text.isEmpty())
        return false;
    // The whole text comes first, then its pieces, here including those of one character: "버스/A"
    // gives "버스/A", "버스" and "A".
    QStringList terms{text};
    for (const QString& piece : SplitAt(text, kFullSeparators)) {
        if (terms.size() >= kMaxTerms)
            break;
        terms.append(piece);
    }

    // Points into the expense map, so the results are copied out before anything can change that
    // map.
    const ItemAutoCompEntry* found = nullptr;
    // Categories form the outer loop, so the lowest key holding any of the terms wins, whichever
    // term it was.
    for (const auto& [k, entry] : g_expense) {
        for (const QString& term : terms) {
            if (entry->texts.contains(term)) {
                found = entry.get();
                break;
            }
        }
        if (found)
            break;
    }
    // Words are tried only after the texts of every expense category have failed, so a text under
    // a high key beats a word under a low one.
    if (!found && !textsOnly) {
        for (const auto& [k, entry] : g_expense) {
            for (const QString& term : terms) {
                if (entry->words.count(term)) {
                    found = entry.get();
                    break;
                }
            }
            if (found)
                break;
        }
    }
    // Without a match the output arguments keep their former values.
    if (!found)
        return false;
    if (highName)
        *highName = found->highName;
    if (lowName)
        *lowName = found->lowName;
    if (key)
        *key = found->key;
    return true;
}
