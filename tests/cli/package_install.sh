#!/usr/bin/env bash
# The Debian package, made from the programs already built and unpacked into
# a scratch root (dpkg -x: nothing gets installed on the machine):
#  1. it is named varnio_<version>_<arch>.deb, its dependencies were worked
#     out from the binaries (dpkg-shlibdeps), and it holds exactly the files a
#     user needs (no tests, benchmarks, fake backend or harness);
#  2. lintian, appstreamcli validate and desktop-file-validate pass, and the
#     icons, metadata and manual pages say what the build says;
#  3. the installed varnio and varnio-call answer --help, --version and a
#     wrong option without a display and without touching any data, and
#     varnio-call works on a scratch database;
#  4. the installed varnio opens its window under Xvfb on the installed page,
#     which paints it, and closes with status 0 leaving no page copy.
# Usage: package_install.sh BUILD_DIR [SCREENSHOT.png]
#   SCREENSHOT: also save a picture of the installed window there (1600x900).
set -euo pipefail

build=$(cd "$1" && pwd)
screenshot=${2:-}
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
WAIT=30  # seconds any one condition may take before the test fails

fail() { echo "FAIL: $*"; exit 1; }

for tool in cpack dpkg-deb dpkg-shlibdeps lintian appstreamcli desktop-file-validate file cc Xvfb xdotool import identify; do
  command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/install-deps.sh installs it)"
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

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[ -n "$version" ] || fail "no project version in $build/CMakeCache.txt"
arch=$(dpkg --print-architecture)

# --- 1. the package ------------------------------------------------------------
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/pkg" >"$work/cpack.log" 2>&1 ||
  fail "cpack failed: $(cat "$work/cpack.log")"
deb="$work/pkg/varnio_${version}_${arch}.deb"
[ -f "$deb" ] || fail "no $(basename "$deb"); cpack made: $(ls "$work/pkg")"
echo "--- control"
dpkg-deb -f "$deb"

depends=$(dpkg-deb -f "$deb" Depends)
for library in libc6 libstdc++6 libgtk-3-0 libwebkit2gtk-4.1-0 libsqlite3-0 libcurl4 libglib2.0-0; do
  awk -v want="$library (>= " -F', ' '{ for (i = 1; i <= NF; i++) if (index($i, want) == 1) found = 1 }
    END { exit !found }' <<<"$depends" || fail "Depends lacks '$library (>= ...)': $depends"
done

# Every file and link of the package, and nothing else.
dpkg-deb -c "$deb" | grep -v '^d' | sed -E 's/^.* \.(\/[^ ]+)( -> .*)?$/\1/' | sort >"$work/files"
{
  printf '%s\n' /usr/bin/varnio /usr/bin/varnio-call /usr/lib/varnio/varnio /usr/lib/varnio/varnio_ui.html \
    /usr/share/applications/varnio.desktop /usr/share/icons/hicolor/scalable/apps/varnio.svg \
    /usr/share/metainfo/app.varnio.varnio.metainfo.xml /usr/share/varnio/screenshots/main-window.png \
    /usr/share/man/man1/varnio.1.gz /usr/share/man/man1/varnio-call.1.gz \
    /usr/share/doc/varnio/copyright /usr/share/doc/varnio/changelog.gz /usr/share/lintian/overrides/varnio
  for size in 16 22 24 32 48 64 128 256 512; do echo "/usr/share/icons/hicolor/${size}x${size}/apps/varnio.png"; done
} | sort >"$work/expected"
diff "$work/expected" "$work/files" >"$work/files.diff" ||
  fail "the package's files differ from the user's files (< missing, > extra): $(cat "$work/files.diff")"
echo "ok: $(basename "$deb"), dependencies from dpkg-shlibdeps, the user's files only"

root="$work/root"
dpkg -x "$deb" "$root"

