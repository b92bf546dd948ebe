#!/usr/bin/env bash
# The cost of a whole conversion, side by side in one run: a kavren run over a
# target of N DOS-era ARC archives (a few small members each), beside a shell
# loop doing the nearest job with Debian's arc ("arc x", "arc a", "cp" per
# archive) and beside kavren's own archivers started straight from the script
# (kavren-pkunpak, kavren-dwc -M=, kavren-dwc -T, cp). Prints milliseconds
# per archive at each N, the median of REPEAT runs, each round running every
# column once so that all meet the same machine load.
#
#   bench/conversion/run.sh [build-dir]     COUNTS="1 100 1000" REPEAT=3 BASELINE=other-build-dir SCALE=1 PIN=0 JOBS=6
#
# PIN runs the whole script, every column, under taskset -c PIN (PIN=0: all
# on one core, as one job of a loop per core would run).
# SCALE multiplies every member's size (SCALE=50: members of 10 KB to 1 MB),
# for a run where decoding and packing weigh more than starting programs.
# BASELINE adds the kavren run of another build (with its own programs and a
# DOS home of its own) as a column, for before and after side by side.
# The "batch" column is the same directory given as a DIR (kavren -q DIR:
# one job, which kavren starts as a process of its own).
#
# JOBS=N adds a second table: one directory of each count converted by a
# batch with -j 1 and with -j N (the jobs share the directory's archives),
# beside GNU parallel -j N running the loop's three commands per archive, each
# in a work directory of its own. Pin it to N cores (PIN=0-5 for JOBS=6).
#
# Run by hand; the test command never runs it.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
counts=${COUNTS:-"1 100 1000"}
repeat=${REPEAT:-1}
bin=$build/bin
baseline_bin=${BASELINE:+$(cd "$BASELINE" && pwd)/bin}
for program in kavren kavren-command kavren-pkunpak kavren-dwc; do
  [ -x "$bin/$program" ] || { echo "build first: $bin/$program is missing" >&2; exit 1; }
  [ -z "$baseline_bin" ] || [ -x "$baseline_bin/$program" ] || { echo "build first: $baseline_bin/$program is missing" >&2; exit 1; }
done
command -v arc >/dev/null || { echo "Debian's arc is needed to make the archives" >&2; exit 1; }
# Pinned, the whole script runs on those cores, and so does everything it starts.
if [ -n "${PIN:-}" ] && [ -z "${KAVREN_BENCH_PINNED:-}" ]; then
  KAVREN_BENCH_PINNED=1 exec taskset -c "$PIN" "$0" "$@"
fi

scratch=$(mktemp -d /dev/shm/kavren-conversion-bench.XXXXXX 2>/dev/null || mktemp -d)
trap 'chmod -R u+w "$scratch"; rm -rf "$scratch"' EXIT
largest=0
for count in $counts; do ((count > largest)) && largest=$count; done
source_dir=$scratch/source
mkdir -p "$source_dir"

