#!/usr/bin/env bash
# Packing benchmark: kavren-dwc -M= (default and -B) beside Debian's arc
# (crunched, its default, and squashed, "arc aq"), side by side in one run,
# on tmpfs, on two inputs made from this machine's files (make_inputs.py):
# 32 MiB of text, and a DOS-era collection of about 600 files of 5 to 300 KB.
# Each row: median seconds over REPEAT runs (hyperfine), MB/s of input,
# archive size and ratio, peak memory, and the speed against "arc aq".
# "one core" rows run under taskset -c 0 (arc is single-threaded anyway);
# the others let kavren-dwc pack on the cores it may use (up to 4 workers,
# 2 with -B, so that it stays within 8 MiB).
# Every DWC archive is then read back by kavren-dwc (-T and x, compared with
# the input byte for byte).
#
#   bench/dwc/run.sh [build-dir]          REPEAT=3 BASELINE=other-build-dir
#
# BASELINE adds the kavren-dwc of another build as rows of its own.
# Run by hand; the test command never runs it.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../../build}" && pwd)
dwc=$build/bin/kavren-dwc
baseline=${BASELINE:+$(cd "$BASELINE" && pwd)/bin/kavren-dwc}
repeat=${REPEAT:-3}
[ -x "$dwc" ] || { echo "build first: $dwc is missing" >&2; exit 1; }
for tool in arc hyperfine taskset python3; do
  command -v $tool >/dev/null || { echo "$tool is needed" >&2; exit 1; }
done
[ -x /usr/bin/time ] || { echo "/usr/bin/time is needed (apt-get install time)" >&2; exit 1; }

scratch=$(mktemp -d /dev/shm/kavren-dwc-bench.XXXXXX 2>/dev/null || mktemp -d)
trap 'rm -rf "$scratch"' EXIT
python3 "$here/make_inputs.py" "$scratch/in"
export KAVREN_HOME=$scratch/home
unset KAVREN_DOS_STATE COMSPEC DWCOPT

work=$scratch/work
out=$scratch/out
mkdir -p "$out"

# row LABEL ARCHIVE INPUT-DIR COMMAND: COMMAND runs in $work, a fresh copy of
# INPUT-DIR before every run (a move empties it), and leaves ARCHIVE in $out.
# The copy is not timed.
row() {
  local label=$1 archive=$2 input=$3 command=$4
  local bytes status=0
  bytes=$(du -sb --apparent-size "$input" | cut -f1)
  local prepare="rm -rf '$work' '$out/$archive' && cp -r '$input' '$work'"
  command="cd '$work' && $command"
  bash -c "$prepare"
  /usr/bin/time -f %M -o "$scratch/rss" bash -c "$command" >/dev/null 2>"$scratch/err" || status=$?
  local size=0
  [ -f "$out/$archive" ] && size=$(stat -c %s "$out/$archive")
  local verdict=""
  if [ "$status" -ne 0 ]; then
    verdict="exit status $status"
  elif [[ $archive == *.DWC ]]; then
    verdict=$(check_dwc "$out/$archive" "$input")
  fi
  hyperfine -r "$repeat" -p "$prepare" --export-json "$scratch/times.json" "$command" </dev/null >/dev/null 2>&1 || true
  python3 - "$scratch/times.json" "$label" "$bytes" "$size" "$(cat "$scratch/rss")" "$verdict" "${arc_seconds:-0}" <<'PY'
import json, statistics, sys
path, label, inbytes, size, rss, verdict, arcs = sys.argv[1:]
times = json.load(open(path))["results"][0]["times"]
seconds = statistics.median(times)
inbytes, size, arcs = int(inbytes), int(size), float(arcs)
speed = "%.2fx" % (arcs / seconds) if arcs > 0 else "-"
print("%-30s %8.3f %8.1f %11d %6.1f%% %8.1f %9s  %s" % (label, seconds, inbytes / seconds / 1e6, size, 100.0 * size / inbytes,
      int(rss) / 1024, speed, verdict))
open(path + ".seconds", "w").write(str(seconds))
PY
}

