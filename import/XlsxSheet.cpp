// .xlsx: a zip of XML parts. The first sheet is the workbook's first
// <sheet>, found through the package's and the workbook's relationships; the
// sheet is streamed (inflated and parsed a block at a time), so a large sheet
// costs no more memory than its rows read so far, and so is the shared
// string table beside it, as far as those rows need it. Each part's inflated
// size is counted as it is read, never taken from the archive's directory
// alone.

#include "import/SheetSource.h"
#include "import/TextStore.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QIODevice>
#include <QVector>
#include <QXmlStreamReader>
#include <zip.h>

#include <cstring>

using namespace Qt::Literals::StringLiterals;

namespace sorami::importer {

namespace {

// What reading one package has cost so far, shared by every part read from
// it, against what it may cost: a fixed allowance and more for each row the
// sheet has given.
struct Budget {
    qint64 bytes = 0;    // inflated bytes of every part
    qint64 elements = 0; // XML elements of every part
    qint64 rows = 0;     // sheet rows given
    qint64 chars = 0;    // texts of the cells given

    bool WithinWork() const
    {
        return bytes <= kBaseBytes + rows * kBytesPerRow && elements <= kBaseElements + rows * kElementsPerRow;
    }
};

// Follows the markup of a part a byte at a time as it is inflated, so that
// no single token (a tag, a run of text, a comment, a CDATA section, a
// processing instruction) grows past kMaxXmlToken before the XML reader,
// which holds each token whole, would have all of it; a document type
// declaration is refused at its first bytes.
class TokenScanner {
public:
    // False with the reason when the bytes break a bound.
    bool Feed(const char* p, qint64 n, QString& reason)
    {
        for (qint64 i = 0; i < n;) {
            if (m_state == Text) {
                const void* lt = std::memchr(p + i, '<', size_t(n - i));
                const qint64 stop = lt ? static_cast<const char*>(lt) - p : n;
                m_run += stop - i;
                if (m_run > kMaxXmlToken)
                    return Fail(ReasonTokenTooLong(), reason);
                i = stop;
                if (lt) {
                    m_state = Open;
                    m_run = 1;
                    ++i;
                }
                continue;
            }
            const char c = p[i++];
            if (++m_run > kMaxXmlToken)
                return Fail(ReasonTokenTooLong(), reason);
            switch (m_state) {
            case Open:
                if (c == '!') {
                    m_state = Bang;
                    m_matched = 0;
                } else if (c == '?') {
                    m_state = Instruction;
                    m_tail = 0;
                } else {
                    m_state = c == '>' ? Text : Tag;
                    if (m_state == Text)
                        m_run = 0;
                }
                break;
            case Bang: {
                // "<!--" opens a comment, "<![CDATA[" a section; anything
                // else after "<!" declares a document type.
                if (m_matched == 0)
                    m_cdata = c == '[';
                const char* want = m_cdata ? "[CDATA[" : "--";
                if (c != want[m_matched])
                    return Fail(ReasonDtd(), reason);
                if (want[++m_matched] == 0) {
                    m_state = m_cdata ? Cdata : Comment;
                    m_tail = 0;
                }
                break;
            }
            case Tag:
                if (c == '"' || c == '\'') {
                    m_state = Quoted;
                    m_quote = c;
                } else if (c == '>') {
                    m_state = Text;
                    m_run = 0;
                }
                break;
            case Quoted:
                if (c == m_quote)
                    m_state = Tag;
                break;
            case Comment: // ends at "-->"
            case Cdata:   // ends at "]]>"
            case Instruction: { // ends at "?>"
                const char close = m_state == Comment ? '-' : m_state == Cdata ? ']' : '?';
                const int need = m_state == Instruction ? 1 : 2;
                if (c == '>' && m_tail >= need) {
                    m_state = Text;
                    m_run = 0;
                } else {
                    m_tail = c == close ? m_tail + 1 : 0;
                }
                break;
            }
            case Text:
                break;
            }
        }
        return true;
    }

private:
    enum State { Text, Open, Bang, Tag, Quoted, Comment, Cdata, Instruction };
    static bool Fail(const QString& why, QString& reason)
    {
        reason = why;
        return false;
    }

