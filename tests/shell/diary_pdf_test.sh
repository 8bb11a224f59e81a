#!/usr/bin/env bash
# The year's PDF with the tax year and the diary as the real window makes it
# (WebKitGTK's print operation, under a virtual X server), for a year of
# 1,000 sessions: with VARNIO_TEST_REPORT_DIARY=1 the program ticks "Tax year
# and diary in the PDF" before it prints. On A4 and on Letter the PDF has the
# summary's two pages, the tax year's and 25 diary pages of 40 rows each,
# every one with the table's header and "Page i of 28"; every session is on
# one line of it. The pages are left as PNG files in BUILD_DIR/screenshots.
# Usage: diary_pdf_test.sh BUILD_DIR
set -euo pipefail

build=$(cd "$1" && pwd)
for tool in Xvfb pdftotext pdfinfo pdftoppm; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed (scripts/install-deps.sh installs it)"; exit 1; }
done

work=$(mktemp -d)
xvfb_pid=""
cleanup() {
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

# 1,000 sessions of 2026, about three a day, through the own-CSV import.
export VARNIO_DB="$work/varnio.db"
{
  echo "date,type,buy_in,cash_out,location,hours,game,start_time,small_blind,big_blind"
  for ((i = 0; i < 1000; i++)); do
    day=$((i * 36 / 100))
    date=$(date -u -d "2026-01-01 +$day days" +%F)
    places=("Bellagio" "Home game" "The Venetian Resort Las Vegas, Poker Room" "PokerStars" "Aria")
    echo "$date,Cash,500,$((300 + (i * 37) % 500)),\"${places[i % 5]}\",$((2 + i % 4)),NLH,$((10 + i % 12)):30,2,5"
  done
} >"$work/year.csv"
imported=$("$build/varnio-call" import_from_csv "\"$work/year.csv\"")
grep -q '"imported":1000' <<<"$imported" || fail "the year was not imported: $imported"

mkdir -p "$build/screenshots"
for paper in A4 Letter; do
  pdf="$work/diary-$paper.pdf"
  mkdir -p "$work/home-$paper" "$work/tmp-$paper"
  status=0
  HOME="$work/home-$paper" XDG_DATA_HOME="$work/home-$paper/.local/share" TMPDIR="$work/tmp-$paper" \
    VARNIO_TEST_REPORT_PDF="$pdf" VARNIO_TEST_REPORT_PAPER="$paper" VARNIO_TEST_REPORT_DIARY=1 \
    timeout 120 "$build/varnio" >"$work/out-$paper.log" 2>&1 || status=$?
  [ "$status" -eq 0 ] || fail "$paper: the program ended with $status: $(cat "$work/out-$paper.log")"
  [ -s "$pdf" ] || fail "$paper: no PDF written: $(cat "$work/out-$paper.log")"

  grep -Eq '^Pages: +28$' <<<"$(pdfinfo "$pdf")" || fail "$paper: not 28 pages: $(pdfinfo "$pdf")"
  rows=0
  for ((page = 1; page <= 28; page++)); do
    text=$(pdftotext -layout -f "$page" -l "$page" "$pdf" -)
    grep -q "Page $page of 28" <<<"$text" || fail "$paper: page $page is not numbered: $text"
    if ((page == 3)); then
      grep -q 'Tax year 2026' <<<"$text" || fail "$paper: page 3 is not the tax year: $text"
      # Imported now, long after the days played: none in time, all 1,000 named.
      grep -q '0 of 1,000 sessions logged within 24' <<<"$text" || fail "$paper: the logged count is wrong: $text"
      grep -q '12; 988 more are marked \* in the diary' <<<"$text" || fail "$paper: the list's count is wrong: $text"
    fi
    ((page < 4)) && continue
    grep -Eiq 'Date +Start +Hours +Place +Game and stakes +Buy-in +Cash-out +Result +Logged at' <<<"$text" ||
      fail "$paper: page $page has no table header: $text"
    # A whole row: its date first, when it was logged last.
    on_page=$(grep -Ec '^ *[A-Z][a-z]{2} [0-9]{1,2} +[0-9]{2}:[0-9]{2} .*[A-Z][a-z]{2} [0-9]{1,2}(, 2027)? [0-9]{2}:[0-9]{2}( \(i\))? *$' <<<"$text" || true)
    [ "$on_page" -eq 40 ] || fail "$paper: page $page holds $on_page whole rows, not 40: $text"
    rows=$((rows + on_page))
  done
  [ "$rows" -eq 1000 ] || fail "$paper: $rows rows in the diary, not 1000"
  pdftoppm -r 60 -png "$pdf" "$build/screenshots/window-diary-$paper"
done
echo "PASS: the window's PDF with the diary of 1,000 sessions on A4 and Letter"
