/*
 * Draws a month calendar with daily money entries and turns mouse and keyboard input into a
 * selected date, which it reports to a data object that may be null. Painting drives the rest:
 * each paint first recomputes the layout from the date, the widget size and the data, then draws
 * from the stored rectangles into a buffer. Input handlers test those same rectangles, so they
 * depend on the last layout or paint. Date changes go through m_date and then SyncSelection, which
 * keeps the selected cell in step. A small number edit laid over the title changes the year or
 * month.
 */
#include "screens/calendar/CalendarCtrl.h"

#include "screens/calendar/CalData.h"

#include "DB/DayInfoDao.h"
#include "controls/ControlId.h"
#include "core/Settings.h"
#include "core/Utility.h"

#include <QApplication>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QToolTip>
#include <QWheelEvent>
#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace sorami::screens::calendar {

namespace {

// Builds a font from a preferred face with two fallbacks that also cover Korean; Qt tries the
// families in the listed order.
QFont MakeFont(const QString& face, int pixelHeight, bool bold)
{
    QFont f;
    // The Windows faces first; Debian has NanumGothic (fonts-nanum).
    f.setFamilies({face, u"NanumGothic"_s, u"Noto Sans CJK KR"_s});
    // A pixel size, unlike a point size, does not vary with the screen's font DPI, and the layout
    // adds these font heights to fixed pixel margins.
    f.setPixelSize(pixelHeight);
    f.setBold(bold);
    return f;
}

// Takes the complement of each channel, so (220, 40, 40) becomes (35, 215, 215). Alpha is not
// carried over; the result is opaque.
QColor Inverted(const QColor& c) { return QColor(255 - c.red(), 255 - c.green(), 255 - c.blue()); }

void Frame3D(QPainter& p, const QRect& r, const QColor& topLeft, const QColor& bottomRight)
{
    // A one-pixel 3D frame inside r (r's right and bottom edges included).
    p.setPen(topLeft);
    // The top and left lines stop one pixel short, which leaves the top-right and bottom-left
    // corner pixels to the second colour. Swapping the two colours turns a raised frame into a
    // sunken one, as PaintHeader does for a pressed button.
    p.drawLine(r.left(), r.top(), r.right() - 1, r.top());
    p.drawLine(r.left(), r.top(), r.left(), r.bottom() - 1);
    p.setPen(bottomRight);
    p.drawLine(r.right(), r.top(), r.right(), r.bottom());
    p.drawLine(r.left(), r.bottom(), r.right(), r.bottom());
}

// The entry-line icons: 0 expense, 1 income, 2 transfer (15 x 16).
QPixmap MakeIcon(int kind)
{
    QPixmap pm(15, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor colours[3] = {QColor(220, 40, 40), QColor(30, 90, 220), QColor(20, 150, 60)};
    p.setPen(Qt::NoPen);
    // kind indexes a three-element array here and m_icons later, so it must be 0, 1 or 2. The same
    // numbers appear in Figures and kKindColours; change them together.
    p.setBrush(colours[kind]);
    p.drawEllipse(QRectF(1.5, 2.5, 11, 11));
    p.setPen(QPen(Qt::white, 2));
    if (kind == 0) {
        p.drawLine(QPointF(4.5, 8), QPointF(9.5, 8));
    } else if (kind == 1) {
        p.drawLine(QPointF(4.5, 8), QPointF(9.5, 8));
        p.drawLine(QPointF(7, 5.5), QPointF(7, 10.5));
    } else {
        p.setPen(QPen(Qt::white, 1.5));
        p.drawLine(QPointF(4, 6.5), QPointF(10, 6.5));
        p.drawLine(QPointF(8, 4.5), QPointF(10, 6.5));
        p.drawLine(QPointF(4, 9.5), QPointF(10, 9.5));
        p.drawLine(QPointF(4, 9.5), QPointF(6, 11.5));
    }
    return pm;
}

} // namespace

// Gives "month.day" for lunar days whose remainder by 5 is 1, that is 1, 6, 11, 16, 21 and 26, and
// an empty string for the others or where the date has no lunar counterpart. Lunar 8/16 gives
// "8.16", while 8/15 gives nothing. DayHeader treats the empty string as no label to place.
QString LunarLabel(const CKoreanDate& date)
{
    if (!date.HasLunarDate() || date.GetDay(kCalendarLunar) % 5 != 1)
        return {};
    return u"%1.%2"_s.arg(date.GetMonth(kCalendarLunar)).arg(date.GetDay(kCalendarLunar));
}

QString FormatDayDataTip(double income, double expense, double transfer)
{
    // A zero amount becomes an empty string, but its word stays, so the tip has three lines
    // whatever the day holds.
    auto m = [](double v) { return v == 0 ? QString() : FormatMoney(v); };
    return u"수입 %1\n지출 %2 \n이체 %3"_s.arg(m(income), m(expense), m(transfer));
}

// ---- the number edit ------------------------------------------------------------

CCalNumberEdit::CCalNumberEdit(QWidget* parent) : QLineEdit(parent)
{
    setAlignment(Qt::AlignRight);
    setObjectName(IdName(CalendarId::NumberEdit));
}

// Digits and the editing keys go to QLineEdit; the remaining keys are handled or dropped here, so
// letters and signs cannot be typed. A negative minimum or maximum means that side has no limit.
void CCalNumberEdit::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if ((key >= Qt::Key_0 && key <= Qt::Key_9) || key == Qt::Key_Backspace || key == Qt::Key_Delete ||
        key == Qt::Key_Home || key == Qt::Key_End || key == Qt::Key_Left || key == Qt::Key_Right) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    // toInt gives 0 for an empty text, so an empty edit counts as 0 in the cases below.
    const int value = text().toInt();
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // A number out of range is replaced by the nearer bound and the edit stays open, so a
        // second Enter is needed to accept it. With bounds 1 to 12, typing 13 and Enter shows a
        // selected 12; Enter again sends 12.
        if (minimum >= 0 && value < minimum) {
            setText(QString::number(minimum));
            selectAll();
        } else if (maximum >= 0 && value > maximum) {
            setText(QString::number(maximum));
            selectAll();
        } else {
            // The value goes out before closed, so the calendar has already taken the new date
            // when it gets the focus back and hides the edit.
            Q_EMIT valueEntered(value, kind);
            Q_EMIT closed();
        }
        return;
    case Qt::Key_Escape:
        Q_EMIT closed();
        return;
    case Qt::Key_Up:
        // Stepping does nothing from 0, which includes an empty edit. Up respects the maximum and
        // Down the minimum: with bounds 1 to 12, Up on 12 stays at 12 and Down on 1 stays at 1.
        if (value != 0) {
            setText(QString::number(maximum >= 0 ? std::min(value + 1, maximum) : value + 1));
            selectAll();
        }
        return;
    case Qt::Key_Down:
        if (value != 0) {
            setText(QString::number(minimum >= 0 ? std::max(value - 1, minimum) : value - 1));
            selectAll();
        }
        return;
    default:
        return; // swallowed
    }
}

// Losing the focus hides the edit without emitting valueEntered, so a number not confirmed with
// Enter is dropped.
void CCalNumberEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    hide();
}

// ---- the control ------------------------------------------------------------------

CCalendarCtrl::CCalendarCtrl(QWidget* parent) : QWidget(parent)
{
    setObjectName(u"CalendarCtrl"_s);
    // Tells Qt not to clear the background first. This holds because paintEvent covers the full
    // widget with its buffer; a paint that left gaps would show stale pixels there.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Without tracking, move events would arrive only while a button is held, and the hover state,
    // the cursor shapes and the tooltips need them at other times too.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    static const char16_t* const names[7] = {u"일요일", u"월요일", u"화요일", u"수요일",
                                             u"목요일", u"금요일", u"토요일"};
    // Index 0 is Sunday, matching a grid column of GetWeekday() - 1.
    for (int i = 0; i < 7; ++i)
        m_weekdayNames[i] = QString::fromUtf16(names[i]);
    m_titleFont = MakeFont(u"굴림체"_s, 18, true);
    m_smallFont = MakeFont(u"굴림"_s, 12, false);
    m_dayFont = MakeFont(u"굴림"_s, 16, true);
    m_labelFont = MakeFont(u"굴림"_s, 11, false);
    m_nameFont = MakeFont(u"굴림"_s, 11, false);
    m_entryFont = MakeFont(u"굴림"_s, 12, false);
    m_gridColour = palette().color(QPalette::Dark);
    for (int i = 0; i < 3; ++i)
        m_icons[i] = MakeIcon(i);
    // The edit is a child of the calendar, so Qt deletes it with the calendar and its geometry is
    // in the calendar's own coordinates.
    m_numberEdit = new CCalNumberEdit(this);
    m_numberEdit->setFont(m_titleFont);
    m_numberEdit->hide();
    connect(m_numberEdit, &CCalNumberEdit::valueEntered, this, &CCalendarCtrl::OnNumberEntered);
    connect(m_numberEdit, &CCalNumberEdit::closed, this, [this] {
        // The focus moves first because Qt passes the focus of a widget being hidden on to another
        // one, which need not be the calendar.
        setFocus();
        m_numberEdit->hide();
    });
    // The user's anniversaries, as the ledger holds them now.
    DayInfoDao::LoadUserDayInfo();
}

