#!/usr/bin/env python3
"""Checks the tree's house rules that an include check cannot see: each rule
names the files it reads, a pattern that must not occur there, the files that
may hold it, and why. A new exception is a decision made in this table.

Usage: check-structure.py [SOURCE_DIR]   check the tree (default: this one)
       check-structure.py --self-test    plant every rule's pattern in a
                                         temporary copy and see it caught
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
    pattern: str            # a regular expression that must not match a line
    why: str
    allowed: tuple = ()     # paths (from the top) that may hold the pattern
    globs: tuple = CODE
    skip_tests: bool = True  # leave tests/ folders alone
    only_tests: bool = False  # read test code only (tests/ folders, testsupport/)
    sample: str = ""         # a line the self-test plants; the pattern must match it
    regex: re.Pattern = field(init=False, repr=False)

    def __post_init__(self):
        self.regex = re.compile(self.pattern)


RULES = [
    Rule(
        name="screens-no-sql",
        folders=("screens",),
        pattern=(r"\b(ExecDML|ExecSQL|execDML|execQuery|QueryScalar\w*|sqlite3_\w+)\s*\("
                 r"|(?i:\"\s*(select\s|insert\s+into\s|delete\s+from\s|update\s+\w+\s+set\s))"),
        why="screens ask the data layer; only the SQL console runs SQL itself",
        allowed=("screens/console/DlgTest.cpp",),
        sample='    ExecDML(u"delete from t_user"_s);',
    ),
    Rule(
        name="screens-no-manual-refresh",
        folders=("screens",),
        pattern=(r"\b(PostPanelRefresh|RequestStatusRefresh|RefreshStatusBar|RefreshCurrentPanel)\s*\("
                 r"|CurrentPanel\(\)\s*->\s*Refresh\s*\(|\bpanel->Refresh\s*\("),
        why=("the panels and the status bar reload on the data layer's change notices "
             "(DB/DataChange.h); a screen that writes announces, it does not ask for reloads"),
        # The category file import reloads once it ends: it writes after its
        # question box has closed, when no dialog is up for the notice.
        allowed=("screens/categories/CategoryScreens.cpp",),
        sample="    screens::Shell().RequestStatusRefresh();",
    ),
    Rule(
        name="named-ledger-codes",
        folders=("DB", "screens", "print", "export", "app", "core", "controls", "calendar"),
        pattern=(r"\b(type|m_nType)\s*(==|!=)\s*\d"
                 r"|\.(type|property)\s*=\s*\d"
                 r"|\bLoadList\([^,()]+,\s*\d"
                 r"|\btype\s*<\s*0\s*\|\|\s*[\w.]*type\s*>\s*\d"),
        why="stored codes are named (DB/LedgerCodes.h): TransferType::Expense, TransListFilter::HighItem, ...",
        sample="    if (t.type == 1 && m_nType != 2) LoadList(period, 13, QString(), key);",
    ),
    Rule(
        name="no-renaming-layers",
        folders=("app", "screens", "controls", "print", "bench", "testsupport"),
        pattern=r'#\s*include\s*"(app/ShellBridge\.h|controls/Glue\.h)"',
        why="callers call the lower function itself; no layer only renames another's calls",
        skip_tests=False,
        sample='#include "app/ShellBridge.h"',
    ),
    Rule(
        name="commands-place-themselves",
        folders=("app",),
        pattern=r"\{\s*cmd::\w+\s*,\s*(cmd::|0\b)",
        why="a command's menu, group, order and toolbar place are in its row in the screen registry;"
            " the shell keeps only the containers",
        sample="    {u\"거래\", {cmd::AutoTransList, cmd::AutoTransToday}},",
    ),
    Rule(
        name="panels-are-named",
        folders=("app", "screens"),
        pattern=r"\b(AddPanel|RemovePanel|MakePanel|HasPanel|ShowPanel|panel)\(\s*-?\d|\.panel\s*=\s*-?\d",
        why="a panel is a PanelId (screens/CommandIds.h); only the stored iLastPanel is a number",
        sample="    registry.AddPanel(3, [] { return nullptr; });",
    ),
    Rule(
        name="app-is-the-shell-only",
        folders=("app",),
        pattern=r'#\s*include\s*"(DB/(ItemFile|AutoDao|AccountDao|ReportDao)\.h|qpx/UpdateChecker\.h)"'
                r"|\bShowMessageBox\s*\(",
        why="a feature's flow (its data and its messages) lives in screens/<feature> and enters the shell"
            " through the screen registry",
        allowed=("app/main.cpp", "app/SoramiApp.cpp", "app/MessageBoxService.cpp"),
        sample='#include "DB/AutoDao.h"',
    ),
    Rule(
        name="screens-no-process-hooks",
        folders=("screens",),
        pattern=(r"\bstatic\s+(?:const\s+)?(?:std::function\s*<|\w+Hook\b|\w+Services\b)"
                 r"|^\s*(?:std::function\s*<.*>|\w+Hook)\s+g_\w+"),
        why="features offer each other services through the registry's table (screens/Services.h),"
            " not through process-wide hooks",
        sample="    static TransferEntryHook hook;",
    ),
    Rule(
        name="list-rows-hold-values",
        folders=("screens",),
        pattern=r"\bcells\s*=\s*TransferDao::\w*RowTexts\s*\(",
        why="a list row holds its dates and amounts as values: fill it with the feature's cells "
            "(translist::TransListCells, translist::AccountLedgerCells), not the data layer's texts",
        sample="        rows[size_t(at)].cells = TransferDao::AccountLedgerRowTexts(row);",
    ),
    Rule(
        name="lists-read-values",
        folders=("controls", "print", "export", "screens"),
        pattern=r"\b(ParseDateKey|LeadingNumber|ParseExportNumber)\s*\(",
        why="lists sort, print and export their cells' values; only the list's reading of a text handed "
            "to a sort and the workbook's reading of an amount text parse texts",
        allowed=("controls/DbListCtrl.cpp", "export/ExportTable.cpp", "export/ExportTable.h"),
        sample="    if (ParseDateKey(list->GetItemText(row, 1), key))",
    ),
    Rule(
        name="lists-hand-values",
        folders=("DB", "print", "export", "screens/reports", "screens/translist", "screens/budget",
                 "screens/calendar", "screens/accounts", "screens/schedules"),
        pattern=r"\bParse\w*\([^;]*(\bGetItemText|(->|\.)Cell)\s*\(",
        why="a list's amounts and dates are values: read them with GetItemValue (a report grid's with"
            " Number), never by parsing the text the list shows",
        sample="        total += ParseDouble(m_list->GetItemText(row, 4));",
    ),
    Rule(
        name="named-control-ids",
        folders=("screens", "app", "print", "controls"),
        pattern=(r"\b(?:SetId|MakeButton)\(\s*[^,()]+,\s*\d+\s*[,)]"
                 r"|\b(?:GetDlgItem|AddAnchor|Item<[\w:]+>)\(\s*\d+\s*[,)]"
                 r"|findChild<[\w:]+\s*\*>\(\s*(?:u\"|QStringLiteral\(\"|QString::number\(\s*)\d+"
                 r"|\bsetObjectName\(\s*(?:u\"|QStringLiteral\(\"|QString::number\(\s*)\d+"
                 r"|\b(?:Click|Ctl|Button|Tick|FocusSettlesOn)(?:<[\w:]+>)?\((?!\s*\d)[^,()]+(?:\(\))?,\s*\d+\s*[,)]"),
        why="a control or window id is a name from its dialog's id enum (enum class ...Id : int beside the"
            " dialog) or the dialog's IDD, whose number is the objectName",
        # The test of the ids themselves: a dialog given its ids as plain
        # numbers lays out as its twin given them by name.
        allowed=("controls/tests/ResizingDialogTest.cpp",),
        skip_tests=False,
        sample='    Click(dlg, 1068); SetId(m_cbType, 1007); m_list->setObjectName(u"2001"_s);',
    ),
    Rule(
        name="tests-wait-on-conditions",
        folders=("qpx", "core", "platform", "calendar", "DB", "import", "export", "migration", "controls",
                 "print", "screens", "app", "installer-plugin", "testsupport"),
        pattern=r"\bqWait\s*\(|\bsleep_for\s*\(|\bQThread::u?m?sleep\s*\(|\b(u|nano)?sleep\s*\(",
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
    ),
    Rule(
        name="one-string-literal-style",
        folders=("app", "bench", "calendar", "controls", "core", "DB", "export", "import",
                 "installer-plugin", "migration", "platform", "print", "qpx", "screens", "testsupport",
                 "tools"),
        pattern=(r'\b(QStringLiteral|QString|QLatin1String|QString::fromUtf8|QLatin1StringView)\(\s*u?R?"'
                 r'|"_qs\b'),
        why='a text literal is written u"..."_s (using namespace Qt::Literals::StringLiterals);'
            " QStringLiteral only wraps a string a macro makes",
        skip_tests=False,
        sample='    const QString name = QStringLiteral("합계");',
    ),
]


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
    problems = []
    for rule in RULES:
        for path, rel in files_of(root, rule):
            if rel in rule.allowed:
                continue
            text = path.read_text(encoding="utf-8", errors="replace")
            for number, line in enumerate(text.splitlines(), 1):
                if rule.regex.search(line):
                    problems.append(f"{rel}:{number}: {rule.name}: {rule.why}\n    {line.strip()}")
    return problems


def self_test() -> int:
    failed = 0
    for rule in RULES:
        if not rule.regex.search(rule.sample):
            print(f"self-test: rule {rule.name}'s sample does not match its pattern")
            failed += 1
            continue
        with tempfile.TemporaryDirectory() as tmp:
            root = Path(tmp)
            folder = root / rule.folders[0] / "planted" / ("tests" if rule.only_tests else "")
            folder.mkdir(parents=True)
            (folder / "Planted.cpp").write_text(rule.sample + "\n", encoding="utf-8")
            if not any(f": {rule.name}:" in p for p in check(root)):
                print(f"self-test: rule {rule.name} missed its planted line")
                failed += 1
    print("self-test:", "failed" if failed else f"all {len(RULES)} rules catch their planted line")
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
