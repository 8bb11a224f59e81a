#!/usr/bin/env bash
# Pictures of the real window under Xvfb for a person to look at: WebKitGTK
# draws some form controls differently from the Chromium the browser tests
# use (selects, date fields, placeholders), so the filters and the session
# dialog are taken here, in the desktop program itself, at 1280x820 and
# 960x640, each view of the page, with a small believable log.
#
# The pictures land in OUT (default build/screenshots/window-*.png). The
# pauses below are for painting before a picture, not a synchronisation:
# nothing is checked here; the browser tests check the page.
#
# With LOG=regular the log is a regular's instead (about 3,000 sessions over
# four years, five wallets, about 120 ledger entries:
# tests/browser/support/regular.js; needs node).
#
# Usage: [LOG=regular] bench/window_screenshots.sh [BUILD_DIR] [OUT]
# Needs: Xvfb, xdotool, ImageMagick's import; build varnio and varnio-call first.
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(cd "${1:-build}" && pwd)
out=${2:-$build/screenshots}
TITLE="Varnio 1.4.4"
PAINT=${PAINT:-2}  # seconds for the page to paint before a picture
[ -x "$build/varnio" ] && [ -x "$build/varnio-call" ] || { echo "build varnio and varnio-call in $build first"; exit 1; }
for tool in Xvfb xdotool import; do command -v "$tool" >/dev/null || { echo "$tool is not installed"; exit 1; }; done
mkdir -p "$out"

source bench/xvfb_display.sh

run="$work/run"
mkdir -p "$run/home" "$run/tmp"
db="$run/varnio.db"
call() { VARNIO_DB="$db" "$build/varnio-call" "$@" >/dev/null; }
if [ "${LOG:-}" = regular ]; then
  node tests/browser/support/regular.js "$build" "$db"
else
for i in $(seq 1 40); do
  day=$(printf '2024-%02d-%02d' $((1 + i % 12)) $((1 + i % 27)))
  if ((i % 4 == 0)); then
    call add_session "{\"type\":\"Tournament\",\"date\":\"$day\",\"buy_in\":109,\"cash_out\":$(( (i * 53) % 5 == 0 ? 640 : 0 )),\"location\":\"Bellagio\",\"field_size\":180}"
  else
    call add_session "{\"type\":\"Cash\",\"date\":\"$day\",\"buy_in\":500,\"cash_out\":$((500 + (i * 137) % 900 - 380)),\"hours\":$((2 + i % 5)),\"big_blind\":5,\"location\":\"$([ $((i % 3)) = 0 ] && echo Aria || echo Wynn)\",\"game\":\"NLH\",\"expenses\":$((i % 2 * 20))}"
  fi
done
call set_bankroll 12500
# Two wallets and the last session played from one: the dialog shows its
# wallet choice, starting in that wallet.
wallet() { VARNIO_DB="$db" "$build/varnio-call" add_wallet "$1" | sed -E 's/.*"uuid":"([^"]+)".*/\1/'; }
cash_box=$(wallet '{"name":"Cash box","kind":"cash"}')
stars=$(wallet '{"name":"PokerStars","kind":"online"}')
call set_default_wallet "\"$cash_box\""
call add_session "{\"type\":\"Cash\",\"date\":\"2024-12-20\",\"buy_in\":200,\"cash_out\":340,\"hours\":3,\"big_blind\":2,\"location\":\"PokerStars\",\"game\":\"NLH\",\"wallet\":\"$stars\"}"
# The player counts in euros; one session in dollars, with its rate, and one
# in pounds without one: the figures are labelled and the notice shows.
call set_player_currency '"EUR"'
call save_rate '{"date":"2024-12-01","currency":"USD","rate":1.05}'
call add_session '{"type":"Cash","date":"2024-12-22","buy_in":300,"cash_out":415,"hours":2,"big_blind":2,"location":"Online","currency":"USD"}'
call add_session '{"type":"Cash","date":"2024-12-23","buy_in":100,"cash_out":60,"hours":2,"location":"London","currency":"GBP"}'
fi

HOME="$run/home" XDG_DATA_HOME="$run/home/.local/share" VARNIO_DB="$db" TMPDIR="$run/tmp" "$build/varnio" >"$run/out.log" 2>&1 &
app=$!
for _ in $(seq 200); do
  win=$(xdotool search --name "^$TITLE\$" 2>/dev/null | head -n1 || true)
  [ -n "$win" ] && break
  sleep 0.1
done
[ -n "$win" ] || { echo "no window \"$TITLE\": $(cat "$run/out.log")"; kill "$app"; exit 1; }

shot() { sleep "$PAINT"; import -window "$win" "$out/window-$1.png"; echo "$out/window-$1.png"; }
key() { xdotool windowfocus --sync "$win" key --clearmodifiers "$@"; }
# Clicks at a point of the window, in window coordinates.
click() { xdotool mousemove --window "$win" "$1" "$2" click 1; }

for size in 1280x820 960x640; do
  xdotool windowsize --sync "$win" "${size%x*}" "${size#*x}"
  xdotool windowmove "$win" 0 0
  shot "overview-$size"
  # The From field focused: what the web view draws in a date field once it is in use.
  if [ "$size" = 1280x820 ]; then click 745 143; else click 550 139; fi
  shot "from-focused-$size"
  click 60 400  # away from the field
  # The Add session dialog, empty: placeholders against values (its button in the top bar).
  if [ "$size" = 1280x820 ]; then click 818 28; else click 518 28; fi
  xdotool mousemove --window "$win" 640 810  # off the button, so that no tooltip covers the dialog
  shot "dialog-$size"
  key Escape
  # The view switch's tabs sit at the left under the top bar: Sessions, then Insights.
  click 170 90
  shot "sessions-$size"
  click 270 90
  shot "insights-$size"
  click 362 90
  shot "reports-$size"
  click 577 90
  shot "bankroll-$size"
  click 472 90
  shot "currencies-$size"
  click 60 90
done

"$work/send_close" "$win"
wait "$app" || true