CCalendarCtrl::~CCalendarCtrl() = default;

// Puts the control in entry mode at today's date, so the arrow keys act on the day's entries at
// once. It sets the focus flag that painting reads but does not request the keyboard focus itself.
void CCalendarCtrl::SelectToday()
{
    m_hasFocus = true;
    m_entryMode = true;
    GoToday();
    update();
}

// Moves to today and leaves the entry mode as it is.
void CCalendarCtrl::GoToday()
{
    m_date.SetToday();
    SyncSelection();
    update();
}

void CCalendarCtrl::SetDate(int year, int month, int day)
{
    m_date.SetDate(year, month, day, kCalendarSolar);
    SyncSelection();
    update();
}

// Reports the current date with true as the second argument, where SyncSelection passes false, and
// repaints whatever the answer. The two -1 values stand where PostReload hands over its row
// numbers.
void CCalendarCtrl::NotifyDateChanged()
{
    if (m_data)
        m_data->OnDateChanged(m_date, true, -1, -1);
    update();
}

// Derives the selected cell from m_date and then tells the data object. Week and weekday count
// from 1, the cell indexes from 0: a 15th that is a Wednesday in the month's third week gives row
// 2, column 3. Call it after every change of m_date, or the highlight and the m_cells lookups
// point at another day.
void CCalendarCtrl::SyncSelection()
{
    m_selRow = m_date.GetWeekOfMonth() - 1;
    m_selCol = m_date.GetWeekday() - 1;
    if (m_data && m_data->OnDateChanged(m_date, false, -1, -1))
        update();
}

// Queues the reload instead of running it, so the caller finishes its own work before the data
// object is called. The date is read when the call runs, not when it is posted. With this as the
// context object, Qt drops the call if the calendar is destroyed first.
void CCalendarCtrl::PostReload(int incomeRow, int spendingRow)
{
    QMetaObject::invokeMethod(
        this,
        [this, incomeRow, spendingRow] {
            if (m_data && m_data->OnDateChanged(m_date, true, incomeRow, spendingRow))
                update();
        },
        Qt::QueuedConnection);
}

// Queued in the same way as PostReload, but goes through NotifyDateChanged and therefore repaints
// in any case.
void CCalendarCtrl::PostMemoSaved()
{
    QMetaObject::invokeMethod(this, [this] { NotifyDateChanged(); }, Qt::QueuedConnection);
}

// Returns the column in x and the row in y, or (-1, -1) outside the grid. Both comparisons are
// strict, so a point exactly on a grid line hits no cell. The edges are those of the last
// UpdateLayout.
QPoint CCalendarCtrl::HitTest(int x, int y) const
{
    int col = -1, row = -1;
    for (int c = 0; c < 7; ++c)
        if (m_colEdges[c] < x && x < m_colEdges[c + 1])
            col = c;
    for (int r = 0; r < m_weekRows; ++r)
        if (m_rowEdges[r] < y && y < m_rowEdges[r + 1])
            row = r;
    if (col < 0 || row < 0)
        return QPoint(-1, -1);
    return QPoint(col, row);
}

// Gives the selected entry's index, or -1 outside entry mode or when the stored index does not fit
// the day's current entry count. Callers can pass a result of 0 or more on as an entry index.
int CCalendarCtrl::GetSelectedEntry() const
{
    if (!m_entryMode)
        return -1;
    const CalendarCell& c = m_cells[m_selRow * 7 + m_selCol];
    return (c.selectedEntry >= 0 && c.selectedEntry < c.entryCount) ? c.selectedEntry : -1;
}

// Maps a cell to its date by going back from the 1st to the Sunday of its week and forward by the
// cell's index. If the 1st is a Wednesday (weekday 4), cell (0, 0) is 3 days before it, cell (0,
// 3) is the 1st, and cell (2, 3) is -3 + 14 + 3 = 14 days after it, the 15th. Cells before and
// after the month thus get dates of the neighbouring months.
CKoreanDate CCalendarCtrl::CellDate(int row, int col) const
{
    CKoreanDate d(m_date.GetYear(kCalendarSolar), m_date.GetMonth(kCalendarSolar), 1);
    d.AddSolar(0, 0, -(d.GetWeekday() - 1) + row * 7 + col);
    return d;
}

// ---- layout -------------------------------------------------------------------------

namespace {

// The header's measures (pixels): the buttons' run from the left edge of
// "이전달" to the inner band's right edge, and the boxes' gaps.
constexpr int kButtonsWidth = 205;
constexpr int kBoxGap1 = 3;
constexpr int kBoxGap2 = 5;
// The least room the title keeps on each side.
constexpr int kTitlePad = 4;

} // namespace

// Measures the same string that PaintHeader draws. If the two formats drift apart, the choice
// between one and two header rows no longer fits the title on screen.
int CCalendarCtrl::TitleTextWidth() const
{
    const QString title = QString::asprintf("%4d", m_date.GetYear(kCalendarSolar)) + u"년 "_s +
                          QString::asprintf("%02d", m_date.GetMonth(kCalendarSolar)) + u"월"_s;
    return QFontMetrics(m_titleFont).horizontalAdvance(title);
}

// Computes the header's rectangles for a given width without touching the members, so
// minimumSizeHint can ask about a width the widget does not have. The texts of the month totals
// set the boxes' widths, so the result changes with the data too. QRect built from two points
// includes both, hence the many - 1 terms.
CCalendarCtrl::HeaderGeometry CCalendarCtrl::LayOutHeader(int width) const
{
    const QFontMetrics title(m_titleFont);
    const QFontMetrics small(m_smallFont);
    const QFontMetrics buttons(QApplication::font());
    QString l1, a1, l2, a2;
    HeaderTexts(l1, a1, l2, a2);
    // Adds the 5-pixel margins, the two text columns, the gap between them and 1 more pixel.
    // PaintHeader measures its texts with the same font and flags and places them by the same
    // numbers.
    auto boxWidth = [&](const QString& labels, const QString& amounts, int gap) {
        const QRect lr = small.boundingRect(QRect(0, 0, 2000, 2000), Qt::AlignRight, labels);
        const QRect ar = small.boundingRect(QRect(0, 0, 2000, 2000), Qt::AlignRight, amounts);
        return 5 + lr.width() + gap + ar.width() + 5 + 1;
    };
    const int w1 = boxWidth(l1, a1, kBoxGap1);
    const int w2 = boxWidth(l2, a2, kBoxGap2);
    const int titleW = TitleTextWidth();
    const int titleH = title.boundingRect(u"2002년 12월"_s).height();
    // The boxes' three lines, 2 pixels below their top, and a frame.
    const int boxesH = 3 * small.lineSpacing() + 2 + 4;

    HeaderGeometry g;
    const int innerRight = width - 3;          // the inner band's right edge
    const int prevLeft = innerRight + 1 - kButtonsWidth;
    const int box2Right = 5 + w1 - 1 + 5 + w2 - 1;
    // Two rows are used when the room between the second box and the buttons is less than the
    // title and its padding. With w1 = 200, w2 = 250 and a title of 130, box2Right is 458. At
    // width 900 prevLeft is 693 and the room 225, enough for 138; at width 800 prevLeft is 593 and
    // the room 125, so the title moves above the boxes.
    g.twoRows = prevLeft - 5 - (box2Right + 5) < titleW + 2 * kTitlePad;
    int buttonsTop, buttonsBottom, boxesTop;
    if (!g.twoRows) {
        g.height = std::max(2 * titleH + 8, boxesH + 4 + 4);
        buttonsTop = 3;
        buttonsBottom = g.height - 4;
        boxesTop = 2;
        g.titleArea = QRect(0, 0, width, g.height);
    } else {
        // Above: the title and the buttons; below: the boxes.
        const int row1 = std::max(titleH, buttons.height() + 6) + 6;
        g.height = 2 + row1 + boxesH + 2 + 2;
        buttonsTop = 3;
        buttonsBottom = 2 + row1 - 2;
        boxesTop = 2 + row1;
        g.titleArea = QRect(QPoint(2, 2), QPoint(std::max(2, prevLeft - 5), 2 + row1 - 1));
    }
    // The buttons are laid out from the right. Their offsets 67 + 69 + 69 add up to kButtonsWidth,
    // so g.prev starts exactly at prevLeft; a change to one of these numbers needs the constant
    // changed as well.
    g.next = QRect(QPoint(innerRight + 1 - 67, buttonsTop), QPoint(innerRight + 1 - 3, buttonsBottom));
    g.today = QRect(QPoint(g.next.left() - 69, buttonsTop), QPoint(g.next.left() - 3, buttonsBottom));
    g.prev = QRect(QPoint(g.today.left() - 69, buttonsTop), QPoint(g.today.left() - 3, buttonsBottom));
    const int boxesBottom = g.height - 3;
    g.box1 = QRect(QPoint(5, boxesTop), QPoint(5 + w1 - 1, boxesBottom));
    g.box2 = QRect(QPoint(g.box1.right() + 5, boxesTop), QPoint(g.box1.right() + 5 + w2 - 1, boxesBottom));
    if (!g.twoRows) {
        // Centred in the band; when the boxes or the buttons would cover it,
        // centred in the room between them.
        const int left = (width - titleW) / 2;
        // Here the full-width title area, which centres the title in the band, gives way to the
        // room between the second box and the buttons. std::max keeps the area from getting a
        // negative width.
        if (left <= g.box2.right() + kTitlePad || left + titleW >= g.prev.left() - kTitlePad)
            g.titleArea = QRect(QPoint(g.box2.right() + 5, 0), QPoint(std::max(g.box2.right() + 5, g.prev.left() - 5), g.height - 1));
    }
    return g;
}

