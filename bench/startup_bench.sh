#!/usr/bin/env bash
# Start-up and memory benchmark of the desktop program, under Xvfb.
#
#  1. Launch -> first bridge call, median of RUNS launches, for build/varnio
#     and for bare_webview (a plain WebKitGTK window loading the same page
#     with a stub window.varnio and no program behind it). Both run under
#     `strace -f --seccomp-bpf -e trace=execve,openat`, which stops only at
#     those two calls: launch is the execve, the first bridge call is
#     - varnio: the first open of the database file by a thread other than
#       the main one (every bridge call runs on a worker and opens its own
#       connection; start-up opens it on the main thread);
#     - bare_webview: the open of its marker file on the first message.
#  2. Peak resident memory (VmHWM) of the varnio process itself with a
#     100,000-record log, once the page has had SETTLE seconds to load and
#     show it; the WebKit web process is reported beside it.
#
# Usage: bench/startup_bench.sh [BUILD_DIR] [RUNS]   (default build-shell, 5)
# Needs: Xvfb, strace, sqlite3; BUILD_DIR configured with VARNIO_BUILD_BENCH=ON.
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(cd "${1:-build-shell}" && pwd)
runs=${2:-5}
SETTLE=${SETTLE:-20}
page="$build/varnio_ui.html"
[ -x "$build/varnio" ] && [ -x "$build/bare_webview" ] && [ -x "$build/varnio-call" ] ||
  { echo "build varnio, bare_webview and varnio-call in $build first"; exit 1; }

source bench/xvfb_display.sh

# Milliseconds from the traced execve to the first openat of the text $2 in $1.
elapsed_ms() {
  awk -v pattern="$2" '
    /execve\(/ && !start { start = $2 }
    /openat\(/ && index($0, pattern) { printf "%.0f\n", ($2 - start) * 1000; exit }' "$1"
}
close_title() {  # closes the window titled $1 once it is there
  local id=""
  for _ in $(seq 200); do id=$(xdotool search --name "^$1\$" 2>/dev/null | head -n1) && [ -n "$id" ] && break; sleep 0.1; done
  "$work/send_close" "$id"
}

varnio_times=() bare_times=()
for i in $(seq "$runs"); do
  run="$work/v$i"; mkdir -p "$run/home" "$run/tmp"
  HOME="$run/home" VARNIO_DB="$run/varnio.db" TMPDIR="$run/tmp" \
    strace -f --seccomp-bpf -ttt -e trace=execve,openat -o "$run/trace" "$build/varnio" 2>/dev/null &
  traced=$!
  for _ in $(seq 300); do grep -q "\"$run/varnio.db\"" "$run/trace" 2>/dev/null && \
    [ "$(grep "\"$run/varnio.db\"" "$run/trace" | awk '{print $1}' | sort -u | wc -l)" -gt 1 ] && break; sleep 0.1; done
  close_title "Varnio 1.4.4"
  wait "$traced" || true
  main_tid=$(awk 'NR == 1 { print $1 }' "$run/trace")
  varnio_times+=("$(awk -v main="$main_tid" -v db="\"$run/varnio.db\"" '
    /execve\(/ && !start { start = $2 }
    $1 != main && index($0, db) { printf "%.0f\n", ($2 - start) * 1000; exit }' "$run/trace")")

  strace -f --seccomp-bpf -ttt -e trace=execve,openat -o "$run/bare_trace" \
    "$build/bare_webview" "$page" "$run/marker" 2>/dev/null
  bare_times+=("$(elapsed_ms "$run/bare_trace" "\"$run/marker\"")")
done
v=$(printf '%s\n' "${varnio_times[@]}" | median)
b=$(printf '%s\n' "${bare_times[@]}" | median)
echo "launch -> first bridge call, median of $runs (ms): varnio $v, bare WebKitGTK window $b, ratio $(awk -v v="$v" -v b="$b" 'BEGIN { printf "%.2f", v / b }')"
echo "  varnio runs: ${varnio_times[*]}"
echo "  bare runs:   ${bare_times[*]}"

# --- peak memory with 100,000 records ---------------------------------------
run="$work/mem"; mkdir -p "$run/home" "$run/tmp"
VARNIO_DB="$run/varnio.db" "$build/varnio-call" get_settings >/dev/null  # creates the schema
sqlite3 "$run/varnio.db" "
  WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000)
  INSERT INTO sessions(type, buy_in, cash_out, location, date, hours, big_blind, field_size, uuid, updated_at, deleted)
  SELECT CASE i % 3 WHEN 0 THEN 'Tournament' ELSE 'Cash' END, 100 + i % 50, 80 + (i * 37) % 140,
         'Club ' || (i % 40), date('2015-01-01', '+' || (i % 3650) || ' days'), 1 + (i % 8) * 0.5,
         CASE i % 3 WHEN 0 THEN NULL ELSE 2 END, CASE i % 3 WHEN 0 THEN 50 + i % 200 ELSE NULL END,
         lower(hex(randomblob(16))), '2024-01-01T00:00:00.000Z', 0
  FROM n;"
HOME="$run/home" VARNIO_DB="$run/varnio.db" TMPDIR="$run/tmp" "$build/varnio" &
pid=$!
sleep "$SETTLE"  # fixed time for the page to fetch and show the log; this is a measurement, not a test
hwm=$(awk '/VmHWM/ { print $2 }' "/proc/$pid/status")
web_rss=0
for child in $(pgrep -P "$pid" 2>/dev/null); do
  r=$(awk '/VmHWM/ { print $2 }' "/proc/$child/status" 2>/dev/null || echo 0)
  web_rss=$((web_rss + r))
done
# WebKit's helper processes are children of the program's process.
close_title "Varnio 1.4.4"
wait "$pid" || true
echo "peak RSS with 100,000 records: varnio process $((hwm / 1024)) MiB; WebKit helper processes (peak, summed) $((web_rss / 1024)) MiB"
