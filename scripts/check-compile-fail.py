#!/usr/bin/env python3
"""Checks that the compiler keeps the house rules that are about types: a
piece of code that breaks one must not compile. Each probe is a small source
compiled with the flags of a real file of the tree (from the build's
compile_commands.json, so with its include paths and definitions): once with
its lawful lines, which must compile, and once per refused line put in their
place, which must not. A probe that stops failing means the rule went soft.

Every target of the program's own code that uses Qt (the libraries, the
program, the plug-in, the benchmarks, the test support library; not the test
programs) must be built with QT_NO_CAST_FROM_ASCII, and with one's flags a
QString made from a plain char literal must not compile.

Usage: check-compile-fail.py BUILD_DIR
"""
import json
import shlex
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path

SOURCE = Path(__file__).resolve().parent.parent

# (name, the file whose flags the probe takes, the code around, the lawful
# lines, the refused lines: each one alone must fail)
PROBES = [
    (
        "control ids are names",
        "controls/Dialog.cpp",
        '#include "controls/Dialog.h"\n#include <QPushButton>\n'
        "enum class ProbeId : int { Ok = 1027 };\n"
        "void Probe(CDialog& d, QWidget* w, int stored)\n{\n@\n}\n",
        [
            "d.Item<QPushButton>(ProbeId::Ok);",
            "d.GetDlgItem(ControlId::FromNumber(stored));",
            "CDialog::SetId(w, ProbeId::Ok);",
            "[[maybe_unused]] const int n = ControlId(ProbeId::Ok).Number();",
        ],
        [
            "d.Item<QPushButton>(1027);",
            "d.GetDlgItem(stored);",
            "CDialog::SetId(w, 1027);",
            "CDialog::MakeButton(w, 1027, QString());",
            "[[maybe_unused]] const int n = ControlId(ProbeId::Ok);",
            "[[maybe_unused]] const ControlId id = 1027;",
        ],
    ),
    (
        "ledger codes are compared as codes",
        "DB/TransferQuery.cpp",
        '#include "DB/LedgerCodes.h"\n'
        "bool Probe(int stored)\n{\n@\n    return true;\n}\n",
        [
            "if (stored == Code(TransferType::Expense)) return false;",
            "if (TransferProperty(stored) != TransferProperty::Fixed) return false;",
        ],
        [
            "if (stored == TransferType::Expense) return false;",
            "if (TransferType::Expense == stored) return false;",
            "if (stored != TransferProperty::Fixed) return false;",
            "if (ItemKind::Income != stored) return false;",
        ],
    ),
    (
        "panels are PanelIds",
        "app/ChildView.cpp",
        '#include "app/ChildView.h"\n#include "screens/ScreenRegistry.h"\n#include "screens/ShellContext.h"\n'
        "using namespace sorami;\n"
        "void Probe(app::CChildView& view, screens::ScreenRegistry& r, screens::ShellContext& shell, int stored)\n"
        "{\n@\n}\n",
        [
            "view.ShowPanel(screens::PanelFromStored(stored));",
            "r.HasPanel(screens::PanelId::Accounts);",
            "shell.ShowPanel(screens::PanelId::Budget);",
            "[[maybe_unused]] const bool b = view.currentPanelId() == screens::PanelId::Items;",
            "[[maybe_unused]] const int n = screens::StoredPanel(view.currentPanelId());",
        ],
        [
            "view.ShowPanel(stored);",
            "view.panel(3);",
            "r.HasPanel(3);",
            "r.MakePanel(stored);",
            "r.AddPanel(3, nullptr);",
            "shell.ShowPanel(7);",
            "[[maybe_unused]] const bool b = view.currentPanelId() == 0;",
            "[[maybe_unused]] const int n = view.currentPanelId();",
        ],
    ),
]

