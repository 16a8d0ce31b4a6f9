/*
 * Keeps the cells of a list row in one reference-counted block that holds just the stretch from
 * the first to the last stored cell, and turns values into their display texts on reading. Columns
 * map to slots by subtracting m_first; a column outside the stretch reads as an empty text, while
 * m_size alone says how long the row is. Single-cell writes go through assignCells<OneCell>(),
 * which changes the block in place once detach() has made it unshared. Changes that shift or cut
 * cells unpack the row with entries(), edit that list and lay it out again with assignEntries().
 */
#include "core/ListCells.h"

#include "core/Utility.h"

#include <QDate>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

using namespace Qt::Literals::StringLiterals;

// ---- values and their texts ---------------------------------------------------

QString CellText(CellKind kind, double value)
{
    switch (kind) {
    case CellKind::Money:
        return sorami::FormatMoney(value);
    case CellKind::Date:
        return sorami::FormatDate(QDate::fromJulianDay(qint64(value)));
    case CellKind::Count:
        return QString::number(qint64(value));
    case CellKind::Percent:
        return sorami::FormatString(u"%02.1f"_s, value) + u'%';
    case CellKind::Text:
        break;
    }
    // Reached for kind Text, as setValue() does. Seventeen significant digits read any double back
    // unchanged, at the price of texts such as 0.10000000000000001 for 0.1.
    return QString::number(value, 'g', 17);
}

// ---- the stored cells -----------------------------------------------------------

namespace {

// One stored cell: a text's handle or a value, in the same room.
struct Slot {
    // Raw bytes, so no constructor or destructor runs by itself: the slot's kind byte says whether
    // a QString lives here, and Block constructs and destroys it by hand.
    alignas(QString) alignas(double) unsigned char raw[sizeof(QString)];
};
static_assert(sizeof(QString) >= sizeof(double));

// Valid only while the slot's kind is Text. std::launder is needed because the QString was made by
// placement new inside a byte array.
QString* TextOf(Slot& s) { return std::launder(reinterpret_cast<QString*>(s.raw)); }
const QString* TextOf(const Slot& s) { return std::launder(reinterpret_cast<const QString*>(s.raw)); }
double NumberOf(const Slot& s)
{
    double v = 0;
    std::memcpy(&v, s.raw, sizeof v);
    return v;
}
void PutNumber(Slot& s, double v) { std::memcpy(s.raw, &v, sizeof v); }

} // namespace

// A row's stored cells in one allocation: this header, `capacity` slots,
// then one kind byte per slot.
struct alignas(8) ListCells::Block {
    // The number of rows sharing this block; cells may be changed only while it is 1, which
    // detach() ensures.
    QAtomicInt ref;
    int count = 0;
    // Fixed once Make() has set it: the kind bytes start after this many slots, so changing it
    // would make kinds() point to the wrong place.
    int capacity = 0;

    Slot* slotArray() { return reinterpret_cast<Slot*>(this + 1); }
    const Slot* slotArray() const { return reinterpret_cast<const Slot*>(this + 1); }
    CellKind* kinds() { return reinterpret_cast<CellKind*>(slotArray() + capacity); }
    const CellKind* kinds() const { return reinterpret_cast<const CellKind*>(slotArray() + capacity); }

