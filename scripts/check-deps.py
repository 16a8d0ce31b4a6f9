#!/usr/bin/env python3
"""Proves that scripts/deps.txt installs everything a build used, without a
fresh machine.

Every file the build read from the system is mapped to its Debian package with
`dpkg -S`, and every such package must be in the Depends closure (Depends and
Pre-Depends, never Recommends) of the packages in scripts/deps.txt plus the
base system (Essential and Priority: required packages). The files are:

  - the CMake package folders and files recorded in CMakeCache.txt, and every
    CMake file the configure step read (the re-run dependencies in
    build.ninja); the pkg-config files of the modules the cache names;
  - the headers in the compiler's dependency records (`ninja -t deps`);
  - the libraries linked (absolute paths and -l names in the link commands)
    and the shared libraries the built programs load (ldd);
  - the build tools (compiler, ninja, cmake) and the programs the tests and
    the program start (a literal name given to QProcess::start and the like),
    plus the tools CI itself runs.

Usage: check-deps.py [BUILD_DIR] [--deps FILE] [--verbose]
Exits 1 naming every package outside the closure (and every file no package
owns). `dpkg -S` answers are cached in BUILD_DIR/check-deps-cache.json until
the package database changes.
"""
import argparse
import json
import os
import re
import shutil
import subprocess
import sys
from pathlib import Path

SOURCE = Path(__file__).resolve().parent.parent

# Programs CI and the screenshot runs call that no source file names.
EXTRA_TOOLS = ["xvfb-run", "xauth", "pkg-config", "python3", "desktop-file-validate", "nm"]
SYSTEM_PATH = "/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin"
# Files that exist on every system but belong to no package.
UNOWNED_OK = {"/etc/ld.so.cache"}


def run(cmd, **kw):
    return subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, **kw)


class Collector:
    def __init__(self, build: Path):
        self.build = build.resolve()
        self.files = {}  # path -> why

    def ours(self, p: str) -> bool:
        for root in (str(SOURCE), str(self.build)):
            if p == root or p.startswith(root + "/"):
                return True
        return False

    def add(self, path: str, why: str):
        if not path or not path.startswith("/"):
            return
        p = os.path.normpath(path)
        if self.ours(p) or p.startswith("/tmp/") or p.startswith("/proc/"):
            return
        if not os.path.exists(p):
            return
        if os.path.isdir(p):
            return  # folders are shared by many packages; their files count
        self.files.setdefault(p, why)


def read_cache(build: Path):
    cache = {}
    for line in (build / "CMakeCache.txt").read_text(errors="replace").splitlines():
        m = re.match(r"^([^#/][^:=]*):([A-Z]+)=(.*)$", line)
        if m:
            cache[m.group(1)] = (m.group(2), m.group(3))
    return cache


def collect_cmake(c: Collector, cache):
    for key, (typ, val) in cache.items():
        if key.endswith("_DIR") and typ == "PATH" and os.path.isdir(val):
            # A package folder: its config file is what find_package read.
            # (Other files in a shared folder are read only if the re-run
            # list below names them.)
            name = key[:-4]
            for f in (f"{name}Config.cmake", f"{name.lower()}-config.cmake"):
                c.add(os.path.join(val, f), f"CMake package {name}")
    # Every CMake file the configure step read.
    ninja = (c.build / "build.ninja").read_text(errors="replace")
    m = re.search(r"^build build\.ninja: RERUN_CMAKE [^|\n]*\|([^\n]*)", ninja, re.M)
    if m:
        for p in m.group(1).split():
            c.add(p, "read by cmake")
    for tool in ("CMAKE_COMMAND", "CMAKE_MAKE_PROGRAM", "CMAKE_CXX_COMPILER", "CMAKE_C_COMPILER"):
        if tool in cache:
            c.add(os.path.realpath(cache[tool][1]), f"build tool {tool}")
    # pkg-config modules the configure step looked up.
    mods = []
    for key, (typ, val) in cache.items():
        if key.startswith("__pkg_config_arguments_"):
            mods += [v for v in val.split(";") if v and v not in ("REQUIRED", "QUIET", "IMPORTED_TARGET", "GLOBAL", "NO_CMAKE_PATH", "NO_CMAKE_ENVIRONMENT_PATH")]
    for mod in mods:
        name = re.split(r"[<>=]", mod)[0]
        r = run(["pkg-config", "--path", name])
        if r.returncode == 0:
            c.add(r.stdout.strip(), f"pkg-config module {name}")
    return ninja


