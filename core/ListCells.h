#pragma once
// ListCells: the cells of one list row. A cell holds a text, or a value of a
// kind (an amount, a date, a count) that is shown in the kind's display form
// (CellText) and read back as the value itself, never parsed from its text.
//
// Empty cells before the first stored cell and after the last take no room:
// long report lists are mostly half empty (an expense line beside no income
// line), and a row of eight cells with four texts keeps four. A value takes
// the room of a text's handle and no text of its own. Reading a cell past
// the stored ones gives an empty text. Copies share the cells until one of
// them changes (a snapshot of a long list copies no cell).

#include <QList>
#include <QString>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <utility>
#include <vector>

// What a list column (and a value cell) holds.
enum class CellKind : std::uint8_t {
    Text,  // any text
    Money, // an amount, shown as FormatMoney shows it
    Date,  // a day (its Julian day number), shown as FormatDate shows it
    Count, // a whole number, shown in digits
    Percent, // a share in percent, shown with one decimal and "%" ("12.5%")
};

// The display text of a value: FormatMoney for money, FormatDate of the Julian
// day for a date, the digits of the whole number for a count, one decimal
// and "%" for a share. A cell's text is made from its value, never the other
// way round: nothing reads a shown text back into a value.
QString CellText(CellKind kind, double value);

class ListCells {
public:
    // One cell to write: a text, or a value of a kind.
    struct Entry {
        CellKind kind = CellKind::Text;
        QString text;
        double value = 0;
        bool empty() const { return kind == CellKind::Text && text.isEmpty(); }
        static Entry Of(CellKind kind, double value) { return {kind, QString(), value}; }
    };

    ListCells() = default;
    ListCells(QList<QString> texts) { assign(std::move(texts)); } // NOLINT: a list converts
    ListCells(std::initializer_list<QString> texts) { assign(QList<QString>(texts)); }
    ListCells(const ListCells& other);
    ListCells(ListCells&& other) noexcept;
    ListCells& operator=(const ListCells& other);
    ListCells& operator=(ListCells&& other) noexcept;
    ListCells& operator=(QList<QString> texts)
    {
        assign(std::move(texts));
        return *this;
    }
    ~ListCells();

    // The number of cells, empty ones at the end included.
    qsizetype size() const { return m_size; }
    bool isEmpty() const { return m_size == 0; }

    // The text cell i shows (a value in its display form).
    const QString operator[](qsizetype i) const; // const: a cell is set by set(), not through a copy
    QString value(qsizetype i) const { return (*this)[i]; }
    // The text of a text cell, not copied; null for a value cell and past
    // the stored cells.
    const QString* textAt(qsizetype i) const;

    // The kind of cell i: Text for a text (or empty) cell.
    CellKind kind(qsizetype i) const;
    bool hasValue(qsizetype i) const { return kind(i) != CellKind::Text; }
    // The value of a value cell; 0 for a text cell.
    double number(qsizetype i) const;

    // Sets cell i, growing the row to i + 1 cells when it is shorter.
    void set(qsizetype i, const QString& text);
    // Makes cell i a value of a kind (Text sets the value's digits as text).
    void setValue(qsizetype i, CellKind kind, double value);
    // Sets the cells from first on to texts (a row's run of texts written
    // at once).
    void setRun(qsizetype first, QList<QString> texts);
    // Likewise, a run of texts and values.
    void setRun(qsizetype first, std::vector<Entry> cells);
    // Likewise, the texts moved out of a run held by the caller.
    void setRun(qsizetype first, std::span<Entry> cells);
    void resize(qsizetype n);
    void insert(qsizetype at, const QString& text);
    void removeAt(qsizetype at);
    void append(const QString& text) { set(m_size, text); }

    QList<QString> toList() const;
    bool contains(const QString& text) const { return toList().contains(text); }
    friend bool operator==(const ListCells& a, const ListCells& b);

private:
    struct Block;
    void assign(QList<QString> texts);
    std::vector<Entry> entries() const;
    void assignEntries(std::vector<Entry> all);
    template <class Cells>
    void setRunOf(qsizetype first, Cells& cells);
    static Entry&& EntryOf(Entry& e) { return std::move(e); }
    static Entry EntryOf(QString& text) { return Entry{CellKind::Text, std::move(text), 0}; }
    // Stores the cells between the first and the last that is not empty.
    template <class Cells>
    void assignCells(Cells& all);
    static CellKind KindOf(const QString&);
    static QString&& TextOfCell(QString& text);
    static double ValueOfCell(const QString&);
    static bool IsEmptyCell(const QString& text);
    static CellKind KindOf(const Entry& e);
    static QString&& TextOfCell(Entry& e);
    static double ValueOfCell(const Entry& e);
    static bool IsEmptyCell(const Entry& e);
    // Makes the block this row's own, with room for `room` stored cells.
    void detach(int room);
    void release();

    Block* d = nullptr; // the stored cells m_first .. m_first + count - 1
    int m_first = 0;
    int m_size = 0;
};

// The cell colours of a row (column -> colour): nearly every row has none,
// and one that has none takes the room of a pointer.
class CellColors {
public:
    using value_type = std::pair<int, std::uint32_t>;
    using iterator = value_type*;
    using const_iterator = const value_type*;

    CellColors() = default;
    CellColors(const CellColors& other)
        : m_colors(other.m_colors ? std::make_unique<std::vector<value_type>>(*other.m_colors) : nullptr)
    {
    }
    CellColors(CellColors&&) noexcept = default;
    CellColors& operator=(const CellColors& other)
    {
        if (this != &other)
            m_colors = other.m_colors ? std::make_unique<std::vector<value_type>>(*other.m_colors) : nullptr;
        return *this;
    }
    CellColors& operator=(CellColors&&) noexcept = default;

    bool empty() const { return !m_colors || m_colors->empty(); }
    iterator begin() { return m_colors ? m_colors->data() : nullptr; }
    iterator end() { return m_colors ? m_colors->data() + m_colors->size() : nullptr; }
    const_iterator begin() const { return m_colors ? m_colors->data() : nullptr; }
    const_iterator end() const { return m_colors ? m_colors->data() + m_colors->size() : nullptr; }
    void emplace_back(int column, std::uint32_t colour)
    {
        if (!m_colors)
            m_colors = std::make_unique<std::vector<value_type>>();
        m_colors->emplace_back(column, colour);
    }
    void erase(iterator first, iterator last)
    {
        if (m_colors && first != last)
            m_colors->erase(m_colors->begin() + (first - begin()), m_colors->begin() + (last - begin()));
    }
    void clear() { m_colors.reset(); }

private:
    std::unique_ptr<std::vector<value_type>> m_colors;
};

// One row of a list: its cells, an item-data value, a check mark, its
// highlight colours as colour references (0x00BBGGRR), and a small code the
// list's owner keeps with the row (what the row is: the transaction list
// keeps the row's transaction type there), which travels with it as the
// item data does.
struct ListRow {
    ListCells cells;
    qintptr data = 0;
    CellColors cellColors; // column -> colour
    std::uint32_t rowColor = 0;
    bool checked = false;
    bool hasRowColor = false;
    std::uint8_t tag = 0;
};