    static Block* Make(int capacity)
    {
        // Each slot costs its own size plus one kind byte: with 24-byte slots, a capacity of 4
        // asks for 4 * 25 = 100 bytes beyond the header. The slots stay uninitialised; only those
        // below count hold a cell.
        void* p = ::operator new(sizeof(Block) + size_t(capacity) * (sizeof(Slot) + 1));
        Block* b = new (p) Block;
        b->ref.storeRelaxed(1);
        b->capacity = capacity;
        return b;
    }
    // Appends a text or a value (the block has room).
    void Append(CellKind kind, QString&& text, double value)
    {
        Slot& s = slotArray()[count];
        kinds()[count] = kind;
        if (kind == CellKind::Text)
            new (s.raw) QString(std::move(text));
        else
            PutNumber(s, value);
        ++count;
    }
    void AppendCopy(const Block& from, int i)
    {
        const CellKind k = from.kinds()[i];
        if (k == CellKind::Text)
            Append(k, QString(*TextOf(from.slotArray()[i])), 0);
        else
            Append(k, QString(), NumberOf(from.slotArray()[i]));
    }
    void AppendMoved(Block& from, int i)
    {
        // The moved-from QString is still a live object in the old block, so that block's count
        // stays as it is and Free() destroys it there.
        const CellKind k = from.kinds()[i];
        if (k == CellKind::Text)
            Append(k, std::move(*TextOf(from.slotArray()[i])), 0);
        else
            Append(k, QString(), NumberOf(from.slotArray()[i]));
    }
    // Replaces slot i by a text or a value.
    void Put(int i, CellKind kind, const QString& text, double value)
    {
        Slot& s = slotArray()[i];
        CellKind& k = kinds()[i];
        if (k == CellKind::Text && kind == CellKind::Text) {
            *TextOf(s) = text;
            return;
        }
        // A text giving way to a value is destroyed first, or its character data would leak. The
        // other way round the slot holds no QString yet, so one is constructed rather than
        // assigned.
        if (k == CellKind::Text)
            TextOf(s)->~QString();
        k = kind;
        if (kind == CellKind::Text)
            new (s.raw) QString(text);
        else
            PutNumber(s, value);
    }
    static void Free(Block* b)
    {
        for (int i = 0; i < b->count; ++i)
            if (b->kinds()[i] == CellKind::Text)
                TextOf(b->slotArray()[i])->~QString();
        b->~Block();
        ::operator delete(b);
    }
};

ListCells::ListCells(const ListCells& other) : d(other.d), m_first(other.m_first), m_size(other.m_size)
{
    if (d)
        d->ref.ref();
}

ListCells::ListCells(ListCells&& other) noexcept : d(other.d), m_first(other.m_first), m_size(other.m_size)
{
    other.d = nullptr;
    other.m_first = other.m_size = 0;
}

ListCells& ListCells::operator=(const ListCells& other)
{
    if (this != &other) {
        // Raised before the old block is dropped: when both rows already share one block, its
        // count goes 2, 3, 2 and the block stays.
        if (other.d)
            other.d->ref.ref();
        release();
        d = other.d;
        m_first = other.m_first;
        m_size = other.m_size;
    }
    return *this;
}

ListCells& ListCells::operator=(ListCells&& other) noexcept
{
    // Without this test a self-move would release the row's own cells before taking them over.
    if (this != &other) {
        release();
        d = other.d;
        m_first = other.m_first;
        m_size = other.m_size;
        other.d = nullptr;
        other.m_first = other.m_size = 0;
    }
    return *this;
}

ListCells::~ListCells() { release(); }

void ListCells::release()
{
    // deref() returns false when the count reaches 0, so the last row to let go frees the block.
    // m_first and m_size are left for the caller to set.
    if (d && !d->ref.deref())
        Block::Free(d);
    d = nullptr;
}

void ListCells::detach(int room)
{
    // A sole owner with enough room keeps its block, so references to its texts stay valid.
    if (d && d->ref.loadRelaxed() == 1 && d->capacity >= room)
        return;
    const int count = d ? d->count : 0;
    Block* b = Block::Make(std::max(room, count));
    if (d) {
        // Texts may be moved out only when no other row reads the old block; from a shared one
        // they are copied.
        if (d->ref.loadRelaxed() == 1) {
            for (int i = 0; i < count; ++i)
                b->AppendMoved(*d, i);
        } else {
            for (int i = 0; i < count; ++i)
                b->AppendCopy(*d, i);
        }
    }
    release();
    d = b;
}

// What a cell of a list of texts or of a row's entries is.
CellKind ListCells::KindOf(const QString&) { return CellKind::Text; }
QString&& ListCells::TextOfCell(QString& text) { return std::move(text); }
double ListCells::ValueOfCell(const QString&) { return 0; }
bool ListCells::IsEmptyCell(const QString& text) { return text.isEmpty(); }
CellKind ListCells::KindOf(const Entry& e) { return e.kind; }
QString&& ListCells::TextOfCell(Entry& e) { return std::move(e.text); }
double ListCells::ValueOfCell(const Entry& e) { return e.value; }
// A value is never empty, not even 0, so a zero amount at either end of a row keeps its slot.
bool ListCells::IsEmptyCell(const Entry& e) { return e.empty(); }

