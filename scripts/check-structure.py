#!/usr/bin/env python3
"""Checks the tree's house rules that an include check cannot see: each rule
names the files it reads, a pattern that must not occur in their code (and
one that must not occur in a string literal's text), the files that may hold
it, and why. A new exception is a decision made in this table.

The rules read code as the compiler does, not line by line: comments are
left out, a call or a declaration may run over several lines, and string
literals written next to each other are one literal (code_text). So a
pattern is written for every spelling of the thing it forbids: either order
of a comparison, any way of waiting a fixed time, any way of making a text
from a plain literal, SQL split over several literals.

Usage: check-structure.py [SOURCE_DIR]   check the tree (default: this one)
       check-structure.py --self-test    plant every rule's sample and its
                                         realistic variants in a temporary
                                         tree and see each caught, and its
                                         lawful look-alikes and see none
Exits 1 naming every line that breaks a rule.
"""
import re
import sys
import tempfile
from dataclasses import dataclass, field
from pathlib import Path

SOURCE = Path(__file__).resolve().parent.parent
CODE = ("*.cpp", "*.h")


@dataclass
class Rule:
    name: str
    folders: tuple          # folders (from the top) whose files are read
    pattern: str            # a regular expression that must not match the code (see code_text)
    why: str
    allowed: tuple = ()     # paths (from the top) that may hold the pattern
    globs: tuple = CODE
    skip_tests: bool = True  # leave tests/ folders alone
    only_tests: bool = False  # read test code only (tests/ folders, testsupport/)
    literal: str = ""        # a regular expression that must not match a string literal's text
    sample: str = ""         # the line the rule was written from; the self-test plants it
    variants: tuple = ()     # other forms of the same thing, as written in real code: each caught
    passes: tuple = ()       # lawful code that looks near: none caught
    regex: re.Pattern = field(init=False, repr=False)
    literal_regex: re.Pattern = field(init=False, repr=False)

    def __post_init__(self):
        self.regex = re.compile(self.pattern, re.M) if self.pattern else None
        self.literal_regex = re.compile(self.literal, re.I | re.S) if self.literal else None


# Pieces of the patterns below.
PREFIX = r"(?:u8|u|U|L)?R?"                      # a string literal's encoding prefix
QUALIFIED = r"(?:\w+\s*::\s*)*"                  # sorami::screens::
OBJECT = r"(?:\w+(?:\[[^\]\n]*\]|\(\))*\s*(?:\.|->)\s*)*"  # t. / m_rows[i]. / row->
LEDGER_ENUM = r"TransferType|TransferProperty|ItemKind|AccountTypeCode|TransListFilter"
LEDGER_CODE = r"(?:type|property|m_nType|m_nProperty|m_type|m_property|nType|nProperty|transferType|typeCode)"
# The text of a window or control id: "1068" however it is made into a string.
ID_TEXT = (r"(?:(?:QStringLiteral|QLatin1String(?:View)?|QString(?:\s*::\s*from\w+)?)\s*[({]\s*)?"
           r"(?:u8|u|U|L)?\"\d+\"|QString\s*::\s*number\s*\(\s*\d+")

