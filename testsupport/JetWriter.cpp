/*
 * Builds a Jet 4 database image in memory as a list of 4096-byte pages and joins them into one
 * byte array, which can then be saved to a file. Build reserves the fixed pages and one definition
 * page per table, then writes the rows, the definitions, the usage maps and last the header. Rows,
 * memo values and usage maps all reach their pages through PlaceRow, which opens pages as needed.
 * Oversized content is thrown as an exception deep inside and becomes an empty result plus an
 * error text at the public functions. The end of the code supplies a ready set of empty tables to
 * fill.
 */
#include "testsupport/JetWriter.h"

#include <QFile>

#include <cmath>
#include <cstring>
#include <stdexcept>

using namespace Qt::Literals::StringLiterals;

namespace jetfixture {

namespace {

// A page's place in the file is its number times this size, so each page buffer must keep exactly
// this length.
constexpr int kPage = 4096;
constexpr int kDataHeader = 14;  // type, 1, free space, tdef page, 4 unknown, row count

// The Put functions store little-endian over existing bytes, so the buffer must already reach past
// the value: 0x0409 becomes 09 04. The Append functions grow the buffer instead.
void Put16(QByteArray& b, int at, quint32 v)
{
    b[at] = char(v & 0xff);
    b[at + 1] = char((v >> 8) & 0xff);
}
void Put32(QByteArray& b, int at, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = char((v >> (8 * i)) & 0xff);
}
void Put64(QByteArray& b, int at, quint64 v)
{
    for (int i = 0; i < 8; ++i)
        b[at + i] = char((v >> (8 * i)) & 0xff);
}
void Append16(QByteArray& b, quint32 v)
{
    b.append(char(v & 0xff));
    b.append(char((v >> 8) & 0xff));
}
void Append32(QByteArray& b, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        b.append(char((v >> (8 * i)) & 0xff));
}

// Two bytes per UTF-16 unit, low byte first; a character outside the basic plane takes two units
// and so four bytes.
QByteArray Ucs2(const QString& s)
{
    QByteArray out;
    for (QChar c : s)
        Append16(out, c.unicode());
    return out;
}

// Jet4 compressed unicode: 0xff 0xfe, then runs of one-byte characters
// (high byte 0) and two-byte characters separated by a 0 byte. Used only when
// shorter, and never for a text with a character whose low byte is 0 (it
// would read as a switch).
QByteArray EncodeText(const QString& s, bool compress)
{
    const QByteArray plain = Ucs2(s);
    if (!compress || s.isEmpty())
        return plain;
    QByteArray out("\xff\xfe", 2);
    // Runs start out narrow, so a text whose first character is wide pays for a switch byte
    // straight after the prefix.
    bool narrow = true;
    for (QChar c : s) {
        const ushort u = c.unicode();
        if ((u & 0xff) == 0)
            return plain;
        const bool fits = u < 0x100;
        if (fits != narrow) {
            out.append('\0');
            narrow = fits;
        }
        if (narrow)
            out.append(char(u));
        else
            Append16(out, u);
    }
    // The two-byte prefix has to pay for itself: "ab" needs 4 bytes either way and stays plain,
    // while "abc" takes 5 bytes instead of 6 and is compressed.
    return out.size() < plain.size() ? out : plain;
}

double OleDate(const QDateTime& dt)
{
    static const QDateTime epoch(QDate(1899, 12, 30), QTime(0, 0));
    const qint64 ms = epoch.msecsTo(QDateTime(dt.date(), dt.time()));
    // Rounding down keeps the time part positive on both sides of the epoch. 1900-01-01 12:00
    // gives day 2 and 0.5, so 2.5; 1899-12-29 06:00 gives day -1 and 0.25, stored as -1.25.
    const double days = std::floor(double(ms) / 86400000.0);
    const double frac = double(ms - qint64(days) * 86400000) / 86400000.0;
    // Dates before the epoch store the day negative and the time positive.
    return days >= 0 ? days + frac : days - frac;
}

quint64 DoubleBits(double d)
{
    quint64 u;
    std::memcpy(&u, &d, 8);
    return u;
}

// YesNo counts as fixed although it takes no bytes there; its value lives in the row's bit mask.
bool IsFixed(Type t) { return t != Type::Text && t != Type::Memo; }
int FixedSize(Type t)
{
    switch (t) {
    case Type::YesNo: return 0;
    case Type::Integer: return 2;
    case Type::Long: return 4;
    default: return 8;
    }
}
int TypeCode(Type t)
{
    switch (t) {
    case Type::YesNo: return 0x01;
    case Type::Integer: return 0x03;
    case Type::Long: return 0x04;
    case Type::Currency: return 0x05;
    case Type::Double: return 0x07;
    case Type::DateTime: return 0x08;
    case Type::Text: return 0x0a;
    case Type::Memo: return 0x0c;
    }
    return 0x04;
}

struct Layout {
    QList<int> fixedOffset;  // per column, -1 for var
    QList<int> varIndex;     // per column, -1 for fixed
    int fixedSize = 0;
    int varCount = 0;
};

// Fixed columns get byte offsets and the others get running numbers, both in column order. Long,
// YesNo, Text, Double give offsets 0, 4, -1, 4 and variable indexes -1, -1, 0, -1, with fixedSize
// 12 and varCount 1. The YesNo shares its offset with the Double because it adds no bytes.
Layout LayoutOf(const QList<Column>& cols)
{
    Layout l;
    for (const Column& c : cols) {
        if (IsFixed(c.type)) {
            l.fixedOffset.append(l.fixedSize);
            l.varIndex.append(-1);
            l.fixedSize += FixedSize(c.type);
        } else {
            l.fixedOffset.append(-1);
            l.varIndex.append(l.varCount++);
        }
    }
    return l;
}

// Holds the state of a single build. Pages, pending maps and the open LVAL page pile up and are
// not reset, so each image needs a new Writer.
class Writer {
public:
    explicit Writer(const Options& o) : m_opt(o) {}

