// The due-entry route of the main frame: the start-up timer 102 and the
// command 32824 open the due entry of the screens when rows are due.

#include "ShellFixture.h"

#include "DB/SMDao.h"
#include "core/AppServices.h"

using namespace sorami;
using namespace sorami::test;
using namespace Qt::Literals::StringLiterals;

namespace {

TEST_F(ShellTest, TimerAndCommandOpenTheDueEntryWhenRowsAreDue)
{
    PinnedClock clock(QDate(2025, 3, 10));
    loginAnswer = [this](int) {
        if (!OpenLedger(userId))
            return false;
        GetDB()->Connection().execDML(
            u"insert into t_auto (a_mode, a_type, a_datas, a_x, a_y, a_next, a_hori, a_count, a_order) values "
            "(0, 1, '관리비\n관리비\n-1\n150000.000000\n-1\n-1\n7', 1, 10, '2025-03-10', 0, -1, 0)"_s);
        return true;
    };
    QStringList titles;
    // The timer opens the due entry; the user closes it without entering.
    auto closeNext = [&titles] {
        auto* timer = new QTimer;
        QObject::connect(timer, &QTimer::timeout, [timer, &titles] {
            if (QWidget* w = QApplication::activeModalWidget()) {
                titles << w->windowTitle();
                timer->stop();
                timer->deleteLater();
                QTest::keyClick(w, Qt::Key_Escape);
            }
        });
        timer->start(20);
    };
    closeNext();
    app::CMainFrame* f = Start();
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return titles.size() == 1; }, 10000));
    EXPECT_EQ(titles.value(0), u"오늘의 예약 거래를 입력합니다. "_s);
    // The command opens it again, as long as the row is due.
    closeNext();
    f->action(32824)->trigger();
    EXPECT_EQ(titles.size(), 2);
    // The scheduled list and the installment history open from their commands.
    closeNext();
    f->action(32809)->trigger();
    closeNext();
    f->action(32813)->trigger();
    EXPECT_EQ(titles.mid(2), (QStringList{u"예약 거래 관리"_s, u"할부 거래 내역"_s}));
    EXPECT_EQ(boxes.count(), 0);
}

} // namespace
