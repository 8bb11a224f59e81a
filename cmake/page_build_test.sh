#!/usr/bin/env bash
# Joins a copy of ui/ with cmake/page_build.cmake: the page it makes, and the
# mistakes in the page's files that the join refuses with a message.
# usage: page_build_test.sh CMAKE
set -euo pipefail
cmake_bin="${1:?usage: page_build_test.sh CMAKE}"
root="$(cd "$(dirname "$0")/.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

join() {  # join <ui copy> <output>: the build step's output and status
  "$cmake_bin" -DPAGE_DIR="$1" -DPAGE_OUTPUT="$2" -P "$root/cmake/page_build.cmake" 2>&1
}

# --- the page as ui/ makes it ------------------------------------------------
cp -r "$root/ui" "$work/ui"
join "$work/ui" "$work/page.html" >/dev/null || fail "ui/ does not join: $(join "$work/ui" "$work/page.html")"
page="$work/page.html"
[ "$(grep -c '<script' "$page")" -eq 1 ] || fail "not one <script>"
[ "$(grep -c '<style' "$page")" -eq 1 ] || fail "not one <style>"
grep -q '@PAGE_SCRIPT_SHA256@\|^@[a-z-]*@$\|@page-policy@' "$page" && fail "a placeholder is left in the page"
# Files come in the manifest's order: the first and the last script file.
first=$(grep -n "const api = window.varnio" "$page" | cut -d: -f1)
last=$(grep -n "^refresh();$" "$page" | cut -d: -f1)
[ -n "$first" ] && [ -n "$last" ] && [ "$first" -lt "$last" ] || fail "the script files are out of order"
echo "ok: ui/ joins into one page with one <style> and one <script>"

# --- mistakes, each in a fresh copy: "what is changed ==> what the join says"
cases=(
  "echo '.x {}' > ui/list/extra.css ==> list/extra.css is not listed"
  "echo 'style list/gone.css' >> ui/manifest.txt ==> list/gone.css does not exist"
  "echo 'sidebar list/list.html' >> ui/manifest.txt ==> unknown place \"sidebar\""
  "sed -i 's|^style list/list.css|style list/list.js|' ui/manifest.txt ==> list/list.js is not a .css file"
  "echo 'script list/list.js' >> ui/manifest.txt ==> list/list.js is listed twice"
  "echo '<script>alert(1)</script>' >> ui/list/list.html ==> holds a <script> or <style> tag"
  "sed -i 's/^@dialogs@$/@dialogs@\\n@sidebar@/' ui/shell/page.html ==> @sidebar@ has no files"
  "sed -i '/^script-src/d' ui/policy.txt ==> no 'sha256-@PAGE_SCRIPT_SHA256@'"
  "sed -i 's|^img-src data:|img-src \"data:\"|' ui/policy.txt ==> a character the meta tag cannot carry"
)
for c in "${cases[@]}"; do
  change="${c%% ==> *}" expected="${c#* ==> }"
  rm -rf "$work/case" && mkdir "$work/case" && cp -r "$root/ui" "$work/case/ui"
  (cd "$work/case" && eval "$change")
  if out=$(join "$work/case/ui" "$work/case/page.html"); then
    fail "joined in spite of: $change"
  fi
  # CMake wraps its messages: compare with the lines joined.
  out=$(tr -s "\n " "  " <<<"$out")
  grep -qF -- "$expected" <<<"$out" || fail "after \"$change\" the message lacks \"$expected\": $out"
  [ ! -e "$work/case/page.html" ] || fail "a page was written in spite of: $change"
  echo "ok: refused ($expected)"
done