// Returns the size stored by UpdateLayout when there is one and computes it otherwise. Width 0
// leaves negative room for the title and so forces the two-row header, which needs the least
// width. The minimum width is then the larger of the two rows: the boxes, or the title with the
// buttons.
QSize CCalendarCtrl::minimumSizeHint() const
{
    if (m_minimumSize.isValid())
        return m_minimumSize;
    // Before the first layout: the two-row header of the current texts.
    const HeaderGeometry g = LayOutHeader(0);
    const int lineH = QFontMetrics(m_nameFont).height() + QFontMetrics(m_dayFont).height();
    const int weekday = std::max(QFontMetrics(m_smallFont).height() + 8, style()->pixelMetric(QStyle::PM_TitleBarHeight));
    const int w = std::max(g.box2.right() + 1 + 5 + 2, 2 + kTitlePad + TitleTextWidth() + kTitlePad + 5 + kButtonsWidth + 2);
    // Six week rows, each with its day strip and one line of entries.
    return QSize(w, g.height + weekday + 6 * (lineH + 4 + 2 + 16 + 4));
}

// Recomputes the grid, the cells and the look of the entries, and runs on each paint and resize.
// The order matters: the header's height fixes the top of the grid, the edges fix the cells, the
// cells' entry areas and counts decide the look, and the look's entry height decides which cells
// get a scroll bar.
void CCalendarCtrl::UpdateLayout()
{
    m_weekdayHeight = std::max(QFontMetrics(m_smallFont).height() + 8, style()->pixelMetric(QStyle::PM_TitleBarHeight));
    m_weekRows = m_date.GetWeeksInMonth();
    // What the header and six week rows need at the least; the host hears of
    // a change (the figures of another month may need more room).
    const QSize was = m_minimumSize;
    // The stored size must be cleared first, because minimumSizeHint returns a valid stored size
    // without computing a new one.
    m_minimumSize = QSize();
    m_minimumSize = minimumSizeHint();
    if (m_minimumSize != was)
        updateGeometry();
    m_header = LayOutHeader(width());
    m_headerHeight = m_header.height;
    m_prevRect = m_header.prev;
    m_todayRect = m_header.today;
    m_nextRect = m_header.next;

    const int w = width();
    const int top = m_headerHeight + m_weekdayHeight;
    const int h = std::max(0, height() - top);
    int x = 0;
    // The pixels left over by the division go one by one to the first columns, so the columns fill
    // the width exactly. A width of 703 gives three columns of 101 and four of 100, with edges at
    // 0, 101, 202, 303, 403, 503, 603 and 703. The rows below share their height in the same way.
    for (int c = 0; c < 7; ++c) {
        m_colEdges[c] = x;
        x += w / 7 + (c < w % 7 ? 1 : 0);
    }
    m_colEdges[7] = x;
    int y = top;
    // The loop runs past the month's last week, so the edges after it repeat the grid's bottom and
    // m_rowEdges[m_weekRows] is set for months of any length up to six weeks.
    for (int r = 0; r < 7; ++r) {
        m_rowEdges[r] = y;
        if (r < m_weekRows)
            y += h / m_weekRows + (r < h % m_weekRows ? 1 : 0);
    }

    // The day header: the number's line and the names' line, or, where a
    // row is too low for that and three designed lines of figures, the
    // number's line alone (the names beside the number).
    const int designedH = QFontMetrics(m_nameFont).height() + QFontMetrics(m_dayFont).height();
    // Rows after the first give up one pixel to the grid line above them, hence the - 1 for the
    // lowest possible cell.
    const int lowestCell = (m_weekRows > 0 ? h / m_weekRows : 0) - 1;
    // The 8 is what a cell loses besides the day header's text: EntryArea starts 6 pixels plus the
    // line height below the cell's top and stops 2 pixels above its bottom. A 100-pixel cell with
    // a 30-pixel header text therefore keeps 62 pixels for entries.
    m_compactDays = lowestCell - designedH - 8 < kEntryHeight;
    const int lineH = m_compactDays ? QFontMetrics(m_dayFont).height() : designedH;
    for (int r = 0; r < 6; ++r) {
        for (int c = 0; c < 7; ++c) {
            CalendarCell& cell = m_cells[r * 7 + c];
            // These two values are carried over the Reset below, since the layout runs on each
            // paint and would otherwise lose the user's selection and scroll position. They belong
            // to the grid position, not to the date.
            const int keepFirst = cell.firstVisible;
            const int keepSel = cell.selectedEntry;
            cell.Reset();
            if (r >= m_weekRows) {
                cell.cellRect = QRect();
                continue;
            }
            // Cells after the first row and column start one pixel past their edge, which leaves
            // the edge itself free for the grid lines that paintEvent draws last.
            const int left = c == 0 ? m_colEdges[0] : m_colEdges[c] + 1;
            const int t = r == 0 ? m_rowEdges[0] : m_rowEdges[r] + 1;
            const QRect rc(QPoint(left, t), QPoint(m_colEdges[c + 1] - 1, m_rowEdges[r + 1] - 1));
            cell.cellRect = rc;
            cell.headerRect = QRect(QPoint(rc.left() + 1, rc.top() + 1), QPoint(rc.right() - 1, rc.top() + lineH + 3));
            // EntryArea reads cellRect and headerRect, so both must be set before this call.
            const QRect area = EntryArea(cell);
            const CKoreanDate date = CellDate(r, c);
            _tagCalDayData first;
            // HasDayData returns the number of entries and fills in the first one. GetNextDayData
            // then steps on without being given a date, so the position is kept inside the data
            // object, and a new HasDayData call is how the code begins each walk.
            cell.entryCount = m_data ? m_data->HasDayData(date, &first) : 0;
            if (cell.entryCount <= 0) {
                cell.entryCount = 0;
                continue;
            }
            cell.entryRect = area;
            // The old selection is kept if the day now in this cell has that many entries. The
            // minimum keeps the first visible entry from lying below the selected one. For days
            // without entries entryRect is not assigned, and the mouse handlers test it for
            // emptiness.
            if (keepSel >= 0 && keepSel < cell.entryCount) {
                cell.selectedEntry = keepSel;
                cell.firstVisible = std::min(keepFirst, keepSel);
            }
        }
    }
    // The look of the figures for the smallest entry area of the month;
    // then the cells whose entries overflow it get their scroll bar.
    int areaW = 0, areaH = 0;
    bool any = false;
    for (int r = 0; r < m_weekRows; ++r) {
        for (int c = 0; c < 7; ++c) {
            const QRect area = EntryArea(m_cells[r * 7 + c]);
            // The first cell sets both minimums, so no artificial starting value is needed. One
            // look is chosen for the whole month, and measuring by the smallest area makes what
            // fits there fit in the other cells.
            areaW = any ? std::min(areaW, area.width()) : area.width();
            areaH = any ? std::min(areaH, area.height()) : area.height();
            any = true;
        }
    }
    ChooseEntryLook(areaW, areaH);
    for (int r = 0; r < m_weekRows; ++r) {
        for (int c = 0; c < 7; ++c) {
            CalendarCell& cell = m_cells[r * 7 + c];
            const QRect area = cell.entryRect;
            // Uses the m_entryHeight that ChooseEntryLook has just set, so this loop cannot be
            // merged with the one that fills the cells. The bar is 6 pixels wide; drawing shifts
            // the entries by 7 to leave a gap of one.
            if (cell.entryCount > 0 && area.height() < cell.entryCount * m_entryHeight) {
                cell.scrollShown = 1;
                cell.scrollRect = QRect(area.left(), area.top(), 6, std::max(0, area.height()));
            }
        }
    }
}

