// Every dialog and panel of the program that shows a list or a grid, walked
// with the keyboard: from each of its lists Tab and Shift+Tab go on to the
// next and previous control, and a round of Tabs (and of Shift+Tabs) from
// its first control passes every list and comes back (testsupport's
// TabChainFaults). Each is filled from a small ledger so that its lists
// hold rows.

#include "screens/reports/tests/ReportFixture.h"

#include "screens/accounts/AccountDialogs.h"
#include "screens/accounts/DlgAccount.h"
#include "screens/accounts/DlgAccountKind.h"
#include "screens/budget/DlgBuget.h"
#include "screens/calendar/DlgDayInfo.h"
#include "screens/calendar/DlgMemo.h"
#include "screens/calendar/PanelCal.h"
#include "screens/categories/DlgItemEmb.h"
#include "screens/console/DlgTest.h"
#include "screens/entry/DlgOutgoings.h"
#include "screens/entry/DlgTransfer.h"
#include "screens/import/ExcelImportDlg.h"
#include "screens/login/DlgUsers.h"
#include "screens/schedules/DlgAutoTrans.h"
#include "screens/translist/DlgTracker.h"
#include "screens/translist/DlgTransDetail.h"
#include "screens/translist/DlgTransList.h"

#include "DB/AutoDao.h"
#include "DB/DayInfoDao.h"
#include "DB/MemoDao.h"
#include "controls/DateCalc.h"
#include "import/ListImport.h"
#include "testsupport/TabChain.h"

#include <QProcess>

using namespace sorami;
using namespace sorami::screens;
using namespace Qt::Literals::StringLiterals;

namespace {

class TabChainTest : public sorami::test::ReportScreenTest {
protected:
    void SetUp() override
    {
        ReportScreenTest::SetUp();
        // A schedule, a memo and an anniversary, so that their lists hold rows.
        _tagTransfer t;
        t.memo = u"관리비"_s;
        t.money = 230000;
        t.from = 1;
        t.property = 7;
        ASSERT_TRUE(ExecDML(u"insert into t_auto (a_mode, a_type, a_datas, a_x, a_y, a_next, a_hori, a_count, "
                            "a_order) values (0, 1, ?1, 1, 15, '2026-06-15', 0, -1, 0)"_s,
                            {AutoDao::PackTemplate(u"관리비"_s, t)}));
        ASSERT_TRUE(MemoDao::InsertMemo(2026, 6, 10, u"장보기 목록"_s, u"우유, 달걀"_s));
        _tagDayInfoRow day{-1, 6, 20, true, false, u"결혼기념일"_s};
        ASSERT_TRUE(DayInfoDao::InsertDayInfo(day));
    }

    static void Expect(QWidget* window, const QString& name)
    {
        SCOPED_TRACE(name.toStdString());
        window->resize(1000, 640);
        const QStringList faults = sorami::test::TabChainFaults(window);
        EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
        EXPECT_FALSE(sorami::test::TabStopViews(window).isEmpty()) << "no list to walk";
        window->hide();
    }

    // A statement workbook for the import preview (written by openpyxl).
    bool Statement(CListImport& table)
    {
        const QString path = m_dataFolder->path() + u"/statement.xlsx"_s;
        QProcess p;
        p.start(u"/usr/bin/python3"_s,
                {u"-c"_s,
                 uR"(import sys, openpyxl
wb = openpyxl.Workbook(); ws = wb.active
ws.append(['일시', '가맹점', '지출', '입금', '분류'])
for d in range(1, 9):
    ws.append(['2026-06-%02d' % d, '편의점 %d' % d, 1500 * d, None, '식비'])
wb.save(sys.argv[1]))"_s,
                 path});
        return p.waitForFinished(60000) && p.exitCode() == 0 && table.Read(path);
    }
};

TEST_F(TabChainTest, EveryListAndGridIsOneStopOfItsWindowsTabChain)
{
    {
        CDlgTransList panel;
        Expect(&panel, u"그리드 쓰기"_s);
        ASSERT_GT(panel.List()->GetItemCount(), 0);
        ASSERT_EQ(panel.Grid()->GetItemCount(), 5);
    }
    {
        CDlgTransDetail detail(2026, 6, 1, 2026, 6, 30, true, 10);
        Expect(&detail, u"상세 보기"_s);
    }
    {
        CDlgTracker tracker(1);
        Expect(&tracker, u"잔고추적"_s);
    }
    {
        CDlgReport report;
        Expect(&report, u"리포트"_s);
    }
    {
        CDlgBuget budget;
        Expect(&budget, u"예결산"_s);
    }
    {
        CDlgAccount accounts;
        Expect(&accounts, u"계좌현황"_s);
    }
    {
        CDlgAccountKind kinds;
        Expect(&kinds, u"계좌코드"_s);
    }
    {
        CAccountShowDlg shown;
        Expect(&shown, u"계좌 보이기"_s);
    }
    {
        CDlgItemEmb items(0, false);
        Expect(&items, u"항목코드"_s);
    }
    for (const bool due : {true, false}) {
        schedules::CDlgAutoTrans schedules(due, false);
        Expect(&schedules, due ? u"오늘의 예약 거래"_s : u"예약 거래"_s);
    }
    {
        calendar::CDlgMemoAdmin memos;
        Expect(&memos, u"메모 관리"_s);
    }
    {
        // The memo of a day has no list: Tab passes its text all the same.
        calendar::CDlgMemo memo;
        memo.year = 2026;
        memo.month = 6;
        memo.day = 10;
        const QStringList faults = sorami::test::TabChainFaults(&memo);
        EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
        memo.hide();
    }
    {
        calendar::CDlgDayInfo days;
        Expect(&days, u"기념일"_s);
    }
    {
        QWidget host;
        calendar::CPanelCal panel;
        panel.Create(&host);
        host.resize(1000, 640);
        panel.Resize(1000, 640);
        Expect(&host, u"캘린더 쓰기"_s);
        panel.Destroy();
    }
    {
        CDlgTest console;
        Expect(&console, u"SQL"_s);
    }
    {
        CDlgOutgoings several(nullptr, nullptr);
        Expect(&several, u"멀티지출"_s);
    }
    {
        CListImport table;
        ASSERT_TRUE(Statement(table));
        CExcelImportData data;
        CExcelImportDlg import(table, data);
        Expect(&import, u"엑셀파일에서 가져오기"_s);
    }
    {
        CDlgTransfer entry(1, -1);
        Expect(&entry, u"지출 쓰기"_s);
    }
    {
        CDlgUsers users;
        Expect(&users, u"사용자"_s);
    }
    {
        CDlgCal picker;
        Expect(&picker, u"달력"_s);
    }
}

} // namespace
