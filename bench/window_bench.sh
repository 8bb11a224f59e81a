#!/usr/bin/env bash
# The desktop window at two log sizes, under Xvfb: launch to data shown, and
# the resident memory of the program plus WebKit's processes once it is shown.
#
# For each size (default 1,000 and 100,000 records) and each of RUNS launches:
#  - a fresh database filled with sqlite3 (schema made by varnio-call first);
#  - build/varnio runs under `strace -f --seccomp-bpf -e trace=execve,openat,close,clone,clone3`;
#  - launch is the execve; "data shown" is the last close of the database by
#    a bridge worker. Every bridge call runs on a worker thread and opens and
#    closes its own connection, and the page makes no calls after its first
#    display while nobody is signed in, so the last close ends the last read
#    the page waits for. What is left after it is the page drawing at most a
#    screenful of rows and a chart of a few thousand points;
#  - after SETTLE seconds (a measurement pause, not a synchronisation), the
#    resident memory (VmRSS, and the peak VmHWM) of the program and of every
#    process it started (WebKit's web and network processes) is summed.
#
# Usage: bench/window_bench.sh [BUILD_DIR] [RUNS] [SIZES]   (default build, 3, "1000 100000")
# Needs: Xvfb, strace, sqlite3, xdotool; build varnio and varnio-call first.
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(cd "${1:-build}" && pwd)
runs=${2:-3}
sizes=${3:-"1000 100000"}
SETTLE=${SETTLE:-15}
TITLE="Varnio 1.4.4"
[ -x "$build/varnio" ] && [ -x "$build/varnio-call" ] || { echo "build varnio and varnio-call in $build first"; exit 1; }

source bench/xvfb_display.sh


fill_log() {  # fill_log DB RECORDS
  VARNIO_DB="$1" "$build/varnio-call" get_settings >/dev/null  # creates the schema
  sqlite3 "$1" "
    WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < $2)
    INSERT INTO sessions(type, buy_in, cash_out, location, date, hours, big_blind, field_size, uuid, updated_at, deleted)
    SELECT CASE i % 3 WHEN 0 THEN 'Tournament' ELSE 'Cash' END, 100 + i % 50, 80 + (i * 37) % 140,
           'Club ' || (i % 40), date('2015-01-01', '+' || (i * 3650 / $2) || ' days'), 1 + (i % 8) * 0.5,
           CASE i % 3 WHEN 0 THEN NULL ELSE 2 END, CASE i % 3 WHEN 0 THEN 50 + i % 200 ELSE NULL END,
           lower(hex(randomblob(16))), '2024-01-01T00:00:00.000Z', 0
    FROM n;"
}

# Milliseconds from the execve to the last close of a database descriptor
# opened by a thread of the program other than its main one (the trace's
# first pid). SQLite may close a connection's descriptor later and on
# another thread (while other connections of the process hold locks on the
# file), so the close is matched by descriptor number, within the program's
# own threads (the trace also follows WebKit's processes).
shown_ms() {  # shown_ms TRACE DB
  awk -v db="\"$2\"" '
    NR == 1 { main = $1; ours[main] = 1 }
    /execve\(/ && !start { start = $2 }
    /clone3?\(/ && ($1 in ours) && /CLONE_THREAD/ { n = split($0, r, "= "); ours[r[n] + 0] = 1 }
    !($1 in ours) { next }
    /openat\(/ && index($0, db) && $1 != main { n = split($0, r, "= "); open[r[n] + 0] = 1 }
    /close\(/ {
      fd = $0; sub(/.*close\(/, "", fd); sub(/\).*/, "", fd)
      if ((fd + 0) in open) { last = $2; delete open[fd + 0] }
    }
    END { if (last) printf "%.0f\n", (last - start) * 1000 }' "$1"
}

# Summed kB of a /proc status field over the program and its descendants.
memory_kb() {  # memory_kb PID FIELD
  local total=0 pid
  for pid in "$1" $(pgrep -P "$1" 2>/dev/null) $(pgrep -P "$(pgrep -P "$1" 2>/dev/null | paste -sd, -)" 2>/dev/null); do
    total=$((total + $(awk -v f="$2:" '$1 == f { print $2 }' "/proc/$pid/status" 2>/dev/null || echo 0)))
  done
  echo "$total"
}

close_window() {
  local id=""
  for _ in $(seq 200); do id=$(xdotool search --name "^$TITLE\$" 2>/dev/null | head -n1) && [ -n "$id" ] && break; sleep 0.1; done
  "$work/send_close" "$id"
}

echo "| records | launch to data shown (median of $runs) | resident memory, program + WebKit | peak, program + WebKit |"
echo "|---|---|---|---|"
for size in $sizes; do
  times=() rss=() hwm=()
  for i in $(seq "$runs"); do
    run="$work/$size-$i"; mkdir -p "$run/home" "$run/tmp"
    fill_log "$run/varnio.db" "$size"
    HOME="$run/home" VARNIO_DB="$run/varnio.db" TMPDIR="$run/tmp" \
      strace -f --seccomp-bpf -ttt -e trace=execve,openat,close,clone,clone3 -o "$run/trace" "$build/varnio" 2>/dev/null &
    traced=$!
    sleep "$SETTLE"
    program=$(pgrep -P "$traced" -x varnio || true)
    rss+=("$(memory_kb "$program" VmRSS)")
    hwm+=("$(memory_kb "$program" VmHWM)")
    close_window
    wait "$traced" || true
    times+=("$(shown_ms "$run/trace" "$run/varnio.db")")
    [ -n "${KEEP:-}" ] || rm -rf "$run"
  done
  t=$(printf '%s\n' "${times[@]}" | median)
  r=$(printf '%s\n' "${rss[@]}" | median)
  h=$(printf '%s\n' "${hwm[@]}" | median)
  echo "| $size | $t ms (${times[*]}) | $((r / 1024)) MiB | $((h / 1024)) MiB |"
done
