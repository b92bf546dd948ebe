#!/usr/bin/env bash
# kavren-dwc beside its nearest peers on one large mixed input (text from the
# system's C headers and documentation, binaries from its programs and
# libraries, a few incompressible files): packing and testing speed, archive
# size and peak memory, side by side in one run. Then the same for the text
# alone. Peers: Debian's arc (crunched = its default, squashed = "q") and
# gzip -1 over a tar of the same files. kavren-dwc packs members on as many
# threads as it has processors (up to 8); the "one core" row shows it alone.
#
#   bench/dwc/run.sh [build-dir] [megabytes]
#
# Run by hand; the test command never runs it.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
megabytes=${2:-120}
dwc=$build/bin/kavren-dwc
[ -x "$dwc" ] || { echo "build first: $dwc is missing" >&2; exit 1; }
command -v arc >/dev/null || { echo "Debian's arc is needed (apt-get install arc)" >&2; exit 1; }
if [ ! -x /usr/bin/time ]; then
  echo "installing time..."
  apt-get install -y -qq time </dev/null >/dev/null
fi

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mixed=$scratch/mixed
text=$scratch/text
mkdir -p "$mixed" "$text"

# The input: files of many sizes, named 8.3 so that every tool stores the same names.
python3 - "$mixed" "$text" "$megabytes" <<'PY'
import glob, os, random, sys
mixed, text, megabytes = sys.argv[1], sys.argv[2], int(sys.argv[3])
budget = megabytes * 1_000_000
random.seed(11)

def plain_text(path):
    try:
        with open(path, "rb") as f:
            data = f.read()
    except OSError:
        return None
    return data if data and b"\0" not in data[:4096] else None

def binaries():
    for pattern in ("/usr/bin/*", "/usr/lib/x86_64-linux-gnu/*.so*", "/usr/lib/gcc/*/*/cc1plus"):
        for path in sorted(glob.glob(pattern)):
            if os.path.isfile(path) and not os.path.islink(path):
                with open(path, "rb") as f:
                    head = f.read(4)
                if head == b"\x7fELF":
                    yield path

texts = sorted(glob.glob("/usr/include/**/*.h", recursive=True)) + sorted(glob.glob("/usr/share/common-licenses/*"))
sizes = [4_000, 16_000, 40_000, 100_000, 250_000]
made = {"text": 0, "binary": 0, "random": 0}

def write(directory, name, data):
    with open(os.path.join(directory, name), "wb") as f:
        f.write(data)

# About 40% text, 50% binaries, 10% incompressible.
pool, n = b"", 0
for path in texts:
    if made["text"] >= budget * 0.4:
        break
    data = plain_text(path)
    if data is None:
        continue
    pool += data
    size = random.choice(sizes)
    while len(pool) >= size and made["text"] < budget * 0.4:
        name = "T%05d.TXT" % n
        n += 1
        write(mixed, name, pool[:size])
        write(text, name, pool[:size])
        made["text"] += size
        pool = pool[size:]
        size = random.choice(sizes)
for n, path in enumerate(binaries()):
    if made["binary"] >= budget * 0.5:
        break
    with open(path, "rb") as f:
        data = f.read(3_000_000)
    write(mixed, "B%05d.BIN" % n, data)
    made["binary"] += len(data)
for n in range(max(1, int(budget * 0.1) // 1_000_000)):
    write(mixed, "R%05d.DAT" % n, random.randbytes(1_000_000))
    made["random"] += 1_000_000
print("input: %d files, %.1f MB (text %.1f MB, binary %.1f MB, incompressible %.1f MB)" % (
    len(os.listdir(mixed)), sum(made.values()) / 1e6, made["text"] / 1e6, made["binary"] / 1e6, made["random"] / 1e6))
PY

export KAVREN_HOME=$scratch/home
unset KAVREN_DOS_STATE COMSPEC

# timed LABEL OUTPUT-FILE INPUT-DIR COMMAND...: runs COMMAND in INPUT-DIR and
# prints one row: seconds, MB/s of input, output size and ratio, peak memory,
# and the exit status when it was not 0 (Debian's arc fails its own test on
# some large binaries).
timed() {
  local label=$1 output=$2 input=$3
  shift 3
  local input_bytes status=0
  input_bytes=$(du -sb --apparent-size "$input" | cut -f1)
  sync   # no earlier write-back charged to this command
  (cd "$input" && /usr/bin/time -f "%e %M" -o "$scratch/time" "$@" >/dev/null 2>"$scratch/err") || status=$?
  read -r seconds kilobytes < <(tail -1 "$scratch/time")
  local size=""
  [ -n "$output" ] && [ -f "$output" ] && size=$(stat -c %s "$output")
  awk -v l="$label" -v s="$seconds" -v b="$input_bytes" -v o="$size" -v k="$kilobytes" -v st="$status" 'BEGIN {
    rate = (s > 0) ? b / s / 1e6 : 0
    note = (st != 0) ? sprintf("  (exit status %d)", st) : ""
    if (o == "") printf "%-34s %8.2f %9.1f %14s %7s %9.1f%s\n", l, s, rate, "", "", k / 1024, note
    else printf "%-34s %8.2f %9.1f %14d %6.1f%% %9.1f%s\n", l, s, rate, o, 100 * o / b, k / 1024, note
  }'
}

header() {
  echo
  echo "$1"
  printf "%-34s %8s %9s %14s %7s %9s\n" "" "seconds" "MB/s in" "archive bytes" "ratio" "peak MiB"
}

run_set() {
  local name=$1 input=$2 out=$scratch/out-$1
  mkdir -p "$out"
  header "$name"
  timed "kavren-dwc a (pack)" "$out/K.DWC" "$input" "$dwc" a "$out/K.DWC" '*.*'
  rm -f "$out/K.DWC"
  timed "kavren-dwc a (pack, one core)" "$out/K.DWC" "$input" taskset -c 0 "$dwc" a "$out/K.DWC" '*.*'
  timed "kavren-dwc t (test)" "" "$input" "$dwc" t "$out/K.DWC"
  timed "arc a (crunched)" "$out/C.ARC" "$input" arc a "$out/C.ARC" $(ls "$input")
  timed "arc aq (squashed)" "$out/S.ARC" "$input" arc aq "$out/S.ARC" $(ls "$input")
  timed "arc t (test squashed)" "" "$input" arc t "$out/S.ARC"
  timed "gzip -1 (tar | gzip -1)" "$out/G.TGZ" "$input" sh -c "tar cf - . | gzip -1 > '$out/G.TGZ'"
}

run_set "mixed input" "$mixed"
run_set "text alone" "$text"
