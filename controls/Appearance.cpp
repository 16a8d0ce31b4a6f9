/*
 * Stores the highlight palette and the custom font in the ini settings, and supplies the list,
 * combo box and button that present colours and fonts. The palette is one vector shared by the
 * free functions: it is loaded on first access, edited in memory and written back by
 * SaveHighlightColors. The font manager reads its settings when first requested and pushes later
 * font changes to the windows registered with it. The list and the combo box keep a colour or font
 * in each item's Qt::UserRole data, where their delegates pick it up for painting. Colours travel
 * as COLORREF values, with red in the lowest byte.
 */
#include "controls/Appearance.h"

#include "core/Settings.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCursor>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolBar>

using namespace Qt::Literals::StringLiterals;

// ---------------------------------------------------------------- palette

namespace {

// The vector is created on first call and shared by reference. LoadHighlightColors clears it, so
// do not hold on to references or pointers to its entries.
std::vector<_tagHighlightColor>& Palette()
{
    static std::vector<_tagHighlightColor> palette;
    return palette;
}
bool g_paletteLoaded = false;

void EnsurePalette()
{
    if (!g_paletteLoaded)
        LoadHighlightColors();
}

// Reads a decimal number by hand: leading spaces are skipped and reading stops at the first
// character that is not a digit, so " 255x" gives 255. Text without digits at that point,
// including an empty string or "-5", gives 0.
COLORREF ReadColour(const QString& text)
{
    quint64 v = 0;
    qsizetype i = 0;
    while (i < text.size() && text[i] == u' ')
        ++i;
    bool any = false;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        v = v * 10 + quint64(text[i].unicode() - u'0');
        any = true;
        // Capping inside the loop keeps v within 32 bits, so multiplying by 10 cannot overflow 64
        // bits however long the digit string is.
        if (v > 0xFFFFFFFFull)
            v = 0xFFFFFFFFull;
    }
    return any ? COLORREF(v) : 0;
}

const QString kColorSection = u"color"_s;

} // namespace

void LoadHighlightColors()
{
    g_paletteLoaded = true;
    auto& p = Palette();
    p.clear();
    const int n = sorami::GetIniInt(kColorSection, u"size"_s, 0);
    if (n < 1) {
        // Blue is the high byte here: 0xE0FFFF is red 255, green 255, blue 224, a light yellow.
        static const std::pair<const char*, COLORREF> defaults[] = {
            {"Color1", 0xE0FFFF}, {"Color2", 0x98FB98}, {"Color3", 0xFAE6E6}, {"Color4", 0xD3D3FF},
            {"Color5", 0xFFC4C4}, {"Color6", 0x5BADFF}, {"Color7", 0xC0C0C0}, {"Color8", 0x2068FF},
            {"Color9", 0xC0F9FA}, {"Color10", 0x00D7FF},
        };
        for (const auto& d : defaults)
            p.push_back({QString::fromLatin1(d.first), d.second});
        // The defaults are written out at once, so the next load finds a size of 10 and reads them
        // like any stored palette.
        SaveHighlightColors();
        return;
    }
    // The cap bounds the loop when the ini holds an absurd size. An entry whose colour has no
    // digits still takes its place with colour 0, which keeps palette indexes equal to the numbers
    // in the key names.
    for (int i = 0; i < n && i < 10000; ++i) {
        const QString col = sorami::GetIniString(kColorSection, u"col_%1"_s.arg(i));
        const QString txt = sorami::GetIniString(kColorSection, u"txt_%1"_s.arg(i));
        p.push_back({txt, ReadColour(col)});
    }
}

int GetHighlightColorCount()
{
    EnsurePalette();
    return int(Palette().size());
}

// An index out of range returns 0xFFFFFFFF and leaves description untouched, so check the result
// before using the text.
COLORREF GetHighlightColor(int index, QString& description)
{
    EnsurePalette();
    if (index < 0 || index >= int(Palette().size()))
        return COLORREF(-1);
    description = Palette()[size_t(index)].text;
    return Palette()[size_t(index)].color;
}