    State m_state = Text;
    qint64 m_run = 0;
    int m_matched = 0;
    bool m_cdata = false;
    int m_tail = 0;
    char m_quote = 0;
};

// One zip part as a sequential device that refuses to inflate past the
// bounds: the part's own size and ratio, the package's work, one token.
class PartDevice : public QIODevice {
public:
    PartDevice(zip_t* archive, zip_int64_t index, qint64 limit, Budget& budget) : m_limit(limit), m_budget(budget)
    {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(archive, index, 0, &st) != 0)
            return;
        m_compressed = (st.valid & ZIP_STAT_COMP_SIZE) ? qint64(st.comp_size) : 0;
        if ((st.valid & ZIP_STAT_SIZE) && !Allowed(qint64(st.size))) {
            m_reason = ReasonTooLarge();
            return;
        }
        m_file = zip_fopen_index(archive, index, 0);
        if (m_file)
            open(QIODevice::ReadOnly);
    }
    ~PartDevice() override
    {
        if (m_file)
            zip_fclose(m_file);
    }
    bool isSequential() const override { return true; }
    // Why the part was refused (empty when it was not).
    const QString& reason() const { return m_reason; }
    bool failed() const { return m_failed; }
    bool usable() const { return m_file != nullptr; }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        if (!m_file || !m_reason.isEmpty() || m_failed)
            return -1;
        const zip_int64_t n = zip_fread(m_file, data, zip_uint64_t(maxSize));
        if (n < 0) {
            m_failed = true;
            return -1;
        }
        m_read += n;
        m_budget.bytes += n;
        if (!Allowed(m_read))
            m_reason = ReasonTooLarge();
        else if (!m_budget.WithinWork())
            m_reason = ReasonTooMuchWork();
        else
            m_tokens.Feed(data, n, m_reason);
        return m_reason.isEmpty() ? n : -1;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    bool Allowed(qint64 inflated) const
    {
        if (inflated > m_limit)
            return false;
        if (inflated > kRatioCheckBytes && inflated > qint64(kMaxRatio) * qMax<qint64>(m_compressed, 1))
            return false;
        return true;
    }

    zip_file_t* m_file = nullptr;
    qint64 m_limit;
    Budget& m_budget;
    TokenScanner m_tokens;
    qint64 m_compressed = 0;
    qint64 m_read = 0;
    QString m_reason;
    bool m_failed = false;
};

// The next token of a part, checked: nesting depth, the package's elements,
// no document type declaration. A broken bound is raised as the reader's
// error with its reason.
QXmlStreamReader::TokenType NextToken(QXmlStreamReader& xml, int& depth, Budget& budget)
{
    const QXmlStreamReader::TokenType token = xml.readNext();
    switch (token) {
    case QXmlStreamReader::StartElement:
        if (++depth > kMaxXmlDepth)
            xml.raiseError(ReasonTooDeep());
        else if (++budget.elements, !budget.WithinWork())
            xml.raiseError(ReasonTooMuchWork());
        break;
    case QXmlStreamReader::EndElement:
        --depth;
        break;
    case QXmlStreamReader::DTD:
        xml.raiseError(ReasonDtd());
        break;
    default:
        break;
    }
    return xml.hasError() ? QXmlStreamReader::Invalid : token;
}

// A reader error as the user's reason.
QString XmlReason(const QXmlStreamReader& xml, const PartDevice& dev)
{
    if (!dev.reason().isEmpty())
        return dev.reason();
    if (xml.error() == QXmlStreamReader::CustomError)
        return xml.errorString();
    return ReasonDamaged();
}

// The attribute of that local name in any namespace, or none.
QStringView Attr(const QXmlStreamAttributes& attrs, QStringView name, bool namespaced = false)
{
    for (const QXmlStreamAttribute& a : attrs) {
        if (a.name() == name && (!namespaced || !a.namespaceUri().isEmpty()))
            return a.value();
    }
    return {};
}

// "xl/workbook.xml" + "worksheets/sheet1.xml" -> "xl/worksheets/sheet1.xml".
QString Resolve(const QString& fromPart, QString target)
{
    if (target.startsWith(u'/'))
        return QDir::cleanPath(target.mid(1));
    const int slash = fromPart.lastIndexOf(u'/');
    const QString base = slash >= 0 ? fromPart.left(slash + 1) : QString();
    QString p = QDir::cleanPath(base + target);
    while (p.startsWith(u"../"_s))
        p = p.mid(3);
    return p;
}

QString RelsOf(const QString& part)
{
    const int slash = part.lastIndexOf(u'/');
    return part.left(slash + 1) + u"_rels/"_s + part.mid(slash + 1) + u".rels"_s;
}

int ColumnOf(QStringView ref, int& row)
{
    int col = 0;
    int i = 0;
    for (; i < ref.size() && ref[i].isLetter(); ++i) {
        col = col * 26 + (ref[i].toUpper().unicode() - u'A' + 1);
        if (col > 20000)
            return -1;
    }
    bool ok = false;
    const int r = ref.mid(i).toInt(&ok);
    if (ok)
        row = r;
    return col - 1;
}

class XlsxSource : public SheetSource {
public:
    ~XlsxSource() override
    {
        m_sheetXml.reset();
        m_sheet.reset();
        m_sharedXml.reset();
        m_sharedPart.reset();
        if (m_zip)
            zip_discard(m_zip);
    }

