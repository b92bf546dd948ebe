#!/usr/bin/env bash
# Start-up cost of the four programs: each started ROUNDS times for --version
# with posix_spawn (spawn_time.cpp), round after round so that all meet the
# same machine load, beside two floors on the same machine: an empty
# statically linked C program and /bin/true. The same programs linked
# against the shared libraries (KAVREN_STATIC=OFF, built once into
# BUILD/startup-dynamic) run side by side, which is what decides how the
# programs are linked. Prints median, 10th and 90th percentile and the
# fastest start, in milliseconds; the goal is 0.5 ms.
#
#   bench/startup/run.sh [build-dir]        ROUNDS=2000 BASELINE=other-build-dir
#
# Run by hand; the test command never runs it.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../../build}" && pwd)
rounds=${ROUNDS:-2000}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
c++ -O2 -o "$scratch/spawn_time" "$here/spawn_time.cpp"
printf 'int main(void) { return 0; }\n' >"$scratch/empty.c"
cc -O2 -static -o "$scratch/empty-static" "$scratch/empty.c"

programs=("empty static C=$scratch/empty-static" "/bin/true=/bin/true")
for program in kavren kavren-command kavren-pkunpak kavren-dwc; do
  [ -x "$build/bin/$program" ] || { echo "build first: $build/bin/$program is missing" >&2; exit 1; }
  programs+=("$program=$build/bin/$program,--version")
done
dynamic=$build/startup-dynamic
cmake -S "$here/../.." -B "$dynamic" -DKAVREN_STATIC=OFF -DKAVREN_TESTS=OFF >/dev/null
cmake --build "$dynamic" -j 8 --target kavren kavren-command kavren-pkunpak kavren-dwc >/dev/null
for program in kavren kavren-command kavren-pkunpak kavren-dwc; do
  programs+=("dynamic $program=$dynamic/bin/$program,--version")
done
if [ -n "${BASELINE:-}" ]; then
  for program in kavren kavren-command kavren-pkunpak kavren-dwc; do
    programs+=("baseline $program=$(cd "$BASELINE" && pwd)/bin/$program,--version")
  done
fi
echo "start-up for --version, milliseconds over $rounds starts each; $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
"$scratch/spawn_time" "$rounds" "${programs[@]}"
