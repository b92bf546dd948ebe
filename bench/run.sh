#!/usr/bin/env bash
# Every benchmark in one run, side by side with the peers on this machine:
# extraction by method and member size (arc/run.sh), packing with and without
# -B (dwc/run.sh), start-up of the four programs (startup/run.sh) and whole
# conversions of 1, 100 and 1000 archives (conversion/run.sh). About five
# minutes on an idle 2-core machine; each script's header says what it does.
#
#   bench/run.sh [build-dir]       BASELINE=other-build-dir adds its programs as columns
#
# Run by hand; the test command never runs it.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build}" && pwd)
echo "kavren benchmarks, $(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) cores ($(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | xargs))"
echo
REPEAT=${REPEAT:-3} "$here/arc/run.sh" "$build"
echo
REPEAT=${REPEAT:-3} "$here/dwc/run.sh" "$build"
echo
"$here/startup/run.sh" "$build"
echo
"$here/conversion/run.sh" "$build"
