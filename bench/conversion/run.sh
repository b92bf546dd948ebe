#!/usr/bin/env bash
# The cost of the orchestration: a whole kavren run over a generated target of
# many ARC archives, beside the sum of the archivers' own times for the same
# work (unpack, pack, test, copy) run directly from this script.
#
#   bench/conversion/run.sh [build-dir] [archive-count]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
count=${2:-200}
bin=$build/bin
for program in kavren kavren-command kavren-pkunpak kavren-dwc; do
  [ -x "$bin/$program" ] || { echo "build first: $bin/$program is missing" >&2; exit 1; }
done
command -v arc >/dev/null || { echo "Debian's arc is needed to make the archives" >&2; exit 1; }

scratch=$(mktemp -d)
trap 'chmod -R u+w "$scratch"; rm -rf "$scratch"' EXIT
source_dir=$scratch/source
mkdir -p "$source_dir"

# Mixed sizes: most archives small, some large; text and binary members.
echo "making $count archives..."
python3 - "$source_dir" "$count" <<'PY'
import os, random, subprocess, sys
target, count = sys.argv[1], int(sys.argv[2])
random.seed(7)
words = [b"archive ", b"member ", b"listing ", b"the ", b"DOS ", b"crunch\r\n", b"squash ", b"of "]
staging = os.path.join(target, "..", "staging")
os.makedirs(staging, exist_ok=True)
for n in range(count):
    names = []
    for m in range(random.randint(1, 4)):
        size = random.choice([200, 2_000, 20_000, 200_000]) if n % 10 else 1_000_000
        name = "M%d.%s" % (m, "TXT" if m % 2 == 0 else "BIN")
        with open(os.path.join(staging, name), "wb") as f:
            if m % 2 == 0:
                data = b"".join(random.choice(words) for _ in range(size // 6 + 1))[:size]
            else:
                data = bytes(random.getrandbits(8) if random.random() < 0.3 else 0 for _ in range(size))
            f.write(data)
        names.append(name)
    archive = "A%04d.ARC" % n
    subprocess.run(["arc", "aw", archive] + names, cwd=staging, check=True, stdout=subprocess.DEVNULL)
    os.rename(os.path.join(staging, archive), os.path.join(target, archive))
    for name in names:
        os.remove(os.path.join(staging, name))
PY

now() { date +%s%N; }

# The whole run.
run_target=$scratch/run-target
cp -r "$source_dir" "$run_target"
export KAVREN_HOME=$scratch/home
unset KAVREN_DOS_STATE COMSPEC
start=$(now)
printf 'B:\n' | "$bin/kavren" --drive "B:=$run_target" >"$scratch/run.log" 2>&1 || true
whole=$(( $(now) - start ))
converted=$(ls "$run_target"/*.DWC 2>/dev/null | wc -l)

# The archivers alone, on the same work, each started from this script.
direct_target=$scratch/direct-target
cp -r "$source_dir" "$direct_target"
work=$scratch/work
mkdir -p "$work"
own=0
timed() { local t0; t0=$(now); "$@" >/dev/null 2>&1 || true; own=$(( own + $(now) - t0 )); }
cd "$work"
for archive in "$direct_target"/*.ARC; do
  base=$(basename "$archive" .ARC)
  timed "$bin/kavren-pkunpak" "$archive"
  timed "$bin/kavren-dwc" -M= "$base" '*.*'
  timed "$bin/kavren-dwc" -T "$base"
  timed cp "$base.DWC" "$direct_target/"
  rm -f ./*
done

awk -v whole="$whole" -v own="$own" -v n="$count" -v ok="$converted" 'BEGIN {
  printf "%-34s %10s\n", "", "seconds"
  printf "%-34s %10.3f\n", "whole kavren run", whole / 1e9
  printf "%-34s %10.3f\n", "archivers and copy on their own", own / 1e9
  printf "%-34s %10.3f   (goal: at most 1.10)\n", "ratio", whole / own
  printf "%-34s %10.2f   (goal: at most 5 ms)\n", "fixed cost per archive, ms", (whole - own) / 1e6 / n
  printf "%-34s %6d of %d\n", "archives converted by kavren", ok, n
}'
