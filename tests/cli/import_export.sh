#!/usr/bin/env bash
# Import and export through varnio-call: a CSV file imports and reports what it
# took and what it skipped; its records move on to another database unchanged;
# the operations that need a file dialog say that there is no window.
set -euo pipefail
build="$1"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME="$work/home"
call() { VARNIO_DB="$1" "$build/varnio-call" "${@:2}"; }
fail() { echo "FAIL: $*" >&2; exit 1; }

printf '\xef\xbb\xbfDate,Type,Buy-in,Cash out,Location,Hours,Big blind,Field size\r\n' >"$work/in #1.csv"
printf '2024-05-01,Cash,100,250,"Casino, Vegas",3.5,2,\r\n' >>"$work/in #1.csv"
printf '\r\n2024-05-02,Tournament,50,0,Home,,,12.9\r\n' >>"$work/in #1.csv"
printf '2024-05-03,Cash,abc,1\r\n' >>"$work/in #1.csv"

out=$(call "$work/a.db" import_from_csv "\"$work/in #1.csv\"")
[ "$out" = '{"ok":true,"imported":2,"skipped":1,"duplicates":0,"wallets_created":0}' ] || fail "import_from_csv printed $out"
ls "$work"/a.db.safety-import-* >/dev/null 2>&1 || fail "no safety copy before the import"

out=$(call "$work/a.db" import_from_csv "\"$work/missing.csv\"")
case "$out" in '{"ok":false,"error":"'*'No such file or directory"}') ;; *) fail "missing file printed $out" ;; esac

# The records read back as the page sees them.
rows=$(call "$work/a.db" get_sessions null)
case "$rows" in
  *'"type":"Tournament","buy_in":50.0,"cash_out":0.0,"location":"Home","date":"2024-05-02","hours":null,"big_blind":null,"field_size":12,'*) ;;
  *) fail "get_sessions printed $rows" ;;
esac
case "$rows" in *'"location":"Casino, Vegas","date":"2024-05-01","hours":3.5,"big_blind":2.0,'*) ;; *) fail "quoted cell lost: $rows" ;; esac

# A database import carries the same eight fields over.
out=$(call "$work/b.db" import_from_db "\"$work/a.db\"")
[ "$out" = '{"ok":true,"imported":2,"skipped":0,"duplicates":0,"wallets_created":0}' ] || fail "import_from_db printed $out"
fields="SELECT type,buy_in,cash_out,location,date,hours,big_blind,field_size FROM sessions ORDER BY date"
[ "$(sqlite3 "$work/a.db" "$fields")" = "$(sqlite3 "$work/b.db" "$fields")" ] || fail "records differ after import_from_db"

# Again: every row is already there and stays out, unless asked for.
out=$(call "$work/b.db" import_from_db "\"$work/a.db\"")
[ "$out" = '{"ok":true,"imported":0,"skipped":0,"duplicates":2,"wallets_created":0}' ] || fail "second import_from_db printed $out"
out=$(call "$work/b.db" import_from_csv "\"$work/in #1.csv\"" '"import"')
[ "$out" = '{"ok":true,"imported":2,"skipped":1,"duplicates":2,"wallets_created":0}' ] || fail "import_from_csv of known rows printed $out"

out=$(call "$work/b.db" import_from_db "\"$work/in #1.csv\"")
[ "$out" = '{"ok":false,"error":"That file isn'"'"'t a valid SQLite database."}' ] || fail "text file as database printed $out"

for op in import_data export_csv; do
  out=$(call "$work/b.db" "$op" '"csv"')
  case "$out" in '{"ok":false,"error":"No file dialog is available here'*) ;; *) fail "$op printed $out" ;; esac
done

out=$(call "$work/b.db" wipe_local)
[ "$out" = '{"ok":true}' ] || fail "wipe_local printed $out"
[ "$(sqlite3 "$work/b.db" "SELECT count(*) FROM sessions")" = 0 ] || fail "wipe left records"
echo "import/export cli: ok"