RULES = [
    Rule(
        name="screens-no-sql",
        folders=("screens",),
        pattern=(r"\b(?:ExecDML|ExecSQL|ExecQuery|execDML|execQuery|execScalar\w*|compileStatement|DbExecute"
                 r"|QueryFirstRow|QueryScalar\w*|sqlite3_\w+)\s*\("
                 r"|\b(?:SqlDB|SqlQuery|SqlStatement|SqlTransaction|QSql\w+|sqlite3)\b"),
        # A literal (joined with its neighbours) that reads as a statement
        # or as a piece of one.
        literal=(r"^\s*(?:select\s|insert\s+(?:or\s+\w+\s+)?into\s|replace\s+into\s|delete\s+from\s"
                 r"|update\s+(?:or\s+\w+\s+)?\w+\s+set\s|create\s+(?:temp\w*\s+|unique\s+|virtual\s+)*"
                 r"(?:table|index|view|trigger)\s|drop\s+(?:table|index|view|trigger)\s|alter\s+table\s"
                 r"|pragma\s+\w|with\s+(?:recursive\s+)?\w+(?:\s*\([^)]*\))?\s+as\s*\("
                 r"|begin(?:\s+(?:deferred|immediate|exclusive))?\s+transaction|vacuum\b|attach\s+database\s)"
                 r"|\bselect\s.*\bfrom\s+\w|\b(?:from|join|into|update)\s+t_\w+"
                 r"|\bwhere\s+\w+(?:\.\w+)?\s*(?:[=<>!]|like\s|in\s*\(|is\s+(?:not\s+)?null|between\s)"
                 r"|\border\s+by\s+\w+(?:\.\w+)?(?:\s+(?:asc|desc))?\s*(?:,|$)"),
        why="screens ask the data layer; only the SQL console runs SQL itself",
        allowed=("screens/console/DlgTest.cpp",),
        sample='    ExecDML(u"delete from t_user"_s);',
        variants=(
            # A statement split over lines, as long queries are written.
            '    const QString sql = u"delete "\n                        u"from t_user "\n'
            '                        u"where u_key = ?"_s;\n    Run(sql, {key});',
            '    Run(u"UPDATE t_account "   // the balance\n        u"SET a_money = ? "_s, {v});',
            '    const QString q = u"insert or replace into t_memo (tdate, title) values (?, ?)"_s;',
            '    m_where = u" where i_key = "_s + QString::number(key);',
            '    auto rows = ExecQuery (sql, {key});',
            '    SqlQuery q = dao.Run(text);',
            '    const char* sql = R"(\n        SELECT t_date, t_money\n          FROM t_transfer)";',
        ),
        passes=(
            '    m_list->InsertColumn(0, u"선택"_s); box->setObjectName(u"select"_s);',
            '    const QString text = u"Update available: "_s + version; SetTip(u"Delete"_s);',
            '    QMessageBox::information(this, u"from where"_s, u"order by"_s);',
        ),
    ),
    Rule(
        name="screens-no-manual-refresh",
        folders=("screens",),
        pattern=(r"\b(?:PostPanelRefresh|RequestStatusRefresh|RefreshStatusBar|RefreshCurrentPanel|RefreshAllPanels"
                 r"|RefreshPanels?)\s*\("
                 r"|\bCurrentPanel\s*\(\s*\)(?:[^;}]*;){0,2}[^;}]*?(?:->|\.)\s*Refresh\s*\("
                 r"|\b\w*[pP]anel\w*\s*(?:->|\.)\s*Refresh\s*\("
                 r"|\binvokeMethod\s*\([^;]*?\"Refresh\"|&\s*" + QUALIFIED + r"\w*Panel\w*(?:\s*<[^<>;]*>)?\s*::\s*Refresh\b"),
        why=("the panels and the status bar reload on the data layer's change notices "
             "(DB/DataChange.h); a screen that writes announces, it does not ask for reloads"),
        # The category file import reloads once it ends: it writes after its
        # question box has closed, when no dialog is up for the notice.
        allowed=("screens/categories/CategoryScreens.cpp",),
        sample="    screens::Shell().RequestStatusRefresh();",
        variants=(
            "    if (CPanel* p = Shell().CurrentPanel())\n        p->Refresh();",
            "    Shell().CurrentPanel ()\n        ->Refresh ();",
            "    m_ownerPanel->Refresh();",
            '    QMetaObject::invokeMethod(page, "Refresh", Qt::QueuedConnection);',
            "    QTimer::singleShot(0, panel, &CDlgPanel<CDlgAccount>::Refresh);",
        ),
        passes=(
            "void CDlgAccount::Refresh()\n{\n    Refresh();\n    m_dialog->Refresh();\n}",
            "    if (Shell().CurrentPanelId() == PanelId::Accounts) Reload();",
        ),
    ),
    Rule(
        name="named-ledger-codes",
        folders=("DB", "screens", "print", "export", "app", "core", "controls", "calendar"),
        pattern=(r"\b" + LEDGER_CODE + r"\s*(?:==|!=)\s*\d"
                 r"|(?<![\w.'])\d+\s*(?:==|!=)\s*" + OBJECT + LEDGER_CODE + r"\b(?!\s*\()"
                 r"|(?:\.|->)\s*" + LEDGER_CODE + r"\s*=(?!=)\s*\d"
                 r"|\bswitch\s*\(\s*" + OBJECT + LEDGER_CODE + r"\s*\)\s*\{\s*case\s+\d"
                 r"|\b(?:" + LEDGER_ENUM + r")\s*[({]\s*\d"
                 r"|\bstatic_cast\s*<\s*" + QUALIFIED + r"(?:" + LEDGER_ENUM + r")\s*>\s*\(\s*\d"
                 r"|\bLoadList\s*\([^,()]+,\s*\d"
                 r"|\b" + LEDGER_CODE + r"\s*<\s*0\s*\|\|\s*" + OBJECT + LEDGER_CODE + r"\s*>\s*\d"),
        why="stored codes are named (DB/LedgerCodes.h): TransferType::Expense, TransListFilter::HighItem, ...",
        # The codes' display names: core lies below the data layer that
        # names the codes, so its name tables go by the stored numbers.
        allowed=("core/Utility.cpp",),
        sample="    if (t.type == 1 && m_nType != 2) LoadList(period, 13, QString(), key);",
        variants=(
            "    if (1 == t.type)",
            "    const bool card = 2 != m_rows[i].property;",
            "    if (row->property==7 || row->property == 8)",
            "    switch (t.type) {\n    case 0:\n        break;\n    }",
            "    out.type=2;",
            "    LoadList(\n        m_period,\n        13, text, key);",
            "    const auto kind = static_cast<TransferType>(1); Fill(TransListFilter{13});",
        ),
        passes=(
            "    if (t.type == Code(TransferType::Expense) && property >= 0 && n->kind == 1)",
            "    if (m_transfer.property == -1) return; for (int type = 0; type < n; ++type) {}",
            "    if (event->type() == QEvent::KeyPress && 3 == count)",
        ),
    ),
    Rule(
        name="no-renaming-layers",
        folders=("app", "screens", "controls", "print", "bench", "testsupport"),
        pattern=r'#\s*include\s*[<"](?:[^">\n]*/)?(?:ShellBridge|Glue)\.h\s*[">]',
        why="callers call the lower function itself; no layer only renames another's calls",
        skip_tests=False,
        sample='#include "app/ShellBridge.h"',
        variants=("#include <controls/Glue.h>", '#  include "../ShellBridge.h"'),
        passes=('#include "controls/GlueLess.h"',),
    ),
    Rule(
        name="commands-place-themselves",
        folders=("app",),
        pattern=r"\{\s*" + QUALIFIED + r"cmd\s*::\s*\w+\s*,\s*(?:" + QUALIFIED + r"cmd\s*::|0\b)",
        why="a command's menu, group, order and toolbar place are in its row in the screen registry;"
            " the shell keeps only the containers",
        sample="    {u\"거래\", {cmd::AutoTransList, cmd::AutoTransToday}},",
        variants=(
            "    const int ids[] = {\n        screens::cmd::AutoTransList,\n        screens::cmd::Installments};",
            "    for (int id : { cmd::ViewToolbar, 0 })",
        ),
        passes=("    {.id = cmd::Logout, .text = u\"로그아웃\"_s, .menu = MenuId::User},",),
    ),
    Rule(
        name="panels-are-named",
        folders=("app", "screens"),
        # Whatever takes or compares a panel takes a PanelId, so the compiler
        # refuses a number there; what it cannot see is a number cast to one,
        # which only PanelFromStored does.
        pattern=(r"\bPanelFromStored\s*\(\s*-?\d"
                 r"|\b(?:PanelId\s*[({]|static_cast\s*<\s*" + QUALIFIED + r"PanelId\s*>\s*\()(?!\s*[)}])"),
        why="a panel is a PanelId (screens/CommandIds.h); only the stored iLastPanel is a number,"
            " made a panel by PanelFromStored",
        allowed=("screens/CommandIds.h",),
        sample="    Shell().ShowPanel(PanelId(3));",
        variants=(
            "    Shell().ShowPanel(static_cast<screens::PanelId>(5));",
            "    registry.AddPanel (\n        PanelId{4}, MakeBudget);",
            "    const PanelId first = PanelFromStored(0);",
            "    for (int i = 0; i < kPanelCount; ++i)\n        Make(screens::PanelId(i));",
        ),
        passes=("    Shell().ShowPanel(PanelFromStored(GetProfileInt(kLastPos, kLastPanel, 0)));",
                "    PanelId CurrentPanelId() override; PanelId m_id = PanelId{}; const PanelId p(PanelId::Items);"),
    ),
    Rule(
        name="app-is-the-shell-only",
        folders=("app",),
        pattern=(r'#\s*include\s*[<"](?:[^">\n]*/)?(?:ItemFile|AutoDao|AccountDao|ReportDao|UpdateChecker)\.h\s*[">]'
                 r"|\b(?:Show|App|Afx)MessageBox\s*\(|\bQMessageBox\b"),
        why="a feature's flow (its data and its messages) lives in screens/<feature> and enters the shell"
            " through the screen registry",
        allowed=("app/main.cpp", "app/SoramiApp.cpp", "app/MessageBoxService.cpp"),
        sample='#include "DB/AutoDao.h"',
        variants=(
            "#include <DB/ReportDao.h>",
            '#include "../qpx/UpdateChecker.h"',
            '    QMessageBox::warning(this, u"소라미2"_s, text);',
            "    AppMessageBox(text, MB_OK);",
        ),
        passes=('#include "DB/SMDao.h"', "    screens::Registry().Run(id);"),
    ),
    Rule(
        name="screens-no-process-hooks",
        folders=("screens",),
        pattern=(r"\bstatic\s+(?:(?:const|inline|constinit|thread_local|constexpr)\s+)*"
                 r"(?:std::function\s*<|\w+Hook\b|\w+Services\b|[\w:<>]+\s*\(\s*\*\s*\w+\s*\)\s*\()"
                 r"|^\s*(?:(?:inline|extern|thread_local|constinit|const)\s+)*(?:std::function\s*<.*>|\w+Hook)\s+g_\w+"
                 r"|^(?:(?:inline|extern|thread_local|constinit)\s+)*std::function\s*<.*>\s+\w+\s*(?:;|=|\{)"),
        why="features offer each other services through the registry's table (screens/Services.h),"
            " not through process-wide hooks",
        sample="    static TransferEntryHook hook;",
        variants=(
            "    static inline std::function<void(int)> onSaved;",
            "std::function<void()> afterWrite;",
            "inline std::function<bool(const QString&)> g_confirm = nullptr;",
            "static void (*s_onEntry)(int key) = nullptr;",
        ),
        passes=(
            "    std::function<void()> m_onDone;",
            "void Run(const std::function<void()>& then);",
            "    static void Register(ScreenRegistry& registry);",
        ),
    ),
    Rule(
        name="list-rows-hold-values",
        folders=("screens",),
        pattern=r"\bTransferDao\s*::\s*\w*RowTexts\b",
        why="a list row holds its dates and amounts as values: fill it with the feature's cells "
            "(translist::TransListCells, translist::AccountLedgerCells), not the data layer's texts",
        sample="        rows[size_t(at)].cells = TransferDao::AccountLedgerRowTexts(row);",
        variants=(
            "        const QStringList texts = TransferDao::TransListRowTexts(r);",
            "        std::ranges::transform(rows, out, &DB::TransferDao::AccountLedgerRowTexts);",
        ),
        passes=("        const QStringList texts = DayInfoDao::DayInfoListRowTexts(rows[i]);",),
    ),
    Rule(
        name="lists-read-values",
        folders=("controls", "print", "export", "screens"),
        pattern=r"\b(?:ParseDateKey|LeadingNumber|ParseExportNumber)\b",
        why="lists sort, print and export their cells' values; only the list's reading of a text handed "
            "to a sort and the workbook's reading of an amount text parse texts",
        allowed=("controls/DbListCtrl.cpp", "export/ExportTable.cpp", "export/ExportTable.h"),
        sample="    if (ParseDateKey(list->GetItemText(row, 1), key))",
        variants=(
            "    std::sort(keys.begin(), keys.end(), [](auto& a, auto& b) { return LeadingNumber (a) < LeadingNumber (b); });",
            "    const auto read = &sorami::ParseExportNumber;",
        ),
        passes=("    if (const std::optional<double> v = ParseLeadingNumberSaturating(text))",),
    ),
    Rule(
        name="lists-hand-values",
        folders=("DB", "print", "export", "screens/reports", "screens/translist", "screens/budget",
                 "screens/calendar", "screens/accounts", "screens/schedules"),
        pattern=(r"\b(?:Parse\w*|\w+\s*::\s*fromString|sto(?:i|l|ll|ul|ull|f|d|ld)|ato[fil]|strto\w+)"
                 r"\s*\([^;]*(?:\bGetItemText|(?:->|\.)\s*Cell)\s*\("
                 r"|\b(?:GetItemText|(?:->|\.)\s*Cell)\s*\((?:[^()]|\([^()]*\))*\)"
                 r"(?:\s*\.\s*\w+\s*\((?:[^()]|\([^()]*\))*\))*\s*\.\s*"
                 r"to(?:Double|Float|Int|UInt|Long|ULong|LongLong|ULongLong|Short|UShort)\s*\("),
        why="a list's amounts and dates are values: read them with GetItemValue (a report grid's with"
            " Number), never by parsing the text the list shows",
        sample="        total += ParseDouble(m_list->GetItemText(row, 4));",
        variants=(
            "        total += m_list->GetItemText(row, 4).toDouble();",
            "        const qint64 v = grid.Cell(r, c).remove(u',').toLongLong(&ok);",
            "        const QDate d = QDate::fromString(\n            m_list->GetItemText(row, 1), u\"yyyy-MM-dd\"_s);",
        ),
        passes=(
            "        total += m_list->GetItemValue(row, 4).toDouble();",
            "        const QString t = m_list->GetItemText(row, 4); SetTip(t.toHtmlEscaped());",
        ),
    ),
    Rule(
        name="named-control-ids",
        folders=("screens", "app", "print", "controls"),
        # The helpers that take an id take a ControlId (controls/ControlId.h),
        # which the compiler makes of no plain number; what it cannot see is an
        # id written as the text of its number.
        pattern=(r"\bfindChild(?:ren)?\s*<[\w:\s]+\*\s*>\s*\(\s*(?:" + ID_TEXT + ")"
                 r"|\bsetObjectName\s*\(\s*(?:" + ID_TEXT + ")"
                 r"|\bobjectName\s*\(\s*\)\s*(?:==|!=)\s*(?:" + ID_TEXT + ")"),
        why="a control or window id is a name from its dialog's id enum (enum class ...Id : int beside the"
            " dialog) or the dialog's IDD, whose number is the objectName",
        skip_tests=False,
        sample='    m_list->setObjectName(u"2001"_s);',
        variants=(
            '    auto* ok = dlg.findChild<QPushButton*>(u"1068"_s);',
            '    auto* e = dlg.findChild<const QLineEdit *>(QLatin1String("1007"));',
            '    m_list->setObjectName(QString::fromLatin1("2001"));',
            '    if (w->objectName() == u"1000"_s)',
            '    auto* list = dlg.findChild<QListWidget*>(QString::number(1027));',
        ),
        passes=(
            "    Click(dlg, DlgId::Ok); SetId(m_cbType, AccountId::Type);",
            "    m_list->setObjectName(QString::number(int(ListId::Rows)));",
        ),
    ),
    Rule(
        name="tests-wait-on-conditions",
        folders=("qpx", "core", "platform", "calendar", "DB", "import", "export", "migration", "controls",
                 "print", "screens", "app", "installer-plugin", "testsupport"),
        pattern=(r"\bq(?:Wait|Sleep)\s*\(|\bsleep_(?:for|until)\s*\(|\bQThread\s*::\s*\w*sleep\s*\("
                 r"|(?<![\w.>])(?:::\s*)?(?:u|nano|clock_nano)?sleep\s*\("
                 r"|\bsingleShot\s*\(\s*[\d'ms]+\s*,\s*&\s*\w+\s*,\s*&\s*QEventLoop\s*::\s*quit"
                 r"|\bprocessEvents\s*\([^()]*,\s*\d+\s*\)"
                 # a loop that only lets time pass
                 r"|\bwhile\s*\(\s*!?\s*\w+\s*\.\s*(?:elapsed|hasExpired)\s*\([^()]*\)\s*(?:<=?\s*[\w']+\s*)?\)"
                 r"\s*\{?\s*(?:\w+\s*::\s*)*processEvents\s*\([^()]*\)\s*;"),
        why="a test waits for what it needs (QTest::qWaitFor, qWaitForWindowExposed, QSignalSpy::wait),"
            " never for a fixed time",
        # Pacing inside loops that poll a condition: a test server's start and
        # its slow replies, a crash child's file, a worker that runs until it
        # is cancelled, a generator watched until it writes.
        allowed=("qpx/tests/TestServer.h", "qpx/tests/HostileServerTest.cpp", "qpx/tests/CrashHandlerTest.cpp",
                 "controls/tests/WaitDialogTest.cpp", "DB/tests/TransferDaoGeneratorTest.cpp"),
        skip_tests=False,
        only_tests=True,
        sample="    QTest::qWait(500);",
        variants=(
            "    QTest::qSleep(200);",
            "    QThread::msleep(50);",
            "    std::this_thread::sleep_for(std::chrono::milliseconds(100));",
            "    ::usleep(1000);",
            "    sleep(1);",
            "    QTimer::singleShot(300, &loop, &QEventLoop::quit);\n    loop.exec();",
            "    QCoreApplication::processEvents(QEventLoop::AllEvents, 500);",
            "    QElapsedTimer t;\n    t.start();\n    while (t.elapsed() < 300)\n        QCoreApplication::processEvents();",
        ),
        passes=(
            "    ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 5000));",
            "    EXPECT_TRUE(spy.wait()); m_sleeper.sleep(); worker->sleepTimeout(3);",
            "    // never QTest::qWait(500) here\n    /* nor sleep(1); */",
            "    while (!deadline.hasExpired()) {\n        if (QTest::qWaitFor([&] { return shown; }, 2000))\n"
            "            return true;\n    }",
        ),
    ),
    Rule(
        name="one-string-literal-style",
        folders=("app", "bench", "calendar", "controls", "core", "DB", "export", "import",
                 "installer-plugin", "migration", "platform", "print", "qpx", "screens", "testsupport",
                 "tools"),
        # A QString made from a plain, u, U or L literal does not compile
        # (QT_NO_CAST_FROM_ASCII, and no such constructor); one from a u8
        # literal does.
        pattern=(r"\b(?:QStringLiteral|QLatin1StringView|QLatin1String"
                 r"|QString\s*::\s*from(?:Latin1|Utf8|Utf16|Local8Bit|Ucs4|StdString|StdU16String|StdWString"
                 r"|WCharArray|RawData))\s*[({]\s*" + PREFIX + r"\""
                 r"|\bQString\s*[({]\s*u8R?\""
                 r"|\"_(?:qs|L1)\b"
                 r"|\bQString\s+\w+\s*(?:=\s*|\(\s*|\{\s*)u8R?\"(?:[^\"\\\n]|\\.)*\"(?!\s*_|\s*\w|\s*\")"),
        why='a text literal is written u"..."_s (using namespace Qt::Literals::StringLiterals);'
            " QStringLiteral only wraps a string a macro makes",
        skip_tests=False,
        sample='    const QString name = QStringLiteral("합계");',
        variants=(
            '    const QString name = QString::fromLatin1("x");',
            '    if (key == QLatin1String("Total"))',
            '    QString title = u8"합계";',
            '    label->setText(QString::fromUtf8(u8"합계"));',
            '    const QString s = QString(\n        u8"first line "\n        u8"second line");',
            '    return "Total"_L1;',
        ),
        passes=(
            '    const QString name = u"합계"_s; const QString v = QStringLiteral(SORAMI_VERSION);',
            "    const QString text = QString::fromUtf8(bytes); QString a(u\"x\"_s);",
            '    const QByteArray raw("abc"); QString s = QString::fromUtf16(columns[i].first);',
        ),
    ),
    Rule(
        name="one-string-literal-style-in-tests",
        folders=("qpx", "core", "platform", "calendar", "DB", "import", "export", "migration", "controls",
                 "print", "screens", "app", "installer-plugin"),
        # The test programs are built without QT_NO_CAST_FROM_ASCII, so here
        # the rule reads what the compiler refuses in the program's code.
        pattern=(r"\bQString\s*[({]\s*" + PREFIX + r"\""
                 r"|\bQString\s+\w+\s*(?:=\s*|\(\s*|\{\s*)" + PREFIX + r"\"(?:[^\"\\\n]|\\.)*\"(?!\s*_|\s*\w|\s*\")"),
        why='a text literal is written u"..."_s (using namespace Qt::Literals::StringLiterals)',
        skip_tests=False,
        only_tests=True,
        sample='    QString title = "합계";',
        variants=(
            '    const QString s = QString(\n        "first line "\n        "second line");',
            '    QString name(u"합계");',
        ),
        passes=('    QString a(u"x"_s); const QString b = u"합계"_s; EXPECT_EQ(text, u"합계"_s);',),
    ),
]