# check_dwc ARCHIVE INPUT-DIR: "" when kavren-dwc tests the archive clean and
# extracts every file of INPUT-DIR byte for byte, else what went wrong.
check_dwc() {
  local archive=$1 input=$2 check=$scratch/check
  rm -rf "$check" && mkdir -p "$check"
  "$dwc" t "$archive" >/dev/null 2>&1 || { echo "FAILS ITS TEST"; return; }
  (cd "$check" && "$dwc" x "$archive" >/dev/null 2>&1) || { echo "DOES NOT EXTRACT"; return; }
  diff -rq "$input" "$check" >/dev/null 2>&1 || { echo "EXTRACTS WRONG BYTES"; return; }
  echo "read back byte for byte"
}

header() {
  echo
  echo "$1 ($(du -sb --apparent-size "$2" | cut -f1) bytes in $(ls "$2" | wc -l) files)"
  printf "%-30s %8s %8s %11s %7s %8s %9s\n" "" "seconds" "MB/s" "archive" "ratio" "peak MiB" "vs arc aq"
}

run_set() {
  local name=$1 input=$2
  header "$name" "$input"
  arc_seconds=0
  row "arc a (crunched)" C.ARC "$input" "arc a $out/C.ARC * </dev/null"
  row "arc aq (squashed)" S.ARC "$input" "arc aq $out/S.ARC * </dev/null"
  arc_seconds=$(cat "$scratch/times.json.seconds")
  row "kavren-dwc -M=, one core" K.DWC "$input" "taskset -c 0 $dwc -M= $out/K.DWC '*.*'"
  row "kavren-dwc -M= -B, one core" B.DWC "$input" "taskset -c 0 $dwc -M= -B $out/B.DWC '*.*'"
  row "kavren-dwc -M=, all cores" K.DWC "$input" "$dwc -M= $out/K.DWC '*.*'"
  row "kavren-dwc -M= -B, all cores" B.DWC "$input" "$dwc -M= -B $out/B.DWC '*.*'"
  if [ -n "$baseline" ]; then
    row "baseline -M=, one core" O.DWC "$input" "taskset -c 0 $baseline -M= $out/O.DWC '*.*'"
    row "baseline -M= -B, one core" O.DWC "$input" "taskset -c 0 $baseline -M= -B $out/O.DWC '*.*'"
    row "baseline -M=, all cores" O.DWC "$input" "$baseline -M= $out/O.DWC '*.*'"
  fi
  local standard best
  standard=$(stat -c %s "$out/K.DWC") best=$(stat -c %s "$out/B.DWC")
  awk -v s="$standard" -v b="$best" 'BEGIN { printf "-B is %.2f%% smaller than the default (%d bytes less)\n", 100 * (s - b) / s, s - b }'
}

echo "packing: kavren-dwc against Debian's arc; $(nproc) cores, medians of $repeat runs, tmpfs"
run_set "32 MiB text" "$scratch/in/TEXT"
run_set "DOS-era collection" "$scratch/in/DOS"
# One DOS-era file, the cost of a whole call: starting the program, its DOS
# layer, one archive made and the file moved into it, as a conversion pays it
# per archive.
one=$scratch/one
mkdir -p "$one"
head -c 16384 "$(ls -S "$scratch/in/TEXT"/* | head -n 1)" >"$one/F.TXT"
echo
echo "one 16 KB file into a new archive, milliseconds a call (mean of 300 runs, hyperfine)"
calls=(-n "kavren-dwc -M=" "$dwc -M= K.DWC F.TXT" -n "arc a" "arc a K.ARC F.TXT" -n "arc m" "arc m K.ARC F.TXT")
[ -n "$baseline" ] && calls+=(-n "baseline -M=" "$baseline -M= K.DWC F.TXT")
(cd "$work" && hyperfine -N -i -w 20 -r 300 -p "sh -c 'rm -f $work/* && cp $one/F.TXT $work/'" --export-json "$scratch/one.json" \
   "${calls[@]}" </dev/null >/dev/null 2>&1)
python3 - "$scratch/one.json" <<'PY'
import json, sys
results = json.load(open(sys.argv[1]))["results"]
for result in results:
    print("  %-24s %6.2f ms" % (result["command"], result["mean"] * 1e3))
print("  kavren-dwc -M= / arc a: %.2f" % (results[0]["mean"] / results[1]["mean"]))
PY

echo
echo "Peers that read DWC: none on this machine (unar and lsar do not know the format);"
echo "tests/archive/dwc/vector_test.cpp holds archives a third-party DWC reader decoded."