ASCII_PROBE = (
    "#include <QString>\nusing namespace Qt::Literals::StringLiterals;\n"
    "QString Probe(QString s)\n{\n@\n    return s;\n}\n",
    ['s += u"합계"_s;', 's = QString::fromUtf8(QByteArrayView("bytes"));', 's = QLatin1StringView("abc");'],
    ['s = "합계";', 's += "x";', '[[maybe_unused]] const bool b = s == "x";', 's = QString("x");'],
)


def flags_of(entry) -> list:
    """The compile command of an entry, to check a probe's syntax only."""
    args = entry["arguments"] if "arguments" in entry else shlex.split(entry["command"])
    out, skip = [], False
    for a in args:
        if skip:
            skip = False
            continue
        if a in ("-o", "-c", "-MF", "-MT", "-MQ"):
            skip = True
            continue
        if a in ("-MD", "-MMD") or a == entry["file"]:
            continue
        out.append(a)
    return out + ["-fsyntax-only", "-Wno-unused-function"]


def compiles(flags, directory, code) -> tuple:
    with tempfile.NamedTemporaryFile("w", suffix=".cpp", encoding="utf-8", delete=False) as f:
        f.write(code)
        name = f.name
    try:
        r = subprocess.run(flags + ["-x", "c++", name], cwd=directory, capture_output=True, text=True)
    finally:
        Path(name).unlink()
    return r.returncode == 0, r.stderr


def cases(name, entry, around, lawful, refused):
    """(what, entry, code, must compile)"""
    if lawful:
        yield f"{name}: lawful lines", entry, around.replace("@", "\n".join("    " + l for l in lawful)), True
    for line in refused:
        yield f"{name}: {line}", entry, around.replace("@", "    " + line), False


def main(argv) -> int:
    if len(argv) != 2:
        print(__doc__)
        return 2
    build = Path(argv[1]).resolve()
    entries = json.loads((build / "compile_commands.json").read_text(encoding="utf-8"))
    by_file = {Path(e["file"]).resolve(): e for e in entries}

    work = []
    for name, file, around, lawful, refused in PROBES:
        entry = by_file.get((SOURCE / file).resolve())
        if entry is None:
            print(f"check-compile-fail: {file} is not in the build's compile commands")
            return 1
        work += cases(name, entry, around, lawful, refused)

    # One source of every target of the program's own code that uses Qt
    # (its object folder names the target), generated sources left aside;
    # test programs (a source under tests/) may make texts of plain literals.
    targets, tests = {}, set()
    for e in entries:
        command = e.get("command", " ".join(e.get("arguments", [])))
        out = command.split(" -o ", 1)[1].split()[0] if " -o " in command else ""
        target = out.split(".dir/", 1)[0] if ".dir/" in out else ""
        if "/tests/" in e["file"]:
            tests.add(target)
        if target and "qt6/QtCore" in command and "_autogen" not in e["file"] and target not in targets:
            targets[target] = e
    targets = {t: e for t, e in targets.items() if t not in tests}
    # The refused forms with one target's flags; every other target is
    # built with the same definition.
    failed = 0
    for target, entry in sorted(targets.items()):
        if "-DQT_NO_CAST_FROM_ASCII" not in flags_of(entry):
            print(f"check-compile-fail: {target} is built without QT_NO_CAST_FROM_ASCII")
            failed += 1
    if targets:
        target, entry = sorted(targets.items())[0]
        work += cases(f"QT_NO_CAST_FROM_ASCII in {target}", entry, *ASCII_PROBE)

    def run(case):
        what, entry, code, must = case
        ok, err = compiles(flags_of(entry), entry["directory"], code)
        return what, ok == must, ok, err

    with ThreadPoolExecutor(max_workers=3) as pool:
        for what, right, ok, err in pool.map(run, work):
            if not right:
                failed += 1
                print(f"check-compile-fail: {what}: {'compiles' if ok else 'does not compile'}")
                if not ok:
                    print("\n".join(err.splitlines()[:15]))
    print("check-compile-fail:", f"{failed} of {len(work)} probes wrong" if failed
          else f"all {len(work)} probes judged right; {len(targets)} targets built with QT_NO_CAST_FROM_ASCII")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