# The tokens of C++ that matter to the rules: comments (dropped), string
# literals (kept; adjacent ones joined, as the compiler joins them), the rest
# as it stands. Character literals and numbers (1'000) are read whole so that
# their quotes start nothing.
TOKENS = re.compile(r"""
    (?P<comment>//[^\n]*|/\*.*?\*/)
  | (?P<raw>(?:\b(?:u8|u|U|L))?R"(?P<delim>[^()\\\s"]{0,16})\((?P<rawbody>.*?)\)(?P=delim)")
  | (?P<str>(?:\b(?:u8|u|U|L))?"(?P<body>(?:[^"\\\n]|\\.)*)")
  | (?P<char>(?:\b(?:u8|u|U|L))?'(?:[^'\\\n]|\\.)*')
  | (?P<number>\b\d(?:[eEpP][-+]|[\w.']|'\w)*)
  | (?P<word>\w+)
  | (?P<space>\s+)
  | (?P<other>.)
""", re.S | re.X)
LITERAL = ("raw", "str")


def code_text(text: str):
    """The text as the rules read it, and its string literals: comments
    blank (their line breaks kept), and string literals written next to each
    other, on one line or several, one literal (u"select a "  u"from t"_s
    reads u"select a from t"_s). The line breaks a joined literal spanned
    follow it, so every line keeps its number. Returns (code, literals), a
    literal as (its offset in code, its text between the quotes)."""
    tokens = [(m.lastgroup, m) for m in TOKENS.finditer(text)]  # an outer group closes last
    n = len(tokens)

    def suffix_at(k):  # a user-defined suffix (_s) written onto the literal before k
        return (k < n and tokens[k][0] == "word" and tokens[k][1].group().startswith("_")
                and tokens[k - 1][0] in LITERAL)

    out, literals, at = [], [], 0

    def emit(piece):
        nonlocal at
        out.append(piece)
        at += len(piece)

    i = 0
    while i < n:
        kind, m = tokens[i]
        if kind == "comment":
            emit("\n" * m.group().count("\n") or " ")
            i += 1
            continue
        if kind not in LITERAL:
            emit(m.group())
            i += 1
            continue
        group, j = [i], i + 1
        while True:
            k = j + 1 if suffix_at(j) else j
            while k < n and tokens[k][0] in ("space", "comment"):
                k += 1
            if k < n and tokens[k][0] in LITERAL:
                group.append(k)
                j = k + 1
                continue
            break
        end = group[-1] + 1
        end += 1 if suffix_at(end) else 0
        if len(group) == 1:
            literals.append((at, m.group("rawbody" if kind == "raw" else "body")))
            emit("".join(t[1].group() for t in tokens[i:end]))
        else:
            suffix = next((tokens[k][1].group() for k in range(i + 1, end) if suffix_at(k)), "")
            breaks = sum(t[1].group().count("\n") for t in tokens[i:end])
            bodies = "".join(tokens[k][1].group("rawbody" if tokens[k][0] == "raw" else "body") for k in group)
            if kind == "raw":
                head = m.group()[:m.group().index("(") + 1]
                tail = ")" + m.group("delim") + '"'
            else:
                head, tail = m.group()[:m.group().index('"') + 1], '"'
            literals.append((at, bodies))
            emit(head + bodies + tail + suffix + "\n" * breaks)
        i = end
    return "".join(out), literals


