// The anniversary and memo dialogs: input checks, list rows, the memo
// manager's period, search, edit, delete and export (files judged by python3).

#include "CalendarFixture.h"

#include "screens/calendar/CalData.h"
#include "screens/calendar/DlgDayInfo.h"
#include "screens/calendar/DlgMemo.h"

#include "DB/MemoDao.h"
#include "controls/DbListCtrl.h"
#include "controls/UiServices.h"
#include "core/AppServices.h"
#include "core/SafeSave.h"
#include "testsupport/SmallDisk.h"

#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace sorami;
using namespace sorami::screens::calendar;
using namespace Qt::Literals::StringLiterals;

namespace {

// Drives the anniversary and memo dialogs through their real widgets, found by IdName, and checks
// the outcome in the list rows, in the recorded message boxes and in the database at m_path. The
// pinned clock, the database and the message box recorder "boxes" are shared state: a test queues
// an answer before the step that asks for it, and clears the recorder before counting again.
// Export tests also replace the file picker, folder picker and URL opener with lambdas, so an
// export runs without a user. The written files are then read back by python3 or byte for byte.
class CalendarDialogs : public test::CalendarTest {
protected:
    void SetUp() override
    {
        test::CalendarTest::SetUp();
        // With today fixed at 12 March 2025, the memo manager opens on 2025-03-01 to 2025-03-31
        // and a 13 March anniversary is tomorrow, whatever day the tests run.
        clock = std::make_unique<test::PinnedClock>(QDateTime(QDate(2025, 3, 12), QTime(10, 0)));
    }
    void TearDown() override
    {
        // Teardown undoes the setup in reverse: the clock was pinned last, so it is released
        // before the base fixture goes.
        clock.reset();
        test::CalendarTest::TearDown();
    }
    std::unique_ptr<test::PinnedClock> clock;
};

TEST_F(CalendarDialogs, AnniversaryInputRefusesDaysNoYearHas)
{
    struct Case {
        QString month, day;
        bool lunar;
        bool ok;
    };
    // An anniversary has no year, so 2/29 must pass because leap years have it, while 2/30 and
    // 4/31 exist in no solar year. A lunar month can have 30 days but not 31, so 2/30 passes and
    // 1/31 fails once the lunar box is ticked. Month 13, month 0, day 0 and a month that is no
    // number are refused too.
    const Case cases[] = {
        {u"2"_s, u"29"_s, false, true},  {u"2"_s, u"30"_s, false, false}, {u"4"_s, u"31"_s, false, false},
        {u"13"_s, u"1"_s, false, false}, {u"0"_s, u"5"_s, false, false},  {u"1"_s, u"0"_s, false, false},
        {u"12"_s, u"31"_s, false, true}, {u"2"_s, u"30"_s, true, true},   {u"1"_s, u"31"_s, true, false},
        {u"x"_s, u"3"_s, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.month + u'/' + c.day).toStdString());
        // The recorder outlives each dialog, so without this the count further down would include
        // messages from earlier cases.
        boxes.clear();
        CDlgDayInfoAdd dlg;
        dlg.show();
        dlg.findChild<QLineEdit*>(IdName(DayInfoAddId::Month))->setText(c.month);
        dlg.findChild<QLineEdit*>(IdName(DayInfoAddId::Day))->setText(c.day);
        dlg.findChild<QCheckBox*>(IdName(DayInfoAddId::Lunar))->setChecked(c.lunar);
        // The name is filled in so that the date alone decides whether the save is refused.
        dlg.findChild<QLineEdit*>(IdName(DayInfoAddId::Name))->setText(u"생일"_s);
        EXPECT_TRUE(dlg.findChild<QCheckBox*>(IdName(DayInfoAddId::Blue))->isChecked()); // new rows are blue days
        dlg.OnSave();
        EXPECT_EQ(dlg.result() == CDialog::IDOK, c.ok);
        EXPECT_EQ(boxes.count(), c.ok ? 0 : 1);
        if (!c.ok) {
            EXPECT_EQ(boxes.lastText(), u"날짜가 올바르지 않습니다."_s);
        }
    }
}

