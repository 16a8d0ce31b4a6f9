// .xls: the compound file is read twice. FreeXL reads the cells it knows
// (numbers, texts, dates); our own pass over the workbook stream adds what
// FreeXL skips or cannot tell: formula results (FreeXL reads a formula cell
// as empty), boolean and error cells, number formats FreeXL does not see as
// dates, the password flag and the sheet's declared size (before FreeXL
// allocates its cell table for it).

#include "import/SheetSource.h"

#include <QFile>
#include <QHash>
#include <QList>
#include <QStringDecoder>
#include <QVector>
#include <freexl.h>

#include <cstring>
#include <functional>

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
    // The stream's bytes; false when there is none of that name.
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
        ok = Chain(m_fat, e.start, m_sectorSize, m_bytes.size() / m_sectorSize + 1,
                   [&](quint32 s) { return SectorBytes(s, out); });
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

// A BIFF8 unicode string at 'at' of data (count given by the caller's
// layout), continued over CONTINUE records in 'more'.
QString Biff8String(const QByteArray& data, qint64 at, int count, const QList<QByteArray>& more)
{
    QString out;
    QByteArray cur = data;
    qint64 p = at;
    if (p >= cur.size())
        return out;
    quint8 flags = quint8(cur[p++]);
    if (flags & 0x08)
        p += 2;
    if (flags & 0x04)
        p += 4;
    int next = 0;
    while (out.size() < count) {
        if (p >= cur.size()) {
            if (next >= more.size())
                break;
            cur = more[next++];
            p = 0;
            if (cur.isEmpty())
                break;
            flags = quint8(cur[p++]); // each continuation restates the width
        }
        if (flags & 0x01) {
            if (p + 2 > cur.size())
                break;
            out += QChar(U16(cur, p));
            p += 2;
        } else {
            out += QChar(char16_t(quint8(cur[p])));
            p += 1;
        }
    }
    return out;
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

struct BiffInfo {
    bool password = false;
    bool date1904 = false;
    bool biff8 = true;
    QString codec; // for BIFF5 texts
    qint64 firstSheet = -1;
    quint32 rows = 0;
    quint32 columns = 0;
    QVector<int> xfFormat;          // xf index -> format id
    QHash<int, QString> formats;    // format id -> code
    QHash<quint32, Cell> overrides; // (row << 8 | column) -> cell from our own pass
    QHash<quint32, int> numberXf;   // numeric cells -> xf index
};

quint32 Key(quint32 row, quint32 column) { return row << 8 | column; }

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

// The globals and the first sheet's substream.
bool ScanWorkbook(const QByteArray& s, BiffInfo& info, QString& error)
{
    Record r;
    if (!ReadRecord(s, 0, r) || (r.id != 0x0809 && r.id != 0x0409 && r.id != 0x0209 && r.id != 0x0009)) {
        error = ReasonDamaged();
        return false;
    }
    info.biff8 = r.id == 0x0809 && U16(s, r.at) == 0x0600;
    qint64 pos = r.at + r.size;
    while (ReadRecord(s, pos, r)) {
        pos = r.at + r.size;
        const QByteArray d = s.mid(r.at, r.size);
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
            if (U16(d, 0) == 949)
                info.codec = u"CP949"_s;
            break;
        case 0x041E: { // FORMAT
            const int id = U16(d, 0);
            if (info.biff8) {
                const int count = U16(d, 2);
                info.formats.insert(id, Biff8String(d, 4, count, {}));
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
        default:
            break;
        }
    }
    if (info.firstSheet < 0 || info.firstSheet >= s.size()) {
        error = u"통합 문서에 시트가 없습니다."_s;
        return false;
    }

    pos = info.firstSheet;
    if (!ReadRecord(s, pos, r) || (r.id != 0x0809 && r.id != 0x0409 && r.id != 0x0209 && r.id != 0x0009)) {
        error = ReasonDamaged();
        return false;
    }
    pos = r.at + r.size;
    int pendingRow = -1, pendingColumn = -1; // a formula whose text result follows
    while (ReadRecord(s, pos, r)) {
        pos = r.at + r.size;
        if (r.id == 0x000A)
            break;
        const QByteArray d = s.mid(r.at, r.size);
        switch (r.id) {
        case 0x0200: // DIMENSIONS
            if (info.biff8) {
                info.rows = U32(d, 4);
                info.columns = U16(d, 10);
            } else {
                info.rows = U16(d, 2);
                info.columns = U16(d, 6);
            }
            break;
        case 0x0006: { // FORMULA
            const quint16 row = U16(d, 0), col = U16(d, 2);
            const int xf = U16(d, 4);
            pendingRow = pendingColumn = -1;
            if (col >= kColumns)
                break;
            Cell c;
            if (U16(d, 12) == 0xFFFF) {
                switch (U8(d, 6)) {
                case 0: // text: the STRING record that follows holds it
                    pendingRow = row;
                    pendingColumn = col;
                    break;
                case 1:
                    c.text = U8(d, 8) ? u"TRUE"_s : u"FALSE"_s;
                    break;
                case 2:
                    c.state = Cell::ErrorValue;
                    c.text = ErrorName(U8(d, 8));
                    break;
                default:
                    // An empty result: what a writer that does not calculate
                    // leaves, so it counts as no stored result.
                    c.state = Cell::NoResult;
                    break;
                }
            } else {
                c.text = NumberOrDate(info, F64(d, 6), xf);
            }
            info.overrides.insert(Key(row, col), c);
            break;
        }
        case 0x0207: // STRING: the text result of the formula before it
            if (pendingRow >= 0) {
                QList<QByteArray> more;
                qint64 p = pos;
                Record c2;
                while (ReadRecord(s, p, c2) && c2.id == 0x003C) {
                    more.append(s.mid(c2.at, c2.size));
                    p = c2.at + c2.size;
                }
                Cell c;
                if (info.biff8) {
                    c.text = Biff8String(d, 2, U16(d, 0), more);
                } else {
                    const QByteArray raw = d.mid(2, U16(d, 0));
                    if (!info.codec.isEmpty()) {
                        QStringDecoder dec(info.codec.toLatin1().constData());
                        c.text = dec.isValid() ? dec.decode(raw) : QString::fromLatin1(raw);
                    } else {
                        c.text = QString::fromLatin1(raw);
                    }
                }
                info.overrides.insert(Key(pendingRow, pendingColumn), c);
                pendingRow = pendingColumn = -1;
            }
            break;
        case 0x0205: { // BOOLERR
            const quint16 row = U16(d, 0), col = U16(d, 2);
            if (col >= kColumns)
                break;
            Cell c;
            if (U8(d, 7)) {
                c.state = Cell::ErrorValue;
                c.text = ErrorName(U8(d, 6));
            } else {
                c.text = U8(d, 6) ? u"TRUE"_s : u"FALSE"_s;
            }
            info.overrides.insert(Key(row, col), c);
            break;
        }
        case 0x0203: // NUMBER
        case 0x027E: // RK
            if (U16(d, 2) < kColumns)
                info.numberXf.insert(Key(U16(d, 0), U16(d, 2)), U16(d, 4));
            break;
        case 0x00BD: { // MULRK: row, first column, (xf, rk) pairs, last column
            const quint16 row = U16(d, 0);
            const int first = U16(d, 2);
            const int n = (d.size() - 6) / 6;
            for (int i = 0; i < n && first + i < kColumns; ++i)
                info.numberXf.insert(Key(row, first + i), U16(d, 4 + 6 * i));
            break;
        }
        default:
            break;
        }
    }
    return true;
}

class XlsSource : public SheetSource {
public:
    ~XlsSource() override
    {
        if (m_handle)
            freexl_close(m_handle);
    }
    bool Open(const QString& path, QString& error)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            error = u"파일을 읽을 수 없습니다."_s;
            return false;
        }
        const QByteArray bytes = file.readAll();
        CompoundFile cf;
        if (!cf.Load(bytes, error))
            return false;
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
        if (!ScanWorkbook(stream, m_info, error))
            return false;
        if (m_info.password) {
            error = ReasonPassword();
            return false;
        }
        if (qint64(m_info.rows) * qint64(qMax<quint32>(m_info.columns, 1)) > kMaxXlsCells) {
            error = ReasonTooLarge();
            return false;
        }

        const QByteArray native = QFile::encodeName(path);
        int rc = freexl_open(native.constData(), &m_handle);
        if (rc != FREEXL_OK) {
            error = ReasonDamaged();
            return false;
        }
        unsigned int info = 0;
        if (freexl_get_info(m_handle, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK && info == FREEXL_BIFF_OBFUSCATED) {
            error = ReasonPassword();
            return false;
        }
        if (freexl_get_info(m_handle, FREEXL_BIFF_SHEET_COUNT, &info) != FREEXL_OK || info == 0) {
            error = u"통합 문서에 시트가 없습니다."_s;
            return false;
        }
        if (freexl_select_active_worksheet(m_handle, 0) != FREEXL_OK
            || freexl_worksheet_dimensions(m_handle, &m_rows, &m_columns) != FREEXL_OK) {
            error = ReasonDamaged();
            return false;
        }
        return true;
    }

    bool Next(SheetRow& out) override
    {
        while (m_next < m_rows) {
            const unsigned int r = m_next++;
            out.Clear();
            out.row = int(r) + 1;
            bool any = false;
            const unsigned short columns = qMin<unsigned short>(m_columns, kColumns);
            for (unsigned short c = 0; c < kColumns; ++c) {
                Cell& cell = out.cells[c];
                const auto over = m_info.overrides.constFind(Key(r, c));
                if (over != m_info.overrides.constEnd()) {
                    cell = *over;
                    any = true;
                    continue;
                }
                if (c >= columns)
                    continue;
                FreeXL_CellValue v;
                if (freexl_get_cell_value(m_handle, r, c, &v) != FREEXL_OK) {
                    m_error = ReasonDamaged();
                    return false;
                }
                switch (v.type) {
                case FREEXL_CELL_INT:
                    cell.text = NumberOrDate(m_info, v.value.int_value, m_info.numberXf.value(Key(r, c), -1));
                    break;
                case FREEXL_CELL_DOUBLE:
                    cell.text = NumberOrDate(m_info, v.value.double_value, m_info.numberXf.value(Key(r, c), -1));
                    break;
                case FREEXL_CELL_TEXT:
                case FREEXL_CELL_SST_TEXT:
                case FREEXL_CELL_DATE:
                case FREEXL_CELL_DATETIME:
                case FREEXL_CELL_TIME:
                    cell.text = QString::fromUtf8(v.value.text_value);
                    if (v.type == FREEXL_CELL_DATETIME)
                        cell.text = DropMidnight(cell.text);
                    break;
                default:
                    break;
                }
                if (!cell.text.isEmpty())
                    any = true;
            }
            if (any)
                return true;
        }
        return false;
    }

private:
    BiffInfo m_info;
    const void* m_handle = nullptr;
    unsigned int m_rows = 0;
    unsigned short m_columns = 0;
    unsigned int m_next = 0;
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