# --- 2. checkers and metadata -------------------------------------------------------
echo "--- lintian"
lintian --fail-on error,warning --display-info --pedantic "$deb" || fail "lintian reports errors or warnings (above)"
echo "--- appstreamcli validate"
metainfo="$root/usr/share/metainfo/app.varnio.varnio.metainfo.xml"
appstreamcli validate --no-net "$metainfo" || fail "appstreamcli validate failed (above)"
echo "--- desktop-file-validate"
desktop-file-validate "$root/usr/share/applications/varnio.desktop" || fail "desktop-file-validate failed"
echo "---"

grep -q "<release version=\"$version\" date=\"[0-9-]*\"" "$metainfo" || fail "the metadata has no release $version"
grep -q '<content_rating type="oars-1.1"' "$metainfo" || fail "the metadata has no OARS content rating"
shot_size=$(file -b "$root/usr/share/varnio/screenshots/main-window.png" | grep -oE '[0-9]+ x [0-9]+')
grep -q "width=\"${shot_size% x *}\" height=\"${shot_size#* x }\">.*/main-window.png</image>" "$metainfo" ||
  fail "the metadata's screenshot is not named with its size ($shot_size)"
zcat "$root/usr/share/doc/varnio/changelog.gz" | head -n1 | grep -q "^varnio ($version) " ||
  fail "the changelog's first entry is not $version"
for size in 16 22 24 32 48 64 128 256 512; do
  file -b "$root/usr/share/icons/hicolor/${size}x${size}/apps/varnio.png" | grep -q "PNG image data, $size x $size," ||
    fail "the ${size}x${size} icon is not a $size x $size PNG"
done
# The manual pages hold the version and (varnio-call) every operation of the table.
zcat "$root/usr/share/man/man1/varnio.1.gz" | grep -q "^.TH VARNIO 1 .*\"varnio $version\"" ||
  fail "varnio(1) does not name version $version"
zcat "$root/usr/share/man/man1/varnio-call.1.gz" >"$work/varnio-call.1"
while read -r op _; do
  grep -q "^  $op\( \|$\)" "$work/varnio-call.1" || fail "varnio-call(1) does not list $op"
done < <("$root/usr/bin/varnio-call" --help | sed -n '/^Operations/,$p' | tail -n +2)
echo "ok: lintian, appstreamcli and desktop-file-validate pass; release, rating, screenshot, icons and manual pages agree"

