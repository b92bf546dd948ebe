#!/usr/bin/env bash
# The FAT library beside mtools: one file copied into a fresh image and back
# out, for a 1.44 MB FAT12 diskette and a 64 MiB FAT16 image, at two file
# sizes each, so that peak memory shows whether it grows with the file.
# Prints seconds, MB/s and peak memory (max RSS) side by side in one run, and
# checks that every copy came out byte for byte and the image fsck-clean.
#
#   bench/fat/run.sh [build-dir]     (configured with -DKAVREN_BENCH=ON)
#
# Run by hand; the test command never runs it.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
copy=$build/bench/fat_copy
[ -x "$copy" ] || { echo "no $copy: configure with -DKAVREN_BENCH=ON and build" >&2; exit 1; }
PATH=$PATH:/usr/sbin:/sbin
for tool in mkfs.fat fsck.fat mcopy mmd /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "$tool is needed (dosfstools, mtools, time)" >&2; exit 1; }
done
export MTOOLS_SKIP_CHECK=1 TZ=UTC

work=$(mktemp -d /dev/shm/kavren-fat-bench.XXXXXX 2>/dev/null || mktemp -d)
trap 'rm -rf "$work"' EXIT

repeat=${REPEAT:-5}

# timed LABEL BYTES SETUP COMMAND...: one row of seconds (best of $repeat
# runs, each after SETUP), MB/s of the file, peak MiB. The work directory is
# on tmpfs, so the figures are the programs' own, not the disk's.
timed() {
  local label=$1 bytes=$2 setup=$3 best="" kilobytes=0
  shift 3
  for _ in $(seq "$repeat"); do
    $setup
    local start end
    start=$(date +%s.%N)
    /usr/bin/time -f "%M" -o "$work/time" "$@" >/dev/null 2>"$work/err" || { cat "$work/err" >&2; exit 1; }
    end=$(date +%s.%N)
    best=$(awk -v s="$start" -v e="$end" -v b="$best" 'BEGIN { d = e - s; print (b == "" || d < b) ? d : b }')
    kilobytes=$(tail -1 "$work/time")
  done
  awk -v l="$label" -v s="$best" -v b="$bytes" -v k="$kilobytes" \
    'BEGIN { printf "%-28s %8.3f %9.1f %9.1f\n", l, s, (s > 0 ? b / s / 1e6 : 0), k / 1024 }'
}

clean() {
  fsck.fat -n "$1" >"$work/fsck" 2>&1 || { echo "fsck.fat: $1 not clean" >&2; cat "$work/fsck" >&2; exit 1; }
}

fresh_image() {  # a new image with an empty SUB, as every "put" starts from
  rm -f "$work/disk.img"
  # shellcheck disable=SC2086
  mkfs.fat -C $image_options "$work/disk.img" "$image_kilobytes" >/dev/null
  mmd -i "$work/disk.img" ::/SUB
}
no_setup() { :; }

run() {  # label image-kilobytes mkfs-options file-kilobytes
  local label=$1 bytes=$(($4 * 1000))
  image_kilobytes=$2 image_options=$3
  head -c "$bytes" /dev/urandom >"$work/in.bin"
  echo
  echo "$label, a file of $4 KB"
  printf "%-28s %8s %9s %9s\n" "" "seconds" "MB/s" "peak MiB"
  timed "library put" "$bytes" fresh_image "$copy" put "$work/disk.img" "$work/in.bin" 'SUB\FILE.BIN'
  clean "$work/disk.img"
  timed "library get" "$bytes" no_setup "$copy" get "$work/disk.img" 'SUB\FILE.BIN' "$work/out.bin"
  cmp -s "$work/in.bin" "$work/out.bin" || { echo "library: the copy differs" >&2; exit 1; }
  timed "mcopy put" "$bytes" fresh_image mcopy -i "$work/disk.img" "$work/in.bin" ::/SUB/FILE.BIN
  clean "$work/disk.img"
  timed "mcopy get" "$bytes" no_setup mcopy -o -n -i "$work/disk.img" ::/SUB/FILE.BIN "$work/out.bin"
  cmp -s "$work/in.bin" "$work/out.bin" || { echo "mcopy: the copy differs" >&2; exit 1; }
}

run "1.44 MB FAT12" 1440 "" 300
run "1.44 MB FAT12" 1440 "" 1400
run "64 MiB FAT16" 65536 "-F 16 -s 4" 4000
run "64 MiB FAT16" 65536 "-F 16 -s 4" 60000