// Returns a rectangle that can have a height of zero or less in very low cells; UpdateLayout
// clamps the scroll bar's height for that case.
QRect CCalendarCtrl::EntryArea(const CalendarCell& cell) const
{
    // From 2 pixels below the day header to the inner rectangle's bottom,
    // and from 1 pixel left of the inner rectangle to its right.
    const QRect inner = cell.cellRect.adjusted(2, 2, -2, -2);
    return QRect(QPoint(inner.left() - 1, cell.headerRect.bottom() + 3), inner.bottomRight());
}

namespace {

// The amounts of a day's entry that are drawn, in line order: income,
// expense, transfer.
struct Figure {
    int kind; // icon: 0 expense, 1 income, 2 transfer
    const char16_t* word;
    double amount;
};

// Returns between zero and three figures, leaving out amounts that are exactly 0. ChooseEntryLook
// counts them and EntryLines lays them out, so measured and drawn lines agree.
QList<Figure> Figures(const _tagCalDayData& data)
{
    QList<Figure> out;
    const Figure all[3] = {{1, u"수입", data.income}, {0, u"지출", data.expense}, {2, u"이체", data.transfer}};
    for (const Figure& f : all) {
        if (f.amount != 0)
            out.append(f);
    }
    return out;
}

// The icons' colours, also the amounts' where no icon stands beside them.
const QColor kKindColours[3] = {QColor(220, 40, 40), QColor(30, 90, 220), QColor(20, 150, 60)};

// Keeps the icon's 15 to 16 proportion in whole pixels: a height of 16 gives 15, a height of 12
// gives 11.
int IconWidth(const EntryLook& look) { return look.iconSize * 15 / 16; }

} // namespace

// Tries looks from the largest to the plainest and stops at the first whose width and height fit
// the given area. It reads the entry counts UpdateLayout has just stored, and sets m_look and
// m_entryHeight, which painting, paging and hit testing of entries share.
void CCalendarCtrl::ChooseEntryLook(int areaWidth, int areaHeight)
{
    // What the month's figures need: the widest amount and the most lines
    // of one entry, and whether a day has more entries than the area shows.
    QStringList amounts;
    // Starts at 1 because the area's height is divided by it below, even in a month without
    // entries.
    int lines = 1;
    int mostEntries = 0;
    if (m_data) {
        const int shownMonth = m_date.GetMonth(kCalendarSolar);
        for (int r = 0; r < m_weekRows; ++r) {
            for (int c = 0; c < 7; ++c) {
                const CalendarCell& cell = m_cells[r * 7 + c];
                const CKoreanDate date = CellDate(r, c);
                // Days of the neighbouring months are skipped, as PaintDays draws no entries for
                // them; their amounts must not shrink the look.
                if (cell.entryCount <= 0 || date.GetMonth(kCalendarSolar) != shownMonth)
                    continue;
                mostEntries = std::max(mostEntries, cell.entryCount);
                _tagCalDayData d;
                bool more = m_data->HasDayData(date, &d) > 0;
                while (more) {
                    const QList<Figure> figures = Figures(d);
                    lines = std::max(lines, int(figures.size()));
                    for (const Figure& f : figures)
                        amounts.append(FormatMoney(f.amount));
                    more = m_data->GetNextDayData(&d);
                }
            }
        }
    }
    auto widest = [&amounts](const QFont& font) {
        const QFontMetrics fm(font);
        int w = 0;
        for (const QString& a : amounts)
            w = std::max(w, fm.horizontalAdvance(a));
        return w;
    };
    // The designed look first, then ever smaller ones.
    struct Candidate {
        int pixels;
        bool words;
        bool icons;
        bool designed;
    };
    const Candidate candidates[] = {{12, true, true, true},   {12, true, true, false}, {12, false, true, false},
                                    {11, false, true, false}, {10, false, true, false}, {10, false, false, false},
                                    {9, false, false, false}};
    const QFontMetrics entryFm(m_entryFont);
    for (const Candidate& c : candidates) {
        EntryLook look;
        look.font = c.pixels == 12 ? m_entryFont : MakeFont(u"굴림"_s, c.pixels, false);
        look.words = c.words;
        look.icons = c.icons;
        const QFontMetrics fm(look.font);
        // Smaller lines as high as the font, spread up to the designed 16
        // pixels where the area has the room.
        look.lineHeight = c.designed ? 16 : std::clamp(areaHeight / lines, fm.height(), std::max(16, fm.height()));
        look.iconSize = c.designed ? 16 : std::min(16, fm.height());
        look.memoGap = c.designed ? 5 : 2;
        const int entryH = c.designed ? kEntryHeight : lines * look.lineHeight;
        // Reserves 7 pixels in width as soon as one day would overflow, so the amounts still fit
        // beside its scroll bar.
        const int scrollBar = mostEntries * entryH > areaHeight ? 7 : 0;
        int need = scrollBar + widest(look.font) + (c.icons ? IconWidth(look) + 1 : 0);
        if (c.words)
            need += fm.horizontalAdvance(u"이체"_s) + 4;
        // The look is stored before the test, so when no candidate fits the last and smallest one
        // remains in force.
        m_look = look;
        m_entryHeight = entryH;
        if (need <= areaWidth && entryH <= areaHeight)
            return;
    }
}

// Decides what a cell's header shows and where, without drawing. Parts that do not fit keep an
// empty rectangle, which PaintDays skips. Rows past the month's last week have an empty cellRect
// and yield no parts.
DayHeaderParts CCalendarCtrl::DayHeader(int row, int col) const
{
    DayHeaderParts parts;
    const CalendarCell& cell = m_cells[row * 7 + col];
    if (cell.cellRect.isEmpty())
        return parts;
    const CKoreanDate date = CellDate(row, col);
    const QFontMetrics dayFm(m_dayFont);
    const QFontMetrics labelFm(m_labelFont);
    const QFontMetrics nameFm(m_nameFont);
    const QRect inner = cell.cellRect.adjusted(2, 2, -2, -2);
    parts.numberText = QString::number(date.GetDay(kCalendarSolar));
    parts.number = QRect(inner.topLeft(), QSize(dayFm.horizontalAdvance(parts.numberText), dayFm.height()));
    const QString lunar = m_showLunar ? LunarLabel(date) : QString();
    QString names;
    if (!m_showNames || !date.GetDayName(names))
        names.clear();
    const int lunarW = labelFm.horizontalAdvance(lunar);
    const int namesW = nameFm.horizontalAdvance(names);
    // Beside the number: from a little right of it (the lunar date, digits
    // too, a little further) to 1 pixel inside the right edge.
    constexpr int kGap = 4;
    constexpr int kLunarGap = 7;
    // With an inner area from 0 to 95 and a number 18 pixels wide, besideLeft is 22, right is 94
    // and beside is 73. The lunar date alone gets 3 pixels less, 70, for its wider gap.
    const int besideLeft = parts.number.right() + 1 + kGap;
    const int right = inner.right() - 1;
    const int beside = right - besideLeft + 1;
    const int besideLunar = beside - (kLunarGap - kGap);
    // Names elided into a width; nothing where not even a letter fits.
    auto elided = [&nameFm](const QString& text, int width) {
        const QString e = nameFm.elidedText(text, Qt::ElideRight, std::max(0, width));
        return e == u"…"_s ? QString() : e;
    };
    auto putLunar = [&](int top, int height) {
        parts.lunarText = lunar;
        parts.lunar = QRect(right - lunarW + 1, top, lunarW, height);
    };
    if (m_compactDays) {
        // One line: the number, the names, the lunar date at the right.
        const bool both = !lunar.isEmpty() && (names.isEmpty() ? lunarW <= besideLunar : namesW + kGap + lunarW <= beside);
        if (both)
            putLunar(parts.number.top(), parts.number.height());
        const int namesRoom = both ? beside - lunarW - kGap : beside;
        parts.namesText = names.isEmpty() ? QString() : elided(names, namesRoom);
        if (!parts.namesText.isEmpty())
            parts.names = QRect(besideLeft, parts.number.top(), std::min(namesRoom, namesW), parts.number.height());
        return parts;
    }
    // The number's line holds the lunar date where it fits there; else the
    // names' line does, where the names leave it room.
    const QRect namesLine(inner.left(), parts.number.bottom() + 1, inner.width(), nameFm.height());
    int namesRoom = namesLine.width();
    // Three outcomes are possible: the lunar date stands beside the number, or shares the lower
    // line with unshortened names, or is not shown. In the middle case namesRoom shrinks so the
    // names end before it.
    if (!lunar.isEmpty() && lunarW <= besideLunar) {
        putLunar(parts.number.top(), parts.number.height());
    } else if (!lunar.isEmpty() && (names.isEmpty() ? lunarW : namesW + kGap + lunarW) <= namesLine.width() - 1) {
        putLunar(namesLine.top(), namesLine.height());
        namesRoom = parts.lunar.left() - kGap - namesLine.left();
    }
    parts.namesText = names.isEmpty() ? QString() : elided(names, namesRoom);
    if (!parts.namesText.isEmpty())
        parts.names = QRect(namesLine.left(), namesLine.top(), std::min(namesRoom, namesW), namesLine.height());
    return parts;
}

