#include "core/ListCells.h"

#include <algorithm>

const QString& ListCells::Empty()
{
    static const QString empty;
    return empty;
}

void ListCells::assign(QList<QString> texts)
{
    m_size = int(texts.size());
    qsizetype first = 0, end = texts.size();
    while (first < end && texts[first].isEmpty())
        ++first;
    while (end > first && texts[end - 1].isEmpty())
        --end;
    m_first = int(first);
    if (first == 0 && end == texts.size() && texts.capacity() == texts.size()) {
        m_texts = std::move(texts);
    } else {
        // An array of exactly the texts.
        QList<QString> kept;
        kept.reserve(end - first);
        for (qsizetype i = first; i < end; ++i)
            kept.append(std::move(texts[i]));
        m_texts = std::move(kept);
    }
    if (m_texts.isEmpty())
        m_first = 0;
}

QList<QString> ListCells::toList() const
{
    QList<QString> all;
    all.reserve(m_size);
    for (qsizetype i = 0; i < m_size; ++i)
        all.append((*this)[i]);
    return all;
}

void ListCells::set(qsizetype i, const QString& text)
{
    if (i < 0)
        return;
    m_size = int(std::max<qsizetype>(m_size, i + 1));
    const qsizetype at = i - m_first;
    if (at >= 0 && at < m_texts.size()) {
        m_texts[at] = text;
        return;
    }
    if (text.isEmpty())
        return; // outside the texts every cell is empty already
    if (at == m_texts.size() && !m_texts.isEmpty()) {
        m_texts.append(text); // a row written cell by cell grows as a list does
        return;
    }
    setRun(i, {text});
}

void ListCells::setRun(qsizetype first, QList<QString> texts)
{
    if (first < 0 || texts.isEmpty())
        return;
    const qsizetype end = first + texts.size();
    m_size = int(std::max<qsizetype>(m_size, end));
    if (m_texts.isEmpty()) {
        const qsizetype size = m_size;
        assign(std::move(texts));
        // assign() counted from 0: shift the kept texts to their place.
        if (!m_texts.isEmpty())
            m_first += int(first);
        m_size = int(size);
        return;
    }
    // Texts on both sides of a gap, or overlapping: one array for the span.
    const qsizetype from = std::min<qsizetype>(m_first, first);
    const qsizetype to = std::max<qsizetype>(m_first + m_texts.size(), end);
    QList<QString> span;
    span.reserve(to - from);
    for (qsizetype c = from; c < to; ++c) {
        if (c >= first && c < end)
            span.append(std::move(texts[c - first]));
        else
            span.append((*this)[c]);
    }
    const qsizetype size = m_size;
    assign(std::move(span));
    if (!m_texts.isEmpty())
        m_first += int(from);
    m_size = int(size);
}

void ListCells::resize(qsizetype n)
{
    if (n < 0)
        n = 0;
    if (n >= m_size) {
        m_size = int(n);
        return;
    }
    QList<QString> all = toList();
    all.resize(n);
    assign(std::move(all));
}

void ListCells::insert(qsizetype at, const QString& text)
{
    QList<QString> all = toList();
    if (at < 0 || at > all.size())
        return;
    all.insert(at, text);
    assign(std::move(all));
}

void ListCells::removeAt(qsizetype at)
{
    if (at < 0 || at >= m_size)
        return;
    QList<QString> all = toList();
    all.removeAt(at);
    assign(std::move(all));
}