# DOS-era archives: one to four members of 200 bytes to 20 KB (times SCALE), text and binary.
python3 - "$source_dir" "$largest" "${SCALE:-1}" <<'PY'
import os, random, subprocess, sys
target, count, scale = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
random.seed(7)
words = [b"archive ", b"member ", b"listing ", b"the ", b"DOS ", b"crunch\r\n", b"squash ", b"of ", b"BBS ", b"file "]
staging = os.path.join(target, "..", "staging")
os.makedirs(staging, exist_ok=True)
for n in range(count):
    names = []
    for m in range(random.randint(1, 4)):
        size = random.choice([200, 2_000, 8_000, 20_000]) * scale
        name = "M%d.%s" % (m, "TXT" if m % 2 == 0 else "BIN")
        with open(os.path.join(staging, name), "wb") as f:
            if m % 2 == 0:
                f.write(b"".join(random.choice(words) for _ in range(size // 6 + 1))[:size])
            else:
                f.write(bytes(random.getrandbits(8) if random.random() < 0.3 else 0 for _ in range(size)))
        names.append(name)
    archive = "A%04d.ARC" % n
    subprocess.run(["arc", "aw", archive] + names, cwd=staging, check=True, stdout=subprocess.DEVNULL)
    os.rename(os.path.join(staging, archive), os.path.join(target, archive))
    for name in names:
        os.remove(os.path.join(staging, name))
PY

now() { date +%s%N; }
export KAVREN_HOME=$scratch/home
unset KAVREN_DOS_STATE COMSPEC DWCOPT

# target_of N: a fresh directory holding the first N archives.
target_of() {
  local target=$scratch/target-$1
  rm -rf "$target" && mkdir -p "$target"
  ls "$source_dir" | head -n "$1" | while read -r name; do cp "$source_dir/$name" "$target/"; done
  echo "$target"
}

kavren_run() {  # target [bin-dir home]: ns
  local start
  start=$(now)
  printf 'B:\n' | KAVREN_HOME=${3:-$KAVREN_HOME} "${2:-$bin}/kavren" --drive "B:=$1" >"$scratch/run.log" 2>&1 || true
  echo $(($(now) - start))
}

batch_run() {  # target [bin-dir home jobs]: ns for kavren -q -j JOBS DIR
  local start
  start=$(now)
  KAVREN_HOME=${3:-$KAVREN_HOME} "${2:-$bin}/kavren" -q -j "${4:-1}" "$1" >"$scratch/run.log" 2>&1 || true
  echo $(($(now) - start))
}

parallel_loop() {  # target jobs: ns for GNU parallel running the loop's commands per archive
  local start
  start=$(now)
  # The archives come as arguments: stdin is /dev/null, for the jobs as for the loop.
  # shellcheck disable=SC2016
  parallel -j "$2" --halt never 'w=$(mktemp -d "'"$scratch"'/par.XXXXXX") && cd "$w" &&
    { arc xo {} >/dev/null; arc a {/.}.NEW ./M* >/dev/null; cp {/.}.NEW {//}/; }; cd / && rm -rf "$w"' ::: "$1"/*.ARC </dev/null
  echo $(($(now) - start))
}

median() { tr ' ' '\n' | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

arc_loop() {  # target: ns for arc x, arc a, cp per archive, as a shell does it
  local work=$scratch/arc-work start archive base
  rm -rf "$work" && mkdir -p "$work"
  start=$(now)
  for archive in "$1"/*.ARC; do
    base=$(basename "$archive" .ARC)
    # A step that fails must not leave files for the next "arc x" to ask about.
    (cd "$work" && rm -f ./* && { arc xo "$archive" >/dev/null; arc a "$base.NEW" ./M* >/dev/null; cp "$base.NEW" "$1/"; }) </dev/null
  done
  echo $(($(now) - start))
}

own_archivers() {  # target: ns for kavren's archivers started straight from here
  local work=$scratch/own-work start archive base
  rm -rf "$work" && mkdir -p "$work"
  start=$(now)
  for archive in "$1"/*.ARC; do
    base=$(basename "$archive" .ARC)
    (cd "$work" && rm -f ./* && { "$bin/kavren-pkunpak" "$archive" >/dev/null; "$bin/kavren-dwc" -M= "$base" '*.*' >/dev/null;
      "$bin/kavren-dwc" -T "$base" >/dev/null; cp "$base.DWC" "$1/"; }) </dev/null
  done
  echo $(($(now) - start))
}

echo "conversion: milliseconds per archive, median of $repeat; $(nproc) cores${PIN:+, every column on cores $PIN}, tmpfs"
if [ -n "$baseline_bin" ]; then
  printf '%9s %12s %12s %14s %14s %16s %10s %15s %12s\n' archives "kavren run" "batch" "baseline run" "arc loop" "own archivers" \
    "kavren/arc" "kavren/baseline" "converted"
else
  printf '%9s %12s %12s %14s %16s %10s %12s\n' archives "kavren run" "batch" "arc loop" "own archivers" "kavren/arc" "converted"
fi
for count in $counts; do
  wholes="" batches="" baselines="" loops="" owns=""
  for ((round = 1; round <= repeat; ++round)); do
    wholes+=" $(kavren_run "$(target_of "$count")")"
    converted=$(ls "$scratch/target-$count"/*.DWC 2>/dev/null | wc -l)
    batches+=" $(batch_run "$(target_of "$count")")"
    [ -z "$baseline_bin" ] || baselines+=" $(kavren_run "$(target_of "$count")" "$baseline_bin" "$scratch/home-baseline")"
    loops+=" $(arc_loop "$(target_of "$count")")"
    owns+=" $(own_archivers "$(target_of "$count")")"
  done
  whole=$(echo $wholes | median) batch=$(echo $batches | median) loop=$(echo $loops | median) own=$(echo $owns | median)
  if [ -n "$baseline_bin" ]; then
    base=$(echo $baselines | median)
    awk -v n="$count" -v w="$whole" -v t="$batch" -v b="$base" -v l="$loop" -v o="$own" -v c="$converted" 'BEGIN {
      printf "%9d %12.2f %12.2f %14.2f %14.2f %16.2f %10.2f %15.3f %9d/%d\n", n, w / 1e6 / n, t / 1e6 / n, b / 1e6 / n, l / 1e6 / n,
        o / 1e6 / n, w / l, w / b, c, n
    }'
  else
    awk -v n="$count" -v w="$whole" -v t="$batch" -v l="$loop" -v o="$own" -v c="$converted" 'BEGIN {
      printf "%9d %12.2f %12.2f %14.2f %16.2f %10.2f %9d/%d\n", n, w / 1e6 / n, t / 1e6 / n, l / 1e6 / n, o / 1e6 / n, w / l, c, n
    }'
  fi
done

[ -n "${JOBS:-}" ] || exit 0
command -v parallel >/dev/null || { echo "GNU parallel is needed for JOBS" >&2; exit 1; }
echo
echo "one directory, -j $JOBS: milliseconds per archive, median of $repeat${PIN:+, on cores $PIN}"
printf '%9s %12s %12s %14s %14s %12s %14s %12s\n' archives "-j 1" "-j $JOBS" "baseline -j $JOBS" "parallel -j $JOBS" "-j 1/-j $JOBS" \
  "kavren/parallel" "converted"
for count in $counts; do
  ones="" manys="" baselines="" parallels=""
  for ((round = 1; round <= repeat; ++round)); do
    ones+=" $(batch_run "$(target_of "$count")" "$bin" "$KAVREN_HOME" 1)"
    manys+=" $(batch_run "$(target_of "$count")" "$bin" "$KAVREN_HOME" "$JOBS")"
    converted=$(ls "$scratch/target-$count"/*.DWC 2>/dev/null | wc -l)
    [ -z "$baseline_bin" ] || baselines+=" $(batch_run "$(target_of "$count")" "$baseline_bin" "$scratch/home-baseline" "$JOBS")"
    parallels+=" $(parallel_loop "$(target_of "$count")" "$JOBS")"
    made=$(ls "$scratch/target-$count"/*.NEW 2>/dev/null | wc -l)
    [ "$made" -eq "$count" ] || { echo "parallel made $made of $count archives" >&2; exit 1; }
  done
  one=$(echo $ones | median) many=$(echo $manys | median) par=$(echo $parallels | median)
  base=$( [ -z "$baseline_bin" ] && echo 0 || echo $baselines | median)
  awk -v n="$count" -v o="$one" -v m="$many" -v b="$base" -v p="$par" -v c="$converted" 'BEGIN {
    printf "%9d %12.2f %12.2f %14s %14.2f %12.2f %14.2f %9d/%d\n", n, o / 1e6 / n, m / 1e6 / n, (b > 0 ? sprintf("%.2f", b / 1e6 / n) : "-"),
      p / 1e6 / n, o / m, m / p, c, n
  }'
done