def files_of(root: Path, rule: Rule):
    for folder in rule.folders:
        base = root / folder
        if not base.is_dir():
            continue
        for glob in rule.globs:
            for path in sorted(base.rglob(glob)):
                rel = path.relative_to(root).as_posix()
                in_tests = "/tests/" in f"/{rel}"
                test_code = in_tests or rel.startswith("testsupport/")
                if (rule.skip_tests and in_tests) or (rule.only_tests and not test_code):
                    continue
                yield path, rel


def check(root: Path) -> list:
    """Every line that breaks a rule. A rule reads a file whole as
    code_text gives it, so a call or a literal written over several lines is
    read as one."""
    problems = []
    read = {}
    for rule in RULES:
        for path, rel in files_of(root, rule):
            if rel in rule.allowed:
                continue
            if rel not in read:
                text = path.read_text(encoding="utf-8", errors="replace")
                read[rel] = (text.splitlines(), *code_text(text))
            lines, code, literals = read[rel]
            starts = [m.start() for m in rule.regex.finditer(code)] if rule.regex else []
            if rule.literal_regex:
                starts += [at for at, body in literals if rule.literal_regex.search(body)]
            for number in sorted({code.count("\n", 0, at) + 1 for at in starts}):
                problems.append(f"{rel}:{number}: {rule.name}: {rule.why}\n    {lines[number - 1].strip()}")
    return problems


