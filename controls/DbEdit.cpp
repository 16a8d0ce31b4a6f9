#include "controls/DbEdit.h"

#include "controls/DateCalc.h"
#include "core/Amount.h"
#include "core/Utility.h"
#include "qpx/NumberText.h"

#include <QKeyEvent>

using namespace Qt::Literals::StringLiterals;

namespace {
bool RunCalculatorDialog(const QRect& r, double& value)
{
    CDlgCalc dlg(r.left(), r.top(), r.right(), r.bottom(), nullptr);
    if (dlg.DoModal() == CDialog::IDOK && !dlg.m_bError) {
        value = dlg.m_dResult;
        return true;
    }
    return false;
}
} // namespace

CDbEdit::CDbEdit(QWidget* parent) : QLineEdit(parent)
{
    connect(this, &QLineEdit::textChanged, this, [this] { OnChange(); });
}

void CDbEdit::SetText(const QString& text) { setText(text); }

double CDbEdit::ParseAmount(const QString& text) { return sorami::ParseDoubleSaturating(text); }

namespace {
// Whether a text, commas aside, is a sign, digits and a decimal point with
// digits after it: what the filter leaves of a typed amount.
bool IsPlainNumber(const QString& text)
{
    QString t = text;
    t.remove(u',');
    qsizetype i = t.startsWith(u'-') ? 1 : 0;
    const qsizetype firstDigit = i;
    while (i < t.size() && t[i].unicode() >= u'0' && t[i].unicode() <= u'9')
        ++i;
    if (i == firstDigit)
        return false;
    if (i < t.size() && t[i] == u'.')
        ++i;
    while (i < t.size() && t[i].unicode() >= u'0' && t[i].unicode() <= u'9')
        ++i;
    return i == t.size();
}

// The decimal a text starts with (commas aside), written one way: no "+",
// no leading zeros, no trailing zeros of the fraction, zero without a sign.
// Two texts show the same number exactly when their forms are equal.
QByteArray DecimalForm(const QString& text)
{
    qsizetype end = 0;
    QByteArray n = QByteArray::fromStdString(qpx::ScanNumber(text, end, true));
    const bool negative = n.startsWith('-');
    if (negative)
        n.remove(0, 1);
    qsizetype point = n.indexOf('.');
    if (point < 0)
        point = n.size();
    QByteArray whole = n.left(point);
    QByteArray fraction = n.mid(point + 1);
    while (whole.startsWith('0'))
        whole.remove(0, 1);
    while (fraction.endsWith('0'))
        fraction.chop(1);
    if (whole.isEmpty() && fraction.isEmpty())
        return "0";
    return (negative ? "-" : "") + (whole.isEmpty() ? QByteArray("0") : whole)
        + (fraction.isEmpty() ? QByteArray() : "." + fraction);
}

// The grouped form of a typed amount. It goes through a double only where
// the double shows the number typed, digit for digit. A number the double
// would change (too long for a double, beyond the amount rule, more decimals
// than it shows, or more digits than it keeps, so that 9,999,999,999,999.99
// would show as ...999.990234) keeps what was typed, a plain number
// regrouped, so that the edit's owner sees, and keeps or refuses, what the
// user typed.
QString Regrouped(const QString& typed)
{
    // A number in exponent form is left as typed: the owner reads it whole or
    // refuses it.
    if (typed.contains(u'e') || typed.contains(u'E'))
        return typed;
    const double value = CDbEdit::ParseAmount(typed);
    const QString shown = sorami::FormatMoney(value, true);
    if (sorami::IsAmountInRange(value) && DecimalForm(shown) == DecimalForm(typed))
        return shown;
    return IsPlainNumber(typed) ? sorami::GroupDigits(typed) : typed;
}
} // namespace

int CDbEdit::CountCommas(const QString& text) { return int(text.count(u',')); }

