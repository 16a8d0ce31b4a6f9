#!/usr/bin/env bash
# Installs a build into a temporary prefix and checks that the program, the
# plug-in, the launcher and the icon land where a desktop looks for them.
# Usage: check-install.sh BUILD_DIR
set -euo pipefail
build=${1:?usage: check-install.sh BUILD_DIR}
prefix=$(mktemp -d /tmp/sorami-install.XXXXXX)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
fail=0
need() {
  if [[ ! -e "$prefix/$1" ]]; then echo "check-install: missing $1"; fail=1; fi
}
need bin/Sorami
[[ -x "$prefix/bin/Sorami" ]] || { echo "check-install: bin/Sorami is not executable"; fail=1; }
plugin=$(cd "$prefix" && find lib* -name Sm2ApiW.so | head -1)
[[ -n "$plugin" ]] || { echo "check-install: no lib/.../Sm2ApiW.so"; fail=1; }
need share/applications/sorami.desktop
need share/icons/hicolor/scalable/apps/sorami.svg
desktop=$prefix/share/applications/sorami.desktop
if [[ -f "$desktop" ]]; then
  grep -qx 'Name=소라미2' "$desktop" || { echo "check-install: the launcher's name is not 소라미2"; fail=1; }
  grep -qx 'Categories=Office;Finance;' "$desktop" || { echo "check-install: the launcher is not in Office;Finance"; fail=1; }
  exe=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")
  [[ -x "$prefix/bin/$exe" ]] || { echo "check-install: Exec=$exe is not the installed program"; fail=1; }
  icon=$(sed -n 's/^Icon=//p' "$desktop")
  [[ -f "$prefix/share/icons/hicolor/scalable/apps/$icon.svg" ]] || { echo "check-install: Icon=$icon is not installed"; fail=1; }
  if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$desktop" || fail=1
  fi
fi
# The plug-in keeps its one export table.
if [[ -n "$plugin" ]] && command -v nm >/dev/null; then
  nm -D --defined-only "$prefix/$plugin" | grep -q ' IsRunning' || { echo "check-install: the plug-in lacks IsRunning"; fail=1; }
fi
if ((fail)); then exit 1; fi
echo "check-install: bin/Sorami, $plugin, the launcher and the icon are in place"
