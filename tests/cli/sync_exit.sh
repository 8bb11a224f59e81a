#!/usr/bin/env bash
# varnio-call ends right after a write that nudged a background sync cycle:
# the exit waits a bounded time for the cycle and never crashes while it is
# in flight (signed_in_exit.sh runs the same against the fake backend).
set -euo pipefail
build="$1"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export VARNIO_DB="$work/log.db"
export HOME="$work/home"
export XDG_DATA_HOME="$work/data"

fail() { echo "FAIL: $*" >&2; exit 1; }

# A stored sign-in session (made up; the nudge only needs a refresh token).
mkdir -p "$XDG_DATA_HOME/Varnio"
expires=$(( ($(date +%s) + 3600) * 1000 ))
cat > "$XDG_DATA_HOME/Varnio/auth.json" <<JSON
{"access_token":"made-up","refresh_token":"made-up","expires_at":$expires,
 "user":{"id":"00000000-0000-4000-8000-000000000001","email":"a@b.c"}}
JSON

for i in $(seq 1 25); do
  set +e
  out=$("$build/varnio-call" add_session '{"type":"Cash","buy_in":1,"cash_out":2,"date":"2024-05-01"}' 2>"$work/err")
  rc=$?
  set -e
  [ $rc -eq 0 ] || fail "run $i exited $rc: $(cat "$work/err")"
  [ "$out" = '{"ok":true}' ] || fail "run $i printed $out"
done
status=$("$build/varnio-call" sync_status)
case "$status" in
  '{"signed_in":true,"email":"a@b.c","last_sync":null,"pending":25,"refused":0,"refused_message":null,"unreadable":0,"unreadable_message":null,"watermark_note":null}') ;;
  *) fail "sync_status printed $status" ;;
esac
echo "sync exit: all checks passed"
