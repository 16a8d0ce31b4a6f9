#pragma once
// CCalendarCtrl: the month grid of the calendar panel. It shows one solar
// month as weeks from Sunday, each day with its number (coloured for
// holidays, Saturdays and the user's blue days), every fifth lunar day, the
// day's names, and the totals and memo titles its data source holds; a
// header with the month title, two boxes of month totals and the month
// buttons. Mouse, keys and wheel move the selected day; clicks on a day go
// to the data source.
//
// Geometry is recomputed at every paint from the size and the date;
// UpdateLayout() does the same for tests. When the month title, the two
// boxes of totals and the buttons do not fit side by side, the header takes
// two rows: the title and the buttons above, the boxes below. The control's
// minimum size is what that header and the grid need, so that a host can
// scroll it rather than cut figures.
//
// A day's figures show whole at every size the window can take on a screen
// of 800x600: where a cell is too low for the designed lines the day's
// names move up beside its number, and where the designed lines (icon, word,
// amount) do not fit, the amounts go without their words in a smaller font
// on lines as high as that font (EntryLook). The day number, the lunar date
// and the names never run into each other: a part without room is left out
// (the names before the lunar date give way the other way round).

#include "calendar/KoreanDate.h"
#include "DB/TransferDao.h"

#include <QFont>
#include <QLineEdit>
#include <QList>
#include <QPixmap>
#include <QRect>
#include <QWidget>
#include <array>

namespace sorami::screens::calendar {

class ICalData;

// The controls of the calendar (NumberEdit: the year/month edit).
enum class CalendarId : int {
    NumberEdit = 1,
};

// The year/month edit over the title.
class CCalNumberEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit CCalNumberEdit(QWidget* parent);
    int minimum = -1;
    int maximum = -1;
    int kind = 0; // 1 year, 2 month

Q_SIGNALS:
    void valueEntered(int value, int kind);
    void closed();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
};

// How the figures of a day are drawn (one look for the whole month).
struct EntryLook {
    QFont font;
    bool words = true;  // "수입", "지출", "이체" before the amounts
    bool icons = true;  // the kind's icon at the line's left
    int lineHeight = 16;
    int iconSize = 16;  // the icon's height (its width 15/16 of it)
    int memoGap = 5;    // between the last amount and the memo titles
    bool operator==(const EntryLook&) const = default;
};

// One line of a day's figures, where it is painted.
struct EntryLine {
    int kind = 0; // 0 expense, 1 income, 2 transfer
    QRect iconRect;  // empty without icons
    QRect labelRect; // empty without words
    QString label;
    QRect amountRect;
    QString amount; // as drawn
};

// The parts of a day's header, where they are painted; a text that is not
// shown has an empty rectangle.
struct DayHeaderParts {
    QRect number;
    QString numberText;
    QRect lunar;
    QString lunarText;
    QRect names;
    QString namesText; // elided to its rectangle
};

struct CalendarCell {
    int entryCount = 0;
    int scrollShown = 0;
    QRect scrollRect;
    QRect entryRect;
    QRect headerRect;
    QRect cellRect;
    int firstVisible = 0;
    int selectedEntry = -1;
    void Reset()
    {
        entryCount = scrollShown = firstVisible = 0;
        scrollRect = entryRect = headerRect = QRect();
        selectedEntry = -1;
    }
};

class CCalendarCtrl : public QWidget {
    Q_OBJECT
public:
    explicit CCalendarCtrl(QWidget* parent = nullptr);
    ~CCalendarCtrl() override;

    // The data source (not owned; the panel owns it).
    void SetDataSource(ICalData* data) { m_data = data; }
    ICalData* DataSource() const { return m_data; }
    // The spending pane: it receives the new-expense command of a double click.
    void SetNotifyWindow(QWidget* w) { m_notify = w; }
    QWidget* NotifyWindow() const { return m_notify; }

    void SelectToday();
    void GoToday();
    void SetDate(int year, int month, int day);
    CKoreanDate GetDate() const { return m_date; }
    void NotifyDateChanged();
    void SyncSelection();
    // Row and column of the point; -1 where none (grid lines hit nothing).
    QPoint HitTest(int x, int y) const;
    int GetSelectedEntry() const;

    // The panes ask for a reload after a change (queued): rows to select.
    void PostReload(int incomeRow, int spendingRow);
    // A memo was saved (queued): the month reloads.
    void PostMemoSaved();

    void EditYear();
    void EditMonth();
    // The number edit's Enter: the year (kind 1) or month (kind 2).
    void OnNumberEntered(int value, int kind);