// Lays out the figures of one entry from the top of the band down, one line per figure with no
// line for a zero amount. Painting and CellEntryLines both use it, so the reported rectangles
// match what is drawn.
QList<EntryLine> CCalendarCtrl::EntryLines(const QRect& band, const _tagCalDayData& data) const
{
    QList<EntryLine> lines;
    const QFontMetrics fm(m_look.font);
    const int iconW = m_look.icons ? IconWidth(m_look) : 0;
    int y = band.top();
    for (const Figure& f : Figures(data)) {
        EntryLine line;
        line.kind = f.kind;
        // The designed line: the icon at its left, the word 15 pixels right
        // of it and the amount at the right, both 2 pixels down.
        const bool designed = m_look.lineHeight >= 16 && m_look.iconSize >= 16;
        const int textTop = designed ? y + 2 : y + (m_look.lineHeight - fm.height()) / 2;
        int left = band.left();
        if (m_look.icons) {
            line.iconRect = QRect(left, y + (m_look.lineHeight - m_look.iconSize) / 2, iconW, m_look.iconSize);
            left += designed ? 15 : iconW + 1;
        }
        if (m_look.words) {
            line.label = QString::fromUtf16(f.word);
            line.labelRect = QRect(left, textTop, fm.horizontalAdvance(line.label), fm.height());
            left += line.labelRect.width() + 4;
        }
        line.amountRect = QRect(QPoint(left, textTop), QPoint(band.right(), textTop + fm.height() - 1));
        // An amount too wide for what the icon and word leave is shortened with an ellipsis, which
        // can happen when even the smallest look did not fit.
        line.amount = fm.elidedText(FormatMoney(f.amount), Qt::ElideRight, line.amountRect.width());
        lines.append(line);
        y += m_look.lineHeight;
    }
    return lines;
}

// Gives the lines of the cell's first visible entry, or an empty list if the day has no data. It
// repeats PaintEntries' walk and its 7-pixel shift for the scroll bar; keep the two in step.
QList<EntryLine> CCalendarCtrl::CellEntryLines(int row, int col) const
{
    const CalendarCell& cell = m_cells[row * 7 + col];
    _tagCalDayData data;
    if (cell.entryCount <= 0 || !m_data || m_data->HasDayData(CellDate(row, col), &data) <= 0)
        return {};
    // Entries can be reached only by stepping from the first, so those scrolled out above are read
    // and passed over.
    for (int i = 0; i < cell.firstVisible; ++i) {
        if (!m_data->GetNextDayData(&data))
            return {};
    }
    QRect band = cell.entryRect;
    if (cell.scrollShown)
        band.setLeft(band.left() + 7);
    band.setHeight(m_entryHeight);
    return EntryLines(band, data);
}

// Counts the whole entries that fit, with a minimum of 1 so that Page Up and Page Down still move
// in a cell lower than one entry. An area of 120 and an entry height of 50 give 2.
int CCalendarCtrl::EntriesPerPage(const CalendarCell& cell) const
{
    return std::max(1, cell.entryRect.height() / m_entryHeight);
}

// Brings firstVisible into line with the entry count and, if asked, with the selection, moving no
// further than needed. With 5 entries, 2 to a page and the first visible at 0, selecting entry 3
// moves the first visible to 3 - 2 + 1 = 2. Without toSelection it goes to the last page, here 3,
// and then back up if the selected entry lies above that.
void CCalendarCtrl::UpdateCellScroll(CalendarCell& cell, bool toSelection)
{
    const int page = EntriesPerPage(cell);
    if (cell.entryCount <= page) {
        cell.firstVisible = 0;
        return;
    }
    if (toSelection && cell.selectedEntry >= 0) {
        cell.firstVisible = std::max(0, std::min(cell.firstVisible, cell.selectedEntry));
        if (cell.selectedEntry >= cell.firstVisible + page)
            cell.firstVisible = std::max(0, cell.selectedEntry - page + 1);
    } else {
        while (cell.firstVisible + page < cell.entryCount)
            ++cell.firstVisible;
        if (cell.selectedEntry >= 0)
            cell.firstVisible = std::min(cell.firstVisible, cell.selectedEntry);
    }
}

// Fills two pairs of three-line texts whose lines match by position, so a label and its amount
// must stay on the same line number. LayOutHeader reserves exactly three lines. The mode setting
// changes the last line of each box; values other than 1 and 2 take the final branch.
void CCalendarCtrl::HeaderTexts(QString& labels1, QString& amounts1, QString& labels2, QString& amounts2) const
{
    // Stands in when there is no data object or no totals, so the code below needs no null checks.
    static const TransferCalMonth empty;
    const TransferCalMonth* m = m_data ? m_data->MonthTotals() : nullptr;
    if (!m)
        m = &empty;
    const int mode = iCalMode.Get();
    labels1 = mode == 1 ? u"수입:\n전체지출:\n저축/투자성 지출:"_s : u"수입:\n전체지출:\n저축/투자이체:"_s;
    // The multi-argument arg replaces the three places in one pass, so an inserted text is not
    // searched for place markers again.
    amounts1 = u"%1\n%2\n%3"_s.arg(m->income, m->allExpense, mode == 1 ? m->savingExpense : m->investTransfer);
    if (mode == 1) {
        labels2 = u"카드지출:\n고정지출:\n전체지출-고정지출-저축/투자성 지출:"_s;
        amounts2 = u"%1\n%2\n%3"_s.arg(m->cardExpense, m->fixedExpense, m->variableExpense);
    } else if (mode == 2) {
        labels2 = u"카드지출:\n고정지출:\n전체수입-전체지출:"_s;
        amounts2 = u"%1\n%2\n%3"_s.arg(m->cardExpense, m->fixedExpense, m->incomeLessExpense);
    } else {
        labels2 = u"카드지출:\n고정지출:\n전체지출-고정지출:"_s;
        amounts2 = u"%1\n%2\n%3"_s.arg(m->cardExpense, m->fixedExpense, m->nonFixedExpense);
    }
}

// ---- painting -------------------------------------------------------------------------

void CCalendarCtrl::paintEvent(QPaintEvent*)
{
    // The layout is redone on each paint because the date and the data can change without a
    // resize, and both affect the row count, the header's width needs and the look of the entries.
    UpdateLayout();
    m_monthChanged = m_date.GetYear(kCalendarSolar) != m_lastYear || m_date.GetMonth(kCalendarSolar) != m_lastMonth;
    // The buffer is sized in device pixels and given the same ratio, so drawing stays in logical
    // coordinates and is sharp on scaled screens.
    QPixmap buffer(size() * devicePixelRatioF());
    buffer.setDevicePixelRatio(devicePixelRatioF());
    {
        // This painter must be gone before the buffer is drawn on the widget, hence the inner
        // scope.
        QPainter p(&buffer);
        p.fillRect(rect(), palette().color(QPalette::Button));
        PaintHeader(p);
        PaintWeekdays(p);
        PaintDays(p);
        p.setPen(m_gridColour);
        for (int c = 1; c < 7; ++c)
            p.drawLine(m_colEdges[c], m_rowEdges[0], m_colEdges[c], m_rowEdges[m_weekRows] - 1);
        for (int r = 1; r < m_weekRows; ++r)
            p.drawLine(0, m_rowEdges[r], m_colEdges[7] - 1, m_rowEdges[r]);
    }
    QPainter(this).drawPixmap(0, 0, buffer);
    m_lastYear = m_date.GetYear(kCalendarSolar);
    m_lastMonth = m_date.GetMonth(kCalendarSolar);
    m_layoutChanged = false;
}