    QByteArray Build(const QList<Table>& tables);

private:
    // Appending can move the list's storage, so a reference into m_pages must not be held across
    // this call or across PlaceRow, EncodeRow or MemoField, which may reach it.
    int NewPage(char type)
    {
        QByteArray p(kPage, '\0');
        p[0] = type;
        p[1] = 1;
        m_pages.append(p);
        return int(m_pages.size()) - 1;
    }
    // Places a row on the current data page of a table, opening a new page
    // when it does not fit; returns (page << 8) | row.
    quint32 PlaceRow(int& page, quint32 tdef, const QByteArray& row, QList<int>* pages);
    QByteArray EncodeRow(const Table& t, const Layout& l, const QVariantList& values, int tdefPage,
                         QList<int>* lvalPages);
    QByteArray MemoField(const QString& text, bool inlineFits, QList<int>* lvalPages);
    void WriteTable(const Table& t, int tdefPage, bool system);
    QByteArray MapRow(const QList<int>& pages) const;

    Options m_opt;
    // The index is the page number that goes into the file's pointers, so pages are only ever
    // added at the end.
    QList<QByteArray> m_pages;
    // Remembers which data pages a table used until Build writes the usage maps and fills in the
    // definition's pointers to them.
    struct Pending {
        int tdefPage;
        QList<int> pages;
    };
    QList<Pending> m_maps;
    // The LVAL page still being filled, shared by the memos of all tables; -1 until the first memo
    // that is not inline.
    int m_lvalPage = -1;
};

quint32 Writer::PlaceRow(int& page, quint32 tdef, const QByteArray& row, QList<int>* pages)
{
    // Row offsets grow upward from byte 14 while row bytes grow downward from the page's end. The
    // last row's offset is therefore the lowest used byte, and the gap between the two is what is
    // free.
    auto freeSpace = [&](int p) {
        const QByteArray& b = m_pages[p];
        const int n = uchar(b[12]) | (uchar(b[13]) << 8);
        const int lowest = n ? (uchar(b[kDataHeader + 2 * (n - 1)]) | (uchar(b[kDataHeader + 2 * (n - 1) + 1]) << 8)) : kPage;
        return lowest - (kDataHeader + 2 * n);
    };
    // Each row also costs a two-byte offset entry, so the longest row an empty page takes is 4080
    // bytes. Rows are not split over pages.
    if (row.size() + 2 > kPage - kDataHeader)
        throw std::runtime_error("row longer than a page");
    if (page < 0 || freeSpace(page) < row.size() + 2) {
        page = NewPage(0x01);
        QByteArray& b = m_pages[page];
        if (tdef == 0xffffffffu)
            std::memcpy(b.data() + 4, "LVAL", 4);
        else
            Put32(b, 4, tdef);
        if (pages)
            pages->append(page);
    }
    QByteArray& b = m_pages[page];
    const int n = uchar(b[12]) | (uchar(b[13]) << 8);
    const int lowest = n ? (uchar(b[kDataHeader + 2 * (n - 1)]) | (uchar(b[kDataHeader + 2 * (n - 1) + 1]) << 8)) : kPage;
    // A first row of 100 bytes starts at 3996, its offset goes to byte 14, the count becomes 1 and
    // the free space 3980; a second such row starts at 3896.
    const int start = lowest - int(row.size());
    std::memcpy(b.data() + start, row.constData(), row.size());
    Put16(b, kDataHeader + 2 * n, quint32(start));
    Put16(b, 12, quint32(n + 1));
    Put16(b, 2, quint32(start - (kDataHeader + 2 * (n + 1))));
    return (quint32(page) << 8) | quint32(n);
}

// A 12-byte head whose first three bytes hold the length. The fourth byte is overwritten with the
// storage flag: 0x80 when the data follows directly, 0x40 when bytes 4 to 7 point to a row on an
// LVAL page.
QByteArray Writer::MemoField(const QString& text, bool inlineFits, QList<int>* lvalPages)
{
    const QByteArray data = EncodeText(text, m_opt.compressText);
    QByteArray f(12, '\0');
    Put32(f, 0, quint32(data.size()));
    if (inlineFits) {
        f[3] = char(0x80);
        return f + data;
    }
    f[3] = char(0x40);
    Put32(f, 4, PlaceRow(m_lvalPage, 0xffffffffu, data, lvalPages));
    return f;
}

// Column count, fixed area, variable data, end offset, start offsets in reverse, their count, then
// the mask. A Long 5 and a Text "abc" with compression give 02 00, 05 00 00 00, ff fe 61 62 63, 0b
// 00, 06 00, 01 00, 03. Offsets count from the row's first byte.
QByteArray Writer::EncodeRow(const Table& t, const Layout& l, const QVariantList& values, int /*tdefPage*/,
                             QList<int>* lvalPages)
{
    const int n = int(t.columns.size());
    QByteArray fixed(l.fixedSize, '\0');
    QByteArray mask((n + 7) / 8, '\0');
    QList<QByteArray> vars(l.varCount);
    // Room left for variable data, less 64 bytes of slack for the row's own counts and offsets.
    // Text and memo fields reduce it in column order, so a memo is judged by what the columns
    // before it have used.
    int inlineBudget = kPage - kDataHeader - 64 - l.fixedSize - 4 * l.varCount - int(mask.size());
    for (int i = 0; i < n; ++i) {
        const Column& c = t.columns[i];
        const QVariant v = i < values.size() ? values[i] : QVariant();
        const bool isNull = !v.isValid() || v.isNull();
        // For YesNo the mask bit is the value itself, so NULL and false are stored alike. For the
        // other types a set bit means not NULL, and a NULL leaves zero bytes or an empty variable
        // field.
        if (c.type == Type::YesNo) {
            if (!isNull && v.toBool())
                mask[i / 8] = char(uchar(mask[i / 8]) | (1 << (i % 8)));
            continue;
        }
        if (isNull)
            continue;
        mask[i / 8] = char(uchar(mask[i / 8]) | (1 << (i % 8)));
        const int at = l.fixedOffset[i];
        switch (c.type) {
        case Type::Integer: Put16(fixed, at, quint32(qint16(v.toInt()))); break;
        case Type::Long: Put32(fixed, at, quint32(qint32(v.toLongLong()))); break;
        // Stored as a whole number of ten-thousandths: 12.34 becomes 123400.
        case Type::Currency: Put64(fixed, at, quint64(qint64(std::llround(v.toDouble() * 10000.0)))); break;
        case Type::Double: Put64(fixed, at, DoubleBits(v.toDouble())); break;
        case Type::DateTime: Put64(fixed, at, DoubleBits(OleDate(v.toDateTime()))); break;
        case Type::Text: {
            const QString s = v.toString().left(c.textLength);
            vars[l.varIndex[i]] = EncodeText(s, m_opt.compressText);
            inlineBudget -= int(vars[l.varIndex[i]].size());
            break;
        }
        case Type::Memo: {
            const QByteArray data = EncodeText(v.toString(), m_opt.compressText);
            // Beyond 1024 encoded bytes a memo moves to an LVAL page even when the row has room.
            // The encoding here only measures it; MemoField encodes the text again.
            const bool fits = data.size() + 12 <= inlineBudget && data.size() <= 1024;
            vars[l.varIndex[i]] = MemoField(v.toString(), fits, lvalPages);
            inlineBudget -= int(vars[l.varIndex[i]].size());
            break;
        }
        default: break;
        }
    }
    QByteArray row;
    Append16(row, quint32(n));
    row += fixed;
    QList<int> offsets;
    for (const QByteArray& v : vars) {
        offsets.append(int(row.size()));
        row += v;
    }
    Append16(row, quint32(row.size()));  // end of the variable data
    for (int i = int(offsets.size()) - 1; i >= 0; --i)
        Append16(row, quint32(offsets[i]));
    Append16(row, quint32(offsets.size()));
    row += mask;
    return row;
}

// A zero byte, the lowest page number, then one bit per page from there on. Pages 10, 12 and 19
// give start 10 and the bytes 05 02: bits 0 and 2, then bit 9. An empty list gives start 0 and one
// zero byte.
QByteArray Writer::MapRow(const QList<int>& pages) const
{
    int first = pages.isEmpty() ? 0 : pages.first();
    int last = first;
    for (int p : pages) {
        first = qMin(first, p);
        last = qMax(last, p);
    }
    QByteArray row(5 + qMax(1, (last - first) / 8 + 1), '\0');
    row[0] = 0;
    Put32(row, 1, quint32(first));
    for (int p : pages)
        row[5 + (p - first) / 8] = char(uchar(row[5 + (p - first) / 8]) | (1 << ((p - first) % 8)));
    return row;
}

void Writer::WriteTable(const Table& t, int tdefPage, bool system)
{
    const Layout l = LayoutOf(t.columns);
    QList<int> pages;
    int page = -1;
    for (const QVariantList& values : t.rows) {
        const QByteArray row = EncodeRow(t, l, values, tdefPage, nullptr);
        PlaceRow(page, quint32(tdefPage), row, &pages);
    }
    m_maps.append({tdefPage, pages});

    // Taken only after the rows are placed, since new pages may have moved the list's storage.
    QByteArray& d = m_pages[tdefPage];
    QByteArray def(63, '\0');
    def[0] = 0x02;
    def[1] = 0x01;
    Put32(def, 16, quint32(t.rows.size()));
    def[40] = char(system ? 0x53 : 0x4e);
    Put16(def, 41, quint32(t.columns.size()));
    Put16(def, 43, quint32(l.varCount));
    Put16(def, 45, quint32(t.columns.size()));
    for (int i = 0; i < t.columns.size(); ++i) {
        const Column& c = t.columns[i];
        QByteArray e(25, '\0');
        e[0] = char(TypeCode(c.type));
        Put16(e, 5, quint32(i));
        // The layout's -1 markers are written as 0 here and in the offset below; the fixed flag in
        // byte 15 tells which of the two fields counts.
        Put16(e, 7, quint32(qMax(0, l.varIndex[i])));
        Put16(e, 9, quint32(i));
        if (c.type == Type::Text || c.type == Type::Memo) {
            Put16(e, 11, 0x0409);
            // Must agree with how EncodeText was called for the rows; both follow the same option.
            e[16] = m_opt.compressText ? 0x01 : 0x00;
        }
        e[15] = char((IsFixed(c.type) ? 0x01 : 0x00) | 0x02);
        Put16(e, 21, quint32(qMax(0, l.fixedOffset[i])));
        // Text length is given in bytes at two per character, whether or not values are
        // compressed: 100 characters give 200.
        Put16(e, 23, quint32(c.type == Type::Text ? 2 * c.textLength : FixedSize(c.type)));
        def += e;
    }
    for (const Column& c : t.columns) {
        const QByteArray name = Ucs2(c.name);
        Append16(def, quint32(name.size()));
        def += name;
    }
    Append16(def, 0xffff);
    if (def.size() > kPage)
        throw std::runtime_error("table definition longer than a page");
    Put32(def, 8, quint32(def.size() - 8));
    Put16(def, 2, quint32(kPage - def.size() - 8));
    std::memcpy(d.data(), def.constData(), def.size());
}

// RC4 as the header's masking uses it.
void Rc4(const uchar* key, int keyLen, uchar* data, int len)
{
    uchar s[256];
    for (int i = 0; i < 256; ++i)
        s[i] = uchar(i);
    uchar j = 0;
    for (int i = 0; i < 256; ++i) {
        j = uchar(j + s[i] + key[i % keyLen]);
        std::swap(s[i], s[j]);
    }
    // The key stream is XORed over the data in place, so a second run with the same key restores
    // the original bytes.
    uchar x = 0, y = 0;
    for (int k = 0; k < len; ++k) {
        x = uchar(x + 1);
        y = uchar(y + s[x]);
        std::swap(s[x], s[y]);
        data[k] ^= s[uchar(s[x] + s[y])];
    }
}

QByteArray Writer::Build(const QList<Table>& tables)
{
    // The page numbers follow from the order of these calls. Definition pages are reserved before
    // any row is written because data pages and catalog rows refer to them by number; the first
    // table gets page 3.
    NewPage(0x00);  // 0: header
    NewPage(0x05);  // 1: global usage map (not read by readers)
    NewPage(0x02);  // 2: the catalog's table definition
    QList<int> tdefs;
    for (int i = 0; i < tables.size(); ++i)
        tdefs.append(NewPage(0x02));

    Table catalog;
    catalog.name = u"MSysObjects"_s;
    catalog.columns = {{u"Id"_s, Type::Long},
                       {u"ParentId"_s, Type::Long},
                       {u"Name"_s, Type::Text, 255},
                       {u"Type"_s, Type::Integer},
                       {u"Flags"_s, Type::Long},
                       {u"LvProp"_s, Type::Memo}};
    // The catalog lists itself first, and each Id is the page of that table's definition. The
    // flags value exceeds a signed 32-bit integer, so it travels as qint64 and EncodeRow keeps its
    // low 32 bits.
    catalog.rows.append({2, 0x0f000001, u"MSysObjects"_s, 1, qint64(0x80000002), QVariant()});
    for (int i = 0; i < tables.size(); ++i)
        catalog.rows.append({tdefs[i], 0x0f000001, tables[i].name, 1, 0, QVariant()});
    for (int i = 0; i < tables.size(); ++i)
        WriteTable(tables[i], tdefs[i], false);
    WriteTable(catalog, 2, true);

    // Memo values on LVAL pages were placed while encoding rows; usage maps
    // go on their own data pages, and each table definition points at its two.
    int mapPage = -1;
    // The second map is empty: no page is reported as having free space. Bytes 55 and 59 lie in
    // the definition's head, which WriteTable left zero and has already copied, so this must come
    // after it.
    for (const Pending& p : m_maps) {
        const quint32 used = PlaceRow(mapPage, 0, MapRow(p.pages), nullptr);
        const quint32 free = PlaceRow(mapPage, 0, MapRow({}), nullptr);
        Put32(m_pages[p.tdefPage], 55, used);
        Put32(m_pages[p.tdefPage], 59, free);
    }

    QByteArray& h = m_pages[0];
    h[0] = 0x00;
    h[1] = 0x01;
    // Sixteen bytes take in the terminating zero after the 15 characters.
    std::memcpy(h.data() + 4, "Standard Jet DB", 16);
    h[0x14] = 0x01;
    Put16(h, 0x3c, 1252);
    Put32(h, 0x3e, 0);  // no page encryption
    Put16(h, 0x6e, 0x0409);
    const double created = OleDate(m_opt.created);
    Put64(h, 0x72, DoubleBits(created));
    QByteArray pw = Ucs2(m_opt.password.left(20));
    pw.append(QByteArray(40 - pw.size(), '\0'));
    // The password is masked with the whole day number of the creation date stored above, so a
    // reader can derive the mask from the header. The default date is day 39886, which gives the
    // mask ce 9b 00 00, repeated over all 40 bytes including the padding.
    const qint32 maskValue = qint32(std::floor(created));
    uchar mask[4];
    for (int i = 0; i < 4; ++i)
        mask[i] = uchar((quint32(maskValue) >> (8 * i)) & 0xff);
    for (int i = 0; i < 40; ++i)
        h[0x42 + i] = char(uchar(pw[i]) ^ mask[i % 4]);
    const uchar key[4] = {0xc7, 0xda, 0x39, 0x6b};
    // Masks bytes 0x18 to 0x97 and has to be the last header step: the password, the date and the
    // other fields from 0x3c on lie inside that range and would stay unmasked if written later.
    Rc4(key, 4, reinterpret_cast<uchar*>(h.data()) + 0x18, 128);

    QByteArray out;
    out.reserve(m_pages.size() * kPage);
    for (const QByteArray& p : m_pages)
        out += p;
    return out;
}

} // namespace

// An empty array can only mean failure, because even with no tables the image has five pages: the
// three fixed ones, the catalog's rows and the usage maps. The error text is left alone on
// success.
QByteArray WriteJet4(const QList<Table>& tables, const Options& options, QString* error)
{
    try {
        Writer w(options);
        return w.Build(tables);
    } catch (const std::exception& e) {
        if (error)
            *error = QString::fromUtf8(e.what());
        return {};
    }
}

bool WriteJet4File(const QString& path, const QList<Table>& tables, const Options& options, QString* error)
{
    const QByteArray bytes = WriteJet4(tables, options, error);
    if (bytes.isEmpty())
        return false;
    // The file is opened only once the image is complete, so a failed build leaves an existing
    // file as it was. A failed write comes after truncation and may leave a partial file.
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size()) {
        if (error)
            *error = f.errorString();
        return false;
    }
    return true;
}

