/*
 * Reads an old ledger whole into memory and hands out its tables from there. OpenOldLedger decodes
 * the header and compares the password, then forks; the child walks the file through MdbTable and
 * sends tagged blocks down a pipe, which the parent parses into ReadTable records held by a
 * MemoryLedger. The tags are 0 end of stream, 1 table, 2 row, 3 end of a table's rows, 4
 * unreadable entry and 5 damaged catalog. A stream without its closing 0 is refused. Tables handed
 * out refer into the ledger, so it must outlive them.
 */
#include "migration/OldLedger.h"

#include <mdbtools.h>

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QDataStream>
#include <QStringDecoder>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <list>
#include <vector>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace migration {

namespace {

constexpr int kBindSize = 1 << 16;  // longest text or memo value read whole (bytes of UTF-8)

// The header page's masked block, as the format notes give it: RC4 with the
// fixed key over 126 (Jet3) or 128 (Jet4) bytes from offset 0x18.
void UnmaskHeader(uchar* data, int len)
{
    // The keystream starts at data[0], so the caller must pass the block from its first masked
    // byte; a later start would unmask to garbage. RC4 is its own inverse, and the uchar casts
    // supply the wrap at 256 that it needs.
    const uchar key[4] = {0xc7, 0xda, 0x39, 0x6b};
    uchar s[256];
    for (int i = 0; i < 256; ++i)
        s[i] = uchar(i);
    uchar j = 0;
    for (int i = 0; i < 256; ++i) {
        j = uchar(j + s[i] + key[i % 4]);
        std::swap(s[i], s[j]);
    }
    uchar x = 0, y = 0;
    for (int k = 0; k < len; ++k) {
        x = uchar(x + 1);
        y = uchar(y + s[x]);
        std::swap(s[x], s[y]);
        data[k] ^= s[uchar(s[x] + s[y])];
    }
}

QByteArray CodecName(int codePage)
{
    switch (codePage) {
    case 949: return "CP949";
    case 932: return "CP932";
    case 936: return "CP936";
    case 950: return "CP950";
    case 1250: case 1251: case 1252: case 1253: case 1254: case 1255: case 1256: case 1257: case 1258:
        return "CP" + QByteArray::number(codePage);
    default: return "CP949";  // first-generation files are Korean
    }
}

// Little-endian signed integer of n bytes, 1 to 8. The bytes fe ff with n = 2 give 0xfffe; bit 15
// is set, so the upper 48 bits are filled and the result is -2.
qint64 ReadLe(const uchar* p, int n)
{
    quint64 v = 0;
    for (int i = n - 1; i >= 0; --i)
        v = (v << 8) | p[i];
    // With n = 8 the value already fills all 64 bits, and a shift by 64 would be undefined.
    if (n < 8 && (v >> (8 * n - 1)) & 1)
        v |= ~quint64(0) << (8 * n);  // sign
    return qint64(v);
}

// One table read live through the format library. It takes over the table definition but not the
// handle, which must stay open as long as the table is in use.
class MdbTable : public OldTable {
public:
    MdbTable(MdbHandle* mdb, MdbTableDef* table) : m_mdb(mdb), m_table(table)
    {
        mdb_read_columns(m_table);
        mdb_rewind_table(m_table);
        const int n = int(m_table->num_cols);
        // Both vectors get their final size before any column is bound: the library keeps pointers
        // to their elements and writes through them at each fetch, so a later resize would leave
        // those dangling.
        m_buffers.resize(size_t(n));
        m_lengths.assign(size_t(n), 0);
        for (int i = 0; i < n; ++i) {
            auto* col = static_cast<MdbColumn*>(g_ptr_array_index(m_table->columns, i));
            m_names << QString::fromUtf8(col->name);
            m_types.push_back(col->col_type);
            // One byte more than the bind size leaves room for the terminating zero.
            m_buffers[size_t(i)].assign(kBindSize + 1, '\0');
            // The library counts columns from 1.
            mdb_bind_column(m_table, i + 1, m_buffers[size_t(i)].data(), &m_lengths[size_t(i)]);
        }
    }
    ~MdbTable() override { mdb_free_tabledef(m_table); }

