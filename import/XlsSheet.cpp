// .xls: an OLE2 compound file holding the workbook stream (BIFF8, or BIFF5
// for "Book"). The stream is read by our own pass, record by record: the
// globals (date system, code page, number formats, cell styles, the shared
// string table, where the first sheet starts), then every cell record of the
// first sheet's substream. Every field is read with its bounds checked, so a
// damaged file is read as far as it makes sense or refused as damaged,
// never read past its bytes.

#include "import/SheetSource.h"
#include "import/TextStore.h"

#include <QFile>
#include <QHash>
#include <QList>
#include <QStringDecoder>
#include <QVector>

#include <algorithm>
#include <bit>
#include <cstring>
#include <functional>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace sorami::importer {

namespace {

quint16 U16(const QByteArray& b, qint64 at)
{
    if (at < 0 || at + 2 > b.size())
        return 0;
    return quint16(quint8(b[at])) | quint16(quint8(b[at + 1])) << 8;
}
quint8 U8(const QByteArray& b, qint64 at)
{
    return at >= 0 && at < b.size() ? quint8(b[at]) : 0;
}
quint32 U32(const QByteArray& b, qint64 at)
{
    if (at < 0 || at + 4 > b.size())
        return 0;
    return quint32(U16(b, at)) | quint32(U16(b, at + 2)) << 16;
}
double F64(const QByteArray& b, qint64 at)
{
    double d = 0;
    if (at >= 0 && at + 8 <= b.size())
        std::memcpy(&d, b.constData() + at, 8);
    return d;
}

// ---- compound file --------------------------------------------------------------

class CompoundFile {
public:
    // False with a reason when the container is unreadable.
    bool Load(const QByteArray& bytes, QString& error);
    // The stream's bytes; false when there is none of that name. A stream
    // whose sectors lie one after another in the file (as writers lay
    // them) is not copied: out then points into the file's bytes and is
    // valid while this compound file lives.
    bool Stream(const QString& name, QByteArray& out, QString& error) const;
    bool HasStream(const QString& name) const { return Find(name) >= 0; }

private:
    struct Entry {
        QString name;
        int type = 0;
        quint32 start = 0;
        quint64 size = 0;
    };
    int Find(const QString& name) const;
    bool Chain(const QVector<quint32>& fat, quint32 start, int sectorSize, qint64 maxSectors,
               const std::function<bool(quint32)>& each) const;
    bool SectorBytes(quint32 sector, QByteArray& out) const;

