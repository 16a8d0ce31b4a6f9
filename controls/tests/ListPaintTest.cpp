// The list paints its cells and its grid itself, cheaper than the view
// does; what it paints must be what Qt's table view with the style's item
// delegate paints, pixel for pixel.

#include "controls/DbListCtrl.h"

#include <gtest/gtest.h>

#include <string>

#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// Qt's own painting of the same model: a plain table view set up as the
// list sets up its view, with the style's delegate and the style's grid.
class PlainTable : public QTableView {
public:
    explicit PlainTable(const CListCtrl& list) : QTableView(list.parentWidget())
    {
        setFocusPolicy(Qt::NoFocus);
        setModel(list.model());
        setFont(list.font());
        setSelectionBehavior(list.selectionBehavior());
        setSelectionMode(list.selectionMode());
        setWordWrap(list.wordWrap());
        setTextElideMode(list.textElideMode());
        setHorizontalScrollMode(list.horizontalScrollMode());
        setVerticalScrollMode(list.verticalScrollMode());
        setShowGrid(list.showGrid());
        setLayoutDirection(list.layoutDirection());
        verticalHeader()->setVisible(!list.verticalHeader()->isHidden());
        verticalHeader()->setMinimumSectionSize(1);
        verticalHeader()->setDefaultSectionSize(list.verticalHeader()->defaultSectionSize());
        horizontalHeader()->setMinimumSectionSize(0);
        horizontalHeader()->setVisible(!list.horizontalHeader()->isHidden());
        horizontalHeader()->setFixedHeight(list.horizontalHeader()->height());
        for (int c = 0; c < list.model()->columnCount(); ++c) {
            horizontalHeader()->resizeSection(c, list.horizontalHeader()->sectionSize(c));
            setColumnHidden(c, list.isColumnHidden(c));
        }
        for (int r = 0; r < list.model()->rowCount(); ++r)
            setRowHidden(r, list.isRowHidden(r));
        setSelectionModel(list.selectionModel());
        setGeometry(list.geometry().translated(list.width() + 10, 0));
    }
};

// "" when the pictures are the same, else how many pixels differ and the
// first of them.
std::string Differences(const QImage& mine, const QImage& qts)
{
    if (mine.size() != qts.size())
        return u"sizes differ: %1x%2 here, %3x%4 as Qt paints it"_s.arg(mine.width())
            .arg(mine.height())
            .arg(qts.width())
            .arg(qts.height())
            .toStdString();
    int differing = 0;
    QPoint first;
    for (int y = 0; y < mine.height(); ++y)
        for (int x = 0; x < mine.width(); ++x)
            if (mine.pixel(x, y) != qts.pixel(x, y) && differing++ == 0)
                first = QPoint(x, y);
    if (differing == 0)
        return {};
    return u"%1 pixels differ, the first at %2,%3: %4 here, %5 as Qt paints it"_s.arg(differing)
        .arg(first.x())
        .arg(first.y())
        .arg(mine.pixel(first), 8, 16)
        .arg(qts.pixel(first), 8, 16)
        .toStdString();
}

// Both tables in one window, so that both are active or neither, and
// neither has the focus (the focus frame has a test of its own).
struct ListPaint : ::testing::Test {
    QWidget window;
    CDbListCtrl list{&window};

