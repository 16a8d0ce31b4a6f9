// The service table: what a feature publishes reaches the others only
// through the current registry; a feature that is not there says "not
// available yet" and reports that nothing happened; a test's scope puts
// the table back when it ends.

#include "screens/tests/ScriptedShellContext.h"
#include "screens/tests/ServiceScope.h"

#include "import/ExcelImportData.h"

#include <QStringList>
#include <functional>
#include <memory>
#include <gtest/gtest.h>

using namespace sorami;
using namespace sorami::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// One feature service: how a test publishes a fake that records its call
// and answers `answer`, and how the others call it.
struct ServiceCase {
    const char* name;
    QString notAvailableName;            // what the shell is told without it
    std::function<void(screens::ServiceTable&, QStringList& calls, bool answer)> publish;
    std::function<bool()> call;          // the feature's call; its result
};

QList<ServiceCase> Cases()
{
    using screens::ServiceTable;
    return {
        {"new expense", u"지출 쓰기"_s,
         [](ServiceTable& t, QStringList& calls, bool answer) {
             t.entry.enterTransaction = [&calls, answer](QWidget*, screens::TransferEntryRequest& r) {
                 calls << u"enter %1 %2"_s.arg(Code(r.type)).arg(r.day);
                 r.goOn = answer;
                 return answer;
             };
         },
         [] {
             screens::TransferEntryRequest r;
             r.day = 7;
             r.goOn = true;
             const bool ok = screens::RunTransferEntry(nullptr, r);
             return ok || r.goOn; // without the dialog the loop must stop
         }},
        {"edit a transaction", u"거래 수정"_s,
         [](ServiceTable& t, QStringList& calls, bool answer) {
             t.entry.enterTransaction = [&calls, answer](QWidget*, screens::TransferEntryRequest& r) {
                 calls << u"edit %1"_s.arg(r.key);
                 return answer;
             };
         },
         [] {
             screens::TransferEntryRequest r;
             r.key = 42;
             r.type = TransferType::Income;
             return screens::RunTransferEntry(nullptr, r);
         }},
        {"scheduled template", u"거래 입력"_s,
         [](ServiceTable& t, QStringList& calls, bool answer) {
             t.entry.editScheduledTemplate = [&calls, answer](QWidget*, screens::ScheduledTemplateRequest& r) {
                 calls << u"template "_s + r.title;
                 return answer;
             };
         },
         [] {
             screens::ScheduledTemplateRequest r;
             r.title = u"통신비"_s;
             return screens::RunScheduledTemplate(nullptr, r);
         }},
        {"several expenses on a date", u"멀티지출"_s,
         [](ServiceTable& t, QStringList& calls, bool answer) {
             t.expenses.enterOnDate = [&calls, answer](QWidget*, int y, int m, int d) {
                 calls << u"expenses %1-%2-%3"_s.arg(y).arg(m).arg(d);
                 return answer;
             };
         },
         [] { return screens::RunOutgoings(nullptr, 2026, 3, 5); }},
        {"imported rows", u"멀티지출"_s,
         [](ServiceTable& t, QStringList& calls, bool answer) {
             t.expenses.reviewImportedRows = [&calls, answer](QWidget*, CExcelImportData& rows) {
                 calls << u"rows %1"_s.arg(rows.GetRowCount());
                 return answer;
             };
         },
         [] {
             CExcelImportData rows;
             return screens::RunOutgoingsOnImport(nullptr, rows);
         }},
        {"category view", u"상세 보기"_s,
         [](ServiceTable& t, QStringList& calls, bool answer) {
             t.transList.categoryView = [&calls, answer](QWidget*, const screens::TransDetailRequest& r) {
                 calls << u"view %1"_s.arg(r.key);
                 return answer;
             };
         },
         [] {
             screens::TransDetailRequest r;
             r.key = 9;
             return screens::RunTransDetail(nullptr, r);
         }},
        {"balance tracker", u"잔고 추적"_s,
         [](ServiceTable& t, QStringList& calls, bool answer) {
             t.transList.balanceTracker = [&calls, answer](QWidget*, int account) {
                 calls << u"track %1"_s.arg(account);
                 Q_UNUSED(answer);
             };
         },
         [] {
             screens::RunBalanceTracker(nullptr, 3);
             return false;
         }},
        {"category picker", u"항목 선택"_s,
         [](ServiceTable& t, QStringList& calls, bool answer) {
             t.categories.pickCategory = [&calls, answer](QWidget*, int kind, screens::PickedCategory& p) {
                 calls << u"pick %1"_s.arg(kind);
                 p.lowKey = 5;
                 return answer;
             };
         },
         [] {
             screens::PickedCategory p;
             const bool ok = screens::PickCategory(nullptr, 1, p);
             return ok && p.lowKey == 5;
         }},
    };
}