    QStringList FieldNames() const override { return m_names; }
    bool IsTextField(int index) const override
    {
        return index >= 0 && index < int(m_types.size())
               && (m_types[size_t(index)] == MDB_TEXT || m_types[size_t(index)] == MDB_MEMO);
    }

    // Fetches a row, then builds one value per column. Numbers and dates come from the raw bytes
    // in the page buffer, which avoids a round trip through formatted text; texts and booleans
    // come from the bound buffers. The page buffer is shared by the handle, so nothing may read
    // another page between the fetch and the decoding.
    bool Next(QList<OldValue>& values, QString* error) override
    {
        if (!mdb_fetch_row(m_table)) {
            // The definition names how many records there are: fewer means
            // the data pages could not be read.
            if (m_read < qint64(m_table->num_rows) && error)
                *error = u"%1개의 행 중 %2개만 읽을 수 있습니다."_s.arg(m_table->num_rows).arg(m_read);
            return false;
        }
        ++m_read;
        values.clear();
        for (int i = 0; i < int(m_types.size()); ++i) {
            auto* col = static_cast<MdbColumn*>(g_ptr_array_index(m_table->columns, i));
            const int type = m_types[size_t(i)];
            const char* text = m_buffers[size_t(i)].data();
            OldValue v;
            const int start = col->cur_value_start;
            const int len = col->cur_value_len;
            // Gives the field's bytes only if its length is exactly the type's size and it lies
            // inside the page buffer. A null field has length 0, so it yields nullptr and the
            // value keeps its initial kind, Null.
            auto raw = [&](int size) -> const uchar* {
                if (len != size || start < 0 || start + size > int(sizeof(m_mdb->pg_buf)))
                    return nullptr;
                return m_mdb->pg_buf + start;
            };
            switch (type) {
            case MDB_BOOL:
                v.kind = OldValue::Kind::Bool;
                // Jet keeps a Yes/No value in the row's null mask, not among the field bytes, so
                // the converted text is the source here. It never becomes Null.
                v.integer = (text[0] == '1' || text[0] == 'T' || text[0] == 't' || text[0] == '-') ? 1 : 0;
                break;
            case MDB_BYTE:
            case MDB_INT:
            case MDB_LONGINT: {
                const int size = type == MDB_BYTE ? 1 : type == MDB_INT ? 2 : 4;
                if (const uchar* p = raw(size)) {
                    v.kind = OldValue::Kind::Integer;
                    // A byte is unsigned: 0xc8 is 200, where ReadLe would give -56.
                    v.integer = type == MDB_BYTE ? qint64(p[0]) : ReadLe(p, size);
                }
                break;
            }
            case MDB_MONEY:
                if (const uchar* p = raw(8)) {
                    v.kind = OldValue::Kind::Currency;
                    // The stored integer is kept unscaled, so no rounding occurs: 12.5 is held as
                    // 125000.
                    v.integer = ReadLe(p, 8);
                }
                break;
            case MDB_FLOAT:
                if (const uchar* p = raw(4)) {
                    float f;
                    // Copied rather than cast, because a field's offset in the page need not be
                    // aligned for a float.
                    std::memcpy(&f, p, 4);
                    v.kind = OldValue::Kind::Float;
                    v.real = double(f);
                }
                break;
            case MDB_DOUBLE:
            case MDB_DATETIME:
                if (const uchar* p = raw(8)) {
                    double d;
                    std::memcpy(&d, p, 8);
                    v.kind = type == MDB_DOUBLE ? OldValue::Kind::Float : OldValue::Kind::Date;
                    v.real = d;
                }
                break;
            case MDB_TEXT:
            case MDB_MEMO:
                v.kind = OldValue::Kind::Text;
                v.text = QString::fromUtf8(text, int(qstrnlen(text, kBindSize)));
                // No stored bytes and no text count as Null. Stored bytes that convert to nothing
                // stay an empty Text.
                if (len == 0 && v.text.isEmpty())
                    v.kind = OldValue::Kind::Null;
                break;
            default:
                // Other types are not part of a ledger: an empty text, as an
                // unreadable value.
                v.kind = len ? OldValue::Kind::Text : OldValue::Kind::Null;
                break;
            }
            values.append(v);
        }
        return true;
    }

private:
    MdbHandle* m_mdb;
    MdbTableDef* m_table;
    QStringList m_names;
    std::vector<int> m_types;
    std::vector<std::vector<char>> m_buffers;
    std::vector<int> m_lengths;
    qint64 m_read = 0;
};

// The tables of a file as read, held in memory.
struct ReadTable {
    QString name;
    QStringList fields;
    QList<bool> textFields;
    QList<QList<OldValue>> rows;
    QString error;   // the records after the last row could not be read
    QString damage;  // the table cannot be read at all: why
};

// A cursor over one ReadTable, which it refers to without copying. Each instance starts at the
// first row, so a table can be opened again to read it afresh.
class MemoryTable : public OldTable {
public:
    explicit MemoryTable(const ReadTable& t) : m_t(t) {}
    QStringList FieldNames() const override { return m_t.fields; }
    // An index out of range gives false, as in MdbTable.
    bool IsTextField(int index) const override { return m_t.textFields.value(index); }
    bool Next(QList<OldValue>& values, QString* error) override
    {
        if (m_next < m_t.rows.size()) {
            values = m_t.rows[m_next++];
            return true;
        }
        // Rows that were read are delivered first and the error comes only after the last of them.
        // A damaged table has no rows, so its first call already fails with the damage text. After
        // a complete read error is set to an empty string.
        if (error)
            *error = m_t.error.isEmpty() ? m_t.damage : m_t.error;
        return false;
    }
    QString Damage() const override { return m_t.damage; }

private:
    const ReadTable& m_t;
    qsizetype m_next = 0;
};

class MemoryLedger : public OldLedger {
public:
    MemoryLedger(QList<ReadTable> tables, QString catalogDamage)
        : m_tables(std::move(tables)), m_catalogDamage(std::move(catalogDamage))
    {
    }
    std::unique_ptr<OldTable> OpenTable(const QString& name) override
    {
        // A readable table of the name first; then an entry of the name that
        // cannot be read.
        for (bool damaged : {false, true})
            for (const ReadTable& t : m_tables)
                if (t.damage.isEmpty() != damaged && t.name.compare(name, Qt::CaseInsensitive) == 0)
                    return std::make_unique<MemoryTable>(t);
        if (m_catalogDamage.isEmpty())
            return nullptr;
        ReadTable unknown;
        unknown.name = name;
        unknown.damage = m_catalogDamage;
        // A list, as MemoryTable keeps a reference to the element and a growing vector would move
        // it.
        m_unknown.push_back(unknown);
        return std::make_unique<MemoryTable>(m_unknown.back());
    }

