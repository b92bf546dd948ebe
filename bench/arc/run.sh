#!/usr/bin/env bash
# Extraction benchmark: kavren-pkunpak against nomarch, arc and unar on large
# archives of every method a peer writes (stored, packed, squeezed, crunched,
# squashed), made by arc on tmpfs. Prints throughput (MB/s of output, best of
# REPEAT runs) and peak memory (max RSS) side by side, and whether each tool's
# output was right.
#
#   bench/arc/run.sh [build-dir]       BENCH_MB=100 REPEAT=3 by default
#
# With FUZZ_SECONDS=N it then runs every fuzz target for N seconds
# (scripts/fuzz.sh), the long run the test command has no time for.
#
# Run by hand; the test command never runs it.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../../build}" && pwd)
pkunpak=$build/bin/kavren-pkunpak
mb=${BENCH_MB:-100}
repeat=${REPEAT:-3}
[ -x "$pkunpak" ] || { echo "no $pkunpak: build first" >&2; exit 1; }
if [ ! -x /usr/bin/time ]; then
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get install -y -qq time </dev/null
fi

work=$(mktemp -d /dev/shm/kavren-arc-bench.XXXXXX 2>/dev/null || mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/src" "$work/arcs" "$work/home"
c++ -O2 -o "$work/make_input" "$here/make_input.cpp"

# method, input kind, arc command
cases=("stored random as" "packed runs a" "squeezed skewed a" "crunched text a" "squashed text aq")

extract() {  # tool archive: runs in the current directory
  case $1 in
    kavren-pkunpak) env -u KAVREN_DOS_STATE KAVREN_HOME="$work/home" "$pkunpak" "$2" >/dev/null ;;
    nomarch) nomarch "$2" >/dev/null ;;
    arc) arc x "$2" >/dev/null ;;
    unar) unar -q -o . "$2" >/dev/null 2>&1 ;;  # its sniffer refuses members over 16 MiB
  esac
}

printf '%-9s %-15s %10s %11s  %s\n' method tool "MB/s" "peak MiB" output
for entry in "${cases[@]}"; do
  read -r method kind arc_command <<<"$entry"
  input=$work/src/INPUT.DAT
  "$work/make_input" "$kind" $((mb * 1048576)) >"$input"
  archive=$work/arcs/${method^^}.ARC
  (cd "$work/src" && arc "$arc_command" "$archive" INPUT.DAT </dev/null >/dev/null)
  rm -f "$input.copy"
  cp "$input" "$work/expected"
  rm -f "$input"
  stowage=$(arc v "$archive" </dev/null | awk 'NR==3 {print $3}')
  for tool in kavren-pkunpak nomarch arc unar; do
    command -v "${tool/kavren-pkunpak/$pkunpak}" >/dev/null || { printf '%-9s %-15s %10s\n' "$method" "$tool" "missing"; continue; }
    best=0 peak=0 verdict=ok
    for ((run = 0; run < repeat; ++run)); do
      out=$work/out
      rm -rf "$out" && mkdir "$out"
      start=$(date +%s%N)
      (cd "$out" && /usr/bin/time -f %M -o "$work/rss" bash -c "$(declare -f extract); work='$work' pkunpak='$pkunpak' extract $tool '$archive'" </dev/null) || verdict="exit $?"
      end=$(date +%s%N)
      rss=$(tail -n 1 "$work/rss")
      produced=$(find "$out" -type f -iname 'input.dat' | head -n 1)
      if [ -z "$produced" ]; then
        verdict=refused
      elif ! cmp -s "$produced" "$work/expected"; then
        verdict=wrong
      fi
      rate=$(awk -v bytes=$((mb * 1048576)) -v ns=$((end - start)) 'BEGIN { printf "%.0f", bytes / (ns / 1e9) / 1e6 }')
      ((rate > best)) && best=$rate
      ((rss > peak)) && peak=$rss
    done
    [ "$verdict" = ok ] || best=-
    printf '%-9s %-15s %10s %11.1f  %s (%s)\n' "$method" "$tool" "$best" "$(awk -v k="$peak" 'BEGIN { print k / 1024 }')" "$verdict" "$stowage"
  done
done

if [ -n "${FUZZ_SECONDS:-}" ]; then
  "$here/../../scripts/fuzz.sh" "$FUZZ_SECONDS"
fi