    bool Open(const QString& path, QString& error)
    {
        int code = 0;
        m_zip = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
        if (!m_zip) {
            error = ReasonDamaged();
            return false;
        }
        if (zip_get_num_entries(m_zip, 0) > 10000) {
            error = ReasonDamaged();
            return false;
        }
        // The workbook part, from the package relationships.
        QString workbook;
        {
            QHash<QString, QString> byId, byType;
            if (!ReadRels(u"_rels/.rels"_s, u""_s, byId, byType, error, true))
                return false;
            workbook = byType.value(u"officeDocument"_s);
            if (workbook.isEmpty())
                workbook = u"xl/workbook.xml"_s;
        }
        if (Index(workbook) < 0) {
            error = zip_name_locate(m_zip, "[Content_Types].xml", 0) < 0 && Index(u"word/document.xml"_s) < 0
                        ? u"엑셀 통합 문서 형식이 아닙니다. (압축 파일입니다)"_s
                        : u"엑셀 통합 문서가 들어 있지 않은 파일입니다. (워드 문서 등 다른 파일일 수 있습니다)"_s;
            return false;
        }
        QString firstSheetId;
        if (!ReadWorkbook(workbook, firstSheetId, error))
            return false;
        QHash<QString, QString> byId, byType;
        if (!ReadRels(RelsOf(workbook), workbook, byId, byType, error, false))
            return false;
        const QString sheetPart = byId.value(firstSheetId);
        if (firstSheetId.isEmpty() || sheetPart.isEmpty() || Index(sheetPart) < 0) {
            error = u"통합 문서에 시트가 없습니다."_s;
            return false;
        }
        QString styles = byType.value(u"styles"_s);
        if (styles.isEmpty() && Index(u"xl/styles.xml"_s) >= 0)
            styles = u"xl/styles.xml"_s;
        if (!styles.isEmpty() && Index(styles) >= 0 && !ReadStyles(styles, error))
            return false;
        QString shared = byType.value(u"sharedStrings"_s);
        if (shared.isEmpty() && Index(u"xl/sharedStrings.xml"_s) >= 0)
            shared = u"xl/sharedStrings.xml"_s;
        if (!shared.isEmpty() && Index(shared) >= 0) {
            if (!(m_sharedPart = OpenPart(shared, error)))
                return false;
            m_sharedXml = std::make_unique<QXmlStreamReader>(m_sharedPart.get());
            if (!ReadSharedStrings(-1, error))
                return false;
        }

        if (!(m_sheet = OpenPart(sheetPart, error)))
            return false;
        m_sheetXml = std::make_unique<QXmlStreamReader>(m_sheet.get());
        return true;
    }