// An anniversary needs a name: a blank one keeps the input open with a
// message. One stored without a name can still be edited as it is.
TEST_F(CalendarDialogs, AnniversaryInputRefusesABlankName)
{
    // Spaces and a tab count as blank just like an empty name, so a test for an empty string alone
    // would not be enough in the dialog.
    for (const QString& name : {u""_s, u"   "_s, u"\t"_s}) {
        SCOPED_TRACE(name.toStdString());
        boxes.clear();
        CDlgDayInfoAdd dlg;
        dlg.show();
        dlg.findChild<QLineEdit*>(IdName(DayInfoAddId::Month))->setText(u"5"_s);
        dlg.findChild<QLineEdit*>(IdName(DayInfoAddId::Day))->setText(u"5"_s);
        dlg.findChild<QLineEdit*>(IdName(DayInfoAddId::Name))->setText(name);
        // A real click also proves that the button is connected to the save, which a direct call
        // to OnSave would not show.
        QTest::mouseClick(dlg.findChild<QPushButton*>(IdName(DayInfoAddId::Ok)), Qt::LeftButton);
        EXPECT_TRUE(dlg.isVisible());
        EXPECT_NE(dlg.result(), int(CDialog::IDOK));
        EXPECT_EQ(boxes.lastText(), u"이름이 비어 있습니다. 이름을 입력하세요."_s);
    }
    boxes.clear();
    CDlgDayInfoAdd stored;
    // The row is filled before show() with a key and an empty name, as a stored anniversary would
    // have. The new day is read back from stored.row, so the check is on what the dialog hands to
    // its caller rather than on the database.
    stored.row.key = 7;
    stored.row.month = 5;
    stored.row.day = 5;
    stored.row.name = u""_s;
    stored.show();
    stored.findChild<QLineEdit*>(IdName(DayInfoAddId::Day))->setText(u"6"_s);
    QTest::mouseClick(stored.findChild<QPushButton*>(IdName(DayInfoAddId::Ok)), Qt::LeftButton);
    EXPECT_EQ(stored.result(), int(CDialog::IDOK));
    EXPECT_EQ(stored.row.day, 6);
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(CalendarDialogs, AnniversaryListAddsEditsAndDeletes)
{
    // The 3/13 row goes in before the 1/1 row on purpose: the list must show them the other way
    // round, which insertion order would not give.
    Exec(u"insert into t_dayinfo (tmonth, tday, isholi, islunar, name) values (3, 13, 0, 0, '내일')"_s);
    Exec(u"insert into t_dayinfo (tmonth, tday, isholi, islunar, name) values (1, 1, 1, 1, '설')"_s);
    CDlgDayInfo dlg;
    dlg.show();
    CDbListCtrl* list = dlg.list();
    ASSERT_EQ(list->GetItemCount(), 2);
    EXPECT_EQ(list->GetItemText(0, 4), u"설"_s); // month and day order
    EXPECT_EQ(list->GetItemText(1, 5), u"0일"_s); // tomorrow
    EXPECT_EQ(list->GetItemText(0, 3), u"음력"_s);

    // The handler has to be in place before the click on Add, because the modal input runs inside
    // that click and the test gets control back only when it closes. A failing ASSERT_NE leaves
    // just this lambda, not the whole test.
    OnNextModal([](QWidget* w) {
        auto* add = qobject_cast<CDlgDayInfoAdd*>(w);
        ASSERT_NE(add, nullptr);
        add->findChild<QLineEdit*>(IdName(DayInfoAddId::Month))->setText(u"12"_s);
        add->findChild<QLineEdit*>(IdName(DayInfoAddId::Day))->setText(u"25"_s);
        // The apostrophe would end an SQL string that was pasted together unquoted, and the tag
        // would vanish if the text were rendered as rich text. The same name is therefore checked
        // in the list, in the database and in the delete question.
        add->findChild<QLineEdit*>(IdName(DayInfoAddId::Name))->setText(u"it's <b>"_s);
        test::CalendarTest::Shot(add, u"dayinfo-add"_s);
        QTest::mouseClick(add->findChild<QPushButton*>(IdName(DayInfoAddId::Ok)), Qt::LeftButton);
    });
    QTest::mouseClick(dlg.findChild<QPushButton*>(IdName(DayInfoId::Add)), Qt::LeftButton);
    ASSERT_EQ(list->GetItemCount(), 3);
    EXPECT_EQ(list->GetItemText(2, 4), u"it's <b>"_s); // appended at the end
    EXPECT_EQ(Sqlite(m_path, u"select name from t_dayinfo where tmonth = 12"_s), u"it's <b>"_s);
    test::CalendarTest::Shot(&dlg, u"dayinfo-list"_s);

    // Row 2 is the anniversary just added. Both the selection and the "yes" must be set before the
    // click, since the question is answered while the click is still running.
    list->SelectRow(2, true);
    boxes.answer(IDYES);
    QTest::mouseClick(dlg.findChild<QPushButton*>(IdName(DayInfoId::Delete)), Qt::LeftButton);
    EXPECT_EQ(boxes.lastText(), u"it's <b>\n\n정말로 삭제하겠습니까?"_s);
    EXPECT_EQ(list->GetItemCount(), 2);
    EXPECT_EQ(Sqlite(m_path, u"select count(*) from t_dayinfo"_s), u"2"_s);
}

TEST_F(CalendarDialogs, MemoDialogSavesDeletesAndKeepsTheTextWhenTheSaveFails)
{
    CDlgMemo dlg;
    dlg.year = 2025;
    dlg.month = 3;
    dlg.day = 12;
    dlg.show();
    // Without a key the dialog is for a new memo, so there is nothing to delete and the button
    // stays hidden.
    EXPECT_FALSE(dlg.findChild<QPushButton*>(IdName(MemoId::Delete))->isVisible());
    dlg.findChild<QLineEdit*>(IdName(MemoId::Title))->setText(u"제목"_s);
    dlg.findChild<QPlainTextEdit*>(IdName(MemoId::Text))->setPlainText(u"본문"_s);
    // The trigger aborts each insert into t_memo, which makes the save fail inside the database.
    // The dialog must then stay open with its text, and once the trigger is dropped the same
    // dialog must save without retyping.
    Exec(u"create trigger nomemo before insert on t_memo begin select raise(abort, 'no'); end"_s);
    dlg.OnSave();
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(dlg.findChild<QPlainTextEdit*>(IdName(MemoId::Text))->toPlainText(), u"본문"_s);
    Exec(u"drop trigger nomemo"_s);
    dlg.OnSave();
    EXPECT_EQ(dlg.result(), CDialog::IDOK);
    const int key = Sqlite(m_path, u"select pkey from t_memo"_s).toInt();

    CDlgMemo edit;
    edit.year = 2025;
    edit.month = 3;
    edit.day = 12;
    // The key turns the dialog into an editor for the stored memo: its title changes and the
    // Delete button appears. It is set before show(), as are the date fields.
    edit.key = key;
    edit.show();
    EXPECT_EQ(edit.windowTitle(), u"메모 수정"_s);
    EXPECT_TRUE(edit.findChild<QPushButton*>(IdName(MemoId::Delete))->isVisible());
    boxes.answer(IDYES);
    edit.OnDelete();
    EXPECT_EQ(edit.result(), CDialog::IDOK);
    EXPECT_EQ(Sqlite(m_path, u"select count(*) from t_memo"_s), u"0"_s);
}

TEST_F(CalendarDialogs, MemoManagerListsSearchesEditsAndDeletes)
{
    // Two memos fall in the pinned month, one in the month before and one in another year, so each
    // change of period or search gives a different count. "Apple" stands in the texts and not in
    // the titles, so the search has to look at the text.
    MemoDao::InsertMemo(2025, 3, 2, u"삼월"_s, u"Apple 사과"_s);
    MemoDao::InsertMemo(2025, 3, 12, u"오늘"_s, u"x"_s);
    MemoDao::InsertMemo(2025, 2, 20, u"이월"_s, u"y"_s);
    MemoDao::InsertMemo(2019, 7, 1, u"옛날"_s, u"Apple"_s);
    {
        CDlgMemoAdmin dlg;
        dlg.show();
        EXPECT_EQ(dlg.findChild<QLineEdit*>(IdName(MemoAdminId::StartDate))->text(), u"2025-03-01"_s);
        EXPECT_EQ(dlg.findChild<QLineEdit*>(IdName(MemoAdminId::EndDate))->text(), u"2025-03-31"_s);
        ASSERT_EQ(dlg.list()->GetItemCount(), 2);
        EXPECT_EQ(dlg.findChild<QLineEdit*>(IdName(MemoAdminId::Title))->text(), u"삼월"_s); // first row shown
        // Update stays disabled while the shown memo is unchanged; typing a new title further down
        // enables it.
        EXPECT_FALSE(dlg.findChild<QPushButton*>(IdName(MemoAdminId::Update))->isEnabled());
        test::CalendarTest::Shot(&dlg, u"memo-admin"_s);
        QTest::mouseClick(dlg.findChild<QPushButton*>(IdName(MemoAdminId::PrevMonth)), Qt::LeftButton);
        EXPECT_EQ(dlg.findChild<QLineEdit*>(IdName(MemoAdminId::StartDate))->text(), u"2025-02-01"_s);
        ASSERT_EQ(dlg.list()->GetItemCount(), 1);
        // Extending moves the end date and leaves the start alone: February 1 to March 31 now
        // holds one February and two March memos, hence 3.
        QTest::mouseClick(dlg.findChild<QPushButton*>(IdName(MemoAdminId::ExtendForward)), Qt::LeftButton);
        EXPECT_EQ(dlg.findChild<QLineEdit*>(IdName(MemoAdminId::EndDate))->text(), u"2025-03-31"_s);
        EXPECT_EQ(dlg.list()->GetItemCount(), 3);

        // Search: any year, case-sensitive.
        dlg.Reload(u"Apple"_s);
        EXPECT_EQ(dlg.list()->GetItemCount(), 2);
        dlg.Reload(u"apple"_s);
        EXPECT_EQ(dlg.list()->GetItemCount(), 0);
        // An empty search goes back to the period, so the three memos from February and March are
        // listed again for the steps below.
        dlg.Reload({});

        // Edit the selected memo.
        dlg.list()->SelectRow(2, true);
        auto* title = dlg.findChild<QLineEdit*>(IdName(MemoAdminId::Title));
        EXPECT_EQ(title->text(), u"오늘"_s);
        title->setText(u"고친 제목"_s);
        EXPECT_TRUE(dlg.findChild<QPushButton*>(IdName(MemoAdminId::Update))->isEnabled());
        dlg.OnUpdate();
        EXPECT_EQ(dlg.list()->GetItemText(2, 1), u"고친 제목"_s);
        EXPECT_EQ(Sqlite(m_path, u"select title from t_memo where tdate like '2025-03-12%'"_s), u"고친 제목"_s);

        // Delete it: the edits empty, and "수정" changes nothing afterwards.
        boxes.answer(IDYES);
        dlg.OnDelete();
        EXPECT_EQ(dlg.list()->GetItemCount(), 2);
        EXPECT_EQ(title->text(), QString());
        title->setText(u"무시"_s);
        // OnUpdate is called directly, so a disabled button cannot hide a mistake: with the memo
        // gone, the handler itself must write nothing.
        dlg.OnUpdate();
        EXPECT_EQ(Sqlite(m_path, u"select count(*) from t_memo where title = '무시'"_s), u"0"_s);
    }
    // Opened from the calendar's menu: that one day.
    SetMemoManagerDate(2025, 3, 2);
    CDlgMemoAdmin dlg;
    dlg.show();
    EXPECT_EQ(dlg.list()->GetItemCount(), 1);
    EXPECT_EQ(dlg.findChild<QLineEdit*>(IdName(MemoAdminId::StartDate))->text(), u"2025-03-01"_s);
}

// A memo file as python3 reads it: its first two bytes in hex, a line
// break, then the rest decoded as UTF-16LE with escapes.
QString MemoFileAsPythonReadsIt(const QString& file)
{
    QProcess p;
    // The arguments go as a list with no shell between, so spaces, brackets and parentheses in a
    // file name arrive intact. The unicode_escape step makes the output plain ASCII, so the result
    // does not depend on the console encoding and line breaks inside the memo show up as \r and
    // \n.
    p.start(u"python3"_s, {u"-c"_s, u"import sys;b=open(sys.argv[1],'rb').read();print(b[:2].hex());"
                                    u"print(b[2:].decode('utf-16-le').encode('unicode_escape').decode())"_s,
                           file});
    // If python3 cannot be started the output is empty and the comparisons fail. Trimming drops
    // the line break print adds; the memo's own line breaks survive because they are escaped.
    p.waitForFinished(10000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

TEST(MemoExport, FileNamesAreSanitisedUniqueAndFitInto255Bytes)
{
    const QString longTitle(200, u'가'); // 600 bytes
    // The two lists run in parallel, a date and a title for each memo, and the names come back in
    // the same order. The second and third memo share both, so the later one gets " (2)".
    const QStringList names = MemoExportFileNames(
        {u"2025-03-02"_s, u"2025-03-02"_s, u"2025-03-02"_s, u"2025-03-03"_s, u"2025-03-04"_s},
        {u"a/b:c"_s, u"같음"_s, u"같음"_s, longTitle, longTitle});
    EXPECT_EQ(names[0], u"[2025-03-02] a_b_c.txt"_s);
    EXPECT_EQ(names[1], u"[2025-03-02] 같음.txt"_s);
    EXPECT_EQ(names[2], u"[2025-03-02] 같음 (2).txt"_s);
    // The limit counts UTF-8 bytes, not characters. "[2025-03-03] " takes 13 and ".txt" takes 4,
    // which leaves 238, so at most 79 of the 200 three-byte characters fit. The cut must fall
    // between characters and keep the extension.
    for (const QString& n : names)
        EXPECT_LE(n.toUtf8().size(), 255);
    EXPECT_TRUE(names[3].endsWith(u"가.txt"_s));
    // Nine characters are replaced one for one, giving nine underscores; brackets and spaces stay,
    // which the date prefix relies on.
    EXPECT_EQ(SanitizeFileName(u"[x] :?*/\\|<>\""_s), u"[x] _________"_s);
}

TEST_F(CalendarDialogs, MemoExportWritesUtf16FilesAndCountsFailures)
{
    MemoDao::InsertMemo(2025, 3, 2, u"같음"_s, u"첫째\r\n둘째"_s);
    MemoDao::InsertMemo(2025, 3, 2, u"같음"_s, u"다른"_s);
    MemoDao::InsertMemo(2025, 3, 3, u"a/b"_s, u"c"_s);
    CDlgMemoAdmin dlg;
    dlg.show();
    ASSERT_EQ(dlg.list()->GetItemCount(), 3);
    // No way of exporting is ticked yet, so the export must stop at this prompt.
    dlg.OnExport();
    EXPECT_EQ(boxes.lastText(), u"저장 방식을 선택하세요."_s);

    const QString dir = m_folder->path() + u"/out"_s;
    QDir().mkpath(dir);
    QList<QUrl> opened;
    shell.openUrl = [&](const QUrl& u) {
        opened << u;
        return true;
    };
    // One file.
    dlg.findChild<QRadioButton*>(IdName(MemoAdminId::OneFile))->setChecked(true);
    ui::SetFilePicker([&](QWidget*, const QString&, const QString&, const QString&, bool) { return dir + u"/all.txt"_s; });
    dlg.OnExport();
    // The picker lambda refers to locals of this test, so it is taken out as soon as the export is
    // done.
    ui::SetFilePicker({});
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].toLocalFile(), dir + u"/all.txt"_s);
    const QString all = MemoFileAsPythonReadsIt(dir + u"/all.txt"_s);
    // The bytes ff fe are the UTF-16 little-endian byte order mark.
    EXPECT_TRUE(all.startsWith(u"fffe\n"_s)) << all.toStdString();
    // In the single file a memo is a heading line with date and title, then its text, then a line
    // break. The per-memo files checked further down hold the text alone.
    EXPECT_TRUE(all.contains(u"[2025-03-02] \\uac19\\uc74c\\r\\n\\uccab\\uc9f8\\r\\n\\ub458\\uc9f8\\r\\n"_s))
        << all.toStdString();

    // One file a memo: the duplicate gets " (2)"; a file that cannot be made is counted.
    dlg.findChild<QRadioButton*>(IdName(MemoAdminId::PerDay))->setChecked(true);
    QDir().mkpath(dir + u"/[2025-03-03] a_b.txt"_s); // a folder in the way
    shell.pickFolder = [&](QWidget*, const QString& caption, QString& folder) {
        EXPECT_EQ(caption, u"저장할 폴더를 선택하세요"_s);
        folder = dir;
        return true;
    };
    boxes.clear();
    dlg.OnExport();
    // The one box is the failure report: a folder standing in the way does not bring up the
    // question about replacing files. The other two memos must be written all the same.
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.lastText().startsWith(u"1개의 메모를 저장하지 못했습니다.\n\n"_s + dir + u"/[2025-03-03] a_b.txt\n\n"_s))
        << boxes.lastText().toStdString();
    EXPECT_EQ(MemoFileAsPythonReadsIt(dir + u"/[2025-03-02] 같음.txt"_s), u"fffe\n\\uccab\\uc9f8\\r\\n\\ub458\\uc9f8"_s);
    EXPECT_EQ(MemoFileAsPythonReadsIt(dir + u"/[2025-03-02] 같음 (2).txt"_s), u"fffe\n\\ub2e4\\ub978"_s);
    // A failure opens nothing.
    EXPECT_EQ(opened.size(), 1);
}

