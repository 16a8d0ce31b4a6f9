#!/usr/bin/env bash
# Runs a test program on the X display that xvfb-run gives it, with a real
# window manager (openbox) framing its windows as on a desktop, so that what
# depends on window frames is tried as users meet it.
# Usage: xvfb-run -a scripts/with-window-manager.sh PROGRAM [ARGS...]
set -u
home=$(mktemp -d /tmp/sorami-wm.XXXXXX)
HOME=$home XDG_CONFIG_HOME=$home/.config XDG_CACHE_HOME=$home/.cache openbox --sm-disable >/dev/null 2>&1 &
wm=$!
# The program waits until the window manager frames its first window.
SORAMI_TEST_WINDOW_MANAGER=1 QT_QPA_PLATFORM=xcb "$@"
rc=$?
kill "$wm" 2>/dev/null
wait "$wm" 2>/dev/null
rm -rf "$home"
exit $rc
