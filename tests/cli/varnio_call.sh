#!/usr/bin/env bash
# varnio-call end to end: a write, a read of the figures and the insights, a setting, exit codes.
set -euo pipefail
build="$1"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export VARNIO_DB="$work/nested/log.db"
export HOME="$work/home"

fail() { echo "FAIL: $*" >&2; exit 1; }

out=$("$build/varnio-call" add_session '{"type":"Cash","buy_in":100,"cash_out":250,"date":"2024-05-01"}')
[ "$out" = '{"ok":true}' ] || fail "add_session printed $out"
[ -f "$VARNIO_DB" ] || fail "database not created at VARNIO_DB"

stats=$("$build/varnio-call" get_stats null)
case "$stats" in
  '{"total_sessions":1,"total_profit":150.0,'*'"cumulative":[150.0],'*) ;;
  *) fail "get_stats printed $stats" ;;
esac

insights=$("$build/varnio-call" get_insights null)
case "$insights" in
  '{"hands_per_hour":25.0,"cash":{"sessions":0,'*'"top_wins":[{"id":1,"date":"2024-05-01","type":"Cash","location":"","profit":150.0}],'*) ;;
  *) fail "get_insights printed $insights" ;;
esac
out=$("$build/varnio-call" set_hands_per_hour '"30"')
[ "$out" = '{"ok":false,"error":"Hands per hour must be a number above 0 and at most 1000."}' ] || fail "text hands per hour printed $out"
out=$("$build/varnio-call" set_hands_per_hour 30)
[ "$out" = '{"ok":true,"hands_per_hour":30.0}' ] || fail "set_hands_per_hour printed $out"

out=$("$build/varnio-call" add_session '{"type":"Cash"}')
[ "$out" = '{"ok":false,"error":"Date required.","field":"date","code":"required"}' ] || fail "invalid add printed $out"

set +e
"$build/varnio-call" get_session '"7.0"' >/dev/null 2>"$work/err"; rc=$?
[ $rc -eq 1 ] || fail "failing read exited $rc"
grep -q "whole number" "$work/err" || fail "failing read said: $(cat "$work/err")"
"$build/varnio-call" no_such_op >/dev/null 2>&1; rc=$?
[ $rc -eq 2 ] || fail "unknown operation exited $rc"
"$build/varnio-call" get_stats '{not json' >/dev/null 2>&1; rc=$?
[ $rc -eq 2 ] || fail "bad JSON argument exited $rc"
# An argument nested 60,000 levels deep (near the longest argument Linux passes)
# is refused before anything else
# (parsed and printed recursively, it would overflow the stack).
deep=$(printf '%*s' 60000 '' | tr ' ' '[')$(printf '%*s' 60000 '' | tr ' ' ']')
"$build/varnio-call" add_session "$deep" >/dev/null 2>"$work/err"; rc=$?
[ $rc -eq 2 ] || fail "a deeply nested argument exited $rc"
grep -q "Arguments nested deeper than 64 levels are refused." "$work/err" || fail "deep argument said: $(cat "$work/err")"
set -e
[ ! -e "$HOME" ] || fail "the data folder was created although VARNIO_DB was set"
echo "varnio-call: all checks passed"