// The memo manager exporting to a folder of the test's choice: what the
// shell was asked to open is recorded.
class MemoExportFiles : public CalendarDialogs {
protected:
    void SetUp() override
    {
        CalendarDialogs::SetUp();
        shell.openUrl = [this](const QUrl& u) {
            opened << u;
            return true;
        };
        // The lambda reads the folder member when the export asks for it, so a test can set or
        // change it after SetUp.
        shell.pickFolder = [this](QWidget*, const QString&, QString& chosen) {
            chosen = folder;
            return true;
        };
    }
    // The manager listing the memos (date in March 2025, title, text),
    // with one way of exporting ticked: one file, or one a memo (per day).
    std::unique_ptr<CDlgMemoAdmin> Manager(const QList<std::tuple<int, QString, QString>>& memos, MemoAdminId way)
    {
        // The memos are stored before the dialog is built, so that its list holds them when it is
        // shown.
        for (const auto& [day, title, text] : memos)
            MemoDao::InsertMemo(2025, 3, day, title, text);
        auto dlg = std::make_unique<CDlgMemoAdmin>();
        dlg->show();
        // ASSERT_EQ cannot be used here, as it returns without a value and this method returns the
        // dialog.
        EXPECT_EQ(dlg->list()->GetItemCount(), memos.size());
        dlg->findChild<QRadioButton*>(IdName(way))->setChecked(true);
        return dlg;
    }

