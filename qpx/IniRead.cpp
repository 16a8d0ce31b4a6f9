#include "qpx/IniRead.h"

#include <QFile>
#include <QStringDecoder>

#include <iconv.h>

namespace qpx {

namespace {
QString FromCp949(const QByteArray& bytes)
{
    iconv_t cd = iconv_open("UTF-8", "CP949");
    if (cd == iconv_t(-1))
        return QString::fromLatin1(bytes);
    QByteArray out;
    out.resize(bytes.size() * 3 + 16);
    char* in = const_cast<char*>(bytes.constData());
    size_t inLeft = size_t(bytes.size());
    char* o = out.data();
    size_t outLeft = size_t(out.size());
    while (inLeft > 0) {
        if (iconv(cd, &in, &inLeft, &o, &outLeft) == size_t(-1)) {
            if (outLeft == 0)
                break;
            // An invalid byte: keep a replacement character and go on.
            ++in;
            --inLeft;
            if (outLeft >= 3) {
                memcpy(o, "\xEF\xBF\xBD", 3);
                o += 3;
                outLeft -= 3;
            }
        }
    }
    iconv_close(cd);
    out.truncate(out.size() - qsizetype(outLeft));
    return QString::fromUtf8(out);
}
} // namespace

QString DecodeIniBytes(const QByteArray& bytes)
{
    if (bytes.size() >= 2 && uchar(bytes[0]) == 0xFF && uchar(bytes[1]) == 0xFE) {
        QStringDecoder d(QStringDecoder::Utf16LE);
        return QString(d(bytes.mid(2)));
    }
    QByteArray b = bytes;
    if (b.startsWith("\xEF\xBB\xBF"))
        b.remove(0, 3);
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(b);
    if (!utf8.hasError())
        return text;
    return FromCp949(b);
}

QString IniTextValue(const QString& text, const QString& section, const QString& key, const QString& def,
                     int maxChars)
{
    bool inSection = false;
    const QStringList lines = text.split(u'\n');
    for (QString line : lines) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(u';'))
            continue;
        if (line.startsWith(u'[')) {
            const int close = line.indexOf(u']');
            const QString name = close > 0 ? line.mid(1, close - 1).trimmed() : line.mid(1).trimmed();
            inSection = name.compare(section, Qt::CaseInsensitive) == 0;
            continue;
        }
        if (!inSection)
            continue;
        const int eq = line.indexOf(u'=');
        if (eq < 0)
            continue;
        if (line.left(eq).trimmed().compare(key, Qt::CaseInsensitive) != 0)
            continue;
        QString value = line.mid(eq + 1).trimmed();
        if (value.size() >= 2
            && ((value.startsWith(u'"') && value.endsWith(u'"'))
                || (value.startsWith(u'\'') && value.endsWith(u'\''))))
            value = value.mid(1, value.size() - 2);
        if (maxChars > 0 && value.size() > maxChars - 1)
            value.truncate(maxChars - 1);
        return value;
    }
    return def;
}

QString ReadIniValue(const QString& path, const QString& section, const QString& key, const QString& def,
                     int maxChars, qint64 maxFileBytes)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return def;
    if (maxFileBytes >= 0 && f.size() > maxFileBytes)
        return def;
    return IniTextValue(DecodeIniBytes(f.read(maxFileBytes >= 0 ? maxFileBytes : f.size())), section, key, def,
                        maxChars);
}

} // namespace qpx