    QByteArray m_bytes;
    int m_sectorSize = 512;
    int m_miniSectorSize = 64;
    quint32 m_miniCutoff = 4096;
    QVector<quint32> m_fat;
    QVector<quint32> m_miniFat;
    QByteArray m_miniStream;
    QList<Entry> m_entries;
};

constexpr quint32 kEndOfChain = 0xFFFFFFFE;
constexpr quint32 kFreeSector = 0xFFFFFFFF;

bool CompoundFile::SectorBytes(quint32 sector, QByteArray& out) const
{
    const qint64 at = (qint64(sector) + 1) * m_sectorSize;
    if (sector >= 0xFFFFFFFA || at + m_sectorSize > m_bytes.size()) {
        // The last sector of a file may be cut short by a writer; take what is there.
        if (sector < 0xFFFFFFFA && at < m_bytes.size()) {
            out.append(m_bytes.mid(at));
            out.append(QByteArray(int(at + m_sectorSize - m_bytes.size()), '\0'));
            return true;
        }
        return false;
    }
    out.append(m_bytes.constData() + at, m_sectorSize);
    return true;
}

bool CompoundFile::Chain(const QVector<quint32>& fat, quint32 start, int, qint64 maxSectors,
                         const std::function<bool(quint32)>& each) const
{
    quint32 s = start;
    qint64 n = 0;
    while (s != kEndOfChain) {
        if (s >= quint32(fat.size()) || ++n > maxSectors) // out of the table, or a loop
            return false;
        if (!each(s))
            return false;
        s = fat[s];
    }
    return true;
}

bool CompoundFile::Load(const QByteArray& bytes, QString& error)
{
    m_bytes = bytes;
    error = ReasonDamaged();
    if (bytes.size() < 512)
        return false;
    const quint16 sectorShift = U16(bytes, 0x1E);
    const quint16 miniShift = U16(bytes, 0x20);
    if ((sectorShift != 9 && sectorShift != 12) || miniShift != 6)
        return false;
    m_sectorSize = 1 << sectorShift;
    m_miniSectorSize = 1 << miniShift;
    m_miniCutoff = U32(bytes, 0x38);
    const quint32 fatSectors = U32(bytes, 0x2C);
    const quint32 firstDir = U32(bytes, 0x30);
    const quint32 firstMiniFat = U32(bytes, 0x3C);
    const quint32 miniFatSectors = U32(bytes, 0x40);
    quint32 difatSector = U32(bytes, 0x44);
    const quint32 difatSectors = U32(bytes, 0x48);
    const qint64 totalSectors = bytes.size() / m_sectorSize + 1;
    if (fatSectors > totalSectors || miniFatSectors > totalSectors || difatSectors > totalSectors)
        return false;

    // The sectors of the allocation table: 109 in the header, the rest in
    // the DIFAT chain.
    QVector<quint32> fatList;
    for (int i = 0; i < 109 && quint32(fatList.size()) < fatSectors; ++i)
        fatList.append(U32(bytes, 0x4C + 4 * i));
    for (quint32 k = 0; k < difatSectors && quint32(fatList.size()) < fatSectors; ++k) {
        QByteArray sec;
        if (!SectorBytes(difatSector, sec))
            return false;
        const int per = m_sectorSize / 4 - 1;
        for (int i = 0; i < per && quint32(fatList.size()) < fatSectors; ++i)
            fatList.append(U32(sec, 4 * i));
        difatSector = U32(sec, 4 * per);
    }
    if (quint32(fatList.size()) < fatSectors)
        return false;
    m_fat.clear();
    for (quint32 s : fatList) {
        QByteArray sec;
        if (!SectorBytes(s, sec))
            return false;
        for (int i = 0; i < m_sectorSize / 4; ++i)
            m_fat.append(U32(sec, 4 * i));
    }

    // The directory.
    QByteArray dir;
    if (!Chain(m_fat, firstDir, m_sectorSize, totalSectors, [&](quint32 s) { return SectorBytes(s, dir); }))
        return false;
    m_entries.clear();
    for (qint64 at = 0; at + 128 <= dir.size(); at += 128) {
        Entry e;
        const int nameBytes = qMin<int>(U16(dir, at + 0x40), 64);
        if (nameBytes >= 2)
            e.name = QString::fromUtf16(reinterpret_cast<const char16_t*>(dir.constData() + at), nameBytes / 2 - 1);
        e.type = quint8(dir[at + 0x42]);
        e.start = U32(dir, at + 0x74);
        e.size = U32(dir, at + 0x78);
        if (sectorShift == 12)
            e.size |= quint64(U32(dir, at + 0x7C)) << 32;
        m_entries.append(e);
    }
    if (m_entries.isEmpty() || m_entries[0].type != 5)
        return false;

    // The mini stream (held by the root entry) and its allocation table.
    m_miniFat.clear();
    m_miniStream.clear();
    if (miniFatSectors > 0 && firstMiniFat != kEndOfChain) {
        QByteArray mf;
        if (!Chain(m_fat, firstMiniFat, m_sectorSize, totalSectors, [&](quint32 s) { return SectorBytes(s, mf); }))
            return false;
        for (int i = 0; i + 4 <= mf.size(); i += 4)
            m_miniFat.append(U32(mf, i));
        const Entry& root = m_entries[0];
        if (root.size > quint64(bytes.size()))
            return false;
        if (!Chain(m_fat, root.start, m_sectorSize, totalSectors,
                   [&](quint32 s) { return SectorBytes(s, m_miniStream); }))
            return false;
    }
    error.clear();
    return true;
}

int CompoundFile::Find(const QString& name) const
{
    for (int i = 1; i < m_entries.size(); ++i) {
        if (m_entries[i].type == 2 && m_entries[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

bool CompoundFile::Stream(const QString& name, QByteArray& out, QString& error) const
{
    out.clear();
    const int i = Find(name);
    if (i < 0)
        return false;
    const Entry& e = m_entries[i];
    if (e.size > quint64(m_bytes.size())) {
        error = ReasonDamaged();
        return false;
    }
    bool ok;
    if (e.size < m_miniCutoff) {
        const qint64 maxSectors = m_miniStream.size() / m_miniSectorSize + 1;
        ok = Chain(m_miniFat, e.start, m_miniSectorSize, maxSectors, [&](quint32 s) {
            const qint64 at = qint64(s) * m_miniSectorSize;
            if (at + m_miniSectorSize > m_miniStream.size())
                return false;
            out.append(m_miniStream.constData() + at, m_miniSectorSize);
            return true;
        });
    } else {
        const qint64 maxSectors = m_bytes.size() / m_sectorSize + 1;
        qint64 sectors = 0;
        bool inOrder = true;
        ok = Chain(m_fat, e.start, m_sectorSize, maxSectors, [&](quint32 s) {
            inOrder = inOrder && s == e.start + sectors;
            ++sectors;
            return true;
        });
        const qint64 at = (qint64(e.start) + 1) * m_sectorSize;
        if (ok && inOrder && quint64(sectors * m_sectorSize) >= e.size && at + qint64(e.size) <= m_bytes.size()) {
            out = QByteArray::fromRawData(m_bytes.constData() + at, qsizetype(e.size));
            return true;
        }
        out.reserve(qsizetype(e.size));
        ok = ok && Chain(m_fat, e.start, m_sectorSize, maxSectors, [&](quint32 s) { return SectorBytes(s, out); });
    }
    if (!ok || quint64(out.size()) < e.size) {
        error = ReasonDamaged();
        return false;
    }
    out.truncate(qsizetype(e.size));
    return true;
}

// ---- the workbook stream ----------------------------------------------------------

struct Record {
    quint16 id = 0;
    qint64 at = 0; // start of the data
    quint16 size = 0;
};

// Reads the record at pos; false past the end or for a record cut short.
bool ReadRecord(const QByteArray& s, qint64 pos, Record& r)
{
    if (pos + 4 > s.size())
        return false;
    r.id = U16(s, pos);
    r.size = U16(s, pos + 2);
    r.at = pos + 4;
    return r.at + r.size <= s.size();
}

// A record's data, without a copy (valid while the stream lives).
QByteArray Data(const QByteArray& s, const Record& r)
{
    return QByteArray::fromRawData(s.constData() + r.at, r.size);
}

// Record data read as one sequence across the CONTINUE records that carry it
// on. A string's characters may break at the end of a record, where the next
// record restates their width in one byte; anything else breaks anywhere.
// The CONTINUE records are read from the stream one at a time as the data
// asks for more, never gathered ahead: each record stepped into must carry
// at least one byte of the data (one character, within a string), so the
// records scanned are never more than the bytes the data declares.
class Segments {
public:
    // The data from at to the end of the record r, carried on by the
    // CONTINUE records that follow r when continued.
    Segments(const QByteArray& stream, const Record& r, qint64 at, bool continued = true)
        : m_s(stream), m_pos(at), m_end(r.at + r.size), m_next(continued ? r.at + r.size : -1)
    {
    }

    bool AtEnd() const
    {
        Record c;
        return m_pos >= m_end && !(m_next >= 0 && ReadRecord(m_s, m_next, c) && c.id == 0x003C);
    }
    bool Byte(quint8& b)
    {
        if (m_pos >= m_end && !Step())
            return false;
        b = quint8(m_s[m_pos++]);
        return true;
    }
    bool Word(quint16& w)
    {
        quint8 lo = 0, hi = 0;
        if (!Byte(lo) || !Byte(hi))
            return false;
        w = quint16(lo | hi << 8);
        return true;
    }
    bool Long(quint32& v)
    {
        quint16 lo = 0, hi = 0;
        if (!Word(lo) || !Word(hi))
            return false;
        v = quint32(lo) | quint32(hi) << 16;
        return true;
    }
    bool Skip(qint64 n)
    {
        while (n > 0) {
            if (m_pos >= m_end && !Step())
                return false;
            const qint64 step = qMin<qint64>(n, m_end - m_pos);
            m_pos += step;
            n -= step;
        }
        return true;
    }
    // count characters, one byte each (Latin-1) or two (UTF-16).
    bool Chars(int count, bool wide, QString& out)
    {
        out.resize(0); // keeps the room of a string used again
        out.reserve(count);
        while (count > 0) {
            if (m_pos >= m_end) {
                // The record that carries the characters on restates their
                // width and holds at least one of them.
                if (!Step())
                    return false;
                wide = quint8(m_s[m_pos++]) & 0x01;
                if (m_pos >= m_end)
                    return false;
            }
            const qint64 left = m_end - m_pos;
            const int n = int(qMin<qint64>(count, wide ? left / 2 : left));
            if (n == 0)
                return false; // half a character
            const char* p = m_s.constData() + m_pos;
            if (wide) {
                const qsizetype at = out.size();
                out.resize(at + n);
                char16_t* d = reinterpret_cast<char16_t*>(out.data()) + at;
                for (int i = 0; i < n; ++i)
                    d[i] = char16_t(quint8(p[2 * i]) | quint8(p[2 * i + 1]) << 8);
                m_pos += 2 * n;
            } else {
                out += QLatin1StringView(p, n);
                m_pos += n;
            }
            count -= n;
        }
        return true;
    }

private:
    // Into the next record when it is a CONTINUE record with data.
    bool Step()
    {
        Record c;
        if (m_next < 0 || !ReadRecord(m_s, m_next, c) || c.id != 0x003C || c.size == 0)
            return false;
        m_pos = c.at;
        m_end = c.at + c.size;
        m_next = m_end;
        return true;
    }

    const QByteArray& m_s;
    qint64 m_pos;
    qint64 m_end;
    qint64 m_next; // where the next record starts; -1 when the data is not continued
};

// A BIFF8 unicode string: character count already read, then the flags,
// the counts of formatting runs and phonetic data, the characters, the
// runs and the phonetic data.
bool Biff8String(Segments& in, int count, QString& out)
{
    quint8 flags = 0;
    if (!in.Byte(flags))
        return false;
    quint16 runs = 0;
    quint32 phonetic = 0;
    if ((flags & 0x08) && !in.Word(runs))
        return false;
    if ((flags & 0x04) && !in.Long(phonetic))
        return false;
    if (!in.Chars(count, flags & 0x01, out))
        return false;
    return in.Skip(qint64(runs) * 4) && in.Skip(phonetic);
}

QString ErrorName(quint8 code)
{
    switch (code) {
    case 0x00: return u"#NULL!"_s;
    case 0x07: return u"#DIV/0!"_s;
    case 0x0F: return u"#VALUE!"_s;
    case 0x17: return u"#REF!"_s;
    case 0x1D: return u"#NAME?"_s;
    case 0x24: return u"#NUM!"_s;
    case 0x2A: return u"#N/A"_s;
    default: return u"#ERROR"_s;
    }
}

// An RK value: a 30-bit integer or the high 30 bits of a double, either
// perhaps multiplied by 100.
double RkValue(quint32 rk)
{
    double v;
    if (rk & 0x02) {
        v = double(qint32(rk) >> 2);
    } else {
        const quint64 bits = quint64(rk & 0xFFFFFFFC) << 32;
        std::memcpy(&v, &bits, 8);
    }
    return (rk & 0x01) ? v / 100 : v;
}

// The decoder of the texts a BIFF5 workbook stores in its code page.
QStringDecoder CodePageDecoder(int codePage)
{
    QByteArray name;
    switch (codePage) {
    case 367:
    case 0:
        return QStringDecoder(QStringDecoder::Latin1);
    case 1200:
        return QStringDecoder(QStringDecoder::Utf16LE);
    case 10000:
    case 32768:
        name = "macintosh";
        break;
    case 32769:
        name = "windows-1252";
        break;
    default:
        name = "windows-" + QByteArray::number(codePage);
        break;
    }
    QStringDecoder dec(name.constData());
    if (!dec.isValid())
        dec = QStringDecoder(("cp" + QByteArray::number(codePage)).constData());
    return dec.isValid() ? std::move(dec) : QStringDecoder(QStringDecoder::Latin1);
}

// One cell record of columns A to Z, as stored: 16 bytes, so that the
// cells of a full sheet cost little more than its records.
struct XlsCell {
    enum Kind : quint8 { Number, Text, Bool, Error, NoResult };
    quint32 key = 0; // row << 8 | column
    quint16 xf = 0;
    Kind kind = Number;
    quint8 code = 0;  // the boolean or the error code
    quint64 value = 0; // Number: the double's bits; Text: the index in the texts

    double number() const { return std::bit_cast<double>(value); }
    void setNumber(double v) { value = std::bit_cast<quint64>(v); }
};
static_assert(sizeof(XlsCell) == 16);

quint32 Key(quint32 row, quint32 column) { return row << 8 | column; }

struct BiffInfo {
    bool password = false;
    bool date1904 = false;
    bool biff8 = true;
    int codePage = 1252; // for BIFF5 texts
    qint64 firstSheet = -1;
    QVector<int> xfFormat;       // xf index -> format id
    QHash<int, QString> formats; // format id -> code
    TextStore texts;             // the shared string table (BIFF8), then the texts of other records
    qsizetype shared = 0;        // how many of the texts are the shared string table
    std::vector<XlsCell> cells;  // the first sheet's cells of A to Z, in row and column order
};

bool IsDateXf(const BiffInfo& info, int xf)
{
    if (xf < 0 || xf >= info.xfFormat.size())
        return false;
    const int id = info.xfFormat[xf];
    if (IsBuiltinDateFormat(id))
        return true;
    const auto it = info.formats.constFind(id);
    return it != info.formats.constEnd() && IsDateFormatCode(*it);
}

QString NumberOrDate(const BiffInfo& info, double v, int xf)
{
    if (IsDateXf(info, xf)) {
        const QString d = SerialDateText(v, info.date1904);
        if (!d.isEmpty())
            return d;
    }
    return NumberText(v);
}

bool IsBof(quint16 id) { return id == 0x0809 || id == 0x0409 || id == 0x0209 || id == 0x0009; }

// The shared string table: the SST record and its CONTINUE records.
bool ReadSharedStrings(const QByteArray& s, const Record& sst, BiffInfo& info, QString& error)
{
    Segments in(s, sst, sst.at);
    quint32 total = 0, unique = 0;
    if (!in.Long(total) || !in.Long(unique)) {
        error = ReasonDamaged();
        return false;
    }
    QString text;
    for (quint32 i = 0; i < unique && !in.AtEnd(); ++i) {
        quint16 count = 0;
        if (!in.Word(count) || !Biff8String(in, count, text)) {
            error = ReasonDamaged();
            return false;
        }
        if (text.size() > kMaxCellChars) {
            error = ReasonSharedStringTooLong();
            return false;
        }
        if (info.texts.chars() + text.size() > kMaxSharedChars) {
            error = ReasonTooMuchText();
            return false;
        }
        if (info.texts.size() >= kMaxSharedStrings) {
            error = ReasonTooManyStrings();
            return false;
        }
        info.texts.Append(text);
    }
    info.shared = info.texts.size();
    return true;
}

// The text of a LABEL or RSTRING record (row, column, xf, then the string),
// continued over the CONTINUE records after it.
bool LabelText(const QByteArray& s, const Record& r, const BiffInfo& info, QStringDecoder& decoder, QString& out)
{
    const QByteArray d = Data(s, r);
    const int count = U16(d, 6);
    if (info.biff8) {
        Segments in(s, r, r.at + 8);
        quint8 flags = 0;
        return in.Byte(flags) && in.Chars(count, flags & 0x01, out);
    }
    if (8 + count > d.size())
        return false;
    out = decoder.decode(QByteArrayView(d.constData() + 8, count));
    return true;
}

// The globals and the first sheet's cells.
bool ScanWorkbook(const QByteArray& s, BiffInfo& info, QString& error)
{
    Record r;
    if (!ReadRecord(s, 0, r) || !IsBof(r.id)) {
        error = ReasonDamaged();
        return false;
    }
    info.biff8 = r.id == 0x0809 && U16(s, r.at) == 0x0600;
    // Room for the most cells and texts the stream can hold (a cell of a
    // MULRK record takes 6 bytes, a text at least 3), so that neither list
    // is ever copied to grow; room not filled is never touched.
    info.cells.reserve(size_t(qMin<qint64>(kMaxXlsCells, s.size() / 6 + 1)));
    info.texts.Reserve(s.size() / 3 + 1, 0);
    qint64 pos = r.at + r.size;
    while (ReadRecord(s, pos, r)) {
        pos = r.at + r.size;
        const QByteArray d = Data(s, r);
        if (r.id == 0x000A) // EOF of the globals
            break;
        switch (r.id) {
        case 0x002F: // FILEPASS
            info.password = true;
            return true;
        case 0x0022: // DATEMODE
            info.date1904 = U16(d, 0) == 1;
            break;
        case 0x0042: // CODEPAGE
            info.codePage = U16(d, 0);
            break;
        case 0x041E: { // FORMAT
            const int id = U16(d, 0);
            if (info.biff8) {
                Segments in(s, r, r.at + 4, false);
                QString code;
                Biff8String(in, U16(d, 2), code); // a code cut short is kept as far as it goes
                info.formats.insert(id, code);
            } else {
                const int count = U8(d, 2);
                info.formats.insert(id, QString::fromLatin1(d.mid(3, count)));
            }
            break;
        }
        case 0x00E0: // XF
            info.xfFormat.append(U16(d, 2));
            break;
        case 0x0085: // BOUNDSHEET: the first one is the first sheet
            if (info.firstSheet < 0)
                info.firstSheet = U32(d, 0);
            break;
        case 0x00FC: // SST
            if (info.biff8 && !ReadSharedStrings(s, r, info, error))
                return false;
            break;
        default:
            break;
        }
    }
    if (info.firstSheet < 0 || info.firstSheet >= s.size()) {
        error = u"통합 문서에 시트가 없습니다."_s;
        return false;
    }

    pos = info.firstSheet;
    if (!ReadRecord(s, pos, r) || !IsBof(r.id)) {
        error = ReasonDamaged();
        return false;
    }
    QStringDecoder decoder = CodePageDecoder(info.codePage);
    pos = r.at + r.size;
    const auto add = [&](quint16 row, quint16 col, quint16 xf) -> XlsCell* {
        if (col >= kColumns)
            return nullptr;
        if (qint64(info.cells.size()) >= kMaxXlsCells) {
            error = ReasonTooManyCells();
            return nullptr;
        }
        XlsCell& c = info.cells.emplace_back();
        c.key = Key(row, col);
        c.xf = xf;
        return &c;
    };
    int pendingRow = -1, pendingColumn = -1; // a formula whose text result follows
    QString text;
    while (ReadRecord(s, pos, r)) {
        pos = r.at + r.size;
        if (r.id == 0x000A)
            break;
        const QByteArray d = Data(s, r);
        if (r.size < 6 && r.id != 0x0207 && r.id != 0x003C)
            continue;
        const quint16 row = U16(d, 0), col = U16(d, 2), xf = U16(d, 4);
        XlsCell* c = nullptr;
        switch (r.id) {
        case 0x0006: // FORMULA
            pendingRow = pendingColumn = -1;
            if (!(c = add(row, col, xf)))
                break;
            if (U16(d, 12) == 0xFFFF) {
                switch (U8(d, 6)) {
                case 0: // text: the STRING record that follows holds it
                    info.cells.pop_back();
                    pendingRow = row;
                    pendingColumn = col;
                    break;
                case 1:
                    c->kind = XlsCell::Bool;
                    c->code = U8(d, 8);
                    break;
                case 2:
                    c->kind = XlsCell::Error;
                    c->code = U8(d, 8);
                    break;
                default:
                    // An empty result: what a writer that does not calculate
                    // leaves, so it counts as no stored result.
                    c->kind = XlsCell::NoResult;
                    break;
                }
            } else {
                c->setNumber(F64(d, 6));
            }
            break;
        case 0x0207: // STRING: the text result of the formula before it
            if (pendingRow >= 0) {
                bool ok;
                if (info.biff8) {
                    Segments in(s, r, r.at + 2);
                    quint8 flags = 0;
                    ok = in.Byte(flags) && in.Chars(U16(d, 0), flags & 0x01, text);
                } else {
                    ok = 2 + U16(d, 0) <= d.size();
                    if (ok)
                        text = decoder.decode(QByteArrayView(d.constData() + 2, U16(d, 0)));
                }
                if (!ok) {
                    error = ReasonDamaged();
                    return false;
                }
                if ((c = add(quint16(pendingRow), quint16(pendingColumn), 0))) {
                    c->kind = XlsCell::Text;
                    c->value = quint64(info.texts.size());
                    if (!info.texts.Append(text)) {
                        error = ReasonTooMuchText();
                        return false;
                    }
                }
                pendingRow = pendingColumn = -1;
            }
            break;
        case 0x0205: // BOOLERR
            if ((c = add(row, col, xf))) {
                c->kind = U8(d, 7) ? XlsCell::Error : XlsCell::Bool;
                c->code = U8(d, 6);
            }
            break;
        case 0x0203: // NUMBER
            if ((c = add(row, col, xf)))
                c->setNumber(F64(d, 6));
            break;
        case 0x027E: // RK
            if ((c = add(row, col, xf)))
                c->setNumber(RkValue(U32(d, 6)));
            break;
        case 0x00BD: { // MULRK: row, first column, (xf, rk) pairs, last column
            const int n = (d.size() - 6) / 6;
            for (int i = 0; i < n && col + i < kColumns; ++i) {
                if ((c = add(row, quint16(col + i), U16(d, 4 + 6 * i))))
                    c->setNumber(RkValue(U32(d, 6 + 6 * i)));
            }
            break;
        }
        case 0x00FD: { // LABELSST
            if (!(c = add(row, col, xf)))
                break;
            const quint32 index = U32(d, 6);
            if (r.size < 10 || index >= quint32(info.shared)) {
                error = ReasonDamaged();
                return false;
            }
            c->kind = XlsCell::Text;
            c->value = index;
            break;
        }
        case 0x0204: // LABEL
        case 0x00D6: // RSTRING
            if (!(c = add(row, col, xf)))
                break;
            c->kind = XlsCell::Text;
            c->value = quint64(info.texts.size());
            if (!LabelText(s, r, info, decoder, text)) {
                error = ReasonDamaged();
                return false;
            }
            if (!info.texts.Append(text)) {
                error = ReasonTooMuchText();
                return false;
            }
            break;
        default:
            break;
        }
        if (!error.isEmpty())
            return false;
    }
    // Row and column order; of two records for one cell the later counts.
    std::stable_sort(info.cells.begin(), info.cells.end(),
                     [](const XlsCell& a, const XlsCell& b) { return a.key < b.key; });
    return true;
}

class XlsSource : public SheetSource {
public:
    bool Open(const QString& path, QString& error)
    {
        // The compound file holds the file's bytes, which the stream may
        // point into, until the stream has been read.
        CompoundFile cf;
        {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly)) {
                error = u"파일을 읽을 수 없습니다."_s;
                return false;
            }
            if (!cf.Load(file.readAll(), error))
                return false;
        }
        if (cf.HasStream(u"EncryptedPackage"_s) || cf.HasStream(u"EncryptionInfo"_s)) {
            error = ReasonPassword();
            return false;
        }
        QByteArray stream;
        if (!cf.Stream(u"Workbook"_s, stream, error) && !cf.Stream(u"Book"_s, stream, error)) {
            if (error.isEmpty())
                error = u"엑셀 통합 문서가 들어 있지 않은 파일입니다. (워드 문서 등 다른 오피스 파일일 수 있습니다)"_s;
            return false;
        }
        error.clear();
        if (!ScanWorkbook(stream, m_info, error))
            return false;
        if (m_info.password) {
            error = ReasonPassword();
            return false;
        }
        return true;
    }

    bool Next(SheetRow& out) override
    {
        const std::vector<XlsCell>& cells = m_info.cells;
        while (m_next < cells.size()) {
            const quint32 row = cells[m_next].key >> 8;
            out.Clear();
            out.row = int(row) + 1;
            bool any = false;
            for (; m_next < cells.size() && cells[m_next].key >> 8 == row; ++m_next) {
                const XlsCell& v = cells[m_next];
                const int column = int(v.key & 0xFF);
                Cell& cell = out.cells[column];
                cell.state = Cell::Ok;
                switch (v.kind) {
                case XlsCell::Number:
                    cell.text = NumberOrDate(m_info, v.number(), v.xf);
                    break;
                case XlsCell::Text:
                    cell.text += m_info.texts.At(qsizetype(v.value));
                    break;
                case XlsCell::Bool:
                    cell.text = v.code ? u"TRUE"_s : u"FALSE"_s;
                    break;
                case XlsCell::Error:
                    cell.state = Cell::ErrorValue;
                    cell.text = ErrorName(v.code);
                    break;
                case XlsCell::NoResult:
                    cell.state = Cell::NoResult;
                    cell.text.clear();
                    break;
                }
            }
            for (int column = 0; column < kColumns; ++column) {
                const Cell& cell = out.cells[column];
                if (cell.text.size() > kMaxCellChars) {
                    m_error = ReasonCellTooLong(out.row, column);
                    return false;
                }
                m_chars += cell.text.size();
                any = any || !cell.text.isEmpty() || cell.state != Cell::Ok;
            }
            if (m_chars > kMaxSheetChars) {
                m_error = ReasonTooMuchText();
                return false;
            }
            if (any)
                return true;
        }
        return false;
    }

private:
    BiffInfo m_info;
    size_t m_next = 0;
    qint64 m_chars = 0;
};

} // namespace

std::unique_ptr<SheetSource> OpenXls(const QString& path, QString& error)
{
    auto source = std::make_unique<XlsSource>();
    if (!source->Open(path, error))
        return nullptr;
    return source;
}

} // namespace sorami::importer