    QStringList TableNames() const override
    {
        QStringList names;
        for (const ReadTable& t : m_tables)
            names << t.name;
        return names;
    }

private:
    QList<ReadTable> m_tables;
    QString m_catalogDamage;
    std::list<ReadTable> m_unknown;  // tables handed out stay where they are
};

// The field order must match operator>> below; all four members are written whatever the kind.
QDataStream& operator<<(QDataStream& s, const OldValue& v)
{
    return s << qint8(v.kind) << v.integer << v.real << v.text;
}
QDataStream& operator>>(QDataStream& s, OldValue& v)
{
    qint8 kind = 0;
    s >> kind >> v.integer >> v.real >> v.text;
    // An unknown kind marks the stream as corrupt. The status sticks, so the parent's loop notices
    // it before it takes the next tag.
    if (kind < 0 || kind > qint8(OldValue::Kind::Text))
        s.setStatus(QDataStream::ReadCorruptData);
    v.kind = OldValue::Kind(kind);
    return s;
}

// A pipe may accept only part of a block, so the rest is sent in further rounds. An interrupted
// call is repeated; a result of 0 counts as failure, which keeps the loop from spinning.
bool WriteAll(int fd, const QByteArray& bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

// The child's work: every table of the file, streamed to fd. A damaged file
// may bring the format library down; only the child goes with it.
// Every object of the catalog is looked at, not only the tables: a damaged
// entry must not make a table look absent. Besides the tables it streams an
// entry that cannot be read as a table (tag 4: its name and why) and, when
// the catalog has fewer rows than its definition counts, that (tag 5).
[[noreturn]] void ReadInChild(const QByteArray& path, int fd)
{
    MdbHandle* mdb = mdb_open(path.constData(), MDB_NOFLAGS);
    if (!mdb || !mdb_read_catalog(mdb, MDB_ANY))
        ::_exit(3);
    // Must come before any table is read, so that the library converts values up to the size of
    // MdbTable's buffers.
    mdb_set_bind_size(mdb, kBindSize);
    const auto unreadable = [fd](const QString& name, const QString& why) {
        QByteArray block;
        QDataStream(&block, QIODevice::WriteOnly) << qint8(4) << name << why;
        if (!WriteAll(fd, block))
            ::_exit(4);
    };
    // The catalog's own definition (always on page 2) counts its rows.
    {
        // A hand-made entry is enough to load the definition without going through the catalog
        // under test. If it counts 60 rows and the catalog yielded 57, tag 5 is sent.
        MdbCatalogEntry catalog{};
        catalog.mdb = mdb;
        catalog.object_type = MDB_TABLE;
        catalog.table_pg = 2;
        std::strcpy(catalog.object_name, "MSysObjects");
        MdbTableDef* def = mdb_read_table(&catalog);
        const guint counted = def ? def->num_rows : 0;
        if (def)
            mdb_free_tabledef(def);
        if (!def || mdb->num_catalog < counted) {
            QByteArray block;
            QDataStream(&block, QIODevice::WriteOnly)
                << qint8(5)
                << (def ? u"개체 목록(MSysObjects)의 항목 %1개 중 %2개만 읽을 수 있습니다."_s
                              .arg(counted)
                              .arg(mdb->num_catalog)
                        : u"개체 목록(MSysObjects)의 정의를 읽을 수 없습니다."_s);
            if (!WriteAll(fd, block))
                ::_exit(4);
        }
    }
    for (guint i = 0; i < mdb->num_catalog; ++i) {
        auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, i));
        const QString name = QString::fromUtf8(entry->object_name);
        // The system's own tables; their flags are not trusted for it, as a
        // damaged flag would hide a table of the ledger.
        if (name.startsWith(u"MSys"_s, Qt::CaseInsensitive))
            continue;
        if (entry->object_type != MDB_TABLE) {
            unreadable(name, u"개체 목록에 테이블이 아닌 개체(종류 %1)로 적혀 있습니다."_s.arg(entry->object_type));
            continue;
        }
        MdbTableDef* def = mdb_read_table(entry);
        if (!def) {
            unreadable(name, u"테이블 정의(%1쪽)를 읽을 수 없습니다."_s.arg(entry->table_pg));
            continue;
        }
        // The wrapper now owns def and frees it at the end of this round.
        MdbTable table(mdb, def);
        QByteArray block;
        QDataStream out(&block, QIODevice::WriteOnly);
        const QStringList fields = table.FieldNames();
        QList<bool> text;
        for (int k = 0; k < fields.size(); ++k)
            text << table.IsTextField(k);
        out << qint8(1) << QString::fromUtf8(entry->object_name) << fields << text;
        QList<OldValue> values;
        QString error;
        while (table.Next(values, &error)) {
            out << qint8(2) << qint32(values.size());
            for (const OldValue& v : values)
                out << v;
            // Flushing at about 1 MiB bounds the child's memory on a large table. The cut may fall
            // between any two rows, as the parent joins all blocks into one stream.
            if (block.size() > (1 << 20)) {
                if (!WriteAll(fd, block))
                    ::_exit(4);
                block.clear();
                // Clearing the array does not move the buffer's write position; without the seek
                // the next row would be written at the old offset, behind a gap.
                out.device()->seek(0);
            }
        }
        // Sent even when error is empty; it closes the table's rows.
        out << qint8(3) << error;
        if (!WriteAll(fd, block))
            ::_exit(4);
    }
    QByteArray end;
    QDataStream(&end, QIODevice::WriteOnly) << qint8(0);
    ::_exit(WriteAll(fd, end) ? 0 : 4);
}