# --- 3. the installed commands, without a display --------------------------------
export HOME="$work/home" XDG_DATA_HOME="$work/home/.local/share"
unset DISPLAY WAYLAND_DISPLAY VARNIO_DB
# program | argument | exit status | stdout starts with | stderr holds
cases="varnio|--version|0|varnio $version|
varnio|--help|0|Usage: varnio [--help|
varnio|-h|0|Usage: varnio [--help|
varnio|--bogus|2||varnio: unknown option: --bogus
varnio|sessions.csv|2||varnio: unexpected argument: sessions.csv
varnio-call|--version|0|varnio-call $version|
varnio-call|--help|0|Usage: varnio-call OP [ARG ...]|
varnio-call|--bogus|2||varnio-call: unknown option: --bogus"
while IFS='|' read -r program argument want_status want_out want_err; do
  status=0
  "$root/usr/bin/$program" "$argument" >"$work/out" 2>"$work/err" || status=$?
  [ "$status" -eq "$want_status" ] || fail "$program $argument exited $status, not $want_status: $(cat "$work/err")"
  [ "$(head -c "${#want_out}" "$work/out")" = "$want_out" ] || fail "$program $argument printed: $(cat "$work/out")"
  if [ -n "$want_err" ]; then
    grep -qF "$want_err" "$work/err" || fail "$program $argument said: $(cat "$work/err")"
  else
    [ ! -s "$work/err" ] || fail "$program $argument said: $(cat "$work/err")"
  fi
done <<<"$cases"
[ ! -e "$HOME" ] || fail "an option created the data folder: $(find "$HOME")"
# --version's exact line, newline included, for each program.
[ "$("$root/usr/bin/varnio" --version)" = "varnio $version" ] || fail "varnio --version is not 'varnio $version'"
[ "$("$root/usr/bin/varnio-call" --version)" = "varnio-call $version" ] || fail "varnio-call --version is not 'varnio-call $version'"
"$root/usr/bin/varnio-call" --help | grep -qx '  get_sessions_page <filters> <offset> <limit> <listing>' ||
  fail "varnio-call --help does not list get_sessions_page with its arguments"

export VARNIO_DB="$work/data/varnio.db"
out=$("$root/usr/bin/varnio-call" get_stats null)
[[ "$out" == '{"total_sessions":0,'* ]] || fail "get_stats on a new database printed $out"
for day in 01 02 03 04 05 06; do
  "$root/usr/bin/varnio-call" add_session "{\"type\":\"Cash\",\"game\":\"NLH 1/2\",\"location\":\"Casino\",\"buy_in\":200,\"cash_out\":$((150 + 10#$day * 40)),\"hours\":3,\"date\":\"2026-11-$day\"}" >/dev/null
done
out=$("$root/usr/bin/varnio-call" get_stats null)
[[ "$out" == '{"total_sessions":6,'* ]] || fail "get_stats after six sessions printed $out"
echo "ok: the installed commands answer their options without a display; varnio-call reads and writes VARNIO_DB"

# --- 4. the installed window -------------------------------------------------------
Xvfb -displayfd 3 -screen 0 1600x900x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
wait_for() {
  local what=$1; shift
  local deadline=$((SECONDS + WAIT))
  until "$@"; do
    ((SECONDS < deadline)) || fail "timed out waiting for $what"
    sleep 0.1
  done
}
wait_for "Xvfb to start" test -s "$work/display"
export DISPLAY=":$(cat "$work/display")"
cc -o "$work/send_close" "$source_dir/tests/shell/send_close.c" -lX11 || fail "cannot build send_close"

title="Varnio $version"
window_of() { xdotool search --name "^$1\$" 2>/dev/null | head -n1; }
has_window() { [ -n "$(window_of "$1")" ]; }
gone() { ! kill -0 "$app_pid" 2>/dev/null || [ "$(cut -d' ' -f3 "/proc/$app_pid/stat" 2>/dev/null)" = Z ]; }
mkdir -p "$work/tmp"
TMPDIR="$work/tmp" "$root/usr/bin/varnio" >"$work/window.log" 2>&1 &
app_pid=$!
wait_for "the window \"$title\"" has_window "$title"
copies=("$work"/tmp/*.html)
[ ${#copies[@]} -eq 1 ] && [ -f "${copies[0]}" ] || fail "no page copy in TMPDIR while the window is open"
cmp -s "${copies[0]}" "$root/usr/lib/varnio/varnio_ui.html" || fail "the window does not show the installed page"
# Painted: a blank window is one colour; the page's text and figures make hundreds.
xdotool windowmove --sync "$(window_of "$title")" 0 0 windowsize --sync "$(window_of "$title")" 1600 900
colours() { import -window "$(window_of "$title")" png:- 2>/dev/null | identify -format '%k' - 2>/dev/null || echo 0; }
painted() { [ "$(colours)" -gt 100 ]; }
WAIT=90 wait_for "the page to paint the window" painted
[ -z "$screenshot" ] || import -window root "$screenshot"
"$work/send_close" "$(window_of "$title")"
wait_for "the program to end" gone
status=0
wait "$app_pid" || status=$?
app_pid=""
[ "$status" -eq 0 ] || fail "the installed window exited $status: $(cat "$work/window.log")"
[ -z "$(find "$work/tmp" -name '*.html')" ] || fail "the installed window left its page copy behind"
echo "ok: the installed varnio opened its window on the installed page and closed with status 0"