// Changes memory only and ignores an index out of range. Call SaveHighlightColors afterwards to
// keep the change.
void SetHighlightColor(int index, const QString& text, COLORREF colour)
{
    EnsurePalette();
    if (index < 0 || index >= int(Palette().size()))
        return;
    Palette()[size_t(index)] = {text, colour};
}

void SetHighlightColor(int index, COLORREF colour, const QString& text) { SetHighlightColor(index, text, colour); }

// Writes the palette as it stands and does not load it first, so one of the loading functions must
// have run before.
void SaveHighlightColors()
{
    const auto& p = Palette();
    sorami::WriteIniInt(kColorSection, u"size"_s, int(p.size()));
    for (size_t i = 0; i < p.size(); ++i) {
        // The colour is written in decimal because ReadColour accepts nothing else: 0xE0FFFF is
        // stored as 14745599.
        sorami::WriteIniString(kColorSection, u"col_%1"_s.arg(i), QString::number(p[i].color));
        sorami::WriteIniString(kColorSection, u"txt_%1"_s.arg(i), p[i].text);
    }
}

// ----------------------------------------------------------- font manager

CFontManager::CFontManager()
{
    const QString section = u"main"_s;
    m_bCustom = sorami::GetIniInt(section, u"isCustomFont"_s, 0) == 1;
    m_strFontName = sorami::GetIniString(section, u"fontName"_s);
    m_nFontSize = sorami::GetIniInt(section, u"fontSize"_s, 0);
    // A custom font needs the flag, a name and a positive size together. If one is missing the
    // manager starts without a custom font, but the name and size it read remain available through
    // GetCustomFont.
    if (m_bCustom && !m_strFontName.isEmpty() && m_nFontSize > 0) {
        m_font = MakeFont(m_strFontName, m_nFontSize);
        m_hasFont = true;
    } else {
        m_bCustom = m_bCustom && !m_strFontName.isEmpty() && m_nFontSize > 0;
    }
}

CFontManager& GetFontManager()
{
    static CFontManager manager;
    return manager;
}

QFont CFontManager::MakeFont(const QString& face, int tenths)
{
    QFont f(face);
    f.setPointSizeF(tenths / 10.0);
    return f;
}

// The window is remembered even when no custom font is active, so that a later SetCustomFont
// reaches it. Controls that exist now are styled now; for controls created later, call ApplyFont
// again. Registering a window twice adds a second entry and styles it twice on each change.
void CFontManager::RegisterWindow(QWidget* window)
{
    if (!window)
        return;
    m_windows.emplace_back(window, true);
    if (m_bCustom && m_hasFont)
        SetWindowFont(window, true, m_font);
}

// Styles the window once without remembering it, so an unregistered window will not follow later
// font changes.
void CFontManager::ApplyFont(QWidget* window)
{
    if (window && m_bCustom && m_hasFont)
        SetWindowFont(window, true, m_font);
}

void CFontManager::SetCustomFont(const QString& faceName, int tenthsOfPoint)
{
    if (faceName.isEmpty() || tenthsOfPoint <= 0)
        return;
    m_strFontName = faceName;
    m_nFontSize = tenthsOfPoint;
    m_bCustom = true;
    const QString section = u"main"_s;
    sorami::WriteIniString(section, u"fontName"_s, faceName);
    sorami::WriteIniInt(section, u"fontSize"_s, tenthsOfPoint);
    sorami::WriteIniInt(section, u"isCustomFont"_s, 1);
    m_font = MakeFont(faceName, tenthsOfPoint);
    m_hasFont = true;
    ReapplyAll();
}

// Returns to the application font. The old name and size stay in memory and in the ini; only the
// flag is cleared.
void CFontManager::ResetFont()
{
    if (!m_bCustom)
        return;
    m_bCustom = false;
    sorami::WriteIniInt(u"main"_s, u"isCustomFont"_s, 0);
    // The application font has to be set explicitly, because the controls still carry the custom
    // one. With m_hasFont true ReapplyAll does its work, while the cleared m_bCustom stops
    // RegisterWindow and ApplyFont from styling further windows.
    m_font = QApplication::font();
    m_hasFont = true;
    ReapplyAll();
}