    bool Next(SheetRow& out) override
    {
        QXmlStreamReader& xml = *m_sheetXml;
        bool inRow = false;
        bool any = false;
        int column = -1; // the cell's column while it is one of A to Z, else -1
        int cellStyle = 0;
        QString cellType;
        bool hasFormula = false;
        bool hasValue = false;
        QString value;
        int depthInline = 0; // inside <is>
        bool inV = false, inT = false, inPhonetic = false;
        while (!xml.atEnd()) {
            const auto token = NextToken(xml, m_depth, m_budget);
            if (token == QXmlStreamReader::StartElement) {
                const QStringView name = xml.name();
                if (name == u"v") {
                    inV = true;
                    hasValue = true;
                } else if (name == u"row") {
                    inRow = true;
                    any = false;
                    out.Clear();
                    const QStringView r = Attr(xml.attributes(), u"r");
                    bool ok = false;
                    const int n = r.toInt(&ok);
                    out.row = ok ? n : m_lastRow + 1;
                    if (out.row <= m_lastRow) {
                        m_error = ReasonDamaged(); // rows out of order
                        return false;
                    }
                    m_lastRow = out.row;
                    m_lastColumn = -1;
                } else if (name == u"c" && inRow) {
                    const QXmlStreamAttributes a = xml.attributes();
                    int rowOfRef = out.row;
                    const QStringView ref = Attr(a, u"r");
                    m_lastColumn = ref.isEmpty() ? m_lastColumn + 1 : ColumnOf(ref, rowOfRef);
                    column = m_lastColumn >= 0 && m_lastColumn < kColumns ? m_lastColumn : -1;
                    cellStyle = Attr(a, u"s").toInt();
                    cellType = Attr(a, u"t").toString();
                    hasFormula = hasValue = false;
                    value.clear();
                } else if (name == u"f") {
                    hasFormula = true;
                } else if (name == u"is") {
                    ++depthInline;
                    hasValue = true;
                } else if (name == u"rPh") {
                    inPhonetic = true;
                } else if (name == u"t" && depthInline > 0) {
                    inT = true;
                }
            } else if (token == QXmlStreamReader::Characters) {
                // Only the cells of A to Z keep their text.
                if (column >= 0 && (inV || (inT && !inPhonetic))) {
                    if (value.size() + xml.text().size() > kMaxCellChars) {
                        m_error = ReasonCellTooLong(out.row, column);
                        return false;
                    }
                    value += xml.text();
                }
            } else if (token == QXmlStreamReader::EndElement) {
                const QStringView name = xml.name();
                if (name.size() == 1 && name[0] == u'v') {
                    inV = false;
                } else if (name == u"t") {
                    inT = false;
                } else if (name == u"rPh") {
                    inPhonetic = false;
                } else if (name == u"is") {
                    --depthInline;
                } else if (name == u"c" && inRow) {
                    if (column >= 0) {
                        Cell& cell = out.cells[column];
                        if (cellType == u"s" && hasValue && !NeedShared(value))
                            return false;
                        if (!MakeCell(cell, cellType, cellStyle, hasFormula, hasValue, value)) {
                            m_error = ReasonDamaged();
                            return false;
                        }
                        if (!Charge(cell, out.row, column))
                            return false;
                        if (!cell.text.isEmpty() || cell.state != Cell::Ok)
                            any = true;
                    }
                    column = -1;
                } else if (name == u"row") {
                    inRow = false;
                    if (any) {
                        ++m_budget.rows;
                        return true;
                    }
                } else if (name == u"sheetData") {
                    return false;
                }
            } else if (token == QXmlStreamReader::Invalid) {
                break;
            }
        }
        if (xml.hasError())
            m_error = XmlReason(xml, *m_sheet);
        return false;
    }

private:
    zip_int64_t Index(const QString& part) const
    {
        return zip_name_locate(m_zip, part.toUtf8().constData(), 0);
    }

    // Counts a cell's text against the bounds of one cell and of the sheet.
    bool Charge(const Cell& cell, int row, int column)
    {
        if (cell.text.size() > kMaxCellChars) {
            m_error = ReasonCellTooLong(row, column);
            return false;
        }
        m_budget.chars += cell.text.size();
        if (m_budget.chars > kMaxSheetChars) {
            m_error = ReasonTooMuchText();
            return false;
        }
        return true;
    }

    // The part as a device that counts against the package's bounds; null
    // with the reason when it cannot be read.
    std::unique_ptr<PartDevice> OpenPart(const QString& part, QString& error, qint64 limit = kMaxPartBytes)
    {
        const zip_int64_t index = Index(part);
        if (index < 0) {
            error = ReasonDamaged();
            return nullptr;
        }
        auto dev = std::make_unique<PartDevice>(m_zip, index, limit, m_budget);
        if (!dev->reason().isEmpty()) {
            error = dev->reason();
            return nullptr;
        }
        if (!dev->usable()) {
            error = ReasonDamaged();
            return nullptr;
        }
        return dev;
    }