void CDbEdit::OnChange()
{
    if (m_inChange)
        return;
    const QString t = text();
    if (t.isEmpty() || t == u"-"_s) {
        Q_EMIT amountChanged();
        return;
    }
    QString s = t;
    if (m_nOptions & (OPT_DIGITS | OPT_DIGITS_DOT)) {
        QString kept;
        kept.reserve(s.size());
        bool digit = false;
        bool exponent = false;
        for (QChar c : s) {
            if ((c >= u'0' && c <= u'9') || c == u',') {
                kept += c;
                digit = digit || c != u',';
            } else if (c == u'.' && (m_nOptions & OPT_DIGITS_DOT)) {
                kept += c;
            } else if (c == u'-' && !(m_nOptions & OPT_NO_MINUS)) {
                kept += c;
            } else if ((c == u'e' || c == u'E') && digit && !exponent && (m_nOptions & OPT_DIGITS_DOT)) {
                // The exponent of a number such as 1e16 stays: dropping it
                // would make another number (116) of what was typed.
                kept += c;
                exponent = true;
            } else if (c == u'+' && exponent && (kept.endsWith(u'e') || kept.endsWith(u'E'))) {
                kept += c;
            }
        }
        s = kept;
    }
    int commasBefore = CountCommas(s), commasAfter = commasBefore;
    // Without the filter a text that is no amount is left as typed: it is
    // not turned into the number it happens to start with.
    const bool filtered = (m_nOptions & (OPT_DIGITS | OPT_DIGITS_DOT)) != 0;
    if ((m_nOptions & OPT_AMOUNT) && (filtered || sorami::ParseWholeNumberSaturating(s))) {
        const bool trailingDot = s.endsWith(u'.');
        const bool keepAsTyped = s.contains(u'.') && s.endsWith(u'0');
        if (!keepAsTyped && !s.isEmpty() && s != u"-"_s)
            s = Regrouped(s);
        if (trailingDot && !s.endsWith(u'.'))
            s += u'.';
        commasAfter = CountCommas(s);
    }
    if (m_nOptions & OPT_MIN) {
        if (!s.isEmpty() && ParseAmount(s) < m_dMin)
            s = QString::asprintf("%g", m_dMin);
    } else if (m_nOptions & OPT_MAX) {
        if (!s.isEmpty() && ParseAmount(s) > m_dMax)
            s = QString::asprintf("%g", m_dMax);
    }
    if ((m_nOptions & OPT_MAXLEN) && m_nMaxLength > 0 && s.size() > m_nMaxLength)
        s.truncate(m_nMaxLength);
    if (s != t) {
        const int start = hasSelectedText() ? selectionStart() : cursorPosition();
        m_inChange = true;
        setText(s);
        m_inChange = false;
        int caret = start;
        if (commasAfter > commasBefore)
            caret = start + 1;
        else if (commasAfter < commasBefore)
            caret = start - 1;
        setCursorPosition(std::clamp(caret, 0, int(s.size())));
    }
    Q_EMIT amountChanged();
}

void CDbEdit::keyReleaseEvent(QKeyEvent* event)
{
    QLineEdit::keyReleaseEvent(event);
    if (!(m_nOptions & OPT_AMOUNT) || !(event->modifiers() & Qt::KeypadModifier) || event->isAutoRepeat())
        return;
    const QString t = text();
    switch (event->key()) {
    case Qt::Key_Plus:
        if (t.isEmpty() || t == u"0"_s) {
            SetText(sorami::FormatMoney(10000, true));
        } else {
            const double v = ParseAmount(t);
            if (v < 10000)
                SetText(sorami::FormatMoney(v * 10000, true));
        }
        break;
    case Qt::Key_Slash:
        if (t.isEmpty())
            SetText(sorami::FormatMoney(1000, true));
        else if (t.size() == 1)
            SetText(sorami::FormatMoney(t == u"0"_s ? 1000 : ParseAmount(t) * 1000, true));
        else if (t.size() == 2)
            SetText(sorami::FormatMoney(ParseAmount(t) * 100, true));
        break;
    case Qt::Key_Asterisk:
        OpenCalculator();
        break;
    default:
        break;
    }
}

void CDbEdit::OpenCalculator()
{
    m_bCalcOpen = true;
    const QRect r(mapToGlobal(QPoint(0, 0)), size());
    double value = 0;
    if (RunCalculatorDialog(r, value))
        SetText(sorami::FormatMoney(value, true));
    m_bCalcOpen = false;
    setFocus();
}