// Both outputs are filled even when the result is false, so a dialog can still offer the last font
// used. The return value tells whether that font is active.
bool CFontManager::GetCustomFont(QString& faceName, int& tenthsOfPoint) const
{
    faceName = m_strFontName;
    tenthsOfPoint = m_nFontSize;
    return m_bCustom && !m_strFontName.isEmpty() && m_nFontSize > 0;
}

void CFontManager::ReapplyAll()
{
    if (!m_hasFont)
        return;
    for (auto& [window, withControls] : m_windows)
        if (window)
            SetWindowFont(window, withControls, m_font);
}

void CFontManager::SetWindowFont(QWidget* window, bool withControls, const QFont& font)
{
    if (!window)
        return;
    if (!withControls) {
        window->setFont(font);
        return;
    }
    // The search covers descendants at any depth. Only the control types listed get the font; the
    // window itself and plain containers keep theirs.
    const QList<QWidget*> all = window->findChildren<QWidget*>();
    for (QWidget* w : all) {
        const bool control = qobject_cast<QAbstractButton*>(w) || qobject_cast<QAbstractItemView*>(w)
            || qobject_cast<QTabBar*>(w) || qobject_cast<QTabWidget*>(w) || qobject_cast<QLabel*>(w)
            || qobject_cast<QLineEdit*>(w) || qobject_cast<QTextEdit*>(w) || qobject_cast<QPlainTextEdit*>(w)
            || qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QComboBox*>(w) || qobject_cast<QToolBar*>(w);
        if (control)
            w->setFont(font);
    }
}

// ------------------------------------------------------------ colour list

namespace {
class ColorItemDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QRect r = option.rect;
        const bool selected = option.state & QStyle::State_Selected;
        const bool enabled = option.state & QStyle::State_Enabled;
        const QPalette& pal = option.palette;
        // The view uses one painter for its rows, so the pen set here must not leak into the next
        // one.
        p->save();
        p->fillRect(r, selected ? pal.highlight() : pal.base());
        // A quarter of the row goes to the colour box. In a row 200 wide, swatch is 50, the box
        // spans 46 pixels from offset 2, and the text starts at offset 52.
        const int swatch = r.width() / 4;
        const QColor colour = enabled ? ColorFromRef(COLORREF(index.data(Qt::UserRole).toUInt()))
                                      : pal.color(QPalette::Disabled, QPalette::WindowText);
        const QRect box(r.left() + 2, r.top() + 2, swatch - 2 - 2, r.height() - 4);
        p->fillRect(box, colour);
        p->setPen(Qt::black);
        // With a one-pixel pen drawRect reaches one pixel beyond the given width and height, so
        // the rectangle is reduced to keep the frame inside the box.
        p->drawRect(box.adjusted(0, 0, -1, -1));
        QColor text = selected ? pal.highlightedText().color() : pal.text().color();
        if (!enabled)
            text = pal.color(QPalette::Disabled, QPalette::WindowText);
        p->setPen(text);
        p->drawText(QRect(r.left() + swatch + 2, r.top(), r.width() - swatch - 2, r.height()),
                    Qt::AlignLeft | Qt::AlignVCenter, index.data().toString());
        if (option.state & QStyle::State_HasFocus) {
            p->setPen(QPen(pal.text().color(), 1, Qt::DotLine));
            p->drawRect(r.adjusted(0, 0, -1, -1));
        }
        p->restore();
    }
};
} // namespace

