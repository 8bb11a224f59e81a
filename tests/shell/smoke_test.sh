#!/usr/bin/env bash
# Smoke test of the real window under a virtual X server (Xvfb).
#  1. The program, beside a probe page, opens its window "Varnio 1.4.4"; the
#     page calls the bridge (its checks end in a bankroll of 123 in the
#     database); closing the window gives exit status 0, leaves no page copy
#     in the temporary folder and leaves the database created.
#  2. Without a page it shows the "Error" box; dismissed, it exits with 1
#     and the schema has been created all the same.
#  3. build/varnio itself, with the real page beside it, opens and closes.
#  4. The native dialogs: import_data("csv") opens the Open dialog and
#     export_csv the Save dialog; dismissed, each answers "cancelled".
# Usage: smoke_test.sh BUILD_DIR [SCREENSHOT.png]
set -euo pipefail

build=$(cd "$1" && pwd)
screenshot=${2:-}
here=$(cd "$(dirname "$0")" && pwd)
TITLE="Varnio 1.4.4"
WAIT=20  # seconds any one condition may take before the test fails

for tool in Xvfb xdotool sqlite3; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed (scripts/install-deps.sh installs it)"; exit 1; }
done

work=$(mktemp -d)
xvfb_pid=""
app_pid=""
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() { echo "FAIL: $*"; exit 1; }

# Polls `condition` (a command) until it succeeds, up to WAIT seconds.
wait_for() {
  local what=$1; shift
  local deadline=$((SECONDS + WAIT))
  until "$@"; do
    ((SECONDS < deadline)) || fail "timed out waiting for $what"
    sleep 0.1
  done
}

# A display of our own: Xvfb picks a free number and writes it to fd 3.
Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
wait_for "Xvfb to start" test -s "$work/display"
export DISPLAY=":$(cat "$work/display")"

cc -o "$work/send_close" "$here/send_close.c" -lX11 || fail "cannot build send_close"

# Each run gets its own HOME, database and temporary folder.
start() {  # start PROGRAM RUN_NAME
  local run="$work/$2"
  mkdir -p "$run/home" "$run/tmp"
  HOME="$run/home" XDG_DATA_HOME="$run/home/.local/share" VARNIO_DB="$run/varnio.db" TMPDIR="$run/tmp" \
    "$1" >"$run/out.log" 2>&1 &
  app_pid=$!
}
window_of() { xdotool search --name "^$1\$" 2>/dev/null | head -n1; }
has_window() { [ -n "$(window_of "$1")" ]; }
bankroll_of() { sqlite3 "$1" "SELECT value FROM settings WHERE key='bankroll'" 2>/dev/null || true; }
bankroll_set() { [ -n "$(bankroll_of "$1")" ]; }
# Ended: no such process, or a zombie waiting for our `wait`.
gone() { ! kill -0 "$app_pid" 2>/dev/null || [ "$(cut -d' ' -f3 "/proc/$app_pid/stat" 2>/dev/null)" = Z ]; }
finish() {  # waits for the program to end; its exit status goes to $status
  status=0
  wait_for "the program to end" gone
  wait "$app_pid" || status=$?
  app_pid=""
}
html_copies() { find "$1" -name '*.html' | wc -l; }

# --- 1. window, bridge, close ----------------------------------------------
mkdir -p "$work/app"
cp "$build/varnio" "$work/app/varnio"
cp "$here/bridge_probe.html" "$work/app/varnio_ui.html"
start "$work/app/varnio" run1
wait_for "the window \"$TITLE\"" has_window "$TITLE"
[ "$(html_copies "$work/run1/tmp")" -eq 1 ] || fail "the page copy is not in TMPDIR while the window is open"
wait_for "the page's bridge calls" bankroll_set "$work/run1/varnio.db"
bankroll=$(bankroll_of "$work/run1/varnio.db")
failures=$(sqlite3 "$work/run1/varnio.db" "SELECT group_concat(location, ' | ') FROM sessions")
[ "$bankroll" = "123.0" ] || fail "bridge checks failed (bankroll $bankroll): $failures"
"$work/send_close" "$(window_of "$TITLE")"
finish
[ "$status" -eq 0 ] || fail "exit status $status after closing the window: $(cat "$work/run1/out.log")"
[ "$(html_copies "$work/run1/tmp")" -eq 0 ] || fail "the page copy was left behind"
[ -f "$work/run1/varnio.db" ] || fail "no database"
echo "ok: window opened, bridge answered, closed with status 0, page copy removed"

# --- 2. missing page ---------------------------------------------------------
rm "$work/app/varnio_ui.html"
start "$work/app/varnio" run2
wait_for "the \"Error\" box" has_window "Error"
box=$(window_of "Error")
has_window "$TITLE" && fail "a main window opened without a page"
xdotool windowfocus --sync "$box" key --clearmodifiers Return
finish
[ "$status" -eq 1 ] || fail "exit status $status after the missing-page box, expected 1"
grep -q "varnio_ui.html not found at: $work/app/varnio_ui.html" "$work/run2/out.log" ||
  fail "the message did not name the page path: $(cat "$work/run2/out.log")"
tables=$(sqlite3 "$work/run2/varnio.db" "SELECT count(*) FROM sqlite_master WHERE name IN ('sessions','settings')")
[ "$tables" -eq 2 ] || fail "the schema was not created before the page check"
echo "ok: missing page shows the Error box, exits 1, schema created"

# --- 3. build/varnio with its real page --------------------------------------
[ -f "$build/varnio_ui.html" ] || fail "the build did not put varnio_ui.html next to build/varnio"
start "$build/varnio" run3
wait_for "the window \"$TITLE\"" has_window "$TITLE"
if [ -n "$screenshot" ]; then
  sleep 2  # only for the picture: let the page paint
  import -window root "$screenshot"
fi
"$work/send_close" "$(window_of "$TITLE")"
finish
[ "$status" -eq 0 ] || fail "build/varnio exit status $status: $(cat "$work/run3/out.log")"
[ "$(html_copies "$work/run3/tmp")" -eq 0 ] || fail "build/varnio left its page copy behind"
echo "ok: build/varnio opened its page and closed with status 0"

# --- 4. native dialogs -------------------------------------------------------
# Choosing a file is not scripted: typing into the chooser under xdotool
# loses keystrokes when the machine is busy. Opening and dismissing is.
cp "$here/dialog_probe.html" "$work/app/varnio_ui.html"
start "$work/app/varnio" run4
wait_for "the Open dialog" has_window "Open File"
xdotool windowfocus --sync "$(window_of "Open File")" key --clearmodifiers Escape
wait_for "the Save dialog" has_window "Save File"
xdotool windowfocus --sync "$(window_of "Save File")" key --clearmodifiers Escape
wait_for "the dialog probe to finish" bankroll_set "$work/run4/varnio.db"
failures=$(sqlite3 "$work/run4/varnio.db" "SELECT group_concat(location, ' | ') FROM sessions WHERE location LIKE 'FAIL:%'")
[ -z "$failures" ] || fail "dialog checks: $failures"
"$work/send_close" "$(window_of "$TITLE")"
finish
[ "$status" -eq 0 ] || fail "exit status $status after the dialog run"
echo "ok: import_data opened the Open dialog, export_csv the Save dialog; dismissed, both answered cancelled"
