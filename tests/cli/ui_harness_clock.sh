#!/usr/bin/env bash
# The UI harness's test clock: advances that would carry it beyond 64 bits
# are refused with a 400 answer that says so, and leave the clock where it was.
set -euo pipefail
build="$1"
work=$(mktemp -d)
harness_pid=
cleanup() {
  [ -n "$harness_pid" ] && kill "$harness_pid" 2>/dev/null && wait "$harness_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
export HOME="$work/home"

fail() { echo "FAIL: $*" >&2; exit 1; }

mkfifo "$work/out"
"$build/varnio-ui-harness" --port 0 >"$work/out" 2>"$work/err" &
harness_pid=$!
# The harness prints its address once it listens; the pipe stays open (on
# descriptor 3) while it runs.
exec 3<"$work/out"
url=
while read -r -u 3 line; do
  case "$line" in listening\ on\ *) url=${line#listening on }; break ;; esac
done
[ -n "$url" ] || fail "the harness printed no address: $(cat "$work/err")"
base=${url%%/\?token=*}
token=${url##*token=}

# Prints "<status> <body>" for one clock request.
clock() {
  curl -sS -o "$work/body" -w '%{http_code}' -X POST -H "X-Varnio-Token: $token" --data "$1" "$base/test/clock"
  printf ' %s' "$(cat "$work/body")"
}

out=$(clock '{"set_ms": 9223372036854775000}')
[ "$out" = '200 {"value":9223372036854775000}' ] || fail "set_ms answered $out"

# Cases: advance, expected status, a word the answer must hold.
while IFS='|' read -r advance status word; do
  out=$(clock "{\"advance_ms\": $advance}")
  case "$out" in
    "$status "*"$word"*) ;;
    *) fail "advance_ms $advance answered $out" ;;
  esac
done <<'CASES'
808|400|beyond
9223372036854775807|400|beyond
18446744073709551615|400|beyond
-9223372036854775808|200|"value":-808
CASES

out=$(clock '{"set_ms": -9223372036854775807}')
[ "${out%% *}" = 200 ] || fail "set_ms near the bottom answered $out"
out=$(clock '{"advance_ms": -2}')
case "$out" in 400*beyond*) ;; *) fail "advance below the bottom answered $out" ;; esac
out=$(clock '{"advance_ms": 7}')
[ "$out" = '200 {"value":-9223372036854775800}' ] || fail "the refused advance moved the clock: $out"
echo "ok"
