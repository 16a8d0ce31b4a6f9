#pragma once
// Many texts kept one after another in one buffer, each found by its number:
// a workbook's hundreds of thousands of small texts cost their characters
// and four bytes each, not a string object and an allocation each.

#include <QString>
#include <QStringView>

#include <cstdint>
#include <vector>

namespace sorami::importer {

class TextStore {
public:
    // Makes room ahead (memory that is reserved and not yet written costs
    // nothing), so that a store filled to that size never moves its texts.
    void Reserve(qsizetype texts, qsizetype chars)
    {
        m_ends.reserve(size_t(texts));
        m_text.reserve(chars);
    }
    // False, with nothing added, when the store would pass 2^32 characters.
    bool Append(QStringView text)
    {
        if (quint64(m_text.size()) + quint64(text.size()) > UINT32_MAX)
            return false;
        m_text += text;
        m_ends.push_back(quint32(m_text.size()));
        return true;
    }
    QStringView At(qsizetype i) const
    {
        if (i < 0 || i >= size())
            return {};
        const quint32 start = i > 0 ? m_ends[size_t(i) - 1] : 0;
        return QStringView(m_text).mid(start, m_ends[size_t(i)] - start);
    }
    qsizetype size() const { return qsizetype(m_ends.size()); }
    qsizetype chars() const { return m_text.size(); }
    // Keeps the first count texts.
    void Truncate(qsizetype count)
    {
        if (count < 0 || count >= size())
            return;
        m_ends.resize(size_t(count));
        m_text.truncate(count > 0 ? m_ends.back() : 0);
    }

private:
    QString m_text;
    std::vector<quint32> m_ends; // where each text ends in m_text
};

} // namespace sorami::importer