// Created on first use and empty until a test sets it.
OldLedgerOpener& Seam()
{
    static OldLedgerOpener opener;
    return opener;
}

} // namespace

QString DescribeOpenFailure(OpenFailure f)
{
    switch (f) {
    case OpenFailure::None: return QString();
    case OpenFailure::Missing: return u"파일이 없거나 읽을 수 없습니다."_s;
    case OpenFailure::NotJet: return u"MS Access(Jet) 데이타베이스 파일이 아닙니다."_s;
    case OpenFailure::WrongPassword: return u"데이타베이스 비밀번호가 맞지 않습니다."_s;
    case OpenFailure::Unreadable: return u"데이타베이스 파일이 손상되어 읽을 수 없습니다."_s;
    }
    return QString();
}

// Checks the signature and version, then unmasks the header block to get the code page and
// password. The header argument may be null and is written only on success.
OpenFailure ReadJetHeader(const QString& path, JetHeader* header)
{
    QFile f(path);
    if (!QFileInfo(path).isFile() || !f.open(QIODevice::ReadOnly))
        return OpenFailure::Missing;
    const QByteArray page = f.read(2048);
    // 0x98 is 0x18 + 128, the end of the longer masked block, so the reads below stay inside the
    // page.
    if (page.size() < 0x98 || page.at(0) != 0 || page.mid(4, 15) != QByteArrayLiteral("Standard Jet DB"))
        return OpenFailure::NotJet;
    JetHeader h;
    h.jetVersion = uchar(page.at(0x14));
    if (h.jetVersion != 0 && h.jetVersion != 1)
        return OpenFailure::NotJet;
    QByteArray block = page.mid(0x18, h.jetVersion == 0 ? 126 : 128);
    UnmaskHeader(reinterpret_cast<uchar*>(block.data()), int(block.size()));
    // Takes offsets as counted in the file: 0x3c becomes index 36 of the block.
    auto at = [&](int offset) { return reinterpret_cast<const uchar*>(block.constData()) + (offset - 0x18); };
    // The mask undoes ReadLe's sign extension for code pages of 32768 and above.
    h.codePage = int(ReadLe(at(0x3c), 2) & 0xffff);
    if (h.jetVersion == 0) {
        QByteArray pw(reinterpret_cast<const char*>(at(0x42)), 20);
        // A shorter password is padded with zeros, which must not take part in the comparison.
        pw.truncate(int(qstrnlen(pw.constData(), 20)));
        // In the file's code page (CP949 on the Korean systems of the time).
        QStringDecoder decode(CodecName(h.codePage).constData());
        // Where Qt has no decoder for the code page, Latin-1 still gets an ASCII password right.
        h.password = decode.isValid() ? decode.decode(pw) : QString::fromLatin1(pw);
    } else {
        double created;
        std::memcpy(&created, at(0x72), 8);
        // The range check keeps the cast to qint32 defined; a creation date that fails it gives
        // mask 0, which leaves the characters as they are.
        const qint32 maskValue = std::isfinite(created) && std::fabs(created) < 2.0e9 ? qint32(std::floor(created)) : 0;
        QString pw;
        for (int i = 0; i < 20; ++i) {
            // The mask's four bytes repeat over the 40 password bytes. A creation value of 37257.5
            // gives 37257 = 0x9189, bytes 89 91 00 00: characters 0, 2, 4 are XORed with 0x9189
            // and the odd ones with 0, so a leading A (0x0041) is stored as 0x91c8.
            const uchar lo = at(0x42)[2 * i] ^ uchar((quint32(maskValue) >> (8 * ((2 * i) % 4))) & 0xff);
            const uchar hi = at(0x42)[2 * i + 1] ^ uchar((quint32(maskValue) >> (8 * ((2 * i + 1) % 4))) & 0xff);
            const ushort u = ushort(lo | (hi << 8));
            if (u == 0)
                break;
            pw.append(QChar(u));
        }
        h.password = pw;
    }
    if (header)
        *header = h;
    return OpenFailure::None;
}