// Draws the header from m_header and, as a side effect, sets m_yearRect and m_monthRect. Those two
// are the click targets of the title and stay empty until the first paint, which EditYear and
// EditMonth allow for.
void CCalendarCtrl::PaintHeader(QPainter& p)
{
    const QPalette& pal = palette();
    const QRect band(0, 0, width(), m_headerHeight);
    Frame3D(p, band, pal.color(QPalette::Light), pal.color(QPalette::Dark));
    const QRect inner = band.adjusted(2, 2, -2, -2);
    p.fillRect(inner, pal.color(QPalette::Dark));
    p.save();
    p.setClipRect(inner);

    // The month buttons at the right.
    const QRect* rects[3] = {&m_prevRect, &m_todayRect, &m_nextRect};
    const QString captions[3] = {u"이전달"_s, u"오늘 날짜"_s, u"다음달"_s};
    p.setFont(QApplication::font());
    for (int i = 0; i < 3; ++i) {
        const QRect r = *rects[i];
        p.fillRect(r, pal.color(QPalette::Button));
        // A button looks pressed while the mouse button is down and the pointer is over it, so
        // dragging off it raises it again.
        const bool pressed = m_hover[i] && m_mouseDown;
        if (pressed)
            Frame3D(p, r, pal.color(QPalette::Shadow), pal.color(QPalette::Light));
        else
            Frame3D(p, r, pal.color(QPalette::Light), pal.color(QPalette::Shadow));
        p.setPen(pal.color(QPalette::ButtonText));
        p.drawText(pressed ? r.translated(1, 1) : r, Qt::AlignCenter | Qt::TextSingleLine, captions[i]);
    }

    // The two boxes of month totals at the left (never over the buttons
    // when they share a row).
    p.save();
    if (!m_header.twoRows)
        p.setClipRect(QRect(QPoint(inner.left(), inner.top()), QPoint(m_prevRect.left() - 3, inner.bottom())));
    QString l1, a1, l2, a2;
    HeaderTexts(l1, a1, l2, a2);
    p.setFont(m_smallFont);
    const QFontMetrics sm(m_smallFont);
    // The box takes its size from LayOutHeader, while the text columns are measured again here;
    // both must use m_smallFont and the same gaps or the amounts run out of the frame.
    auto box = [&](const QRect& b, const QString& labels, const QString& amounts, int gap) {
        const QRect lr = sm.boundingRect(QRect(0, 0, 2000, 2000), Qt::AlignRight, labels);
        const QRect ar = sm.boundingRect(QRect(0, 0, 2000, 2000), Qt::AlignRight, amounts);
        p.setPen(Qt::black);
        p.setBrush(Qt::white);
        p.drawRect(b.adjusted(0, 0, -1, -1));
        p.setBrush(Qt::NoBrush);
        p.setPen(pal.color(QPalette::ButtonText));
        p.drawText(QRect(b.left() + 5, b.top() + 2, lr.width(), b.height() - 2), Qt::AlignRight | Qt::AlignTop, labels);
        p.drawText(QRect(b.left() + 5 + lr.width() + gap, b.top() + 2, ar.width(), b.height() - 2),
                   Qt::AlignRight | Qt::AlignTop, amounts);
    };
    box(m_header.box1, l1, a1, kBoxGap1);
    box(m_header.box2, l2, a2, kBoxGap2);
    p.restore();

    // Title and the year and month digits.
    const QString title = QString::asprintf("%4d", m_date.GetYear(kCalendarSolar)) + u"년 "_s +
                          QString::asprintf("%02d", m_date.GetMonth(kCalendarSolar)) + u"월"_s;
    const QFontMetrics fm(m_titleFont);
    const QRect titleArea = m_header.titleArea;
    p.setFont(m_titleFont);
    p.setPen(pal.color(QPalette::ButtonText));
    // The bounding rectangle of the centred title tells where its text really starts, since
    // titleArea is wider than the text.
    const QRect tr = fm.boundingRect(titleArea, Qt::AlignCenter | Qt::TextSingleLine, title);
    p.drawText(titleArea, Qt::AlignCenter | Qt::TextSingleLine, title);
    // The year's target is measured with four zeros in place of the actual digits, and the month's
    // runs from after the year's suffix to before the month's. Both grow by 2 pixels on each side.
    m_yearRect = QRect(tr.left(), tr.top(), fm.horizontalAdvance(u"0000"_s), tr.height()).adjusted(-2, -2, 2, 2);
    m_monthRect = QRect(QPoint(tr.left() + fm.horizontalAdvance(u"0000년 "_s), tr.top()),
                        QPoint(tr.right() - fm.horizontalAdvance(u"월"_s), tr.bottom()))
                      .adjusted(-2, -2, 2, 2);

    p.restore();
}

void CCalendarCtrl::PaintWeekdays(QPainter& p)
{
    const QPalette& pal = palette();
    p.setFont(m_smallFont);
    const QFontMetrics fm(m_smallFont);
    for (int c = 0; c < 7; ++c) {
        const QRect r(QPoint(m_colEdges[c], m_headerHeight), QPoint(m_colEdges[c + 1] - 1, m_headerHeight + m_weekdayHeight - 1));
        Frame3D(p, r, pal.color(QPalette::Light), pal.color(QPalette::Dark));
        p.setPen(pal.color(QPalette::ButtonText));
        p.drawText(r, Qt::AlignCenter | Qt::TextSingleLine, fm.elidedText(m_weekdayNames[c], Qt::ElideRight, r.width()));
    }
}

// Draws the cells from the stored layout: background, header highlight, number, lunar date, names,
// then the entries. Entries are drawn only for days of the shown month, though neighbouring days
// have their counts stored too.
void CCalendarCtrl::PaintDays(QPainter& p)
{
    const int shownMonth = m_date.GetMonth(kCalendarSolar);
    for (int r = 0; r < m_weekRows; ++r) {
        for (int c = 0; c < 7; ++c) {
            CalendarCell& cell = m_cells[r * 7 + c];
            const CKoreanDate date = CellDate(r, c);
            const bool other = date.GetMonth(kCalendarSolar) != shownMonth;
            const bool selected = r == m_selRow && c == m_selCol;
            p.fillRect(cell.cellRect, QColor::fromRgb(other ? kOtherMonthBack : kMonthBack));
            if (selected)
                p.fillRect(cell.headerRect, palette().color(QPalette::Highlight));
            const QRect inner = cell.cellRect.adjusted(2, 2, -2, -2);
            p.save();
            p.setClipRect(inner);
            int blue = 0;
            const bool holiday = date.IsHoliday(&blue);
            // A holiday's colour wins over the blue one, and both win over the weekday colours.
            // Weekday 7 is Saturday.
            QRgb rgb = holiday ? kHolidayText
                               : blue ? kBlueDayText : (date.GetWeekday() == 7 ? kSaturdayText : kWeekdayText);
            // The header of the selected day is highlighted in either mode, but its texts change
            // colour only while the control has the focus and the arrow keys move by days.
            const bool inverted = selected && m_hasFocus && !m_entryMode;
            QColor numberColour = QColor::fromRgb(rgb);
            if (inverted)
                numberColour = Inverted(numberColour);
            const DayHeaderParts parts = DayHeader(r, c);
            p.setFont(m_dayFont);
            p.setPen(numberColour);
            p.drawText(parts.number, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, parts.numberText);
            const QColor textColour = inverted ? palette().color(QPalette::HighlightedText) : QColor(Qt::black);
            if (blue) {
                p.save();
                // The ring reaches 4 pixels beyond the number while the clip ends at the number's
                // left and top, so clipping is lifted for it; the restore brings the clip back for
                // the texts.
                p.setClipping(false);
                p.setPen(QPen(QColor(255, 0, 0), 3));
                p.setBrush(Qt::NoBrush);
                p.drawEllipse(parts.number.adjusted(-4, -4, 4, 2));
                p.restore();
            }
            if (!parts.lunar.isEmpty()) {
                p.setFont(m_labelFont);
                p.setPen(textColour);
                p.drawText(parts.lunar, Qt::AlignRight | Qt::AlignBottom | Qt::TextSingleLine, parts.lunarText);
            }
            if (!parts.names.isEmpty()) {
                p.setFont(m_nameFont);
                p.setPen(textColour);
                p.drawText(parts.names, Qt::AlignLeft | (m_compactDays ? Qt::AlignBottom : Qt::AlignTop) | Qt::TextSingleLine,
                           parts.namesText);
            }
            p.restore();
            if (!other)
                PaintEntries(p, cell, date);
        }
    }
}

