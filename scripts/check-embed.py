#!/usr/bin/env python3
"""Checks that the tree works as a sub-project: a throwaway outer project
that add_subdirectory()s it must give every library the same sources as the
tree's own build (a glob from the outer project's folder would leave them
empty).

Usage: check-embed.py BUILD_DIR [--build TARGET...]
BUILD_DIR is this tree's own configured Ninja build; with --build the named
targets are also built in the outer project.
"""
import re
import subprocess
import sys
import tempfile
from pathlib import Path

SOURCE = Path(__file__).resolve().parent.parent
OBJ = re.compile(r"^build (\S*?)CMakeFiles/([A-Za-z0-9_]+)\.dir/(\S+?)\.o: ", re.M)


def objects(ninja_file: Path, prefix: str):
    """target -> set of object names, for the targets in prefix."""
    out = {}
    for m in OBJ.finditer(ninja_file.read_text(errors="replace")):
        folder, target, obj = m.groups()
        if not folder.startswith(prefix) or "_autogen" in obj:
            continue
        out.setdefault(target, set()).add(obj)
    return out


def cache_value(build: Path, key: str, default: str):
    m = re.search(rf"^{key}:[A-Z]+=(.*)$", (build / "CMakeCache.txt").read_text(), re.M)
    return m.group(1) if m else default


def main():
    args = sys.argv[1:]
    if not args:
        sys.exit(__doc__)
    build = Path(args[0]).resolve()
    targets = args[2:] if len(args) > 1 and args[1] == "--build" else []
    own = objects(build / "build.ninja", "")
    with tempfile.TemporaryDirectory(prefix="sorami-embed-") as tmp:
        outer = Path(tmp)
        (outer / "CMakeLists.txt").write_text(
            "cmake_minimum_required(VERSION 3.25)\n"
            "project(Outer LANGUAGES C CXX)\n"
            f'add_subdirectory("{SOURCE}" sorami)\n')
        opts = [f"-D{k}={cache_value(build, k, d)}" for k, d in
                (("SORAMI_BUILD_TESTS", "ON"), ("SORAMI_BUILD_BENCH", "ON"), ("CMAKE_BUILD_TYPE", "RelWithDebInfo"))]
        r = subprocess.run(["cmake", "-S", str(outer), "-B", str(outer / "b"), "-G", "Ninja", *opts],
                           stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        if r.returncode != 0:
            print(r.stdout)
            print("check-embed: the outer project does not configure")
            return 1
        embedded = objects(outer / "b" / "build.ninja", "sorami/")
        bad = 0
        for target, objs in sorted(own.items()):
            got = embedded.get(target, set())
            if len(got) != len(objs) or any(o.startswith("empty_") for o in got - objs):
                bad += 1
                print(f"check-embed: {target}: {len(got)} objects when embedded, {len(objs)} in the own build")
        if bad:
            return 1
        if targets:
            r = subprocess.run(["cmake", "--build", str(outer / "b"), "--target", *targets],
                               stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
            if r.returncode != 0:
                print(r.stdout[-4000:])
                print("check-embed: the embedded build fails")
                return 1
            for t in targets:
                libs = list((outer / "b").rglob(f"lib{t}.a")) + list((outer / "b").rglob(f"{t}.so"))
                if not libs or libs[0].stat().st_size < 1024:
                    print(f"check-embed: {t} built empty when embedded")
                    return 1
        print(f"check-embed: {len(own)} targets have the same sources when embedded"
              + (f"; built {' '.join(targets)}" if targets else ""))
        return 0


if __name__ == "__main__":
    sys.exit(main())
