#include "controls/Glue.h"

#include "core/AppServices.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>
#include <cmath>

// Interim bodies until the settings layer of the core library is in place;
// they keep the same stored forms (section/key pairs, "%d" integers).

namespace sorami::ui {

namespace {
QString DataFolder()
{
    QString base = qEnvironmentVariable("XDG_DATA_HOME");
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.local/share");
    const QString dir = base + QStringLiteral("/Sorami2");
    QDir().mkpath(dir);
    return dir;
}
QSettings& Ini()
{
    static QSettings s(DataFolder() + QStringLiteral("/Sorami.ini"), QSettings::IniFormat);
    return s;
}
QSettings& Profile()
{
    static QSettings s(DataFolder() + QStringLiteral("/profile.ini"), QSettings::IniFormat);
    return s;
}
} // namespace

QString Money(double amount, bool keepAllDecimals)
{
    QString text = QString::asprintf("%f", amount);
    const qsizetype p = text.lastIndexOf(u'.');
    if (p > 0) {
        QString intPart = text.left(p);
        QString frac = text.mid(p);
        while (frac.endsWith(u'0'))
            frac.chop(1);
        text = frac == QStringLiteral(".") ? intPart : intPart + frac;
    }
    qsizetype pos = text.indexOf(u'.');
    if (pos < 0)
        pos = text.size();
    const int group = 3;
    while (pos > group) {
        if (pos - group == 1 && text.startsWith(u'-'))
            break;
        text.insert(pos - group, u',');
        pos = text.indexOf(u',');
    }
    return text;
}

double ParseMoney(const QString& text)
{
    QString t = text;
    t.remove(u',');
    t = t.trimmed();
    qsizetype i = 0;
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+'))
        ++i;
    while (i < t.size() && (t[i].isDigit() || t[i] == u'.'))
        ++i;
    bool ok = false;
    const double v = t.left(i).toDouble(&ok);
    return ok ? v : 0;
}

int ParseIntText(const QString& text) { return int(ParseMoney(text)); }

QString IniString(const QString& section, const QString& key, const QString& def)
{
    return Ini().value(section + u'/' + key, def).toString();
}
void WriteIniText(const QString& section, const QString& key, const QString& value)
{
    Ini().setValue(section + u'/' + key, value);
    Ini().sync();
}
int IniInt(const QString& section, const QString& key, int def)
{
    bool ok = false;
    const int v = Ini().value(section + u'/' + key).toString().toInt(&ok);
    return ok ? v : def;
}
void WriteIniNumber(const QString& section, const QString& key, int value)
{
    WriteIniText(section, key, QString::number(value));
}

int ProfileInt(const QString& section, const QString& key, int def)
{
    bool ok = false;
    const int v = Profile().value(section + u'/' + key).toString().toInt(&ok);
    return ok ? v : def;
}
void WriteProfileInt(const QString& section, const QString& key, int value)
{
    Profile().setValue(section + u'/' + key, QString::number(value));
    Profile().sync();
}

bool TransMoneyFocus() { return IniInt(QStringLiteral("Main"), QStringLiteral("bTransMoneyFocus"), 0) == 1; }
bool UseItemAutocomp() { return IniInt(QStringLiteral("Main"), QStringLiteral("bUseItemAutocomp"), 1) != 0; }

int AppBox(const QString& text, unsigned type)
{
    return sorami::ShowMessageBox(text, QStringLiteral("소라미2"), type);
}

} // namespace sorami::ui