// Draws one day's entries from firstVisible down to the end of the area. It starts a new walk with
// HasDayData because other cells were read since the layout.
void CCalendarCtrl::PaintEntries(QPainter& p, CalendarCell& cell, const CKoreanDate& date)
{
    if (cell.entryCount <= 0 || !m_data)
        return;
    _tagCalDayData data;
    if (m_data->HasDayData(date, &data) <= 0)
        return;
    QRect area = cell.entryRect;
    p.save();
    p.setClipRect(area);
    p.setFont(m_look.font);
    const QFontMetrics fm(m_look.font);
    if (cell.scrollShown) {
        const QRect sb = cell.scrollRect;
        Frame3D(p, sb, palette().color(QPalette::Button), palette().color(QPalette::Shadow));
        const int total = cell.entryCount * m_entryHeight;
        // The thumb is to the bar as the area is to the full length of the entries. Four entries
        // of 30 in an area of 60 make a total of 120, so the thumb is 60 * 60 / 120 = 30 high, and
        // with the first visible at 2 it begins 2 * 30 * 60 / 120 = 30 pixels down. The floor of 1
        // avoids a division by zero.
        const int thumbH = std::max(2, area.height() * area.height() / std::max(1, total));
        const int thumbTop = sb.top() + 1 + cell.firstVisible * m_entryHeight * area.height() / std::max(1, total);
        p.fillRect(QRect(sb.left() + 1, thumbTop, 4, thumbH), palette().color(QPalette::Dark));
        area.setLeft(area.left() + 7);
    }
    int y = area.top();
    int index = 0;
    bool more = true;
    // An entry that begins inside the area is drawn even if it does not fit whole; the clip cuts
    // it off.
    while (more && y < area.bottom()) {
        if (index >= cell.firstVisible) {
            // The method is not given the cell's index, so it recognises the selected day by
            // comparing rectangles, which are distinct for the cells of the grid.
            const bool sel = m_entryMode && index == cell.selectedEntry && cell.cellRect == m_cells[m_selRow * 7 + m_selCol].cellRect;
            if (sel)
                p.fillRect(QRect(area.left(), y, area.width(), m_entryHeight), QColor(255, 255, 220));
            const QList<EntryLine> lines = EntryLines(QRect(area.left(), y, area.width(), m_entryHeight), data);
            for (const EntryLine& line : lines) {
                if (!line.iconRect.isEmpty())
                    p.drawPixmap(line.iconRect, m_icons[line.kind]);
                if (!line.labelRect.isEmpty()) {
                    p.setPen(Qt::black);
                    p.drawText(line.labelRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, line.label);
                }
                // Without icon nor word, the amount's colour tells its kind.
                p.setPen(m_look.icons || m_look.words ? QColor(Qt::black) : kKindColours[line.kind]);
                p.drawText(line.amountRect, Qt::AlignRight | Qt::AlignTop | Qt::TextSingleLine, line.amount);
            }
            int line = y + int(lines.size()) * m_look.lineHeight;
            if (!data.memos.isEmpty()) {
                line += m_look.memoGap;
                p.setPen(QColor(0, 0, 255));
                // Memo lines follow the figures one per row, shortened to the area's width, and
                // stop at the area's bottom.
                for (const QString& t : data.memos.split(u'\n')) {
                    if (line >= area.bottom())
                        break;
                    p.drawText(QRect(area.left(), line, area.width(), fm.height()), Qt::AlignLeft | Qt::TextSingleLine,
                               fm.elidedText(t, Qt::ElideRight, area.width()));
                    line += fm.height();
                }
            }
            y += m_entryHeight;
        }
        // Runs for skipped entries as well, so index stays in step with the data object's own
        // position.
        ++index;
        more = m_data->GetNextDayData(&data);
    }
    p.restore();
}

// ---- input ----------------------------------------------------------------------------

int CCalendarCtrl::HeaderButtonAt(const QPoint& pos) const
{
    // The numbers 0, 1 and 2 follow the order of the rects and captions arrays in PaintHeader and
    // of m_hover, and LeftUp switches on them.
    if (m_prevRect.contains(pos))
        return 0;
    if (m_todayRect.contains(pos))
        return 1;
    if (m_nextRect.contains(pos))
        return 2;
    return -1;
}

// Moves the date by solar years, months and days. It works on a copy, so a step that AddSolar
// refuses or that lands in year 2 or earlier leaves m_date and the selection as they were and
// returns false.
bool CCalendarCtrl::MoveBy(int years, int months, int days)
{
    CKoreanDate d = m_date;
    if (!d.AddSolar(years, months, days) || d.GetYear(kCalendarSolar) <= 2)
        return false;
    m_date = d;
    SyncSelection();
    update();
    return true;
}

// Handles the press of either mouse button: it picks a header button, the year, the month, a day
// or an entry. Header buttons only get redrawn here; their action waits for LeftUp. The second
// parameter is unnamed and has no effect.
void CCalendarCtrl::LeftDown(const QPoint& pos, bool)
{
    // The rightmost 3 pixels start a drag of the border; mouseMoveEvent then emits splitterDrag
    // until LeftUp clears the flag.
    if (pos.x() >= width() - 3)
        m_resizeDrag = 1;
    m_mouseDown = true;
    if (HeaderButtonAt(pos) >= 0) {
        update();
        return;
    }
    // Comes after the button test, so the month buttons leave entry mode on, while a click
    // elsewhere turns it off unless it lands on an entry below.
    m_entryMode = false;
    if (m_yearRect.contains(pos)) {
        EditYear();
        return;
    }
    if (m_monthRect.contains(pos)) {
        EditMonth();
        return;
    }
    // Taking the focus also closes an open number edit, through its focusOutEvent.
    setFocus(Qt::MouseFocusReason);
    const QPoint hit = HitTest(pos.x(), pos.y());
    if (hit.x() < 0)
        return;
    CalendarCell& cell = m_cells[hit.y() * 7 + hit.x()];
    const bool inScroll = cell.scrollShown && cell.scrollRect.contains(pos);
    const bool inArea = !cell.entryRect.isEmpty() && cell.entryRect.contains(pos);
    // Cells follow one another day by day, so the difference of two cell indexes is a number of
    // days. From row 2, column 3 to row 3, column 0 it is 21 - 17 = 4. Clicking a day of a
    // neighbouring month therefore moves the calendar to that month.
    const int delta = (hit.y() * 7 + hit.x()) - (m_selRow * 7 + m_selCol);
    CKoreanDate d = m_date;
    if (d.AddSolar(0, 0, delta) && d.GetYear(kCalendarSolar) > 2) {
        m_date = d;
        m_selRow = hit.y();
        m_selCol = hit.x();
    }
    if (inScroll || inArea) {
        m_entryMode = true;
        if (inArea) {
            // With an entry height of 30 and the first visible at 1, a click 40 pixels below the
            // area's top gives 1 + 40 / 30 = 2. The minimum catches clicks in the empty space
            // below the last entry. The scroll bar lies within the entry area, so a click on it
            // selects an entry as well.
            const int e = std::min(cell.firstVisible + (pos.y() - cell.entryRect.top()) / m_entryHeight,
                                   cell.entryCount - 1);
            cell.selectedEntry = e;
            UpdateCellScroll(cell, true);
        }
    }
    // Works out the row and column again, because a date in another month sits elsewhere in that
    // month's grid, and reports the date even if it did not change.
    SyncSelection();
    update();
}

// Ends the press and the border drag, then carries out the header button under the pointer at
// release. Where the press began is not considered.
void CCalendarCtrl::LeftUp(const QPoint& pos)
{
    m_mouseDown = false;
    m_resizeDrag = 0;
    switch (HeaderButtonAt(pos)) {
    case 0:
        MoveBy(0, -1, 0);
        break;
    case 1:
        GoToday();
        break;
    case 2:
        MoveBy(0, 1, 0);
        break;
    default:
        break;
    }
    update();
}

void CCalendarCtrl::mousePressEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    if (event->button() == Qt::LeftButton) {
        LeftDown(pos, false);
    } else if (event->button() == Qt::RightButton) {
        // A right press acts as a full left click, so the day under the pointer is selected before
        // the release asks the data object for its context action, and no button stays pressed.
        LeftDown(pos, true);
        LeftUp(pos);
    }
}

void CCalendarCtrl::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    if (event->button() == Qt::LeftButton) {
        LeftUp(pos);
        return;
    }
    if (event->button() != Qt::RightButton || !m_data)
        return;
    const QPoint hit = HitTest(pos.x(), pos.y());
    if (hit.x() < 0)
        return;
    const CalendarCell& cell = m_cells[hit.y() * 7 + hit.x()];
    // The right-click calls get screen coordinates, unlike the double-click calls and
    // GetToolTipText, which get the widget's own.
    const QPoint global = mapToGlobal(pos);
    if (!cell.entryRect.isEmpty() && cell.entryRect.contains(pos))
        m_data->OnLineRClick(m_date, cell.selectedEntry, global.x(), global.y());
    else
        m_data->OnDayRClick(m_date, global.x(), global.y());
}

// Qt delivers an ordinary press before the double click, so m_date already names the clicked day.
// A true answer from the data object leads to a reload and repaint.
void CCalendarCtrl::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_data)
        return;
    const QPoint pos = event->position().toPoint();
    const QPoint hit = HitTest(pos.x(), pos.y());
    if (hit.x() < 0)
        return;
    const CalendarCell& cell = m_cells[hit.y() * 7 + hit.x()];
    bool changed;
    if (cell.headerRect.contains(pos))
        changed = m_data->OnMemoDblClick(m_date, pos.x(), pos.y());
    else
        changed = m_data->OnDayDblClick(m_date, cell.selectedEntry, pos.x(), pos.y());
    if (changed)
        NotifyDateChanged();
}