    // Reads a small part whole through the reader, calling each on every
    // token; false with the reason on a failure.
    template <class F>
    bool Parse(const QString& part, qint64 limit, QString& error, F&& each)
    {
        const std::unique_ptr<PartDevice> dev = OpenPart(part, error, limit);
        if (!dev)
            return false;
        QXmlStreamReader xml(dev.get());
        int depth = 0;
        while (!xml.atEnd()) {
            if (NextToken(xml, depth, m_budget) == QXmlStreamReader::Invalid)
                break;
            if (!each(xml)) {
                if (!xml.hasError()) {
                    if (error.isEmpty())
                        error = ReasonDamaged();
                    return false;
                }
                break;
            }
        }
        if (xml.hasError()) {
            if (error.isEmpty())
                error = XmlReason(xml, *dev);
            return false;
        }
        return true;
    }

    bool ReadRels(const QString& part, const QString& owner, QHash<QString, QString>& byId,
                  QHash<QString, QString>& byType, QString& error, bool optional)
    {
        if (Index(part) < 0)
            return optional || true;
        return Parse(part, 4 << 20, error, [&](QXmlStreamReader& xml) {
            if (xml.isStartElement() && xml.name() == u"Relationship") {
                const QXmlStreamAttributes a = xml.attributes();
                if (Attr(a, u"TargetMode") == u"External")
                    return true;
                const QString target = Resolve(owner, Attr(a, u"Target").toString());
                byId.insert(Attr(a, u"Id").toString(), target);
                const QString type = Attr(a, u"Type").toString();
                const QString kind = type.mid(type.lastIndexOf(u'/') + 1);
                if (!byType.contains(kind))
                    byType.insert(kind, target);
            }
            return true;
        });
    }

    bool ReadWorkbook(const QString& part, QString& firstSheetId, QString& error)
    {
        return Parse(part, 16 << 20, error, [&](QXmlStreamReader& xml) {
            if (!xml.isStartElement())
                return true;
            if (xml.name() == u"workbookPr") {
                const QStringView v = Attr(xml.attributes(), u"date1904");
                m_date1904 = v == u"1" || v == u"true";
            } else if (xml.name() == u"sheet" && firstSheetId.isEmpty()) {
                firstSheetId = Attr(xml.attributes(), u"id", true).toString();
            }
            return true;
        });
    }

    bool ReadStyles(const QString& part, QString& error)
    {
        QHash<int, QString> codes;
        bool inXfs = false;
        return Parse(part, 32 << 20, error, [&](QXmlStreamReader& xml) {
            if (xml.isStartElement()) {
                if (xml.name() == u"numFmt") {
                    codes.insert(Attr(xml.attributes(), u"numFmtId").toInt(),
                                 Attr(xml.attributes(), u"formatCode").toString());
                } else if (xml.name() == u"cellXfs") {
                    inXfs = true;
                } else if (xml.name() == u"xf" && inXfs) {
                    const int id = Attr(xml.attributes(), u"numFmtId").toInt();
                    const auto it = codes.constFind(id);
                    m_dateStyle.append(IsBuiltinDateFormat(id)
                                       || (it != codes.constEnd() && IsDateFormatCode(*it)));
                    if (m_dateStyle.size() > 1000000)
                        return false;
                }
            } else if (xml.isEndElement() && xml.name() == u"cellXfs") {
                inXfs = false;
            }
            return true;
        });
    }

    // The shared string table is read as the cells need it, so that its
    // work is charged, like the sheet's own, to the rows that show it: up
    // front while it costs at most half the package's fixed allowance (a
    // statement's whole table, mostly), then string by string as a cell of
    // A to Z asks for one not read yet. Reads until string want is read (all
    // of the cheap part when want is -1); false with the reason on a
    // failure. Every string is kept (a later row may show any of them), and
    // none is longer than a cell can hold.
    bool ReadSharedStrings(qsizetype want, QString& error)
    {
        QXmlStreamReader& xml = *m_sharedXml;
        SharedState& st = m_sharedState;
        while (!xml.atEnd()) {
            if (want < 0 ? (m_budget.elements >= kBaseElements / 2 || m_budget.bytes >= kBaseBytes / 2)
                         : m_shared.size() > want)
                return true;
            switch (NextToken(xml, st.depth, m_budget)) {
            case QXmlStreamReader::StartElement:
                if (xml.name() == u"si") {
                    st.inSi = true;
                    st.text.resize(0);
                } else if (xml.name() == u"rPh") {
                    st.inPhonetic = true;
                } else if (xml.name() == u"t" && st.inSi) {
                    st.inT = true;
                } else if (xml.name() == u"sst") {
                    // The count the writer states makes room ahead; a false
                    // one costs memory that is never touched.
                    const qint64 count = Attr(xml.attributes(), u"uniqueCount").toLongLong();
                    if (m_shared.size() == 0 && count > 0)
                        m_shared.Reserve(qMin<qint64>(count, kMaxSharedStrings), 0);
                }
                break;
            case QXmlStreamReader::Characters:
                if (st.inT && !st.inPhonetic) {
                    if (st.text.size() + xml.text().size() > kMaxCellChars)
                        xml.raiseError(ReasonSharedStringTooLong());
                    else if (m_shared.chars() + st.text.size() + xml.text().size() > kMaxSharedChars)
                        xml.raiseError(ReasonTooMuchText());
                    else
                        st.text += xml.text();
                }
                break;
            case QXmlStreamReader::EndElement:
                if (xml.name() == u"t") {
                    st.inT = false;
                } else if (xml.name() == u"rPh") {
                    st.inPhonetic = false;
                } else if (xml.name() == u"si") {
                    st.inSi = false;
                    if (m_shared.size() >= kMaxSharedStrings)
                        xml.raiseError(ReasonTooManyStrings());
                    else
                        m_shared.Append(st.text);
                }
                break;
            default:
                break;
            }
            if (xml.hasError())
                break;
        }
        if (xml.hasError()) {
            error = XmlReason(xml, *m_sharedPart);
            return false;
        }
        return true;
    }