CColorListBox::CColorListBox(QWidget* parent) : QListWidget(parent)
{
    // The view does not take ownership of a delegate; the parent passed here is what deletes it.
    setItemDelegate(new ColorItemDelegate(this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
}

int CColorListBox::AddColor(const QString& text, COLORREF colour)
{
    auto* item = new QListWidgetItem(text);
    item->setData(Qt::UserRole, uint(colour));
    // Rows are at least 18 pixels high: a font height of 12 gives 18, one of 20 gives 24.
    item->setSizeHint(QSize(0, std::max(18, fontMetrics().height() + 4)));
    addItem(item);
    // The first colour added becomes the current one, so a filled list starts with a selection.
    if (currentRow() < 0)
        setCurrentRow(0);
    return count() - 1;
}

void CColorListBox::SetColor(int index, COLORREF colour)
{
    if (QListWidgetItem* it = item(index)) {
        it->setData(Qt::UserRole, uint(colour));
        viewport()->update();
    }
}

// Returns 0 when no row is current, the same value as black. GetCurText tells the two apart, since
// it returns "NoColor" when there is no row.
COLORREF CColorListBox::GetCurColor() const
{
    const QListWidgetItem* it = currentRow() >= 0 ? item(currentRow()) : nullptr;
    return it ? COLORREF(it->data(Qt::UserRole).toUInt()) : 0;
}

// Selects the first row whose text matches exactly, including case. Without a match it returns -1
// and the selection stays.
int CColorListBox::SelectText(const QString& text)
{
    for (int i = 0; i < count(); ++i)
        if (item(i)->text() == text) {
            setCurrentRow(i);
            return i;
        }
    return -1;
}

QString CColorListBox::GetCurText() const
{
    const QListWidgetItem* it = currentRow() >= 0 ? item(currentRow()) : nullptr;
    return it ? it->text() : u"NoColor"_s;
}

// -------------------------------------------------------------- font combo

namespace {
class FontItemDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const bool selected = option.state & QStyle::State_Selected;
        p->save();
        p->fillRect(option.rect, selected ? option.palette.highlight() : option.palette.base());
        p->setPen(selected ? option.palette.highlightedText().color() : option.palette.text().color());
        // This is the font FillFonts stored with the item, so the family name is drawn in its own
        // face, at a fixed 9 points.
        QFont f = index.data(Qt::UserRole).value<QFont>();
        f.setPointSizeF(9);
        p->setFont(f);
        p->drawText(option.rect.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, index.data().toString());
        p->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize s = QStyledItemDelegate::sizeHint(option, index);
        // The height comes from the view's font rather than from the family shown, which keeps a
        // font with tall metrics from stretching its row.
        s.setHeight(std::max(14, option.fontMetrics.height() + 4));
        return s;
    }
};
} // namespace

CFontCombo::CFontCombo(QWidget* parent, int passive) : QComboBox(parent), m_nPassive(passive)
{
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(16);
    // A passive combo box keeps the standard delegate and stays empty, since FillFonts returns 0
    // for it.
    if (!m_nPassive) {
        setItemDelegate(new FontItemDelegate(this));
        // Filling waits for the event loop, so constructing the widget does not stall on the font
        // list. If FillFonts has been called by then, the flag prevents a second fill, and the
        // queued call is dropped if the combo box is destroyed first.
        QMetaObject::invokeMethod(this, [this] {
            if (!m_bFilled)
                FillFonts();
        }, Qt::QueuedConnection);
    }
}

int CFontCombo::FillFonts()
{
    if (m_nPassive)
        return 0;
    // Clearing first makes a repeated call rebuild the list instead of appending duplicates.
    clear();
    const QStringList families = QFontDatabase::families();
    for (const QString& family : families) {
        if (!QFontDatabase::isSmoothlyScalable(family))
            continue;
        const QList<QFontDatabase::WritingSystem> ws = QFontDatabase::writingSystems(family);
        // A family whose sole writing system is Symbol is left out, as its name could not be read
        // in its own glyphs.
        if (ws.size() == 1 && ws.first() == QFontDatabase::Symbol)
            continue;
        addItem(family, QVariant::fromValue(QFont(family)));
    }
    m_bFilled = true;
    return count();
}

// Returns the index of the selected font, or -1 with font left untouched when nothing is selected.
int CFontCombo::GetSelFont(QFont& font) const
{
    const int i = currentIndex();
    if (i < 0)
        return -1;
    font = itemData(i).value<QFont>();
    return i;
}

// -------------------------------------------------------------- cool button

namespace {
// Shared by the buttons of this class, not kept per button.
bool g_coolLit = false;
}

bool CCoolButton::AnyLit() { return g_coolLit; }

