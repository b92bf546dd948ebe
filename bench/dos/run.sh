#!/usr/bin/env bash
# The DOS layer's cost per name: kavren-pkunpak extracts one ARC of many small
# members into an empty directory, under strace -c, and the system calls that
# resolving names costs (directory reads, stats, opens) are counted per
# member; then the wall time of the same extraction. Given a second build
# directory, both run side by side (say, main's build and this one's).
#
#   bench/dos/run.sh [build-dir [other-build-dir]] [member-count]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
builds=()
count=300
for argument in "$@"; do
  if [[ $argument =~ ^[0-9]+$ ]]; then count=$argument; else builds+=("$(cd "$argument" && pwd)"); fi
done
((${#builds[@]})) || builds=("$root/build")
for build in "${builds[@]}"; do
  [ -x "$build/bin/kavren-pkunpak" ] || { echo "build first: $build/bin/kavren-pkunpak is missing" >&2; exit 1; }
done
for tool in arc strace; do
  command -v "$tool" >/dev/null || { echo "Debian's $tool is needed" >&2; exit 1; }
done

scratch=$(mktemp -d /dev/shm/kavren-dos-bench.XXXXXX 2>/dev/null || mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/members"
for ((i = 1; i <= count; ++i)); do
  head -c 7680 /dev/urandom | base64 -w 76 | head -c 10240 >"$scratch/members/$(printf 'F%05d.TXT' "$i")"
done
(cd "$scratch/members" && arc a "$scratch/members.arc" ./*.TXT >/dev/null 2>&1)

# Extracts the archive once into a fresh directory and DOS home; extra
# arguments go before the program (strace).
extract() {
  local build=$1 run
  shift
  run=$(mktemp -d "$scratch/run.XXXXXX")
  mkdir -p "$run/out"
  (cd "$run/out" && env -u KAVREN_DOS_STATE KAVREN_HOME="$run/home" KAVREN_PROGRAM_DIR="$build/bin" \
     "$@" "$build/bin/kavren-pkunpak" "$scratch/members.arc" >/dev/null)
  rm -rf "$run"
}

printf '%-40s %12s %12s %12s %10s\n' "build ($count members of 10 KB)" "getdents64" "stat calls" "openat" "ms (best)"
for build in "${builds[@]}"; do
  trace=$scratch/trace.txt
  extract "$build" strace -f -c -o "$trace"
  calls() { awk -v name="$1" '$NF == name {print $4}' "$trace" | head -1; }
  stats=$(awk '$NF ~ /^(newfstatat|stat|lstat|fstat|statx)$/ {sum += $4} END {print sum + 0}' "$trace")
  best=
  for _ in 1 2 3 4 5; do
    start=$(date +%s%N)
    extract "$build"
    elapsed=$((($(date +%s%N) - start) / 1000000))
    [ -z "$best" ] || ((elapsed < best)) || continue
    best=$elapsed
  done
  printf '%-40s %12s %12s %12s %10s\n' "$build" "$(calls getdents64)" "$stats" "$(calls openat)" "$best"
done
