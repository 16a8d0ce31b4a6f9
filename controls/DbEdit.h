#pragma once
// CDbEdit: the edit in which every amount is typed. As the user types it
// drops every character that cannot belong to an amount and regroups the
// digits with thousands separators, keeping the caret where the user was.
// The "e" of a number in exponent form (1e16, 1.5e3) is kept, with a sign
// after it, so that such a number is read as typed or refused by the amount
// rule, never turned into another number by losing its "e" (1e16 into 116);
// a number with an "e" is left as typed, not regrouped.
// With the character filter off (options without OPT_DIGITS/OPT_DIGITS_DOT)
// only a text that is a number is regrouped; any other stays as typed.
// Regrouping never changes the number: one that a double would not show as
// typed (too long for a double, beyond the amount rule, more decimals than
// the display keeps) keeps its digits, so that the owner, which holds it to
// the amount rule (core/Amount.h), refuses what the user typed instead of
// taking another value. GetAmount reads a number too large for a double as
// the largest double of its sign, never as 0.
// Keypad plus multiplies by 10,000, keypad divide by 1,000 or 100, and
// keypad multiply opens the calculator just below the edit and takes its
// result (a failed or cancelled calculation leaves the text as it was).

#include <QLineEdit>

class CDbEdit : public QLineEdit {
    Q_OBJECT
public:
    enum Options {
        OPT_MAXLEN = 0x01, OPT_DIGITS = 0x02, OPT_DIGITS_DOT = 0x04, OPT_NO_MINUS = 0x08,
        OPT_MIN = 0x10, OPT_MAX = 0x20, OPT_AMOUNT = 0x40,
    };

    explicit CDbEdit(QWidget* parent = nullptr);

    void SetText(const QString& text);
    QString GetText() const { return text(); }
    double GetAmount() const { return ParseAmount(text()); }

    int Options() const { return m_nOptions; }
    void SetOptions(int options) { m_nOptions = options; }
    void SetMaxLength(int n) { m_nMaxLength = n; }
    void SetRange(double min, double max) { m_dMin = min; m_dMax = max; }
    bool IsCalcOpen() const { return m_bCalcOpen; }

    static double ParseAmount(const QString& text);
    static int CountCommas(const QString& text);

Q_SIGNALS:
    void amountChanged();

protected:
    void keyReleaseEvent(QKeyEvent* event) override;
    void OnChange();
    void OpenCalculator();

    int m_nMaxLength = 0;
    double m_dMax = 0;
    double m_dMin = 0;
    int m_nOptions = 0x44;
    bool m_bCalcOpen = false;

private:
    bool m_inChange = false;
};
