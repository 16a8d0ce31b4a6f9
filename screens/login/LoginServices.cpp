#include "screens/login/LoginServices.h"

#include "core/AppServices.h"
#include "screens/ShellContext.h"
#include "DB/ItemDao.h"
#include "qpx/Config.h"
#include "qpx/MobileRequest.h"
#include "controls/SmallDialogs.h"

#include <QApplication>
#include <QFontDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QStringList>

namespace sorami::app {

LoginUiServices& GetLoginUiServices()
{
    static LoginUiServices services;
    return services;
}

WaitCursor::WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
WaitCursor::~WaitCursor() { QApplication::restoreOverrideCursor(); }

bool AskText(QWidget* owner, const QString& title, bool masked, QString& text)
{
    if (auto& f = GetLoginUiServices().askText)
        return f(owner, title, masked, text);
    CDlgInput dlg(title, text, owner);
    if (masked)
        dlg.SetMasked();
    if (dlg.DoModal() != CDialog::IDOK)
        return false;
    text = dlg.text;
    return true;
}

bool ChooseFont(QWidget* owner, QString& fontName, int& fontSize)
{
    if (auto& f = GetLoginUiServices().chooseFont)
        return f(owner, fontName, fontSize);
    QFont start;
    if (!fontName.isEmpty() && fontSize > 0) {
        start = QFont(fontName);
        start.setPointSizeF(fontSize / 10.0);
    }
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, start, owner);
    if (!ok)
        return false;
    fontName = chosen.family();
    fontSize = int(chosen.pointSizeF() * 10 + 0.5);
    return true;
}

bool ChooseExpenseCategory(QWidget* owner, int& lowKey)
{
    if (auto& f = GetLoginUiServices().chooseExpenseCategory)
        return f(owner, lowKey);
    // Every low expense category as "high-low", picked from a menu.
    QList<ItemDao::ItemEntry> highs;
    if (!ItemDao::LoadItemList(0, -1, highs))
        return false;
    QStringList texts;
    QList<int> keys;
    for (const auto& high : highs) {
        QList<ItemDao::ItemEntry> lows;
        if (!ItemDao::LoadItemList(0, high.key, lows))
            return false;
        for (const auto& low : lows) {
            texts.append(high.name + u'-' + low.name);
            keys.append(low.key);
        }
    }
    if (texts.isEmpty()) {
        ShowMessageBox(QStringLiteral("지출 항목이 없습니다. 항목 관리에서 지출 항목을 추가하세요."),
                       QStringLiteral("소라미2"), MB_OK);
        return false;
    }
    const int picked = screens::Shell().PopupMenu(owner, texts);
    if (picked < 0 || picked >= keys.size())
        return false;
    lowKey = keys[picked];
    return true;
}

bool IsCtrlDown()
{
    if (auto& f = GetLoginUiServices().ctrlDown)
        return f();
    return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier);
}

// --- the mobile-entry service --------------------------------------------------

QByteArray MobileUrlEncode(const QString& text)
{
    static const char hex[] = "0123456789ABCDEF";
    const QByteArray utf8 = text.toUtf8();
    QByteArray out;
    out.reserve(utf8.size() * 3);
    for (const char c : utf8) {
        const auto b = static_cast<unsigned char>(c);
        if ((b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z')) {
            out.append(c);
        } else if (b == ' ') {
            out.append('+');
        } else {
            out.append('%');
            out.append(hex[b >> 4]);
            out.append(hex[b & 0xF]);
        }
    }
    return out;
}

bool CheckMobileReply(const QString& reply, QString& error)
{
    if (reply.startsWith(QLatin1String("[OK]\n")))
        return true;
    const qsizetype first = reply.indexOf(u'\n');
    if (first < 0)
        return false;
    const qsizetype next = reply.indexOf(u'\n', first + 1);
    const QString line = reply.mid(first + 1, next < 0 ? -1 : next - first - 1);
    const qsizetype eq = line.indexOf(u'=');
    if (eq > 0) {
        // The leading number after "=" (0 when there is none).
        const QString rest = line.mid(eq + 1).trimmed();
        qsizetype n = 0;
        if (n < rest.size() && (rest[n] == u'-' || rest[n] == u'+'))
            ++n;
        while (n < rest.size() && rest[n].isDigit() && n < 10)
            ++n;
        bool ok = false;
        const int code = rest.left(n).toInt(&ok);
        error = QStringLiteral("서버응답 에러코드: %1\n").arg(ok ? code : 0);
    }
    return false;
}

namespace {

// One command of the service: POST of the body to <address>/<command>.
bool CallMobileApi(const QString& command, const QByteArray& body, QString& reply, QString& error)
{
    _tagHttpRequestError failure;
    _tagHttpRequestOption options;
    options.maxBytes = 1024 * 1024; // the replies are a few lines
    QByteArray bytes;
    if (!CallHttpRequest(&failure, qpx::MobileServiceUrl(command), &bytes, &body, &options)) {
        error = QStringLiteral("서버에 접속할 수 없거나, 서버에러입니다.\n\ner:%1, httpResponse:%2, lastError=%3")
                    .arg(failure.step)
                    .arg(failure.httpStatus)
                    .arg(failure.lastError);
        return false;
    }
    reply = QString::fromUtf8(bytes);
    return true;
}

} // namespace

bool MobileCreateUser(const QString& key, const QString& name, const QString& email, QString& error)
{
    if (auto& f = GetLoginUiServices().mobileCreateUser)
        return f(key, name, email, error);
    const QByteArray body = "id=" + MobileUrlEncode(key) + "&name=" + MobileUrlEncode(name) + "&email="
        + MobileUrlEncode(email);
    QString reply;
    if (!CallMobileApi(QStringLiteral("create_user"), body, reply, error))
        return false;
    return CheckMobileReply(reply, error);
}

bool MobileValidateUser(const QString& key, QString& error, int& lastIndex)
{
    if (auto& f = GetLoginUiServices().mobileValidateUser)
        return f(key, error, lastIndex);
    QString reply;
    if (!CallMobileApi(QStringLiteral("validate_user"), "id=" + MobileUrlEncode(key), reply, error))
        return false;
    if (!CheckMobileReply(reply, error))
        return false;
    const qsizetype at = reply.indexOf(QLatin1String("lastIndex"));
    if (at <= 0)
        return false;
    const qsizetype eq = reply.indexOf(u'=', at);
    if (eq <= 0)
        return false;
    QString value = reply.mid(eq + 1).trimmed();
    qsizetype n = 0;
    if (n < value.size() && value[n] == u'-')
        ++n;
    while (n < value.size() && value[n].isDigit() && n < 10)
        ++n;
    bool ok = false;
    const int index = value.left(n).toInt(&ok);
    lastIndex = ok ? index : 0;
    return true;
}

} // namespace sorami::app
