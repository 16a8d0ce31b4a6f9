#pragma once
// ListCells: the texts of one list row. Empty cells before the first text
// and after the last take no room: long report lists are mostly half empty
// (an expense line beside no income line), and a row of eight cells with
// four texts keeps four. Reading a cell past the texts gives an empty text.

#include <QList>
#include <QString>

#include <cstdint>
#include <utility>
#include <vector>

class ListCells {
public:
    ListCells() = default;
    ListCells(QList<QString> texts) { assign(std::move(texts)); } // NOLINT: a list converts
    ListCells& operator=(QList<QString> texts)
    {
        assign(std::move(texts));
        return *this;
    }

    // The number of cells, empty ones at the end included.
    qsizetype size() const { return m_size; }
    bool isEmpty() const { return m_size == 0; }

    const QString& operator[](qsizetype i) const
    {
        const qsizetype at = i - m_first;
        return at >= 0 && at < m_texts.size() ? m_texts[at] : Empty();
    }
    QString value(qsizetype i) const { return (*this)[i]; }

    // Sets cell i, growing the row to i + 1 cells when it is shorter.
    void set(qsizetype i, const QString& text);
    // Sets the cells from first on to texts (a row's run of texts written
    // at once: one array for the run when the row had no texts).
    void setRun(qsizetype first, QList<QString> texts);
    void resize(qsizetype n);
    void insert(qsizetype at, const QString& text);
    void removeAt(qsizetype at);
    void append(const QString& text) { set(m_size, text); }

    QList<QString> toList() const;
    bool contains(const QString& text) const { return toList().contains(text); }
    friend bool operator==(const ListCells& a, const ListCells& b) { return a.toList() == b.toList(); }

private:
    static const QString& Empty();
    void assign(QList<QString> texts);

    QList<QString> m_texts; // cells m_first .. m_first + m_texts.size() - 1
    int m_first = 0;
    int m_size = 0;
};

// One row of a list: its cells, an item-data value, a check mark, and its
// highlight colours as colour references (0x00BBGGRR).
struct ListRow {
    ListCells cells;
    qintptr data = 0;
    bool checked = false;
    bool hasRowColor = false;
    std::uint32_t rowColor = 0;
    std::vector<std::pair<int, std::uint32_t>> cellColors; // column -> colour
};