template <class Cells>
void ListCells::assignCells(Cells& all)
{
    release();
    m_size = int(all.size());
    // Trims both ends but not the middle: "", "a", "", "b", "" gives m_size 5, m_first 1 and three
    // slots, the empty one between included. With nothing but empty cells there is no block, and
    // m_size still says 5.
    qsizetype first = 0, end = qsizetype(all.size());
    while (first < end && IsEmptyCell(all[size_t(first)]))
        ++first;
    while (end > first && IsEmptyCell(all[size_t(end - 1)]))
        --end;
    m_first = 0;
    if (first == end)
        return;
    m_first = int(first);
    d = Block::Make(int(end - first));
    for (qsizetype i = first; i < end; ++i) {
        auto& cell = all[size_t(i)];
        d->Append(KindOf(cell), TextOfCell(cell), ValueOfCell(cell));
    }
}

void ListCells::assign(QList<QString> texts) { assignCells(texts); }

void ListCells::assignEntries(std::vector<Entry> all) { assignCells(all); }

std::vector<ListCells::Entry> ListCells::entries() const
{
    // Starts with m_size empty entries and fills in the stored ones, so an entry's index is its
    // column. The texts are copies, and the block may be released afterwards.
    std::vector<Entry> all(static_cast<size_t>(m_size));
    for (int i = 0; d && i < d->count; ++i) {
        Entry& e = all[size_t(m_first + i)];
        e.kind = d->kinds()[i];
        if (e.kind == CellKind::Text)
            e.text = *TextOf(d->slotArray()[i]);
        else
            e.value = NumberOf(d->slotArray()[i]);
    }
    return all;
}

const QString ListCells::operator[](qsizetype i) const
{
    const qsizetype at = i - m_first;
    if (!d || at < 0 || at >= d->count)
        return QString();
    const CellKind k = d->kinds()[at];
    if (k == CellKind::Text)
        return *TextOf(d->slotArray()[at]);
    return CellText(k, NumberOf(d->slotArray()[at]));
}

const QString* ListCells::textAt(qsizetype i) const
{
    const qsizetype at = i - m_first;
    if (!d || at < 0 || at >= d->count || d->kinds()[at] != CellKind::Text)
        return nullptr;
    // The pointer leads into the block, so it must not be kept across a change of this row.
    return TextOf(d->slotArray()[at]);
}

CellKind ListCells::kind(qsizetype i) const
{
    const qsizetype at = i - m_first;
    return d && at >= 0 && at < d->count ? d->kinds()[at] : CellKind::Text;
}

double ListCells::number(qsizetype i) const
{
    const qsizetype at = i - m_first;
    if (!d || at < 0 || at >= d->count || d->kinds()[at] == CellKind::Text)
        return 0;
    return NumberOf(d->slotArray()[at]);
}

namespace {
// One cell to store at a column: a text (kind Text) or a value.
struct OneCell {
    qsizetype column;
    CellKind kind;
    // Only a reference: the text has to outlive the assignCells() call.
    const QString& text;
    double value;
};
} // namespace

// Storing one cell, a text or a value, is assigning the row's cells from one
// cell: in its place when it is stored already, at the end of the stored
// cells by growing them, else by laying the row out anew.
template <>
void ListCells::assignCells<OneCell>(OneCell& cell)
{
    const qsizetype i = cell.column;
    if (i < 0)
        return;
    // Comes before the early return for an empty text, so setting one past the end still lengthens
    // the row; the entries() path below also needs index i to exist.
    m_size = int(std::max<qsizetype>(m_size, i + 1));
    const qsizetype at = i - m_first;
    if (d && at >= 0 && at < d->count) {
        detach(d->count);
        d->Put(int(at), cell.kind, cell.text, cell.value);
        return;
    }
    if (cell.kind == CellKind::Text && cell.text.isEmpty())
        return; // outside the stored cells every cell is empty already
    if (d && at == d->count) {
        // A row written cell by cell grows as a list does (the text copied
        // first: it may be one of the cells that move).
        QString text = cell.text;
        // Passing the full capacity when there is room lets a copy of a shared block keep its
        // spare slots. A full block grows from 1 to 4, then 8, so a row filled from left to right
        // seldom reallocates.
        detach(d->count < d->capacity ? d->capacity : std::max(4, 2 * d->capacity));
        d->Append(cell.kind, std::move(text), cell.value);
        return;
    }
    if (!d) {
        d = Block::Make(1);
        m_first = int(i);
        d->Append(cell.kind, QString(cell.text), cell.value);
        return;
    }
    // The column lies before the stored cells or leaves a gap after them. With columns 2 and 3
    // stored, setting column 6 lays out five slots, 2 to 6, with 4 and 5 empty.
    std::vector<Entry> all = entries();
    all[size_t(i)] = Entry{cell.kind, cell.text, cell.value};
    assignEntries(std::move(all));
}

