// .xls: the compound file is read twice. FreeXL reads the cells it knows
// (numbers, texts, dates), in a child process; our own pass over the workbook stream adds what
// FreeXL skips or cannot tell: formula results (FreeXL reads a formula cell
// as empty), boolean and error cells, number formats FreeXL does not see as
// dates, the password flag and the sheet's declared size (before FreeXL
// allocates its cell table for it).

#include "import/SheetSource.h"

#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QList>
#include <QStringDecoder>
#include <QVector>
#include <freexl.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <functional>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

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

// ---- FreeXL, in a child process ------------------------------------------------
//
// FreeXL trusts the file more than a file from outside deserves (a damaged
// workbook can make it free a wild pointer), so it runs in a forked child
// that hands the cells over a pipe. A child that dies or hangs only makes
// the file "damaged"; the program goes on.

enum ChildStatus : qint32 { ChildOk = 0, ChildOpenFailed = 1, ChildPassword = 2, ChildNoSheet = 3, ChildDamaged = 4 };
constexpr quint32 kEndOfCells = 0xFFFFFFFF;
constexpr qint64 kMaxChildBytes = 512LL << 20;
constexpr int kChildSeconds = 60;

struct FxCell {
    quint32 row = 0;
    quint16 column = 0;
    quint8 type = 0;
    double number = 0;
    QString text;
};

class PipeWriter {
public:
    explicit PipeWriter(int fd) : m_fd(fd) {}
    template <class T> void Put(const T& v) { Bytes(&v, sizeof v); }
    void Bytes(const void* p, size_t n)
    {
        const char* c = static_cast<const char*>(p);
        m_buf.insert(m_buf.end(), c, c + n);
        if (m_buf.size() >= 65536)
            Flush();
    }
    void Flush()
    {
        size_t done = 0;
        while (done < m_buf.size()) {
            const ssize_t w = ::write(m_fd, m_buf.data() + done, m_buf.size() - done);
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0)
                _exit(ChildDamaged);
            done += size_t(w);
        }
        m_buf.clear();
    }

private:
    int m_fd;
    std::vector<char> m_buf;
};

[[noreturn]] void ChildMain(const QByteArray& path, int fd)
{
    ::signal(SIGPIPE, SIG_IGN);
    PipeWriter out(fd);
    const void* h = nullptr;
    const auto finish = [&](qint32 status, quint32 rows, quint16 columns) {
        out.Put(status);
        out.Put(rows);
        out.Put(columns);
    };
    if (freexl_open(path.constData(), &h) != FREEXL_OK) {
        finish(ChildOpenFailed, 0, 0);
        out.Flush();
        _exit(0);
    }
    unsigned int info = 0;
    if (freexl_get_info(h, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK && info == FREEXL_BIFF_OBFUSCATED) {
        finish(ChildPassword, 0, 0);
        out.Flush();
        _exit(0);
    }
    unsigned int rows = 0;
    unsigned short columns = 0;
    if (freexl_get_info(h, FREEXL_BIFF_SHEET_COUNT, &info) != FREEXL_OK || info == 0
        || freexl_select_active_worksheet(h, 0) != FREEXL_OK
        || freexl_worksheet_dimensions(h, &rows, &columns) != FREEXL_OK) {
        finish(info == 0 ? ChildNoSheet : ChildDamaged, 0, 0);
        out.Flush();
        _exit(0);
    }
    finish(ChildOk, rows, columns);
    const unsigned short used = qMin<unsigned short>(columns, kColumns);
    for (unsigned int r = 0; r < rows; ++r) {
        for (unsigned short c = 0; c < used; ++c) {
            FreeXL_CellValue v;
            if (freexl_get_cell_value(h, r, c, &v) != FREEXL_OK || v.type == FREEXL_CELL_NULL)
                continue;
            out.Put(quint32(r));
            out.Put(quint16(c));
            out.Put(quint8(v.type));
            if (v.type == FREEXL_CELL_INT) {
                out.Put(double(v.value.int_value));
            } else if (v.type == FREEXL_CELL_DOUBLE) {
                out.Put(v.value.double_value);
            } else {
                const char* t = v.value.text_value ? v.value.text_value : "";
                const quint32 n = quint32(std::strlen(t));
                out.Put(n);
                out.Bytes(t, n);
            }
        }
    }
    out.Put(kEndOfCells);
    out.Flush();
    _exit(0);
}

// Reads everything the child writes, within the time and size bounds.
bool ReadChild(int fd, pid_t pid, QByteArray& data)
{
    const qint64 deadline = QDateTime::currentMSecsSinceEpoch() + kChildSeconds * 1000;
    char buf[65536];
    for (;;) {
        const qint64 left = deadline - QDateTime::currentMSecsSinceEpoch();
        if (left <= 0)
            return false;
        pollfd p{fd, POLLIN, 0};
        const int r = ::poll(&p, 1, int(qMin<qint64>(left, 1000)));
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0)
            return false;
        if (r == 0)
            continue;
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        data.append(buf, n);
        if (data.size() > kMaxChildBytes)
            return false;
    }
    Q_UNUSED(pid);
}