def collect_headers(c: Collector):
    r = run(["ninja", "-C", str(c.build), "-t", "deps"])
    if r.returncode != 0:
        sys.exit(f"check-deps: ninja -t deps failed: {r.stderr.strip()}")
    n = 0
    for line in r.stdout.splitlines():
        if line.startswith("    /"):
            c.add(line.strip(), "header")
            n += 1
    if n == 0:
        sys.exit("check-deps: the build has no dependency records yet; build it first")


def collect_libraries(c: Collector, ninja: str, cache):
    cc = cache.get("CMAKE_CXX_COMPILER", ("", "c++"))[1]
    names = set()
    for m in re.finditer(r"^\s+LINK_LIBRARIES = (.*)$", ninja, re.M):
        for tok in m.group(1).split():
            if tok.startswith("/"):
                c.add(tok, "linked")
            elif tok.startswith("-l"):
                names.add(tok[2:])
    for name in sorted(names):
        r = run([cc, f"-print-file-name=lib{name}.so"])
        p = r.stdout.strip()
        if p.startswith("/"):
            c.add(os.path.realpath(p), f"linked -l{name}")
    # The shared libraries the built programs and the plug-in load.
    binaries = []
    for d in ("bin", "lib"):
        folder = c.build / d
        if folder.is_dir():
            for f in sorted(folder.iterdir()):
                if f.is_file() and (os.access(f, os.X_OK) or f.suffix == ".so"):
                    binaries.append(str(f))
    for b in binaries:
        r = run(["ldd", b])
        for line in r.stdout.splitlines():
            m = re.search(r"=>\s+(/\S+)|^\s+(/\S+)\s+\(", line)
            if m:
                c.add(m.group(1) or m.group(2), f"loaded by {os.path.basename(b)}")


def collect_tools(c: Collector, missing_tools: list):
    """Programs the sources start by a bare name, and the tools CI runs."""
    start = re.compile(r"(?:\.start|startDetached|execute|RunTool)\(\s*(?:QStringLiteral\(|u8?)?\"([A-Za-z0-9_.+-]+)\"")
    names = {}
    for root, dirs, files in os.walk(SOURCE):
        dirs[:] = [d for d in dirs if not d.startswith(".") and d != "build" and not d.startswith("build-")]
        for f in files:
            if f.endswith((".cpp", ".h")):
                path = os.path.join(root, f)
                try:
                    text = open(path, encoding="utf-8", errors="replace").read()
                except OSError:
                    continue
                for m in start.finditer(text):
                    names.setdefault(m.group(1), os.path.relpath(path, SOURCE))
    for t in EXTRA_TOOLS:
        names.setdefault(t, "CI")
    for name, where in sorted(names.items()):
        # As on a fresh machine: the system's programs, not a user's own.
        exe = shutil.which(name, path=SYSTEM_PATH)
        if not exe:
            missing_tools.append(f"{name} (started by {where})")
            continue
        c.add(exe, f"program started by {where}")


def dpkg_owners(paths, build: Path):
    """path -> set of packages, one dpkg -S call for every uncached path."""
    cache_file = build / "check-deps-cache.json"
    status = os.stat("/var/lib/dpkg/status").st_mtime
    cached = {}
    try:
        data = json.loads(cache_file.read_text())
        if data.get("status_mtime") == status:
            cached = data["owners"]
    except (OSError, ValueError, KeyError):
        pass

    def candidates(p):
        out = [p]
        real = os.path.realpath(p)
        for q in (p, real):
            for cand in (q, q[4:] if q.startswith("/usr/") else "/usr" + q):
                if cand not in out:
                    out.append(cand)
        return out

    ask = sorted({q for p in paths for q in candidates(p) if q not in cached})
    if ask:
        r = run(["dpkg", "-S", *ask])
        found = {}
        for line in r.stdout.splitlines():
            if line.startswith("diversion "):
                continue
            pkgs, sep, path = line.partition(": ")
            if not sep:
                continue
            found[path] = sorted({p.strip().split(":")[0] for p in pkgs.split(",")})
        for q in ask:
            cached[q] = found.get(q, [])
        try:
            cache_file.write_text(json.dumps({"status_mtime": status, "owners": cached}))
        except OSError:
            pass
    owners = {}
    for p in paths:
        pk = []
        for q in candidates(p):
            if cached.get(q):
                pk = cached[q]
                break
        owners[p] = set(pk)
    return owners


