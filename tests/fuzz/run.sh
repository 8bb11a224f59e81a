#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (AddressSanitizer and
# UndefinedBehaviorSanitizer) into <build_dir>/fuzz and runs each for a short,
# bounded time, starting from the seed corpus beside this script. Inputs that
# the fuzzer finds go to the build folder, never into the source tree.
# Usage: run.sh <build_dir> [seconds per target, default 20]
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
build="$(cd "${1:?usage: run.sh <build_dir> [seconds]}" && pwd)"
seconds="${2:-20}"
out="$build/fuzz"
mkdir -p "$out"

cxx="${FUZZ_CXX:-clang++}"
command -v "$cxx" >/dev/null || { echo "fuzz: $cxx not found (scripts/install-deps.sh installs clang)" >&2; exit 1; }

flags=(-std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined -I"$root")

compile() {  # compile <object> <source>
  "$cxx" "${flags[@]/-fsanitize=fuzzer,/-fsanitize=fuzzer-no-link,}" -c "$2" -o "$1"
}

compile "$out/values.o" "$root/base/values.cpp"
compile "$out/calendar.o" "$root/base/calendar.cpp"
compile "$out/csv_reader.o" "$root/transfer/csv_reader.cpp"
compile "$out/json_nesting.o" "$root/base/json_nesting.cpp"
compile "$out/bridge_message.o" "$root/api/bridge_message.cpp"
compile "$out/currencies.o" "$root/base/currencies.cpp"
for reader in date_orders number_styles durations stakes amount_currency; do
  compile "$out/$reader.o" "$root/transfer/readers/$reader.cpp"
done
compile "$out/csv_delimiter.o" "$root/transfer/csv_delimiter.cpp"

declare -A objects=(
  [csv_reader]="$out/csv_reader.o"
  [numbers]="$out/values.o $out/calendar.o"
  [date_form]="$out/values.o $out/calendar.o"
  [bridge_message]="$out/bridge_message.o $out/json_nesting.o"
  [import_readers]="$out/values.o $out/calendar.o $out/currencies.o $out/date_orders.o $out/number_styles.o $out/durations.o $out/stakes.o $out/amount_currency.o $out/csv_delimiter.o"
)

for target in csv_reader numbers date_form bridge_message import_readers; do
  "$cxx" "${flags[@]}" "$here/${target}_fuzz.cpp" ${objects[$target]} -o "$out/${target}_fuzz"
  work="$out/corpus_$target"
  mkdir -p "$work"
  echo "fuzz: running $target for ${seconds}s"
  (cd "$out" && "./${target}_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -print_final_stats=1 "$work" "$here/corpus/$target")
done
echo "fuzz: all targets ran clean"