// FreeXL's reading of the first sheet: status, size and the non-empty cells
// of columns A to Z in row order.
bool RunFreexl(const QString& path, qint32& status, quint32& rows, quint16& columns, std::vector<FxCell>& cells)
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return false;
    const QByteArray native = QFile::encodeName(path);
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return false;
    }
    if (pid == 0) {
        ::close(fds[0]);
        ChildMain(native, fds[1]);
    }
    ::close(fds[1]);
    QByteArray data;
    const bool complete = ReadChild(fds[0], pid, data);
    ::close(fds[0]);
    if (!complete)
        ::kill(pid, SIGKILL);
    int wstatus = 0;
    while (::waitpid(pid, &wstatus, 0) < 0 && errno == EINTR) {
    }
    if (!complete || !WIFEXITED(wstatus) || WEXITSTATUS(wstatus) != 0)
        return false;

    qint64 at = 0;
    const auto take = [&](void* p, qint64 n) {
        if (at + n > data.size())
            return false;
        std::memcpy(p, data.constData() + at, size_t(n));
        at += n;
        return true;
    };
    if (!take(&status, 4) || !take(&rows, 4) || !take(&columns, 2))
        return false;
    if (status != ChildOk)
        return true;
    for (;;) {
        FxCell c;
        if (!take(&c.row, 4))
            return false;
        if (c.row == kEndOfCells)
            return true;
        if (!take(&c.column, 2) || !take(&c.type, 1))
            return false;
        if (c.type == FREEXL_CELL_INT || c.type == FREEXL_CELL_DOUBLE) {
            if (!take(&c.number, 8))
                return false;
        } else {
            quint32 n = 0;
            if (!take(&n, 4) || at + qint64(n) > data.size())
                return false;
            c.text = QString::fromUtf8(data.constData() + at, qsizetype(n));
            at += n;
        }
        cells.push_back(std::move(c));
    }
}

class XlsSource : public SheetSource {
public:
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

        qint32 status = ChildDamaged;
        quint32 rows = 0;
        quint16 columns = 0;
        if (!RunFreexl(path, status, rows, columns, m_cells)) {
            error = ReasonDamaged();
            return false;
        }
        switch (status) {
        case ChildOk:
            break;
        case ChildPassword:
            error = ReasonPassword();
            return false;
        case ChildNoSheet:
            error = u"통합 문서에 시트가 없습니다."_s;
            return false;
        default:
            error = ReasonDamaged();
            return false;
        }
        m_rows = rows;
        return true;
    }

    bool Next(SheetRow& out) override
    {
        while (m_next < m_rows) {
            const quint32 r = m_next++;
            out.Clear();
            out.row = int(r) + 1;
            bool any = false;
            for (; m_cell < m_cells.size() && m_cells[m_cell].row < r; ++m_cell) {
            }
            for (; m_cell < m_cells.size() && m_cells[m_cell].row == r; ++m_cell) {
                const FxCell& v = m_cells[m_cell];
                if (v.column >= kColumns)
                    continue;
                Cell& cell = out.cells[v.column];
                switch (v.type) {
                case FREEXL_CELL_INT:
                case FREEXL_CELL_DOUBLE:
                    cell.text = NumberOrDate(m_info, v.number, m_info.numberXf.value(Key(r, v.column), -1));
                    break;
                case FREEXL_CELL_DATETIME:
                    cell.text = DropMidnight(v.text);
                    break;
                default:
                    cell.text = v.text;
                    break;
                }
                any = any || !cell.text.isEmpty();
            }
            // Our own pass knows formula results, booleans and errors.
            for (quint16 c = 0; c < kColumns; ++c) {
                const auto over = m_info.overrides.constFind(Key(r, c));
                if (over != m_info.overrides.constEnd()) {
                    out.cells[c] = *over;
                    any = true;
                }
            }
            if (any)
                return true;
        }
        return false;
    }

private:
    BiffInfo m_info;
    std::vector<FxCell> m_cells;
    size_t m_cell = 0;
    quint32 m_rows = 0;
    quint32 m_next = 0;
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
