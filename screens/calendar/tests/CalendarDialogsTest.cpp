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

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace sorami;
using namespace sorami::screens::calendar;
using namespace Qt::Literals::StringLiterals;

namespace {

class CalendarDialogs : public test::CalendarTest {
protected:
    void SetUp() override
    {
        test::CalendarTest::SetUp();
        clock = std::make_unique<test::PinnedClock>(QDateTime(QDate(2025, 3, 12), QTime(10, 0)));
    }
    void TearDown() override
    {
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
    const Case cases[] = {
        {u"2"_s, u"29"_s, false, true},  {u"2"_s, u"30"_s, false, false}, {u"4"_s, u"31"_s, false, false},
        {u"13"_s, u"1"_s, false, false}, {u"0"_s, u"5"_s, false, false},  {u"1"_s, u"0"_s, false, false},
        {u"12"_s, u"31"_s, false, true}, {u"2"_s, u"30"_s, true, true},   {u"1"_s, u"31"_s, true, false},
        {u"x"_s, u"3"_s, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.month + u'/' + c.day).toStdString());
        boxes.clear();
        CDlgDayInfoAdd dlg;
        dlg.show();
        dlg.findChild<QLineEdit*>(u"1098"_s)->setText(c.month);
        dlg.findChild<QLineEdit*>(u"1027"_s)->setText(c.day);
        dlg.findChild<QCheckBox*>(u"1097"_s)->setChecked(c.lunar);
        dlg.findChild<QLineEdit*>(u"1028"_s)->setText(u"생일"_s);
        EXPECT_TRUE(dlg.findChild<QCheckBox*>(u"1096"_s)->isChecked()); // new rows are blue days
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
    for (const QString& name : {u""_s, u"   "_s, u"\t"_s}) {
        SCOPED_TRACE(name.toStdString());
        boxes.clear();
        CDlgDayInfoAdd dlg;
        dlg.show();
        dlg.findChild<QLineEdit*>(u"1098"_s)->setText(u"5"_s);
        dlg.findChild<QLineEdit*>(u"1027"_s)->setText(u"5"_s);
        dlg.findChild<QLineEdit*>(u"1028"_s)->setText(name);
        QTest::mouseClick(dlg.findChild<QPushButton*>(u"1"_s), Qt::LeftButton);
        EXPECT_TRUE(dlg.isVisible());
        EXPECT_NE(dlg.result(), int(CDialog::IDOK));
        EXPECT_EQ(boxes.lastText(), u"이름이 비어 있습니다. 이름을 입력하세요."_s);
    }
    boxes.clear();
    CDlgDayInfoAdd stored;
    stored.row.key = 7;
    stored.row.month = 5;
    stored.row.day = 5;
    stored.row.name = u""_s;
    stored.show();
    stored.findChild<QLineEdit*>(u"1027"_s)->setText(u"6"_s);
    QTest::mouseClick(stored.findChild<QPushButton*>(u"1"_s), Qt::LeftButton);
    EXPECT_EQ(stored.result(), int(CDialog::IDOK));
    EXPECT_EQ(stored.row.day, 6);
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(CalendarDialogs, AnniversaryListAddsEditsAndDeletes)
{
    Exec(u"insert into t_dayinfo (tmonth, tday, isholi, islunar, name) values (3, 13, 0, 0, '내일')"_s);
    Exec(u"insert into t_dayinfo (tmonth, tday, isholi, islunar, name) values (1, 1, 1, 1, '설')"_s);
    CDlgDayInfo dlg;
    dlg.show();
    CDbListCtrl* list = dlg.list();
    ASSERT_EQ(list->GetItemCount(), 2);
    EXPECT_EQ(list->GetItemText(0, 4), u"설"_s); // month and day order
    EXPECT_EQ(list->GetItemText(1, 5), u"0일"_s); // tomorrow
    EXPECT_EQ(list->GetItemText(0, 3), u"음력"_s);

    OnNextModal([](QWidget* w) {
        auto* add = qobject_cast<CDlgDayInfoAdd*>(w);
        ASSERT_NE(add, nullptr);
        add->findChild<QLineEdit*>(u"1098"_s)->setText(u"12"_s);
        add->findChild<QLineEdit*>(u"1027"_s)->setText(u"25"_s);
        add->findChild<QLineEdit*>(u"1028"_s)->setText(u"it's <b>"_s);
        test::CalendarTest::Shot(add, u"dayinfo-add"_s);
        QTest::mouseClick(add->findChild<QPushButton*>(u"1"_s), Qt::LeftButton);
    });
    QTest::mouseClick(dlg.findChild<QPushButton*>(u"1067"_s), Qt::LeftButton);
    ASSERT_EQ(list->GetItemCount(), 3);
    EXPECT_EQ(list->GetItemText(2, 4), u"it's <b>"_s); // appended at the end
    EXPECT_EQ(Sqlite(m_path, u"select name from t_dayinfo where tmonth = 12"_s), u"it's <b>"_s);
    test::CalendarTest::Shot(&dlg, u"dayinfo-list"_s);

    list->SelectRow(2, true);
    boxes.answer(IDYES);
    QTest::mouseClick(dlg.findChild<QPushButton*>(u"1074"_s), Qt::LeftButton);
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
    EXPECT_FALSE(dlg.findChild<QPushButton*>(u"1074"_s)->isVisible());
    dlg.findChild<QLineEdit*>(u"1101"_s)->setText(u"제목"_s);
    dlg.findChild<QPlainTextEdit*>(u"1093"_s)->setPlainText(u"본문"_s);
    Exec(u"create trigger nomemo before insert on t_memo begin select raise(abort, 'no'); end"_s);
    dlg.OnSave();
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(dlg.findChild<QPlainTextEdit*>(u"1093"_s)->toPlainText(), u"본문"_s);
    Exec(u"drop trigger nomemo"_s);
    dlg.OnSave();
    EXPECT_EQ(dlg.result(), CDialog::IDOK);
    const int key = Sqlite(m_path, u"select pkey from t_memo"_s).toInt();

    CDlgMemo edit;
    edit.year = 2025;
    edit.month = 3;
    edit.day = 12;
    edit.key = key;
    edit.show();
    EXPECT_EQ(edit.windowTitle(), u"메모 수정"_s);
    EXPECT_TRUE(edit.findChild<QPushButton*>(u"1074"_s)->isVisible());
    boxes.answer(IDYES);
    edit.OnDelete();
    EXPECT_EQ(edit.result(), CDialog::IDOK);
    EXPECT_EQ(Sqlite(m_path, u"select count(*) from t_memo"_s), u"0"_s);
}

TEST_F(CalendarDialogs, MemoManagerListsSearchesEditsAndDeletes)
{
    MemoDao::InsertMemo(2025, 3, 2, u"삼월"_s, u"Apple 사과"_s);
    MemoDao::InsertMemo(2025, 3, 12, u"오늘"_s, u"x"_s);
    MemoDao::InsertMemo(2025, 2, 20, u"이월"_s, u"y"_s);
    MemoDao::InsertMemo(2019, 7, 1, u"옛날"_s, u"Apple"_s);
    {
        CDlgMemoAdmin dlg;
        dlg.show();
        EXPECT_EQ(dlg.findChild<QLineEdit*>(u"1082"_s)->text(), u"2025-03-01"_s);
        EXPECT_EQ(dlg.findChild<QLineEdit*>(u"1028"_s)->text(), u"2025-03-31"_s);
        ASSERT_EQ(dlg.list()->GetItemCount(), 2);
        EXPECT_EQ(dlg.findChild<QLineEdit*>(u"1101"_s)->text(), u"삼월"_s); // first row shown
        EXPECT_FALSE(dlg.findChild<QPushButton*>(u"1075"_s)->isEnabled());
        test::CalendarTest::Shot(&dlg, u"memo-admin"_s);
        QTest::mouseClick(dlg.findChild<QPushButton*>(u"1078"_s), Qt::LeftButton);
        EXPECT_EQ(dlg.findChild<QLineEdit*>(u"1082"_s)->text(), u"2025-02-01"_s);
        ASSERT_EQ(dlg.list()->GetItemCount(), 1);
        QTest::mouseClick(dlg.findChild<QPushButton*>(u"1083"_s), Qt::LeftButton);
        EXPECT_EQ(dlg.findChild<QLineEdit*>(u"1028"_s)->text(), u"2025-03-31"_s);
        EXPECT_EQ(dlg.list()->GetItemCount(), 3);

        // Search: any year, case-sensitive.
        dlg.Reload(u"Apple"_s);
        EXPECT_EQ(dlg.list()->GetItemCount(), 2);
        dlg.Reload(u"apple"_s);
        EXPECT_EQ(dlg.list()->GetItemCount(), 0);
        dlg.Reload({});

        // Edit the selected memo.
        dlg.list()->SelectRow(2, true);
        auto* title = dlg.findChild<QLineEdit*>(u"1101"_s);
        EXPECT_EQ(title->text(), u"오늘"_s);
        title->setText(u"고친 제목"_s);
        EXPECT_TRUE(dlg.findChild<QPushButton*>(u"1075"_s)->isEnabled());
        dlg.OnUpdate();
        EXPECT_EQ(dlg.list()->GetItemText(2, 1), u"고친 제목"_s);
        EXPECT_EQ(Sqlite(m_path, u"select title from t_memo where tdate like '2025-03-12%'"_s), u"고친 제목"_s);

        // Delete it: the edits empty, and "수정" changes nothing afterwards.
        boxes.answer(IDYES);
        dlg.OnDelete();
        EXPECT_EQ(dlg.list()->GetItemCount(), 2);
        EXPECT_EQ(title->text(), QString());
        title->setText(u"무시"_s);
        dlg.OnUpdate();
        EXPECT_EQ(Sqlite(m_path, u"select count(*) from t_memo where title = '무시'"_s), u"0"_s);
    }
    // Opened from the calendar's menu: that one day.
    SetMemoManagerDate(2025, 3, 2);
    CDlgMemoAdmin dlg;
    dlg.show();
    EXPECT_EQ(dlg.list()->GetItemCount(), 1);
    EXPECT_EQ(dlg.findChild<QLineEdit*>(u"1082"_s)->text(), u"2025-03-01"_s);
}

TEST(MemoExport, FileNamesAreSanitisedUniqueAndFitInto255Bytes)
{
    const QString longTitle(200, u'가'); // 600 bytes
    const QStringList names = MemoExportFileNames(
        {u"2025-03-02"_s, u"2025-03-02"_s, u"2025-03-02"_s, u"2025-03-03"_s, u"2025-03-04"_s},
        {u"a/b:c"_s, u"같음"_s, u"같음"_s, longTitle, longTitle});
    EXPECT_EQ(names[0], u"[2025-03-02] a_b_c.txt"_s);
    EXPECT_EQ(names[1], u"[2025-03-02] 같음.txt"_s);
    EXPECT_EQ(names[2], u"[2025-03-02] 같음 (2).txt"_s);
    for (const QString& n : names)
        EXPECT_LE(n.toUtf8().size(), 255);
    EXPECT_TRUE(names[3].endsWith(u"가.txt"_s));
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
    dlg.findChild<QRadioButton*>(u"1124"_s)->setChecked(true);
    ui::SetFilePicker([&](QWidget*, const QString&, const QString&, const QString&, bool) { return dir + u"/all.txt"_s; });
    dlg.OnExport();
    ui::SetFilePicker({});
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].toLocalFile(), dir + u"/all.txt"_s);
    auto py = [](const QString& file) {
        QProcess p;
        p.start(u"python3"_s, {u"-c"_s, u"import sys;b=open(sys.argv[1],'rb').read();print(b[:2].hex());"
                                        u"print(b[2:].decode('utf-16-le').encode('unicode_escape').decode())"_s,
                               file});
        p.waitForFinished(10000);
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    };
    const QString all = py(dir + u"/all.txt"_s);
    EXPECT_TRUE(all.startsWith(u"fffe\n"_s)) << all.toStdString();
    EXPECT_TRUE(all.contains(u"[2025-03-02] \\uac19\\uc74c\\r\\n\\uccab\\uc9f8\\r\\n\\ub458\\uc9f8\\r\\n"_s))
        << all.toStdString();

    // One file a memo: the duplicate gets " (2)"; a file that cannot be made is counted.
    dlg.findChild<QRadioButton*>(u"1123"_s)->setChecked(true);
    QDir().mkpath(dir + u"/[2025-03-03] a_b.txt"_s); // a folder in the way
    shell.pickFolder = [&](QWidget*, const QString& caption, QString& folder) {
        EXPECT_EQ(caption, u"저장할 폴더를 선택하세요"_s);
        folder = dir;
        return true;
    };
    boxes.clear();
    dlg.OnExport();
    EXPECT_EQ(boxes.lastText(), u"1개의 메모를 저장하지 못했습니다."_s);
    EXPECT_EQ(py(dir + u"/[2025-03-02] 같음.txt"_s), u"fffe\n\\uccab\\uc9f8\\r\\n\\ub458\\uc9f8"_s);
    EXPECT_EQ(py(dir + u"/[2025-03-02] 같음 (2).txt"_s), u"fffe\n\\ub2e4\\ub978"_s);
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[1].toLocalFile(), dir);
}

} // namespace