CCoolButton::CCoolButton(const QString& text, QWidget* parent) : QPushButton(text, parent)
{
    setFlat(true);
    // Without tracking, move events arrive only while a mouse button is held, and moving over the
    // button would not start the timer.
    setMouseTracking(true);
    setAutoDefault(false);
    m_timer.setInterval(10);
    connect(&m_timer, &QTimer::timeout, this, &CCoolButton::OnHoverTick);
}

void CCoolButton::mouseMoveEvent(QMouseEvent* event)
{
    m_timer.start();
    QPushButton::mouseMoveEvent(event);
}

void CCoolButton::enterEvent(QEnterEvent* event)
{
    m_timer.start();
    QPushButton::enterEvent(event);
}

// Polls the cursor while the timer runs. Inside and not pressed, it marks the hover and keeps
// polling. Outside, or while pressed, it stops the timer and restores the cursor; a pressed button
// keeps m_bHover so that paintEvent can draw the sunken frame. The next enter or move event starts
// the timer again.
void CCoolButton::OnHoverTick()
{
    const bool inside = rect().contains(mapFromGlobal(QCursor::pos()));
    if (!m_bPressed && inside) {
        m_bHover = true;
        // The repaint is requested only on the change to lit, not on each 10 ms tick.
        if (!g_coolLit) {
            g_coolLit = true;
            update();
        }
        setCursor(Qt::PointingHandCursor);
        return;
    }
    if (!m_bPressed)
        m_bHover = false;
    m_timer.stop();
    unsetCursor();
    if (g_coolLit) {
        update();
        g_coolLit = false;
    }
}

void CCoolButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_bPressed = true;
    QPushButton::mousePressEvent(event);
}

void CCoolButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        m_bPressed = false;
        if (m_bHover) {
            m_bHover = false;
            update();
        }
    }
    // The base handler comes last because it can emit clicked, and the slots should find the
    // pressed and hover state already cleared.
    QPushButton::mouseReleaseEvent(event);
}

void CCoolButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    QColor face = palette().color(QPalette::Button);
    int r = face.red(), g = face.green(), b = face.blue();
    // Shifts the face slightly towards blue by taking 2 from red and green: (240, 240, 240)
    // becomes (238, 238, 240). The checks keep the channels from going below 0, and a nearly black
    // face gains blue instead, so (0, 0, 0) becomes (0, 0, 2).
    if (r > 1)
        r -= 2;
    if (g > 1)
        g -= 2;
    if (r < 3 && g < 3 && b < 253)
        b += 2;
    p.fillRect(rect(), QColor(r, g, b));
    const QRect tr = rect();
    if (!isEnabled()) {
        // A light copy two pixels down and right, drawn before the grey text, gives the engraved
        // look of a disabled label.
        p.setPen(palette().color(QPalette::Light));
        p.drawText(tr.translated(2, 2), Qt::AlignCenter, text());
        p.setPen(palette().color(QPalette::Disabled, QPalette::ButtonText));
        p.drawText(tr, Qt::AlignCenter, text());
        return;
    }
    if (m_bHover) {
        const QColor light = palette().color(QPalette::Light), dark = palette().color(QPalette::Dark);
        // Light at the top left makes the button look raised; swapping the two colours while
        // pressed makes it look sunken.
        const QColor topLeft = m_bPressed ? dark : light, bottomRight = m_bPressed ? light : dark;
        p.setPen(topLeft);
        p.drawLine(tr.topLeft(), tr.topRight());
        p.drawLine(tr.topLeft(), tr.bottomLeft());
        p.setPen(bottomRight);
        p.drawLine(tr.bottomLeft(), tr.bottomRight());
        p.drawLine(tr.topRight(), tr.bottomRight());
        QFont f = font();
        f.setUnderline(true);
        p.setFont(f);
        // In COLORREF byte order this value is pure blue, not red.
        p.setPen(ColorFromRef(0xFF0000));
        p.drawText(tr, Qt::AlignCenter, text());
        return;
    }
    p.setPen(palette().color(QPalette::ButtonText));
    p.drawText(tr, Qt::AlignCenter, text());
}