void ListCells::set(qsizetype i, const QString& text)
{
    OneCell cell{i, CellKind::Text, text, 0};
    assignCells(cell);
}

void ListCells::setValue(qsizetype i, CellKind kind, double value)
{
    // Kept in a local because OneCell refers to it; it is empty for real values, whose text is
    // made on reading.
    const QString text = kind == CellKind::Text ? CellText(kind, value) : QString();
    OneCell cell{i, kind, text, kind == CellKind::Text ? 0 : value};
    assignCells(cell);
}

QList<QString> ListCells::toList() const
{
    QList<QString> all;
    all.reserve(m_size);
    for (qsizetype i = 0; i < m_size; ++i)
        all.append((*this)[i]);
    return all;
}

bool operator==(const ListCells& a, const ListCells& b)
{
    if (a.m_size != b.m_size)
        return false;
    // Compares what the cells hold, not how they are stored, so a trimmed empty cell equals a
    // stored empty one. Kind and number come first, as a value's text has to be formatted; amounts
    // that look alike but differ in value are unequal.
    for (qsizetype i = 0; i < a.m_size; ++i)
        if (a.kind(i) != b.kind(i) || a.number(i) != b.number(i) || a[i] != b[i])
            return false;
    return true;
}

template <class Cells>
void ListCells::setRunOf(qsizetype first, Cells& cells)
{
    if (first < 0 || cells.empty())
        return;
    const qsizetype end = first + qsizetype(cells.size());
    if (!d) {
        // Taken before assignCells() overwrites m_size with the run's length. A run of 3 at column
        // 4 in an empty row of 8 ends with m_size 8 and its cells counted from 4.
        const int size = int(std::max<qsizetype>(m_size, end));
        assignCells(cells);
        // assignCells() counted from 0: shift the kept cells to their place.
        if (d)
            m_first += int(first);
        m_size = size;
        return;
    }
    std::vector<Entry> all = entries();
    if (qsizetype(all.size()) < end)
        all.resize(size_t(end));
    // Each cell of the run replaces the old one, so an empty text in it clears its column.
    for (qsizetype c = first; c < end; ++c)
        all[size_t(c)] = EntryOf(cells[size_t(c - first)]);
    assignEntries(std::move(all));
}

void ListCells::setRun(qsizetype first, QList<QString> texts) { setRunOf(first, texts); }

void ListCells::setRun(qsizetype first, std::vector<Entry> cells) { setRunOf(first, cells); }

void ListCells::setRun(qsizetype first, std::span<Entry> cells) { setRunOf(first, cells); }

void ListCells::resize(qsizetype n)
{
    if (n < 0)
        n = 0;
    // Growing adds only empty cells, so the block is untouched and may stay shared.
    if (n >= m_size) {
        m_size = int(n);
        return;
    }
    std::vector<Entry> all = entries();
    all.resize(size_t(n));
    assignEntries(std::move(all));
}

void ListCells::insert(qsizetype at, const QString& text)
{
    // at may equal m_size, which appends; removeAt() needs an existing cell.
    if (at < 0 || at > m_size)
        return;
    std::vector<Entry> all = entries();
    all.insert(all.begin() + at, Entry{CellKind::Text, text, 0});
    assignEntries(std::move(all));
}

void ListCells::removeAt(qsizetype at)
{
    if (at < 0 || at >= m_size)
        return;
    std::vector<Entry> all = entries();
    all.erase(all.begin() + at);
    assignEntries(std::move(all));
}
