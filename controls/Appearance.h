#pragma once
// What the program uses to look the way the user wants: the highlight
// palette (named colours a transaction can be painted with; a transaction
// keeps the palette index in t_col), the font manager that applies the
// user's dialog font, and three owner-drawn controls (colour swatches, font
// names in their own typeface, a flat hyperlink-like button).

#include "controls/WinColor.h"

#include <QComboBox>
#include <QFont>
#include <QList>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QString>
#include <QTimer>
#include <utility>
#include <vector>

struct _tagHighlightColor {
    QString text;
    COLORREF color = 0;
};

// The palette (section "color" of Sorami.ini: "size", "col_%d", "txt_%d").
int GetHighlightColorCount();
// The entry's colour, its text into description; -1 (text untouched) out of range.
COLORREF GetHighlightColor(int index, QString& description);
void SetHighlightColor(int index, const QString& text, COLORREF colour);
void SetHighlightColor(int index, COLORREF colour, const QString& text);
void SaveHighlightColors();
// Fills the palette from the settings (the ten defaults, written back, when
// there are none). Runs at start-up; the palette also loads itself on first use.
void LoadHighlightColors();

class CFontManager {
public:
    CFontManager();

    void RegisterWindow(QWidget* window);
    void ApplyFont(QWidget* window);
    void SetCustomFont(const QString& faceName, int tenthsOfPoint);
    void ResetFont();
    bool GetCustomFont(QString& faceName, int& tenthsOfPoint) const;
    bool IsCustom() const { return m_bCustom; }
    const QFont* Font() const { return m_hasFont ? &m_font : nullptr; }

    // Applies a font to the window itself, or to its descendant controls of
    // the usual kinds (buttons, lists, tabs, labels, edits, combos, tool bars).
    static void SetWindowFont(QWidget* window, bool withControls, const QFont& font);

private:
    void ReapplyAll();
    static QFont MakeFont(const QString& face, int tenths);

    bool m_bCustom = false;
    QString m_strFontName;
    int m_nFontSize = 0;
    bool m_hasFont = false;
    QFont m_font;
    std::vector<std::pair<QPointer<QWidget>, bool>> m_windows;
};

CFontManager& GetFontManager();

class CColorListBox : public QListWidget {
    Q_OBJECT
public:
    explicit CColorListBox(QWidget* parent = nullptr);
    int AddColor(const QString& text, COLORREF colour);
    void SetColor(int index, COLORREF colour);
    COLORREF GetCurColor() const;
    int SelectText(const QString& text);
    QString GetCurText() const;
};

class CFontCombo : public QComboBox {
    Q_OBJECT
public:
    explicit CFontCombo(QWidget* parent = nullptr, int passive = 0);
    // Empties the list and adds every scalable font that is not a symbol
    // font, each with its font as the entry's data; returns the count.
    int FillFonts();
    int GetSelFont(QFont& font) const;
    bool IsFilled() const { return m_bFilled; }

private:
    int m_nPassive = 0;
    bool m_bFilled = false;
};

class CCoolButton : public QPushButton {
    Q_OBJECT
public:
    explicit CCoolButton(const QString& text = QString(), QWidget* parent = nullptr);
    bool IsHover() const { return m_bHover; }
    static bool AnyLit();

    // One tick of the hover timer (timer 1, 10 ms), also callable by tests.
    void OnHoverTick();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QTimer m_timer;
    bool m_bPressed = false;
    bool m_bHover = false;
};
