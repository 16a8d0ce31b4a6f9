#include "qpx/Log.h"

#include "qpx/ClickStat.h"
#include "qpx/Config.h"
#include "qpx/HttpClient.h"

namespace qpx {

QString g_AppVersion = QStringLiteral("2.3.0.90");
QString g_EnvironmentText;

void SendLog(const QString& url, const QString& module, const QString& version, const QString& file,
             int line, const QString& tag, const QString& msg, const QString& text)
{
    HttpClient client(url);
    const FieldMap headers{{QStringLiteral("CLICKSTAT"), ClickStatMarker()}};
    const FieldMap fields{
        {QStringLiteral("module"), module},
        {QStringLiteral("version"), version},
        {QStringLiteral("file"), file},
        {QStringLiteral("line"), QString::number(line)},
        {QStringLiteral("tag"), tag},
        {QStringLiteral("msg"), msg},
        {QStringLiteral("text"), text},
    };
    client.Request(&fields, &headers); // the outcome is not the caller's concern
}

QString FormatLineText(bool newline, QString text)
{
    if (text.size() > 511)
        text.truncate(511);
    if (newline && !text.isEmpty() && !text.endsWith(u'\n'))
        text += u'\n';
    return text;
}

} // namespace qpx
