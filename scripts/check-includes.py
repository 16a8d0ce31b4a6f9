#!/usr/bin/env python3
"""Checks every include of the tree's own files (`#include "..."` and
`#include <...>` alike, as the compiler finds them: "..." beside the file
first, both from the top of the tree) against the layers of
docs/ARCHITECTURE.md ("Layers and folders"): a folder may include only the
folders its target may link, so nothing low reaches anything high. A
sub-folder is its top folder's layer (DB/autocomp/ is the data layer), and a
top folder holding code that LAYER_OF_FOLDER does not name is refused.
Inside screens/, a feature folder may include only the features the
FEATURE_USES table names for it.

Usage: check-includes.py [SOURCE_DIR]   check the tree (default: this one)
       check-includes.py --self-test    plant bad includes in a temporary copy
                                        and see each one caught
Exits 1 naming every include the table does not allow.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

SOURCE = Path(__file__).resolve().parent.parent

# Folder (first path part) -> layer. A tests/ folder anywhere below belongs to
# the same layer's tests.
LAYER_OF_FOLDER = {
    "qpx": "qpx",
    "core": "core", "platform": "core", "calendar": "core",
    "DB": "db",
    "import": "import",
    "export": "export",
    "migration": "migration",
    "controls": "controls",
    "print": "print",
    "screens": "screens",
    "app": "app",
    "installer-plugin": "plugin",
    "testsupport": "testsupport",
    "bench": "any",
    "tools": "any",
}

# Layer -> the layers its code may include (itself always). The table of
# docs/ARCHITECTURE.md: qpx is the bottom; core sits on qpx; DB on core; the
# widget-free engines on core (migration on DB); controls on core but not DB;
# print on controls; screens on everything but the shell; the shell on all.
BELOW = {
    "qpx": set(),
    "core": {"qpx"},
    "db": {"core", "qpx"},
    "import": {"core", "qpx"},
    "export": {"core", "qpx"},
    "migration": {"db", "core", "qpx"},
    "controls": {"core", "qpx"},
    "print": {"controls", "core", "qpx"},
    "screens": {"print", "controls", "import", "export", "migration", "db", "core", "qpx"},
    "app": {"screens", "print", "controls", "import", "export", "migration", "db", "core", "qpx"},
    "plugin": {"qpx"},
    # Test support: the core group and below (the fixtures of one target live
    # in that target's tests/).
    "testsupport": {"core", "qpx"},
}

# Inside screens/: each feature folder (screens/<feature>/) -> the features
# its code may include. The files directly in screens/ (the registry, the
# service table, the shell context) are every feature's and include none;
# features reach each other's dialogs through the registry's service table
# (screens/Services.h), so an arrow here is a decision: add one only for
# code that is shared by nature. common serves every feature and uses none.
# A feature folder missing from the table is refused.
FEATURE_USES = {
    "common": set(),
    "accounts": {"common", "export"},
    "budget": {"export"},
    "calendar": set(),
    "categories": {"common"},
    "console": set(),
    "entry": {"common"},
    "export": set(),
    "feedback": set(),
    "import": {"common"},
    "login": set(),
    "options": {"common"},
    "reports": {"export"},
    "schedules": set(),
    "translist": {"common", "export"},
    "update": set(),
}

# What a feature's tests may include beyond what the feature may: the real
# dialogs of other features they drive. (The fixtures in any feature's
# tests/ and in screens/tests/ are every test's.)
FEATURE_TESTS_USE = {
    "accounts": {"translist"},          # the tracker the accounts panel opens
    "categories": {"entry", "options"}, # the picker as those dialogs offer it
    "options": {"categories"},          # the fee category's picker
    "translist": {"categories"},        # the picker of the batch change
}

# Arrows that exist today and are being removed by work in progress. Each
# entry is "including file -> included file". TEMPORARY: delete an entry as
# soon as its violation is gone (the check then keeps it gone); the checker
# reports an entry that no longer matches anything so the list only shrinks.
TEMPORARY_ALLOWED: set = set()

# "..." or <...>; a comment may follow. Block comments are blanked first, so
# an include written inside one is not read.
INCLUDE = re.compile(r'^[ \t]*#[ \t]*include[ \t]*(?:"([^"\n]+)"|<([^>\n]+)>)', re.M)
BLOCK_COMMENT = re.compile(r"/\*.*?\*/", re.S)
SOURCES = (".cpp", ".h", ".c", ".inc", ".hpp")
SKIP_DIRS = {"build", ".git", ".cache"}


def place(rel: str):
    """(layer, is_test, target_key) of a file relative to the source root."""
    parts = rel.split("/")
    layer = LAYER_OF_FOLDER.get(parts[0])
    if layer is None:
        return None, False, None
    is_test = "tests" in parts[1:-1]
    return layer, is_test, layer


def feature(rel: str):
    """The feature folder of a file under screens/, None for the files
    directly in screens/ and in screens/tests/."""
    parts = rel.split("/")
    if parts[0] != "screens" or len(parts) < 3 or parts[1] == "tests":
        return None
    return parts[1]


def feature_allowed(src_rel: str, dst_rel: str, s_test: bool) -> bool:
    """Within screens/: whether a feature (or the shared files) may include
    a file of another feature."""
    s_feat, d_feat = feature(src_rel), feature(dst_rel)
    if s_feat is not None and s_feat not in FEATURE_USES:
        return False  # a feature the table does not know yet
    if d_feat is None or d_feat == s_feat:
        return True
    if "tests" in dst_rel.split("/")[2:-1]:
        return s_test  # another feature's fixtures: test support
    if s_feat is None:
        return False  # the shared files include no feature
    return d_feat in FEATURE_USES[s_feat] or (s_test and d_feat in FEATURE_TESTS_USE.get(s_feat, set()))


def allowed(src_rel: str, dst_rel: str) -> bool:
    s_layer, s_test, _ = place(src_rel)
    d_layer, d_test, _ = place(dst_rel)
    if s_layer is None or d_layer is None:
        return True  # files outside the layered folders are not judged
    if s_layer == "any":
        return True
    if s_layer == "screens" and d_layer == "screens" and not feature_allowed(src_rel, dst_rel, s_test):
        return False
    if d_layer == "any":
        return False  # nothing in the program reaches bench/ or tools/
    if d_test:
        # Test code is reached only from tests: a target's own, or those of a
        # layer above that may include the target anyway (the shell's tests
        # reuse a screen's fixture).
        return s_test and (s_layer == d_layer or d_layer in BELOW.get(s_layer, set()))
    if d_layer == "testsupport":
        return s_test or s_layer == "testsupport"
    if s_layer == d_layer:
        return True
    # A target's tests may include what the target may include.
    return d_layer in BELOW.get(s_layer, set())


def resolve(root: Path, src: Path, name: str, quoted: bool = True):
    """The file an include names, relative to root; None for a header of
    the system or a generated one. The tree's top is the only include
    folder the targets add, so <...> is looked up there and "..." beside the
    including file first."""
    for base in ((src.parent, root) if quoted else (root,)):
        p = (base / name)
        if p.is_file():
            try:
                return os.path.relpath(p.resolve(), root.resolve())
            except ValueError:
                return None
    return None


def scan(root: Path):
    """Yields (src_rel, dst_rel, line) for every include that resolves."""
    for dirpath, dirs, files in os.walk(root):
        dirs[:] = sorted(d for d in dirs if d not in SKIP_DIRS and not d.startswith("build-")
                         and not d.startswith("."))
        for f in sorted(files):
            if not f.endswith(SOURCES):
                continue
            src = Path(dirpath) / f
            src_rel = os.path.relpath(src, root)
            for name, quoted, line in includes_of(src):
                dst_rel = resolve(root, src, name, quoted)
                if dst_rel is None or dst_rel.startswith(".."):
                    continue  # generated (moc, ui) or from the system
                yield src_rel, dst_rel, line


_READ = {}


def includes_of(src: Path):
    """(name, quoted, line) of every include of a file (kept while the file
    is unchanged: the self-test reads the tree once per planted file)."""
    st = src.stat()
    key = (str(src), st.st_mtime_ns, st.st_size)
    if key not in _READ:
        text = src.read_text(encoding="utf-8", errors="replace")
        text = BLOCK_COMMENT.sub(lambda c: "\n" * c.group().count("\n"), text)
        _READ[key] = [((m.group(1) or m.group(2)).strip(), m.group(1) is not None,
                       text.count("\n", 0, m.start()) + 1) for m in INCLUDE.finditer(text)]
    return _READ[key]


def why(src: str, dst: str) -> str:
    (s_layer, s_test, _), (d_layer, d_test, _) = place(src), place(dst)
    if s_layer == "screens" and d_layer == "screens":
        s_feat, d_feat = feature(src), feature(dst)
        if s_feat is not None and s_feat not in FEATURE_USES:
            return f"screens/{s_feat} is not in FEATURE_USES (scripts/check-includes.py)"
        if s_feat is None:
            return f"the shared files of screens/ may not include the feature {d_feat}"
        return (f"the feature {s_feat}{' (tests)' if s_test else ''} may not include the feature {d_feat}"
                f" (FEATURE_USES{' / FEATURE_TESTS_USE' if s_test else ''})")
    return (f"{s_layer}{' tests' if s_test else ''} may not include {d_layer}"
            f"{' tests' if d_test else ''}")


def unlayered(root: Path):
    """Code outside every folder of LAYER_OF_FOLDER: a new top folder (or a
    file at the top) is in no layer until the table places it, so nothing in
    it could be judged."""
    bad = []
    for entry in sorted(root.iterdir()):
        name = entry.name
        if name in SKIP_DIRS or name.startswith(("build-", ".")) or name in LAYER_OF_FOLDER:
            continue
        if entry.is_file():
            if name.endswith(SOURCES):
                bad.append(f"{name}: a file of code at the top of the tree is in no layer")
            continue
        for dirpath, dirs, files in os.walk(entry):
            dirs[:] = sorted(d for d in dirs if not d.startswith("."))
            code = sorted(f for f in files if f.endswith(SOURCES))
            if code:
                rel = os.path.relpath(Path(dirpath) / code[0], root)
                bad.append(f"{rel}: the top folder {name}/ holds code, but LAYER_OF_FOLDER"
                           " (scripts/check-includes.py) does not name it; give it a layer")
                break
    return bad


def stale_features(root: Path):
    """Table entries whose folder is gone, and feature folders the table
    does not name (those are refused once they include anything)."""
    screens = root / "screens"
    if not screens.is_dir():
        return []
    folders = {d.name for d in screens.iterdir() if d.is_dir() and d.name != "tests"}
    return [f"FEATURE_USES names screens/{name}, which does not exist" for name in sorted(set(FEATURE_USES) - folders)]


def check(root: Path, temporary=TEMPORARY_ALLOWED, quiet=False):
    bad, tolerated = [], set()
    n = 0
    for src, dst, line in scan(root):
        n += 1
        if allowed(src, dst):
            continue
        arrow = f"{src} -> {dst}"
        if arrow in temporary:
            tolerated.add(arrow)
            continue
        bad.append(f"{src}:{line}: includes {dst}: {why(src, dst)}")
    stale = sorted(set(temporary) - tolerated)
    bad += unlayered(root)
    bad += stale_features(root)
    if not quiet:
        for b in bad:
            print(f"check-includes: {b}")
        for arrow in sorted(tolerated):
            print(f"check-includes: tolerated for now (TEMPORARY_ALLOWED): {arrow}")
        for arrow in stale:
            print(f"check-includes: TEMPORARY_ALLOWED entry no longer needed, delete it: {arrow}")
        if not bad and not stale:
            print(f"check-includes: {n} includes, every arrow allowed"
                  f" ({len(tolerated)} temporary exceptions)")
    return not bad and not stale, bad


def self_test():
    """Plants includes the table forbids (and some it allows) in a copy of the
    tree; each forbidden one must be reported, the allowed ones not."""
    planted = [
        # (file to write, include or the file's whole text, must fail)
        ("qpx/Planted.cpp", "core/FormatString.h", True),
        ("core/Planted.cpp", "DB/SMDao.h", True),
        ("DB/Planted.cpp", "controls/Planted.h", True),
        ("controls/Planted2.cpp", "DB/SMDao.h", True),
        ("print/Planted.cpp", "screens/Planted.h", True),
        ("screens/login/Planted.cpp", "app/Planted.h", True),
        ("installer-plugin/Planted.cpp", "core/FormatString.h", True),
        ("import/Planted.cpp", "DB/SMDao.h", True),
        ("core/Planted2.cpp", "DB/tests/Planted.h", True),
        ("qpx/Planted2.cpp", "testsupport/TestEnv.h", True),
        ("core/tests/Planted.cpp", "DB/SMDao.h", True),
        ("DB/tests/Planted2.cpp", "app/Planted.h", True),
        ("DB/tests/Planted4.cpp", "screens/login/tests/LoginTestFixture.h", True),
        ("app/tests/Planted.cpp", "screens/login/tests/LoginTestFixture.h", False),
        ("controls/Planted3.cpp", "bench/Planted.h", True),
        ("app/Planted2.cpp", "screens/Planted.h", False),
        ("screens/login/Planted2.cpp", "DB/SMDao.h", False),
        ("migration/Planted.cpp", "DB/SMDao.h", False),
        ("print/Planted2.cpp", "controls/Planted.h", False),
        ("DB/tests/Planted3.cpp", "testsupport/TestEnv.h", False),
        ("DB/autocomp/tests/Planted.cpp", "DB/tests/Planted.h", False),
        ("bench/Planted2.cpp", "app/Planted.h", False),
        ("calendar/Planted.cpp", "core/FormatString.h", False),
        # Features inside screens/: only the arrows of the table.
        ("screens/common/Planted.cpp", "screens/categories/DlgItemModal.h", True),
        ("screens/calendar/Planted.cpp", "screens/entry/DlgTransfer.h", True),
        ("screens/Planted2.cpp", "screens/entry/DlgTransfer.h", True),
        ("screens/tests/Planted.h", "screens/login/DlgLogin.h", True),
        ("screens/calendar/tests/Planted.cpp", "screens/entry/DlgTransfer.h", True),
        ("screens/plantedfeature/Planted.cpp", "screens/ShellContext.h", True),
        ("screens/entry/Planted.cpp", "screens/common/Fillers.h", False),
        ("screens/translist/Planted.cpp", "screens/options/ChangeColorDlg.h", True),
        ("screens/translist/Planted3.cpp", "screens/export/ExportList.h", False),
        ("screens/calendar/Planted2.cpp", "screens/Services.h", False),
        ("screens/accounts/tests/Planted.cpp", "screens/translist/DlgTracker.h", False),
        ("screens/calendar/tests/Planted2.cpp", "screens/login/tests/LoginTestFixture.h", False),
        # The forms the compiler takes as well: <...>, spaces, a comment
        # after, a path from the including file's folder.
        ("core/Planted3.cpp", "#include <DB/SMDao.h>\n", True),
        ("core/Planted4.cpp", "  #  include  <DB/SMDao.h>  // the ledger\n", True),
        ("core/Planted5.cpp", '#include "../DB/SMDao.h"\n', True),
        ("controls/tests/Planted.cpp", "#include <DB/SMDao.h>\n", True),
        ("screens/login/Planted3.cpp", "#include <app/Planted.h>\n", True),
        ("screens/common/Planted2.cpp", "#include <screens/categories/DlgItemModal.h>\n", True),
        ("core/Planted6.cpp", "#include <QString>\n#include <vector>\n", False),
        ("core/Planted7.cpp", '/* Not this:\n#include "DB/SMDao.h"\n*/\n', False),
        # A sub-folder is its top folder's layer: DB/autocomp/ is the data
        # layer, below controls and above core.
        ("DB/autocomp/Planted.cpp", "#include <controls/Planted.h>\n", True),
        ("DB/autocomp/Planted2.cpp", '#include "../../screens/Planted.h"\n', True),
        ("DB/autocomp/Planted3.cpp", "#include <DB/SMDao.h>\n#include <core/FormatString.h>\n", False),
        ("core/Planted8.cpp", "#include <DB/autocomp/ItemAutoComp.h>\n", True),
        ("controls/Planted4.cpp", '#include "DB/autocomp/ItemAutoComp.h"\n', True),
        # Code in a folder the table does not name is in no layer.
        ("newlayer/Planted.cpp", "core/FormatString.h", True),
        ("newlayer/deep/Planted.h", "#pragma once\n", True),
        ("Planted.cpp", "#include <vector>\n", True),
    ]
    with tempfile.TemporaryDirectory(prefix="check-includes-") as tmp:
        root = Path(tmp) / "tree"
        shutil.copytree(SOURCE, root, ignore=shutil.ignore_patterns(
            "build", "build-*", ".git", ".cache"))
        ok, bad = check(root, quiet=True)
        if not ok:
            print("check-includes self-test: the copied tree itself fails:")
            print("\n".join(bad))
            return 1
        # Headers the planted includes point at.
        for name in ("controls/Planted.h", "screens/Planted.h", "app/Planted.h",
                     "DB/tests/Planted.h", "bench/Planted.h"):
            (root / name).parent.mkdir(parents=True, exist_ok=True)
            (root / name).write_text("#pragma once\n")
        failures = 0
        for fname, inc, must_fail in planted:
            p = root / fname
            p.parent.mkdir(parents=True, exist_ok=True)
            p.write_text(inc if inc.lstrip().startswith(("#", "/")) else f'#include "{inc}"\n')
            _, bad = check(root, quiet=True)
            caught = any(b.startswith(f"{fname}:") for b in bad)
            if caught != must_fail:
                failures += 1
                print(f"check-includes self-test: {fname} -> {inc}: "
                      f"{'not caught' if must_fail else 'wrongly refused'}")
            p.unlink()
            for d in p.relative_to(root).parents:
                if str(d) != "." and not any((root / d).iterdir()):
                    (root / d).rmdir()
        # And the command itself exits 1 on a tree with a bad include.
        (root / "core/Planted.cpp").write_text('#include <DB/SMDao.h>\n')
        r = subprocess.run([sys.executable, __file__, str(root)], stdout=subprocess.PIPE, text=True)
        if r.returncode != 1 or "core/Planted.cpp:1: includes DB/SMDao.h" not in r.stdout:
            failures += 1
            print(f"check-includes self-test: the command did not fail on a planted include:\n{r.stdout}")
    if failures:
        return 1
    print(f"check-includes self-test: {len(planted)} planted includes judged right")
    return 0


def main():
    args = sys.argv[1:]
    if args == ["--self-test"]:
        return self_test()
    root = Path(args[0]) if args else SOURCE
    ok, _ = check(root)
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
