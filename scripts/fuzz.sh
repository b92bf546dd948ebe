#!/usr/bin/env bash
# Builds every libFuzzer target (fuzz/*/, named fuzz_*) with clang,
# AddressSanitizer and UndefinedBehaviorSanitizer in build-fuzz/, and runs
# each for a while on a seed corpus: the fixtures of its format
# (tests/fixtures/<piece>/ for fuzz_<piece>_*). Exits non-zero on a crash.
#
#   scripts/fuzz.sh [seconds-per-target]     (default 10)
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-10}
build=build-fuzz
# Warnings are errors here too: no build the test command makes may warn.
cmake -S . -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DKAVREN_FUZZ=ON -DKAVREN_TESTS=OFF -DKAVREN_WERROR=ON \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null </dev/null

mapfile -t targets < <(cmake --build "$build" --target help </dev/null | grep -o 'fuzz_[A-Za-z0-9_]*' | sort -u)
if ((${#targets[@]} == 0)); then
  echo "fuzz.sh: no fuzz targets found" >&2
  exit 1
fi
cmake --build "$build" -j "$(nproc)" --target "${targets[@]}" </dev/null

status=0
for target in "${targets[@]}"; do
  piece=${target#fuzz_}
  piece=${piece%%_*}
  corpus=$build/corpus/$target
  mkdir -p "$corpus"
  seeds=()
  [ -d "tests/fixtures/$piece" ] && seeds=("tests/fixtures/$piece")
  echo "== $target: ${seconds}s"
  if ! "$build/bin/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=0 \
       -artifact_prefix="$build/$target-" "$corpus" "${seeds[@]}" </dev/null >"$build/$target.log" 2>&1; then
    echo "fuzz.sh: $target failed; see $build/$target.log and $build/$target-*" >&2
    tail -n 40 "$build/$target.log" >&2
    status=1
  fi
done
exit $status