    QString folder;
    QList<QUrl> opened;
};

// Files of a per-memo export that already stand in the chosen folder are
// replaced only when the user says so; a link among them is replaced as a
// link, and what it points to is never written.
TEST_F(MemoExportFiles, AsksBeforeReplacingAndNeverWritesThroughALink)
{
    auto dlg = Manager({{2, u"같음"_s, u"첫째"_s}, {2, u"링크"_s, u"둘째"_s}, {3, u"새"_s, u"셋째"_s}}, MemoAdminId::PerDay);
    folder = m_folder->path() + u"/out"_s;
    QDir().mkpath(folder);
    const QString outside = m_folder->file(u"outside.txt"_s);
    test::PutFileBytes(outside, "someone else's file");
    test::PutFileBytes(folder + u"/[2025-03-02] 같음.txt"_s, "last year's export");
    // Two of the three export names are now taken, one by a plain file and one by a link leading
    // out of the folder; "새" is still free.
    ASSERT_TRUE(QFile::link(outside, folder + u"/[2025-03-02] 링크.txt"_s));
    const QStringList before = test::FolderEntries(folder);

    // "No": nothing is written at all.
    boxes.clear();
    boxes.answer(IDNO);
    dlg->OnExport();
    ASSERT_EQ(boxes.count(), 1);
    // The question names the two taken files and counts just those, not the third memo.
    EXPECT_EQ(boxes.lastText(), u"[2025-03-02] 같음.txt\n[2025-03-02] 링크.txt\n\n같은 이름의 파일이 이미 2개 있습니다.\n바꾸시겠습니까?"_s);
    EXPECT_EQ(boxes.shown()[0].type & MB_YESNO, unsigned(MB_YESNO));
    EXPECT_EQ(test::FolderEntries(folder), before);
    EXPECT_EQ(test::FileBytes(folder + u"/[2025-03-02] 같음.txt"_s), QByteArray("last year's export"));
    EXPECT_TRUE(QFileInfo(folder + u"/[2025-03-02] 링크.txt"_s).isSymLink());
    EXPECT_TRUE(opened.isEmpty());

    // "Yes": replaced; the link's target is left alone.
    boxes.clear();
    boxes.answer(IDYES);
    dlg->OnExport();
    EXPECT_EQ(boxes.count(), 1);
    // Comparing the whole folder also shows that no temporary file was left beside the three
    // exports.
    EXPECT_EQ(test::FolderEntries(folder),
              (QStringList{u"[2025-03-02] 같음.txt"_s, u"[2025-03-02] 링크.txt"_s, u"[2025-03-03] 새.txt"_s}));
    EXPECT_EQ(MemoFileAsPythonReadsIt(folder + u"/[2025-03-02] 같음.txt"_s), u"fffe\n\\uccab\\uc9f8"_s);
    EXPECT_FALSE(QFileInfo(folder + u"/[2025-03-02] 링크.txt"_s).isSymLink());
    EXPECT_EQ(MemoFileAsPythonReadsIt(folder + u"/[2025-03-02] 링크.txt"_s), u"fffe\n\\ub458\\uc9f8"_s);
    EXPECT_EQ(test::FileBytes(outside), QByteArray("someone else's file"));
    ASSERT_EQ(opened.size(), 1);
    // An export of one file a memo opens the folder, where the single-file export opens the file
    // itself.
    EXPECT_EQ(opened[0].toLocalFile(), folder);

    // Into an empty folder nothing is asked.
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    boxes.clear();
    dlg->OnExport();
    // Zero boxes means that success is not announced either.
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_EQ(test::FolderEntries(folder).size(), 3);
}

