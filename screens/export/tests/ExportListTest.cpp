// ExportListCtrl as a list screen's export button uses it: the save picker,
// Ctrl's question, the file written and handed to the desktop's opener, and
// the failures (cancel says nothing; a file that cannot be written is said
// and leaves nothing behind).

#include "screens/export/ExportList.h"
#include "screens/tests/ScriptedShellContext.h"

#include "controls/ListCtrl.h"
#include "controls/ListSnapshot.h"
#include "controls/UiServices.h"
#include "core/SafeSave.h"
#include "testsupport/ScriptedMessageBox.h"
#include "testsupport/SmallDisk.h"
#include "testsupport/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

using namespace sorami;
using namespace Qt::StringLiterals;

namespace {

QByteArray ReadBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class ExportListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        list.InsertColumn(0, u"날짜"_s);
        list.InsertColumn(1, u"내용"_s);
        list.InsertColumn(2, u"금액"_s, LVCFMT_RIGHT);
        list.InsertItem(0, u"2024-01-02"_s);
        list.SetItemText(0, 1, u"점심 & 커피"_s);
        list.SetItemText(0, 2, u"1,234.5"_s);
        list.InsertItem(1, u"2024-01-03"_s);
        list.SetItemText(1, 2, u"3,000,000,000"_s);
        ui::SetFilePicker([this](QWidget*, const QString& caption, const QString&, const QString& filter, bool save) {
            pickerCalls.append({caption, filter});
            EXPECT_TRUE(save);
            return pickedPath;
        });
        shell.openUrl = [this](const QUrl& url) {
            opened.append(url);
            return true;
        };
        // The export button: a click, with or without Ctrl held.
        QObject::connect(&button, &QPushButton::clicked, [this] {
            result = screens::ExportListCtrl(&list, &list, u"가계부 내역"_s, {2});
        });
    }
    void TearDown() override { ui::SetFilePicker(nullptr); }

    bool Click(Qt::KeyboardModifiers modifiers = {})
    {
        result = false;
        QTest::mouseClick(&button, Qt::LeftButton, modifiers);
        return result;
    }

    test::TempFolder dir;
    test::ScriptedMessageBox boxes;
    test::ScriptedShellContext<> shell;
    CListCtrl list;
    QPushButton button;
    QString pickedPath;
    QList<QStringList> pickerCalls;
    QList<QUrl> opened;
    bool result = false;
};

} // namespace

TEST_F(ExportListTest, WorkbookByDefaultExtensionAddedThenOpened)
{
    pickedPath = dir.file(u"내역"_s);
    ASSERT_TRUE(Click());
    EXPECT_EQ(boxes.count(), 0);
    ASSERT_EQ(pickerCalls.size(), 1);
    EXPECT_TRUE(pickerCalls[0][1].contains(u"*.xlsx"_s));
    const QString path = dir.file(u"내역.xlsx"_s);
    EXPECT_TRUE(ReadBytes(path).startsWith("PK"));
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0], QUrl::fromLocalFile(path));

    // A name with the extension (any case) keeps it.
    pickedPath = dir.file(u"second.XLSX"_s);
    ASSERT_TRUE(Click());
    EXPECT_TRUE(QFile::exists(pickedPath));
    EXPECT_EQ(opened.last(), QUrl::fromLocalFile(pickedPath));
}

TEST_F(ExportListTest, CtrlAsksHtmlOrText)
{
    // The list as the user arranged it: the amount dragged to the front.
    list.horizontalHeader()->moveSection(2, 0);

    pickedPath = dir.file(u"list"_s);
    boxes.answer(IDYES);
    ASSERT_TRUE(Click(Qt::ControlModifier));
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.shown()[0].text, u"HTML로 내보낼려면 '예'를 txt파일로 내보낼면 '아니오'를 선택하세요."_s);
    EXPECT_EQ(boxes.shown()[0].type, unsigned(MB_YESNO | MB_ICONQUESTION));
    EXPECT_TRUE(pickerCalls.last()[1].contains(u"*.htm"_s));
    const QByteArray html = ReadBytes(dir.file(u"list.htm"_s));
    EXPECT_TRUE(html.startsWith("<meta charset=\"utf-8\">\r\n"));
    EXPECT_TRUE(html.contains("<TR><td align=right>1,234.5</td><td>2024-01-02</td><td>점심 &amp; 커피</td></TR>\r\n"))
        << html.toStdString();
    EXPECT_EQ(opened.last(), QUrl::fromLocalFile(dir.file(u"list.htm"_s)));

    boxes.answer(IDNO);
    ASSERT_TRUE(Click(Qt::ControlModifier));
    EXPECT_TRUE(pickerCalls.last()[1].contains(u"*.txt"_s));
    EXPECT_EQ(ReadBytes(dir.file(u"list.txt"_s)),
              QByteArray("\xEF\xBB\xBF가계부 내역\t\r\n금액\t날짜\t내용\t\r\n"
                         "1,234.5\t2024-01-02\t점심 & 커피\t\r\n3,000,000,000\t2024-01-03\t\t\r\n"));
    EXPECT_EQ(opened.size(), 2);
}