def closure(deps_file: Path):
    fmt = "${Package}\t${db:Status-Abbrev}\t${Essential}\t${Priority}\t${Provides}\t${Pre-Depends}\t${Depends}\n"
    r = run(["dpkg-query", "-W", "-f", fmt])
    installed, provides, base = {}, {}, []
    for line in r.stdout.splitlines():
        f = line.split("\t")
        if len(f) < 7 or not f[1].startswith("ii"):
            continue
        name = f[0]
        installed[name] = f[5] + ("," if f[5] and f[6] else "") + f[6]
        if f[2] == "yes" or f[3] == "required":
            base.append(name)
        for v in f[4].split(","):
            v = v.strip().split(" ")[0].split(":")[0]
            if v:
                provides.setdefault(v, []).append(name)

    wanted, not_installed = [], []
    for line in deps_file.read_text().splitlines():
        line = line.split("#", 1)[0].strip()
        if not line:
            continue
        if line in installed:
            wanted.append(line)
        elif line == "npm" and shutil.which("npm"):
            # A Node.js installed another way brings its own npm (the set-up
            # leaves it alone, as Debian's npm would conflict with it).
            continue
        else:
            not_installed.append(line)

    def resolve(alt):
        name = alt.strip().split(" ")[0].split(":")[0]
        if name in installed:
            return [name]
        return provides.get(name, [])

    seen = set()
    todo = list(wanted) + base
    while todo:
        p = todo.pop()
        if p in seen:
            continue
        seen.add(p)
        for group in installed.get(p, "").split(","):
            if not group.strip():
                continue
            # Of "a | b", a fresh machine gets the first one that is there.
            for alt in group.split("|"):
                got = resolve(alt)
                if got:
                    todo += got
                    break
    return seen, set(base), wanted, not_installed


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("build", nargs="?", default=str(SOURCE / "build"))
    ap.add_argument("--deps", default=str(SOURCE / "scripts" / "deps.txt"))
    ap.add_argument("--verbose", "-v", action="store_true")
    a = ap.parse_args()
    build = Path(a.build)
    if not (build / "CMakeCache.txt").is_file() or not (build / "build.ninja").is_file():
        sys.exit(f"check-deps: {build} is not a configured Ninja build")

    c = Collector(build)
    cache = read_cache(build)
    ninja = collect_cmake(c, cache)
    collect_headers(c)
    collect_libraries(c, ninja, cache)
    missing_tools = []
    collect_tools(c, missing_tools)

    owners = dpkg_owners(sorted(c.files), build)
    allowed, base, wanted, not_installed = closure(Path(a.deps))

    bad = {}  # package -> [files]
    unowned = []
    used = set()
    for path, pkgs in sorted(owners.items()):
        if not pkgs:
            if path not in UNOWNED_OK:
                unowned.append(path)
            continue
        used |= pkgs
        # A file several packages share is fine if any of them is there.
        if not pkgs & allowed:
            for p in pkgs:
                bad.setdefault(p, []).append(path)

    ok = True
    if not_installed:
        ok = False
        print("check-deps: not installed here (run scripts/setup.sh first): " + " ".join(not_installed))
    for tool in missing_tools:
        ok = False
        print(f"check-deps: program not found: {tool}")
    for pkg, files in sorted(bad.items()):
        ok = False
        print(f"check-deps: MISSING {pkg} (not in the Depends closure of {a.deps}); it provides:")
        for f in files[:5]:
            print(f"    {f}  ({c.files[f]})")
        if len(files) > 5:
            print(f"    ... and {len(files) - 5} more")
    for f in unowned:
        ok = False
        print(f"check-deps: no Debian package owns {f}  ({c.files[f]})")
    if a.verbose:
        for p in sorted(used):
            print(f"  uses {p}")
    if not ok:
        return 1
    print(f"check-deps: {len(c.files)} system files from {len(used)} packages, all installed by "
          f"{len(wanted)} listed packages ({len(allowed)} with their Depends and the base system)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