// A title with a NUL or another control character gives a file name that
// keeps the rest of the title (the character becomes "_").
TEST_F(MemoExportFiles, NamesAreNotCutByControlCharacters)
{
    struct Case {
        QString title;
        QString file;
    };
    // Each control character becomes its own underscore, so CR LF gives two. The set goes beyond
    // the ASCII range below the space: 0x7f and 0x85 are replaced as well.
    const Case cases[] = {
        {u"앞"_s + QChar(u'\0') + u"뒤"_s, u"[2025-03-02] 앞_뒤.txt"_s},
        {u"줄\r\n바꿈"_s, u"[2025-03-03] 줄__바꿈.txt"_s},
        {u"탭\t끝"_s + QChar(0x7f) + QChar(0x85), u"[2025-03-04] 탭_끝__.txt"_s},
    };
    QList<std::tuple<int, QString, QString>> memos;
    QStringList expected;
    for (const Case& c : cases) {
        // The day comes from the list size before the append, so the cases fall on 2, 3 and 4
        // March, matching the expected names and keeping them in date order.
        memos.append({2 + int(memos.size()), c.title, u"본문"_s});
        expected << c.file;
    }
    auto dlg = Manager(memos, MemoAdminId::PerDay);
    folder = m_folder->path() + u"/names"_s;
    QDir().mkpath(folder);
    dlg->OnExport();
    EXPECT_EQ(boxes.count(), 0) << boxes.lastText().toStdString();
    EXPECT_EQ(test::FolderEntries(folder), expected);
}