TEST_F(ExportListTest, CancelAndFailures)
{
    // Cancel: nothing said, nothing opened.
    pickedPath.clear();
    EXPECT_FALSE(Click());
    EXPECT_EQ(boxes.count(), 0);

    // A folder that does not exist: said with the path, nothing left behind.
    pickedPath = dir.file(u"none/list.xlsx"_s);
    EXPECT_FALSE(Click());
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.lastText().startsWith(u"파일을 저장하지 못했습니다.\n\n"_s + pickedPath + u"\n\n"_s))
        << boxes.lastText().toStdString();
    EXPECT_GT(boxes.lastText().size(), (u"파일을 저장하지 못했습니다.\n\n"_s + pickedPath + u"\n\n"_s).size());
    EXPECT_EQ(boxes.shown()[0].type & MB_ICONERROR, unsigned(MB_ICONERROR));

    // The name without its extension matches an existing file: asked first,
    // and "no" leaves the file as it was.
    const QString existing = dir.file(u"keep.xlsx"_s);
    QFile keep(existing);
    ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
    keep.write("mine");
    keep.close();
    boxes.clear();
    pickedPath = dir.file(u"keep"_s);
    boxes.answer(IDNO);
    EXPECT_FALSE(Click());
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.lastText().contains(existing));
    EXPECT_EQ(ReadBytes(existing), QByteArray("mine"));
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"keep.xlsx"_s});
}

// On a full disk (a small tmpfs) each kind of file fails over an existing
// file: the file stays as it was, nothing is opened and the user is told
// that the disk is full.
TEST_F(ExportListTest, FullDiskKeepsTheOldFileAndOpensNothing)
{
    struct Case {
        const char* file;
        Qt::KeyboardModifiers modifiers;
        int answer; // to Ctrl's question
    };
    const Case cases[] = {{"list.xlsx", {}, 0}, {"list.htm", Qt::ControlModifier, IDYES},
                          {"list.txt", Qt::ControlModifier, IDNO}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        test::SmallDisk disk(64);
        if (!disk.available())
            GTEST_SKIP() << disk.why().toStdString();
        pickedPath = disk.file(QString::fromUtf8(c.file));
        test::PutFileBytes(pickedPath, "the export of last month");
        disk.Fill();
        boxes.clear();
        if (c.answer)
            boxes.answer(c.answer);
        EXPECT_FALSE(Click(c.modifiers));
        EXPECT_EQ(ReadBytes(pickedPath), QByteArray("the export of last month"));
        EXPECT_EQ(test::FolderEntries(disk.path()), (QStringList{u"filler"_s, QString::fromUtf8(c.file)}));
        EXPECT_EQ(boxes.lastText(), DiskFullMessage() + u"\n\n"_s + pickedPath);
        EXPECT_TRUE(opened.isEmpty());
    }
}

TEST(ExportTableFromSnapshot, ScreenOrderNumericBySourceAndWideFlag)
{
    ListSnapshot s;
    s.addColumn(u"a"_s, 50, LVCFMT_LEFT);
    s.addColumn(u"b"_s, 50, LVCFMT_RIGHT);
    s.addRow({u"x"_s, u"1"_s});
    s.addRow({u"y"_s});
    const exporting::ExportTable t = screens::ExportTableFromSnapshot(s, u"T"_s, {1, screens::kExportWideNumeric});
    EXPECT_TRUE(t.wideNumeric);
    ASSERT_EQ(t.columns.size(), 2);
    EXPECT_FALSE(t.columns[0].numeric);
    EXPECT_TRUE(t.columns[1].numeric);
    ASSERT_EQ(t.rows.size(), 2u);
    EXPECT_EQ(t.cell(0, 1), u"1"_s);
    EXPECT_EQ(t.cell(1, 1), QString());
    EXPECT_FALSE(screens::ExportTableFromSnapshot(s, u"T"_s, {1}).wideNumeric);
}
