#!/usr/bin/env bash
# The real window's layout with a regular's log (about 3,000 sessions over
# four years, five wallets, about 120 ledger entries:
# tests/browser/support/regular.js), under a virtual X server, at 1280x820
# and 960x640: WebKitGTK draws fonts and controls differently from the
# Chromium of the browser tests, so what is cut or crowded is read in the
# window itself. With VARNIO_TEST_PAGE_PROBE the program runs
# window_layout_probe.js in its page once loaded (the probe waits for the
# size this script gives the window) and writes its answer; it goes through
# the Overview, Reports, Bankroll, Insights and Sessions views and starts the
# live timer, and lists every amount axis with cents or cut at its edge,
# every figure or heading wider than its box, a balance chart without dates,
# the list's Field column under the row buttons, and a timer without its
# Buy-in label or pushing the top bar out. The test fails on any. A picture
# of the window at each size (the Sessions view with the timer running) is
# left in BUILD_DIR/screenshots/window-layout-*.png.
# Usage: window_layout_test.sh BUILD_DIR
set -euo pipefail

build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
TITLE="Varnio 1.4.4"
for tool in Xvfb xdotool node; do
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

mkfifo "$work/display"
Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
exec 4<"$work/display"
read -r -t 20 -u 4 display_number || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=":$display_number"

node "$here/../browser/support/regular.js" "$build" "$work/regular.db" || fail "the regular's log could not be made"
mkdir -p "$build/screenshots"

failed=""  # each size is tried; the test fails after both if either failed
for size in 1280x820 960x640; do
  width=${size%x*} height=${size#*x}
  run="$work/$size"
  mkdir -p "$run/home" "$run/tmp"
  cp "$work/regular.db" "$run/varnio.db"  # the probe starts a timer: a log of its own each time
  { echo "const WANT = {width: $width, height: $height};"; cat "$here/window_layout_probe.js"; } >"$run/probe.js"
  HOME="$run/home" XDG_DATA_HOME="$run/home/.local/share" TMPDIR="$run/tmp" VARNIO_DB="$run/varnio.db" \
    VARNIO_TEST_PAGE_PROBE="$run/probe.js" VARNIO_TEST_PAGE_PROBE_OUT="$run/answer.json" \
    VARNIO_TEST_PAGE_PROBE_PICTURE="$build/screenshots/window-layout-$size.png" \
    timeout 120 "$build/varnio" >"$run/out.log" 2>&1 &
  app_pid=$!
  win=""
  for _ in $(seq 200); do
    win=$(xdotool search --name "^$TITLE\$" 2>/dev/null | head -n1 || true)
    [ -n "$win" ] && break
    sleep 0.1
  done
  [ -n "$win" ] || fail "$size: no window: $(cat "$run/out.log")"
  xdotool windowsize --sync "$win" "$width" "$height" || true
  xdotool windowmove "$win" 0 0 || true
  status=0
  wait "$app_pid" || status=$?
  app_pid=""
  [ "$status" -eq 0 ] || fail "$size: the program ended with $status: $(cat "$run/out.log")"
  [ -s "$run/answer.json" ] || fail "$size: the probe gave no answer: $(cat "$run/out.log")"
  answer=$(cat "$run/answer.json")
  node -e '
    const a = JSON.parse(process.argv[1]);
    if (a.width !== +process.argv[2] || a.height !== +process.argv[3]) { console.log(`FAIL: the page was ${a.width}x${a.height}`); process.exit(1); }
    if (a.problems.length) { console.log("FAIL: " + process.argv[2] + "x" + process.argv[3] + ":\n  " + a.problems.join("\n  ")); process.exit(1); }
  ' "$answer" "$width" "$height" || { failed=1; continue; }
  echo "ok: $size: nothing cut or crowded"
done
[ -z "$failed" ] || exit 1
echo "PASS: the window's layout at 1280x820 and 960x640"
