#!/usr/bin/env bash
# The year summary's PDF as the real window makes it, under a virtual X
# server: with VARNIO_TEST_REPORT_PDF set, the program opens its Reports view,
# prints it with WebKitGTK's print operation and closes. On A4 and on Letter
# the PDF has two pages of that paper's size; pdftotext finds the year's net,
# the totals row, every month's name and both page numbers. A second log
# (a month of +8,375.25, one of −4,171.21, a long location) prints with
# whole axis labels in k form, no text cut ("…"), the "Net after expenses"
# headings of its tables on one line, and as text in at most two embedded
# fonts (regular and bold), so the file stays small. The pages are left as
# PNG files in BUILD_DIR/screenshots for review.
# Usage: report_pdf_test.sh BUILD_DIR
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

# A display of our own: Xvfb picks a free number and writes it to fd 3 (a
# pipe read here) once it accepts connections.
mkfifo "$work/display"
Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
exec 4<"$work/display"
read -r -t 20 -u 4 display_number || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=":$display_number"

# The log worked out by hand in tests/figures/year_summary_test.cpp: 2023 nets +140.
export VARNIO_DB="$work/varnio.db"
for record in \
  '{"type":"Cash","buy_in":100,"cash_out":300,"date":"2023-01-10","hours":4,"location":"Casino","game":"NLH","expenses":20}' \
  '{"type":"Cash","buy_in":200,"cash_out":50,"date":"2023-01-20","hours":2,"location":"Casino","game":"PLO"}' \
  '{"type":"Cash","buy_in":100,"cash_out":40,"date":"2023-02-05","hours":3,"location":"Club","expenses":15}' \
  '{"type":"Tournament","buy_in":50,"cash_out":0,"date":"2023-03-01","hours":5,"location":"Club"}' \
  '{"type":"Tournament","buy_in":30,"cash_out":230,"date":"2023-03-15","hours":6,"game":"NLH"}'; do
  "$build/varnio-call" add_session "$record" >/dev/null
done

# Prints the Reports view of the log in $VARNIO_DB: print_pdf NAME PAPER writes $work/NAME.pdf.
print_pdf() {
  local name=$1 paper=$2
  mkdir -p "$work/home-$name" "$work/tmp-$name"
  # The program ends by itself once the PDF is written (or it failed).
  local status=0
  HOME="$work/home-$name" XDG_DATA_HOME="$work/home-$name/.local/share" TMPDIR="$work/tmp-$name" \
    VARNIO_TEST_REPORT_PDF="$work/$name.pdf" VARNIO_TEST_REPORT_PAPER="$paper" \
    timeout 90 "$build/varnio" >"$work/out-$name.log" 2>&1 || status=$?
  [ "$status" -eq 0 ] || fail "$name: the program ended with $status: $(cat "$work/out-$name.log")"
  [ -s "$work/$name.pdf" ] || fail "$name: no PDF written: $(cat "$work/out-$name.log")"
}

mkdir -p "$build/screenshots"
for paper in A4 Letter; do
  pdf="$work/summary-$paper.pdf"
  print_pdf "summary-$paper" "$paper"

  info=$(pdfinfo "$pdf")
  grep -Eq '^Pages: +2$' <<<"$info" || fail "$paper: not two pages: $info"
  case $paper in
    A4) size='595(\.[0-9]+)? x 842(\.[0-9]+)? pts' ;;
    Letter) size='612(\.[0-9]+)? x 792(\.[0-9]+)? pts' ;;
  esac
  grep -Eq "^Page size: +$size" <<<"$info" || fail "$paper: wrong page size: $info"

  text=$(pdftotext -layout "$pdf" -)
  first=${text%%$'\f'*}
  grep -q 'Year summary 2023' <<<"$first" || fail "$paper: no title on page 1: $first"
  grep -Eq '^ *Year 2023 +5 +20 h +\+400 +−260 +\+140 +35 +\+105 *$' <<<"$first" ||
    fail "$paper: the year's row with its net +140 is missing: $first"
  for month in January February March April May June July August September October November December; do
    grep -Eq "^ *$month " <<<"$first" || fail "$paper: no row for $month: $first"
  done
  grep -q 'Page 1 of 2' <<<"$first" || fail "$paper: no page number on page 1"
  grep -q 'Page 2 of 2' <<<"$text" || fail "$paper: no page number on page 2"
  grep -q 'no tax advice' <<<"$text" || fail "$paper: the note that it is no tax advice is missing"
  if grep -Eq 'Save as PDF|Add session|Insights' <<<"$text"; then fail "$paper: more than the report was printed"; fi

  pdftoppm -r 70 -png "$pdf" "$build/screenshots/report-pdf-$paper"
done

# Figures that used to be cut on paper: a month's net in the thousands with
# cents as the axis's top, a long location in the biggest win's line and the
# tables' last heading.
export VARNIO_DB="$work/cuts.db"
for record in \
  '{"type":"Cash","buy_in":500,"cash_out":8875.25,"date":"2024-02-10","hours":9,"location":"Borgata Hotel Casino & Spa, Atlantic City","game":"No-Limit Hold'"'"'em","expenses":12.5}' \
  '{"type":"Cash","buy_in":5000,"cash_out":828.79,"date":"2024-07-20","hours":6,"location":"Thursday club","game":"PLO"}'; do
  "$build/varnio-call" add_session "$record" >/dev/null
done
print_pdf cuts A4
pdf="$work/cuts.pdf"
text=$(pdftotext -layout "$pdf" -)
first=${text%%$'\f'*}
# The axis runs from −5k to 10k in steps of 5k: each label whole, in one form.
for label in 10k 5k 0 −5k; do
  grep -Eq "(^| )$label( |$)" <<<"$first" || fail "cuts: no axis label \"$label\" on page 1: $first"
done
if grep -q '…' <<<"$text"; then fail "cuts: a text is cut with \"…\": $text"; fi
headings=$(grep -Ec 'NET AFTER EXPENSES' <<<"$text" || true)
[ "$headings" -ge 2 ] || fail "cuts: \"Net after expenses\" is not on one line in the location and game tables: $text"
# Text, in one embedded font per weight: each further font would be a whole font file.
fonts=$(pdffonts "$pdf" | tail -n +3 | wc -l)
[ "$fonts" -le 2 ] || fail "cuts: $fonts embedded fonts, expected at most 2: $(pdffonts "$pdf")"
size=$(stat -c %s "$pdf")
[ "$size" -lt 1000000 ] || fail "cuts: the two pages take $size bytes"
pdftoppm -r 70 -png "$pdf" "$build/screenshots/report-pdf-cuts"
echo "PASS: the window's report PDF on A4 and Letter"
