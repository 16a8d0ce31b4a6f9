// .xlsx: a zip of XML parts. The first sheet is the workbook's first
// <sheet>, found through the package's and the workbook's relationships; the
// sheet is streamed (inflated and parsed a block at a time), so a large sheet
// costs no more memory than its rows read so far. Each part's inflated size
// is counted as it is read, never taken from the archive's directory alone.

#include "import/SheetSource.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QIODevice>
#include <QVector>
#include <QXmlStreamReader>
#include <zip.h>

using namespace Qt::Literals::StringLiterals;

namespace sorami::importer {

namespace {

// One zip part as a sequential device that refuses to inflate past the
// bounds.
class PartDevice : public QIODevice {
public:
    PartDevice(zip_t* archive, zip_int64_t index, qint64 limit) : m_limit(limit)
    {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(archive, index, 0, &st) != 0)
            return;
        m_compressed = (st.valid & ZIP_STAT_COMP_SIZE) ? qint64(st.comp_size) : 0;
        if ((st.valid & ZIP_STAT_SIZE) && !Allowed(qint64(st.size))) {
            m_overLimit = true;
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
    bool overLimit() const { return m_overLimit; }
    bool failed() const { return m_failed; }
    bool usable() const { return m_file != nullptr; }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        if (!m_file || m_overLimit || m_failed)
            return -1;
        const zip_int64_t n = zip_fread(m_file, data, zip_uint64_t(maxSize));
        if (n < 0) {
            m_failed = true;
            return -1;
        }
        m_read += n;
        if (!Allowed(m_read)) {
            m_overLimit = true;
            return -1;
        }
        return n;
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
    qint64 m_compressed = 0;
    qint64 m_read = 0;
    bool m_overLimit = false;
    bool m_failed = false;
};

// A reader error as the user's reason.
QString XmlReason(const QXmlStreamReader& xml, const PartDevice& dev)
{
    if (dev.overLimit())
        return ReasonTooLarge();
    if (xml.errorString() == u"DTD")
        return u"허용되지 않는 XML 문서 형식 선언(DTD)이 들어 있습니다."_s;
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

// Refuses documents that declare a DTD: no entity of a workbook is ever
// expanded.
bool RefuseDtd(QXmlStreamReader& xml)
{
    if (xml.tokenType() == QXmlStreamReader::DTD) {
        xml.raiseError(u"DTD"_s);
        return true;
    }
    return false;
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
        if (!shared.isEmpty() && Index(shared) >= 0 && !ReadSharedStrings(shared, error))
            return false;

        m_sheet = std::make_unique<PartDevice>(m_zip, Index(sheetPart), kMaxPartBytes);
        if (m_sheet->overLimit()) {
            error = ReasonTooLarge();
            return false;
        }
        if (!m_sheet->usable()) {
            error = ReasonDamaged();
            return false;
        }
        m_sheetXml = std::make_unique<QXmlStreamReader>(m_sheet.get());
        return true;
    }

    bool Next(SheetRow& out) override
    {
        QXmlStreamReader& xml = *m_sheetXml;
        bool inRow = false;
        bool any = false;
        int column = -1;
        int cellStyle = 0;
        QString cellType;
        bool hasFormula = false;
        bool hasValue = false;
        QString value;
        int depthInline = 0; // inside <is>
        bool inV = false, inT = false, inPhonetic = false;
        while (!xml.atEnd()) {
            const auto token = xml.readNext();
            if (RefuseDtd(xml))
                break;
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
                    column = ref.isEmpty() ? m_lastColumn + 1 : ColumnOf(ref, rowOfRef);
                    m_lastColumn = column;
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
                if (inV || (inT && !inPhonetic))
                    value += xml.text();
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
                    if (column >= 0 && column < kColumns) {
                        Cell& cell = out.cells[column];
                        if (!MakeCell(cell, cellType, cellStyle, hasFormula, hasValue, value)) {
                            m_error = ReasonDamaged();
                            return false;
                        }
                        if (!cell.text.isEmpty() || cell.state != Cell::Ok)
                            any = true;
                    }
                } else if (name == u"row") {
                    inRow = false;
                    if (any)
                        return true;
                } else if (name == u"sheetData") {
                    return false;
                }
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

    // Reads a small part whole through the reader, calling each on every
    // start element; false with the reason on a failure.
    template <class F>
    bool Parse(const QString& part, qint64 limit, QString& error, F&& each)
    {
        const zip_int64_t index = Index(part);
        if (index < 0) {
            error = ReasonDamaged();
            return false;
        }
        PartDevice dev(m_zip, index, limit);
        if (dev.overLimit()) {
            error = ReasonTooLarge();
            return false;
        }
        if (!dev.usable()) {
            error = ReasonDamaged();
            return false;
        }
        QXmlStreamReader xml(&dev);
        while (!xml.atEnd()) {
            xml.readNext();
            if (RefuseDtd(xml))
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
                error = XmlReason(xml, dev);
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

    bool ReadSharedStrings(const QString& part, QString& error)
    {
        QString cur;
        bool inSi = false, inT = false, inPhonetic = false;
        qint64 chars = 0;
        return Parse(part, kMaxPartBytes, error, [&](QXmlStreamReader& xml) {
            switch (xml.tokenType()) {
            case QXmlStreamReader::StartElement:
                if (xml.name() == u"si") {
                    inSi = true;
                    cur.clear();
                } else if (xml.name() == u"rPh") {
                    inPhonetic = true;
                } else if (xml.name() == u"t" && inSi) {
                    inT = true;
                }
                break;
            case QXmlStreamReader::Characters:
                if (inT && !inPhonetic) {
                    cur += xml.text();
                    chars += xml.text().size();
                }
                break;
            case QXmlStreamReader::EndElement:
                if (xml.name() == u"t") {
                    inT = false;
                } else if (xml.name() == u"rPh") {
                    inPhonetic = false;
                } else if (xml.name() == u"si") {
                    inSi = false;
                    m_shared.append(cur);
                    if (m_shared.size() > kMaxSharedStrings || chars > kMaxSharedChars) {
                        error = ReasonTooLarge();
                        return false;
                    }
                }
                break;
            default:
                break;
            }
            return true;
        });
    }

    bool MakeCell(Cell& cell, const QString& type, int style, bool hasFormula, bool hasValue, const QString& value)
    {
        cell.state = Cell::Ok;
        cell.text.clear();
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
            cell.text = m_shared[i];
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
    bool m_date1904 = false;
    QVector<bool> m_dateStyle;
    QStringList m_shared;
    std::unique_ptr<PartDevice> m_sheet;
    std::unique_ptr<QXmlStreamReader> m_sheetXml;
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