    // Reads the shared strings up to the one a cell's value names; false
    // with the reason in m_error when the table cannot be read that far. A
    // value that names no string is left to the cell to refuse.
    bool NeedShared(const QString& value)
    {
        bool ok = false;
        const int i = value.trimmed().toInt(&ok);
        if (!ok || i < m_shared.size() || !m_sharedXml)
            return true;
        QString error;
        if (ReadSharedStrings(i, error))
            return true;
        m_error = error;
        return false;
    }

    bool MakeCell(Cell& cell, const QString& type, int style, bool hasFormula, bool hasValue, const QString& value)
    {
        cell.state = Cell::Ok;
        SheetRow::EmptyText(cell.text);
        if (type == u"e") {
            cell.state = Cell::ErrorValue;
            cell.text = value;
            return true;
        }
        if (hasFormula && (!hasValue || (value.isEmpty() && type != u"str"))) {
            cell.state = Cell::NoResult;
            return true;
        }
        if (!hasValue)
            return true;
        if (type == u"s") {
            bool ok = false;
            const int i = value.trimmed().toInt(&ok);
            if (!ok || i < 0 || i >= m_shared.size())
                return false;
            cell.text += m_shared.At(i);
        } else if (type == u"inlineStr" || type == u"str") {
            cell.text = value;
        } else if (type == u"b") {
            cell.text = value.trimmed() == u"1" ? u"TRUE"_s : u"FALSE"_s;
        } else if (type == u"d") {
            // An ISO date text.
            cell.text = DropMidnight(value.left(19).replace(u'T', u' '));
        } else {
            const QStringView number = QStringView(value).trimmed();
            if (number.isEmpty())
                return true;
            bool ok = false;
            const double v = number.toDouble(&ok);
            if (!ok)
                return false;
            if (style >= 0 && style < m_dateStyle.size() && m_dateStyle[style]) {
                cell.text = SerialDateText(v, m_date1904);
                if (cell.text.isEmpty())
                    cell.text = NumberText(v);
            } else {
                cell.text = NumberText(v);
            }
        }
        return true;
    }

    zip_t* m_zip = nullptr;
    Budget m_budget;
    bool m_date1904 = false;
    QVector<bool> m_dateStyle;
    // The shared string table: the strings read so far, and where its
    // reading stands.
    struct SharedState {
        int depth = 0;
        bool inSi = false, inT = false, inPhonetic = false;
        QString text; // of the string being read
    };
    TextStore m_shared;
    std::unique_ptr<PartDevice> m_sharedPart;
    std::unique_ptr<QXmlStreamReader> m_sharedXml;
    SharedState m_sharedState;
    std::unique_ptr<PartDevice> m_sheet;
    std::unique_ptr<QXmlStreamReader> m_sheetXml;
    int m_depth = 0;
    int m_lastRow = 0;
    int m_lastColumn = -1;
};

} // namespace

std::unique_ptr<SheetSource> OpenXlsx(const QString& path, QString& error)
{
    auto source = std::make_unique<XlsxSource>();
    if (!source->Open(path, error))
        return nullptr;
    return source;
}

} // namespace sorami::importer
