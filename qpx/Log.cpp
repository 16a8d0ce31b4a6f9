/*
 * Posts each report through an HttpClient made for that one call, and shapes log text; SendLog
 * takes version and tag as arguments and reads neither global itself.
 */
#include "qpx/Log.h"

#include "qpx/ClickStat.h"
#include "qpx/Config.h"
#include "qpx/HttpClient.h"

using namespace Qt::Literals::StringLiterals;

namespace qpx {

QString g_AppVersion = u"2.3.0.90"_s;
QString g_EnvironmentText;

void SendLog(const QString& url, const QString& module, const QString& version, const QString& file,
             int line, const QString& tag, const QString& msg, const QString& text)
{
    HttpClient client(url);
    const FieldMap headers{{u"CLICKSTAT"_s, ClickStatMarker()}};
    const FieldMap fields{
        {u"module"_s, module},
        {u"version"_s, version},
        {u"file"_s, file},
        {u"line"_s, QString::number(line)},
        {u"tag"_s, tag},
        {u"msg"_s, msg},
        {u"text"_s, text},
    };
    client.Request(&fields, &headers); // the outcome is not the caller's concern
}

QString FormatLineText(bool newline, QString text)
{
    // Cut first, then end the line: the line feed comes on top of the 511 characters, so the cut
    // cannot remove it.
    if (text.size() > 511)
        text.truncate(511);
    if (newline && !text.isEmpty() && !text.endsWith(u'\n'))
        text += u'\n';
    return text;
}

} // namespace qpx