void CCalendarCtrl::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    const QRect* rects[3] = {&m_prevRect, &m_todayRect, &m_nextRect};
    for (int i = 0; i < 3; ++i) {
        const bool over = rects[i]->contains(pos);
        if (over != m_hover[i]) {
            m_hover[i] = over;
            // Only a button whose hover state changed is redrawn, not the whole control on each
            // move.
            update(*rects[i]);
        }
    }
    // A drag of the right edge follows the pointer wherever it goes: to the
    // right the pointer leaves the calendar for the panes beside it.
    if (m_resizeDrag) {
        setCursor(Qt::SizeHorCursor);
        Q_EMIT splitterDrag();
        return;
    }
    if (pos.x() >= width() - 3) {
        setCursor(Qt::SizeHorCursor);
        return;
    }
    if (m_yearRect.contains(pos) || m_monthRect.contains(pos))
        setCursor(Qt::PointingHandCursor);
    else
        setCursor(Qt::ArrowCursor);
    // The tooltip over the selected day.
    const QPoint hit = HitTest(pos.x(), pos.y());
    QString tip;
    if (m_data && hit == QPoint(m_selCol, m_selRow)) {
        const CalendarCell& cell = m_cells[m_selRow * 7 + m_selCol];
        // With a day selected, the tip belongs to the part of the cell above the entries, or the
        // whole cell if there are none. In entry mode it belongs to the band of the selected
        // entry.
        if (!m_entryMode) {
            QRect head = cell.cellRect;
            if (!cell.entryRect.isEmpty())
                head.setBottom(cell.entryRect.top() - 1);
            if (head.contains(pos))
                tip = m_data->GetToolTipText(m_date, pos.x(), pos.y());
        } else if (GetSelectedEntry() >= 0) {
            // The entry's top on screen counts from the first visible one. With entry 3 selected,
            // the first visible at 2 and a height of 30, the band begins 30 pixels below the
            // area's top.
            const int top = cell.entryRect.top() + (cell.selectedEntry - cell.firstVisible) * m_entryHeight;
            const QRect band(cell.entryRect.left(), top, cell.entryRect.width(), m_entryHeight);
            _tagCalDayData d;
            if (band.contains(pos) && m_data->GetDayData(m_date, cell.selectedEntry, &d)) {
                const QString text = FormatDayDataTip(d.income, d.expense, d.transfer);
                int wide = 0;
                for (const QString& l : text.split(u'\n'))
                    wide = std::max(wide, QFontMetrics(m_look.font).horizontalAdvance(l));
                // The amounts' tip appears when its widest line comes within 50 pixels of the
                // band's width: a line of 90 over a band of 120 shows it, one of 60 does not.
                if (wide > band.width() - 50)
                    tip = text;
            }
        }
    }
    if (tip.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(event->globalPosition().toPoint(), tip, this);
}

// Turns the wheel into Page Up or Page Down, so it pages entries in entry mode and months
// otherwise. One event is one step, whatever its angle. Accepting it keeps a parent widget from
// scrolling too.
void CCalendarCtrl::wheelEvent(QWheelEvent* event)
{
    QKeyEvent key(QEvent::KeyPress, event->angleDelta().y() <= 0 ? Qt::Key_PageDown : Qt::Key_PageUp, Qt::NoModifier);
    keyPressEvent(&key);
    event->accept();
}

// Handles keys while the arrows move by days: Left and Right by one, Up and Down by a week, the
// page keys by a month or, with Ctrl, a year. keyPressEvent also calls it after Left or Right has
// ended entry mode.
void CCalendarCtrl::KeyOutsideEntryMode(QKeyEvent* event)
{
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        CalendarCell& cell = m_cells[m_selRow * 7 + m_selCol];
        if (cell.entryCount > 0) {
            m_entryMode = true;
            // Entering a day with nothing selected starts at the first visible entry, so the
            // selection is on screen at once. A day without entries passes the key to the data
            // object and stays in day mode.
            if (cell.selectedEntry < 0)
                cell.selectedEntry = cell.firstVisible;
            update();
        } else if (m_data) {
            m_data->OnEnterKey(event->key(), 1, 0);
        }
        return;
    }
    case Qt::Key_PageUp:
        ctrl ? MoveBy(-1, 0, 0) : MoveBy(0, -1, 0);
        return;
    case Qt::Key_PageDown:
        ctrl ? MoveBy(1, 0, 0) : MoveBy(0, 1, 0);
        return;
    case Qt::Key_Left:
        MoveBy(0, 0, -1);
        return;
    case Qt::Key_Right:
        MoveBy(0, 0, 1);
        return;
    case Qt::Key_Up:
        MoveBy(0, 0, -7);
        return;
    case Qt::Key_Down:
        MoveBy(0, 0, 7);
        return;
    default:
        // The base class ignores keys it does not use, so they travel on to the parent widget.
        QWidget::keyPressEvent(event);
    }
}

// Splits the keys by mode. In entry mode Up, Down and the page keys move the selection within the
// day, Escape ends the mode, Left and Right end it and move by a day, and the rest, Enter
// included, go to the data object's OnKey.
void CCalendarCtrl::keyPressEvent(QKeyEvent* event)
{
    QToolTip::hideText();
    if (!m_entryMode) {
        KeyOutsideEntryMode(event);
        return;
    }
    CalendarCell& cell = m_cells[m_selRow * 7 + m_selCol];
    const int last = cell.entryCount - 1;
    int sel = cell.selectedEntry;
    switch (event->key()) {
    case Qt::Key_Escape:
        m_entryMode = false;
        update();
        return;
    case Qt::Key_Left:
    case Qt::Key_Right:
        m_entryMode = false;
        KeyOutsideEntryMode(event);
        return;
    case Qt::Key_Up:
        sel = sel - 1;
        break;
    case Qt::Key_Down:
        sel = sel + 1;
        break;
    case Qt::Key_PageUp:
        sel = sel - EntriesPerPage(cell);
        break;
    case Qt::Key_PageDown:
        sel = sel + EntriesPerPage(cell);
        break;
    default:
        if (m_data)
            m_data->OnKey(event->key(), 1, 0);
        return;
    }
    // An empty day can be in entry mode, for example after SelectToday. The return is needed
    // because std::clamp requires an upper bound not below 0.
    if (last < 0)
        return;
    // The clamp also settles a missing selection: from -1, both Up (-2) and Down (0) end at entry
    // 0.
    cell.selectedEntry = std::clamp(sel, 0, last);
    UpdateCellScroll(cell, true);
    update(cell.cellRect);
}

void CCalendarCtrl::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    m_hasFocus = true;
    update();
}

void CCalendarCtrl::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    // An opening popup, such as a context menu, takes the focus for a moment; keeping the flag
    // leaves the selected day drawn as focused.
    if (event->reason() == Qt::PopupFocusReason)
        return;
    m_hasFocus = false;
    update();
}

void CCalendarCtrl::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_layoutChanged = true;
    // The edit was placed over the title's old position, which the new layout may move.
    if (m_numberEdit->isVisible())
        m_numberEdit->hide();
    UpdateLayout();
}

bool CCalendarCtrl::event(QEvent* event)
{
    return QWidget::event(event);
}

// ---- the year/month edit -----------------------------------------------------------------

void CCalendarCtrl::ShowNumberEdit(const QRect& r, int value, int kind, int min, int max)
{
    // The kind and the bounds are set before the edit is shown, since its key handler reads them.
    // Selecting the text lets the first typed digit replace the old number, and taking the focus
    // last sends the keys there.
    m_numberEdit->kind = kind;
    m_numberEdit->minimum = min;
    m_numberEdit->maximum = max;
    m_numberEdit->setText(QString::number(value));
    m_numberEdit->setGeometry(r);
    m_numberEdit->show();
    m_numberEdit->raise();
    m_numberEdit->selectAll();
    m_numberEdit->setFocus();
}

// Opens the edit over the year with kind 1. The lower bound of 3 agrees with MoveBy, which refuses
// years up to 2.
void CCalendarCtrl::EditYear()
{
    // The rectangle comes from PaintHeader, so before the first paint a repaint, which runs at
    // once, is made to fill it in.
    if (m_yearRect.isEmpty())
        update(), repaint();
    ShowNumberEdit(m_yearRect, m_date.GetYear(kCalendarSolar), 1, 3, 9999);
}

void CCalendarCtrl::EditMonth()
{
    if (m_monthRect.isEmpty())
        repaint();
    ShowNumberEdit(m_monthRect, m_date.GetMonth(kCalendarSolar), 2, 1, 12);
}

// Receives a number the edit has already checked against its bounds; kind 1 is the year, 2 the
// month, and other kinds are ignored.
void CCalendarCtrl::OnNumberEntered(int value, int kind)
{
    int y = m_date.GetYear(kCalendarSolar);
    int m = m_date.GetMonth(kCalendarSolar);
    if (kind == 1)
        y = value;
    else if (kind == 2)
        m = value;
    else
        return;
    // A day the new month lacks becomes its last day, as Page Up does.
    const int last = sorami::GetDaysInMonth(y, m, kCalendarSolar);
    // A month for which no length is known leaves the date unchanged. Otherwise the day is cut to
    // fit: the 31st with month 4 entered becomes the 30th.
    if (last <= 0)
        return;
    m_date.SetDate(y, m, std::min(m_date.GetDay(kCalendarSolar), last), kCalendarSolar);
    SyncSelection();
    update();
}

} // namespace sorami::screens::calendar