std::unique_ptr<OldLedger> OpenOldLedger(const QString& path, const QString& password, OpenFailure* failure)
{
    auto fail = [&](OpenFailure f) {
        if (failure)
            *failure = f;
        return nullptr;
    };
    JetHeader h;
    const OpenFailure hf = ReadJetHeader(path, &h);
    if (hf != OpenFailure::None)
        return fail(hf);
    // Checked before the fork, so a wrong password costs no read of the tables.
    if (!h.password.isEmpty() && h.password != password)
        return fail(OpenFailure::WrongPassword);
    if (h.jetVersion == 0)
        setenv("MDB_JET3_CHARSET", CodecName(h.codePage).constData(), 1);

    int fds[2];
    if (::pipe(fds) != 0)
        return fail(OpenFailure::Unreadable);
    const QByteArray nativePath = QFile::encodeName(path);
    // Output still waiting in stdio buffers would otherwise be copied into the child along with
    // them.
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return fail(OpenFailure::Unreadable);
    }
    if (child == 0) {
        ::close(fds[0]);
        // The format library's complaints about a damaged file are not ours
        // to print.
        const int devnull = ::open("/dev/null", O_WRONLY);
        if (devnull >= 0)
            ::dup2(devnull, 2);
        ReadInChild(nativePath, fds[1]);
    }
    ::close(fds[1]);
    // The parent's write end is closed by now; while it stayed open, read would never report the
    // end. The pipe must be drained before waitpid, since a child blocked on a full pipe would
    // never exit.
    QByteArray data;
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fds[0], buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        data.append(buf, n);
    }
    ::close(fds[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // A child killed by a signal fails the first test, one that gave up with 3 or 4 the second.
    // Rows already received are dropped in both cases.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return fail(OpenFailure::Unreadable);

    QList<ReadTable> tables;
    QString catalogDamage;
    QDataStream in(data);
    for (;;) {
        qint8 tag = -1;
        in >> tag;
        // Stream errors stick, so a block cut short or a corrupt value in the previous round is
        // caught here, as is a stream that ends without tag 0.
        if (in.status() != QDataStream::Ok)
            return fail(OpenFailure::Unreadable);
        if (tag == 0)
            break;
        if (tag == 1) {
            ReadTable t;
            in >> t.name >> t.fields >> t.textFields;
            tables.append(t);
        } else if (tag == 2 && !tables.isEmpty() && tables.last().damage.isEmpty()) {
            qint32 count = 0;
            in >> count;
            // Bounds the allocation below when the count is corrupt.
            if (count < 0 || count > 4096)
                return fail(OpenFailure::Unreadable);
            QList<OldValue> row(count);
            for (OldValue& v : row)
                in >> v;
            tables.last().rows.append(row);
        } else if (tag == 3 && !tables.isEmpty()) {
            in >> tables.last().error;
        } else if (tag == 4) {
            ReadTable t;
            in >> t.name >> t.damage;
            // An empty reason would make the entry pass for a readable table without rows.
            if (t.damage.isEmpty())
                return fail(OpenFailure::Unreadable);
            tables.append(t);
        } else if (tag == 5) {
            in >> catalogDamage;
        } else {
            return fail(OpenFailure::Unreadable);
        }
    }
    if (failure)
        *failure = OpenFailure::None;
    return std::make_unique<MemoryLedger>(std::move(tables), catalogDamage);
}

void SetOldLedgerOpenerForTesting(OldLedgerOpener opener) { Seam() = std::move(opener); }

std::unique_ptr<OldLedger> OpenOldLedgerThroughSeam(const QString& path, const QString& password, OpenFailure* failure)
{
    // A set opener replaces OpenOldLedger entirely, header and password checks included.
    if (Seam())
        return Seam()(path, password, failure);
    return OpenOldLedger(path, password, failure);
}

} // namespace migration