QList<Table> FirstGenerationTables()
{
    using T = Type;
    auto t = [](const char* name, QList<Column> cols) { return Table{QString::fromLatin1(name), cols, {}}; };
    // The length matters for Text columns only; the other types ignore the default of 255.
    auto c = [](const char* name, T type, int len = 255) { return Column{QString::fromLatin1(name), type, len}; };
    return {
        t("t_version", {c("pkey", T::Long), c("name", T::Text, 100)}),
        t("t_item", {c("it_key", T::Long), c("it_highkey", T::Long), c("it_isincome", T::Long),
                     c("it_order", T::Long), c("it_flag", T::Long), c("it_name", T::Text, 100)}),
        t("t_acctype", {c("at_key", T::Long), c("at_name", T::Text, 50), c("at_type", T::Long),
                        c("at_order", T::Long)}),
        t("t_account", {c("a_key", T::Long), c("a_kind", T::Long), c("a_name", T::Text, 50),
                        c("a_number", T::Text, 50), c("a_money", T::Double), c("a_valuemoney", T::Double),
                        c("a_rate", T::Text, 10), c("a_month", T::Text, 10), c("a_outday", T::Text, 15),
                        c("a_money_month", T::Double), c("a_money_plus", T::Double), c("a_transday", T::Long),
                        c("a_memo", T::Text, 255)}),
        t("t_transfer", {c("t_key", T::Long), c("t_date", T::DateTime), c("t_low", T::Long),
                         c("t_memo", T::Text, 255), c("t_from", T::Long), c("t_to", T::Long),
                         c("t_money", T::Double), c("t_type", T::Long), c("t_ttype", T::Long),
                         c("t_halbu", T::Long), c("t_halburate", T::Text, 10), c("t_fee", T::Currency),
                         c("t_card", T::YesNo)}),
        t("t_inputs", {c("i_key", T::Long), c("i_datas", T::Text, 255), c("i_type", T::Long), c("i_order", T::Long)}),
        t("t_buget", {c("pkey", T::Long), c("yearmonth", T::Long), c("item", T::Long), c("bmoney", T::Double),
                      c("flag1", T::Long), c("flag2", T::Text, 100)}),
        t("t_buget_memo", {c("yearmonth", T::Long), c("bmemo", T::Memo)}),
        t("t_dayinfo", {c("pkey", T::Long), c("tmonth", T::Long), c("tday", T::Long), c("isholi", T::YesNo),
                        c("islunar", T::YesNo), c("name", T::Text, 255)}),
        t("t_memo", {c("pkey", T::Long), c("tdate", T::DateTime), c("title", T::Text, 255), c("tmemo", T::Memo)}),
        t("t_auto", {c("a_key", T::Long), c("a_mode", T::Long), c("a_type", T::Long), c("a_datas", T::Text, 255),
                     c("a_x", T::Long), c("a_y", T::Long), c("a_next", T::DateTime), c("a_count", T::Long),
                     c("a_hori", T::Long), c("a_halbukey", T::Long), c("a_a1", T::Long), c("a_a2", T::Long),
                     c("a_s1", T::Text, 255), c("a_s2", T::Text, 255), c("a_order", T::Long)}),
    };
}

// Builds the whole set anew and returns a copy, so a caller can add rows without affecting later
// calls. The name must match exactly, including case.
Table FirstGenerationTable(const QString& name)
{
    for (const Table& t : FirstGenerationTables())
        if (t.name == name)
            return t;
    // The assertion stops debug builds only; where Qt's assertions are compiled out, an unknown
    // name yields a table without name or columns.
    Q_ASSERT_X(false, "FirstGenerationTable", "unknown table");
    return {};
}

} // namespace jetfixture