    void SetUp() override
    {
        window.resize(1140, 260);
        list.setFocusPolicy(Qt::NoFocus);
        list.setGeometry(5, 5, 560, 240);
        const int formats[] = {LVCFMT_LEFT, LVCFMT_LEFT, LVCFMT_RIGHT, LVCFMT_CENTER, LVCFMT_LEFT};
        const int widths[] = {70, 90, 80, 60, 120};
        for (int c = 0; c < 5; ++c)
            list.InsertColumn(c, u"열%1"_s.arg(c), formats[c], widths[c]);
        const QStringList rows[] = {
            {u"지출"_s, u"2024-05-01"_s, u"12,000"_s, u"식비"_s, u"점심 김치찌개"_s},
            {u"수입"_s, u"2024-05-02"_s, u"3,000,000"_s, QString(), u"5월 급여, 상여와 수당 모두 합친 금액"_s},
            {u"이체"_s, QString(), u"1,234,567,890,123"_s, u"아주 긴 분류 이름"_s, u"memo with Latin text"_s},
            {QString(), u"2024-05-04"_s, QString(), u"교통"_s, QString()},
            {u"지출"_s, u"2024-05-05"_s, u"-500"_s, u"X"_s, u"가나다라마바사아자차카타파하"_s},
        };
        for (const QStringList& texts : rows) {
            const int r = list.InsertItem(list.GetItemCount(), texts[0], list.GetItemCount());
            for (int c = 1; c < texts.size(); ++c)
                list.SetItemText(r, c, texts[c]);
        }
        list.SetRowColor(1, 0xD3D3FF);
        list.SetCellColor(3, 2, RGBRef(244, 242, 235));
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    // The list's viewport as the list paints it and as Qt paints it.
    static QImage Painted(const QAbstractItemView& view)
    {
        QImage image(view.viewport()->size(), QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        view.viewport()->render(&image);
        return image;
    }

    void ExpectPaintedAsQtPaints(const char* what)
    {
        QApplication::processEvents();
        PlainTable plain(list);
        plain.show();
        QApplication::processEvents();
        EXPECT_EQ(Differences(Painted(list), Painted(plain)), "") << what;
    }
};

TEST_F(ListPaint, CellsAndGridAsQtPaintsThem)
{
    // A table of the looks a list takes: grid or none, check boxes,
    // selected rows, narrow columns that elide, another font, right to
    // left; each after the one before, as a list changes its look.
    ExpectPaintedAsQtPaints("plain");
    list.SetGridLines(true);
    ExpectPaintedAsQtPaints("grid");
    list.SetCheckBoxes(true);
    list.SetCheck(0, true);
    list.SetCheckTint(true);
    ExpectPaintedAsQtPaints("check boxes");
    list.SetItemSelected(1, true);
    list.SetItemSelected(4, true);
    ExpectPaintedAsQtPaints("selected rows");
    list.SetColumnWidth(4, 45);
    list.SetColumnWidth(2, 30);
    ExpectPaintedAsQtPaints("elided texts");
    list.SetColumnWidth(0, 12);
    ExpectPaintedAsQtPaints("check boxes cut by their column");
    list.SetColumnWidth(0, 70);
    QFont larger = list.font();
    larger.setPointSize(larger.pointSize() + 3);
    list.setFont(larger);
    ExpectPaintedAsQtPaints("another font");
    list.setColumnHidden(1, true);
    list.setRowHidden(3, true);
    ExpectPaintedAsQtPaints("hidden row and column");
    list.horizontalHeader()->hide();
    ExpectPaintedAsQtPaints("no header");
    list.setLayoutDirection(Qt::RightToLeft);
    ExpectPaintedAsQtPaints("right to left");
    list.setLayoutDirection(Qt::LeftToRight);
    list.horizontalHeader()->show();
    list.setWordWrap(true);
    list.SetItemText(0, 4, u"첫째 줄\n둘째 줄"_s);
    ExpectPaintedAsQtPaints("wrapped texts");
}

TEST_F(ListPaint, ScrolledAndPartlyRepaintedAsQtPaints)
{
    list.SetGridLines(true);
    for (int i = 0; i < 40; ++i) {
        const int r = list.InsertItem(list.GetItemCount(), u"지출"_s, 100 + i);
        list.SetItemText(r, 2, u"%1"_s.arg(i * 1000));
        list.SetItemText(r, 4, u"메모 %1"_s.arg(i));
    }
    list.SetColumnWidth(4, 400); // wider than the view: a horizontal scroll bar
    QApplication::processEvents();
    list.verticalScrollBar()->setValue(7);
    list.horizontalScrollBar()->setValue(35);
    PlainTable plain(list);
    plain.show();
    QApplication::processEvents();
    plain.verticalScrollBar()->setValue(7);
    plain.horizontalScrollBar()->setValue(35);
    QApplication::processEvents();
    // A repaint of one band only paints its own part of the grid.
    const QRect band(0, 30, list.viewport()->width(), 25);
    QImage mine(list.viewport()->size(), QImage::Format_ARGB32), qts(mine.size(), QImage::Format_ARGB32);
    mine.fill(Qt::transparent);
    qts.fill(Qt::transparent);
    list.viewport()->render(&mine, band.topLeft(), QRegion(band));
    plain.viewport()->render(&qts, band.topLeft(), QRegion(band));
    EXPECT_EQ(Differences(mine, qts), "");
    EXPECT_EQ(Differences(Painted(list), Painted(plain)), "");
    EXPECT_EQ(list.verticalScrollBar()->value(), 7);
    EXPECT_EQ(list.horizontalScrollBar()->value(), 35);
}

TEST_F(ListPaint, TheCurrentCellsFocusFrameAsQtPaintsIt)
{
    // The delegates side by side on one cell with the focus, selected or
    // not, active or not.
    QStyledItemDelegate style;
    const QModelIndex index = list.model()->index(1, 4);
    const QStyle::State looks[] = {QStyle::State_HasFocus | QStyle::State_Active,
                                   QStyle::State_HasFocus | QStyle::State_Selected | QStyle::State_Active,
                                   QStyle::State_HasFocus | QStyle::State_Selected, QStyle::State_Selected};
    for (const QStyle::State extra : looks) {
        QStyleOptionViewItem option;
        option.initFrom(list.viewport());
        option.widget = &list;
        option.rect = QRect(0, 0, 120, 20);
        option.state |= extra | QStyle::State_Enabled;
        option.showDecorationSelected = true;
        option.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
        option.textElideMode = Qt::ElideRight;
        QImage mine(option.rect.size(), QImage::Format_ARGB32), qts(option.rect.size(), QImage::Format_ARGB32);
        mine.fill(Qt::white);
        qts.fill(Qt::white);
        {
            QPainter p(&mine);
            list.itemDelegate()->paint(&p, option, index);
        }
        {
            QPainter p(&qts);
            style.paint(&p, option, index);
        }
        EXPECT_EQ(Differences(mine, qts), "") << int(extra);
    }
}

// A cell's text is laid out once while it stays among the last pages shown:
// painted again, scrolled away and back, or reloaded, the list draws the
// texts it laid out before; only a text it has not shown is laid out.
TEST(ListTextLayouts, EachTextIsLaidOutOnceWhileItStaysInView)
{
    CDbListCtrl list;
    list.SetCheckBoxes(true);
    list.SetGridLines(true);
    const int formats[] = {LVCFMT_LEFT, LVCFMT_LEFT, LVCFMT_RIGHT, LVCFMT_LEFT};
    for (int c = 0; c < 4; ++c)
        list.InsertColumn(c, u"열%1"_s.arg(c), formats[c], 110);
    const auto fill = [&list] {
        list.DeleteAllItems();
        for (int i = 0; i < 300; ++i) {
            const int r = list.InsertItem(i, i % 2 ? u"지출"_s : u"수입"_s, i);
            list.SetItemText(r, 1, u"2024-05-%1"_s.arg(i % 28 + 1, 2, 10, QChar(u'0')));
            list.SetItemText(r, 2, u"%L1"_s.arg(1000 * (i + 1)));
            list.SetItemText(r, 3, u"점심 김치찌개 %1"_s.arg(i));
        }
        QApplication::processEvents();
    };
    fill();
    list.resize(480, 300);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    QApplication::processEvents();
    list.viewport()->repaint();

    // The first page: at most one layout for each cell in view.
    const int rowsInView = list.viewport()->height() / list.rowHeight(0) + 1;
    const int cellsInView = rowsInView * 4;
    const int firstPage = list.CellTextsLaidOut();
    EXPECT_GT(firstPage, rowsInView);
    EXPECT_LE(firstPage, cellsInView);

    const auto painted = [&list] {
        for (int i = 0; i < 3; ++i)
            list.viewport()->repaint();
        return list.CellTextsLaidOut();
    };
    EXPECT_EQ(painted(), firstPage) << "painted again";

    QScrollBar* bar = list.verticalScrollBar();
    bar->setValue(bar->pageStep());
    const int twoPages = painted();
    EXPECT_GT(twoPages, firstPage) << "the next page";
    EXPECT_LE(twoPages - firstPage, cellsInView) << "the next page";
    bar->setValue(0);
    EXPECT_EQ(painted(), twoPages) << "scrolled back";

    fill();
    EXPECT_EQ(painted(), twoPages) << "the same rows loaded again";

    list.SetItemText(1, 3, u"저녁 된장찌개"_s);
    EXPECT_EQ(painted(), twoPages + 1) << "one text changed";

    // A column made wider: its texts in view are laid out for their new
    // place, the other columns' are not.
    list.SetColumnWidth(3, 150);
    const int widened = painted() - (twoPages + 1);
    EXPECT_GT(widened, 0) << "a column made wider";
    EXPECT_LE(widened, rowsInView) << "a column made wider";
}

} // namespace