    // ---- geometry and state, for the panel and tests -------------------------
    void UpdateLayout();
    const std::array<int, 8>& ColumnEdges() const { return m_colEdges; }
    const std::array<int, 7>& RowEdges() const { return m_rowEdges; }
    int HeaderHeight() const { return m_headerHeight; }
    int WeekdayRowHeight() const { return m_weekdayHeight; }
    int WeekRows() const { return m_weekRows; }
    const CalendarCell& Cell(int row, int col) const { return m_cells[row * 7 + col]; }
    // The date shown in a grid position.
    CKoreanDate CellDate(int row, int col) const;
    QRect YearRect() const { return m_yearRect; }
    QRect MonthRect() const { return m_monthRect; }
    QRect TodayButtonRect() const { return m_todayRect; }
    QRect PrevButtonRect() const { return m_prevRect; }
    QRect NextButtonRect() const { return m_nextRect; }
    // The two boxes of month totals, and where the title is centred.
    QRect TotalBoxRect(int box) const { return box == 1 ? m_header.box1 : m_header.box2; }
    QRect TitleArea() const { return m_header.titleArea; }
    bool HeaderHasTwoRows() const { return m_header.twoRows; }
    // The header's text widths: the title, and each box's labels and amounts.
    int TitleTextWidth() const;
    QSize minimumSizeHint() const override;
    // The day names share the number's line (cells too low for the designed
    // day header and three lines of figures).
    bool CompactDayHeader() const { return m_compactDays; }
    const EntryLook& Look() const { return m_look; }
    // The height of one entry of a day (48 in the designed look).
    int EntryHeight() const { return m_entryHeight; }
    DayHeaderParts DayHeader(int row, int col) const;
    // The lunar dates' and the day names' font.
    const QFont& LabelFont() const { return m_labelFont; }
    // The lines of an entry whose band starts at top-left of band.
    QList<EntryLine> EntryLines(const QRect& band, const _tagCalDayData& data) const;
    // The lines of the first entry shown in a cell (none without entries).
    QList<EntryLine> CellEntryLines(int row, int col) const;
    bool EntryMode() const { return m_entryMode; }
    int SelectedRow() const { return m_selRow; }
    int SelectedColumn() const { return m_selCol; }
    CCalNumberEdit* NumberEdit() const { return m_numberEdit; }
    // The two header box texts (labels, amounts) of the current iCalMode.
    void HeaderTexts(QString& labels1, QString& amounts1, QString& labels2, QString& amounts2) const;

    // Colours of the day numbers (RGB).
    static constexpr QRgb kWeekdayText = 0x000000;
    static constexpr QRgb kHolidayText = 0xDC0000;
    static constexpr QRgb kSaturdayText = 0x000096;
    static constexpr QRgb kBlueDayText = 0x0080FF;
    static constexpr QRgb kMonthBack = 0xFFFFFF;
    static constexpr QRgb kOtherMonthBack = 0xE6E6E6;
    static constexpr int kEntryHeight = 48;

Q_SIGNALS:
    // The user drags the right edge (the view lays the panel out again).
    void splitterDrag();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool event(QEvent* event) override;

private:
    // Where the header's parts go for a width.
    struct HeaderGeometry {
        bool twoRows = false;
        int height = 0;
        QRect box1, box2, titleArea, prev, today, next;
    };
    HeaderGeometry LayOutHeader(int width) const;
    void ChooseEntryLook(int areaWidth, int areaHeight);
    QRect EntryArea(const CalendarCell& cell) const;
    void LeftDown(const QPoint& pos, bool right);
    void LeftUp(const QPoint& pos);
    bool MoveBy(int years, int months, int days);
    void KeyOutsideEntryMode(QKeyEvent* event);
    void UpdateCellScroll(CalendarCell& cell, bool toSelection);
    int EntriesPerPage(const CalendarCell& cell) const;
    void PaintHeader(QPainter& p);
    void PaintWeekdays(QPainter& p);
    void PaintDays(QPainter& p);
    void PaintEntries(QPainter& p, CalendarCell& cell, const CKoreanDate& date);
    void ShowNumberEdit(const QRect& r, int value, int kind, int min, int max);
    int HeaderButtonAt(const QPoint& pos) const;

    ICalData* m_data = nullptr;
    QWidget* m_notify = nullptr;
    std::array<int, 8> m_colEdges{};
    std::array<int, 7> m_rowEdges{};
    int m_headerHeight = 0;
    HeaderGeometry m_header;
    QSize m_minimumSize;
    int m_weekdayHeight = 0;
    int m_weekRows = 5;
    std::array<CalendarCell, 42> m_cells{};
    bool m_monthChanged = false;
    bool m_layoutChanged = false;
    bool m_entryMode = false;
    int m_lastYear = 0;
    int m_lastMonth = 0;
    CKoreanDate m_date;
    QString m_weekdayNames[7];
    QFont m_titleFont, m_smallFont, m_dayFont, m_labelFont, m_nameFont, m_entryFont;
    QColor m_gridColour;
    CCalNumberEdit* m_numberEdit = nullptr;
    QRect m_yearRect, m_monthRect, m_todayRect, m_prevRect, m_nextRect;
    bool m_hover[3] = {false, false, false}; // previous, today, next
    bool m_hasFocus = false;
    bool m_mouseDown = false;
    int m_selRow = 0;
    int m_selCol = 0;
    bool m_showLunar = true;
    bool m_showNames = true;
    int m_resizeDrag = 0;
    QPixmap m_icons[3];
    bool m_compactDays = false;
    EntryLook m_look;
    int m_entryHeight = kEntryHeight;
};

// The lunar label of a day: "month.day" on lunar days 1, 6, 11, 16, 21 and
// 26, empty on other days and outside the lunar table.
QString LunarLabel(const CKoreanDate& date);

// The entry tooltip text: "수입 %s\n지출 %s \n이체 %s", an amount of 0 empty.
QString FormatDayDataTip(double income, double expense, double transfer);

} // namespace sorami::screens::calendar