class ServicesTest : public ::testing::Test {
protected:
    ServicesTest()
    {
        shell.notAvailableYet = [this](const QString& what) { notAvailable << what; };
    }
    ScriptedShellContext<> shell;
    QStringList notAvailable;
};

} // namespace

// Without the feature that offers it, each call tells the shell which screen
// is missing and reports that nothing was saved; with it, the call reaches
// the feature and hands back its answer.
TEST_F(ServicesTest, EachCallReachesThePublishedServiceOrSaysItIsMissing)
{
    for (const ServiceCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        ServiceScope scope;
        scope.Clear();
        notAvailable.clear();
        EXPECT_FALSE(c.call());
        EXPECT_EQ(notAvailable, QStringList{c.notAvailableName});

        QStringList calls;
        notAvailable.clear();
        c.publish(scope.Table(), calls, true);
        const bool answered = c.call();
        EXPECT_EQ(calls.size(), 1);
        EXPECT_TRUE(notAvailable.isEmpty());
        if (QString::fromLatin1(c.name) != u"balance tracker"_s) {
            EXPECT_TRUE(answered);
        }
        c.publish(scope.Table(), calls, false);
        EXPECT_FALSE(c.call());
        EXPECT_EQ(calls.size(), 2);
    }
}

// The table the features ask is the current registry's: a registry that is
// only filled (a command table read by a test) publishes nothing; scopes
// nest, and each one's end puts the table before it back, even when a
// registry made current later ends first.
TEST_F(ServicesTest, OnlyTheCurrentRegistryAnswersAndScopesPutTheTableBack)
{
    QStringList calls;
    auto publish = [&](screens::ServiceTable& t, const QString& who) {
        t.transList.balanceTracker = [&calls, who](QWidget*, int) { calls << who; };
    };

    screens::ScreenRegistry filledOnly;
    publish(filledOnly.Services(), u"filled"_s);
    screens::RunBalanceTracker(nullptr, 1);
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_EQ(notAvailable, QStringList{u"잔고 추적"_s});

    {
        ServiceScope outer;
        publish(outer.Table(), u"outer"_s);
        {
            ServiceScope inner; // starts as a copy of the outer table
            screens::RunBalanceTracker(nullptr, 1);
            publish(inner.Table(), u"inner"_s);
            screens::RunBalanceTracker(nullptr, 1);
            auto later = std::make_unique<screens::ScreenRegistry>();
            publish(later->Services(), u"later"_s);
            later->MakeCurrent();
            screens::RunBalanceTracker(nullptr, 1);
            later.reset();
            screens::RunBalanceTracker(nullptr, 1);
        }
        screens::RunBalanceTracker(nullptr, 1);
        // A registry made current again moves to the top.
        filledOnly.MakeCurrent();
        screens::RunBalanceTracker(nullptr, 1);
    }
    // filledOnly stays current after the scopes around it ended.
    screens::RunBalanceTracker(nullptr, 1);
    EXPECT_EQ(calls, (QStringList{u"outer"_s, u"inner"_s, u"later"_s, u"inner"_s, u"outer"_s, u"filled"_s,
                                  u"filled"_s}));
}