def self_test() -> int:
    """Plants each rule's sample and variants in a temporary tree, each in a
    file of its own in the rule's first folder, and sees every one caught;
    plants its lawful look-alikes and sees none caught."""
    failed = planted = 0
    for rule in RULES:
        if not rule.variants:
            print(f"self-test: rule {rule.name} plants no variant beside its sample")
            failed += 1
        cases = [(rule.sample, True)] + [(v, True) for v in rule.variants] + [(v, False) for v in rule.passes]
        with tempfile.TemporaryDirectory() as tmp:
            root = Path(tmp)
            folder = root / rule.folders[0] / "planted" / ("tests" if rule.only_tests else "")
            folder.mkdir(parents=True)
            for n, (code, _) in enumerate(cases):
                (folder / f"Planted{n}.cpp").write_text(code + "\n", encoding="utf-8")
            caught = {p.split(":", 1)[0] for p in check(root) if f": {rule.name}:" in p}
            for n, (code, must) in enumerate(cases):
                planted += 1
                if ((folder / f"Planted{n}.cpp").relative_to(root).as_posix() in caught) != must:
                    print(f"self-test: rule {rule.name} {'missed' if must else 'wrongly refused'}:\n{code}")
                    failed += 1
    print("self-test:", "failed" if failed else f"all {len(RULES)} rules judge their {planted} planted pieces right")
    return 1 if failed else 0


def main(argv) -> int:
    if argv[1:2] == ["--self-test"]:
        return self_test()
    root = Path(argv[1]).resolve() if len(argv) > 1 else SOURCE
    problems = check(root)
    for p in problems:
        print(p)
    if problems:
        print(f"check-structure: {len(problems)} line(s) break the house rules")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