// On a full disk (a small tmpfs) neither way of exporting touches an old
// file or leaves anything beside it; the user is told the disk is full and
// nothing is opened.
TEST_F(MemoExportFiles, FullDiskKeepsOldFilesAndOpensNothing)
{
    test::SmallDisk disk(64);
    if (!disk.available())
        GTEST_SKIP() << disk.why().toStdString();
    auto dlg = Manager({{2, u"같음"_s, u"첫째"_s}, {3, u"새"_s, u"셋째"_s}}, MemoAdminId::OneFile);
    const QString all = disk.file(u"all.txt"_s);
    const QString one = disk.file(u"[2025-03-02] 같음.txt"_s);
    test::PutFileBytes(all, "all of last year");
    test::PutFileBytes(one, "one of last year");
    // The old files must be written before the disk is filled, as there would be no room for them
    // afterwards. The listing is taken after filling, so whatever Fill leaves there is part of the
    // expected state.
    disk.Fill();
    const QStringList before = test::FolderEntries(disk.path());

    ui::SetFilePicker([&](QWidget*, const QString&, const QString&, const QString&, bool) { return all; });
    boxes.clear();
    dlg->OnExport();
    ui::SetFilePicker({});
    EXPECT_EQ(boxes.lastText(), DiskFullMessage() + u"\n\n"_s + all);

    dlg->findChild<QRadioButton*>(IdName(MemoAdminId::PerDay))->setChecked(true);
    // The second export goes to the same full disk, where the name of the first memo is already
    // taken.
    folder = disk.path();
    boxes.clear();
    boxes.answer(IDYES); // replace the old file
    dlg->OnExport();
    // The first box is the question about replacing, the second the failure report. Both memos are
    // counted as failed, but the report gives the path of the first one alone.
    ASSERT_EQ(boxes.count(), 2);
    EXPECT_EQ(boxes.lastText(), u"2개의 메모를 저장하지 못했습니다.\n\n"_s + DiskFullMessage() + u"\n\n"_s + one);

    // Old contents and an unchanged listing together show that a failed write neither truncates
    // the old file nor leaves a partial one behind.
    EXPECT_EQ(test::FileBytes(all), QByteArray("all of last year"));
    EXPECT_EQ(test::FileBytes(one), QByteArray("one of last year"));
    EXPECT_EQ(test::FolderEntries(disk.path()), before);
    EXPECT_TRUE(opened.isEmpty());
}

} // namespace
