#!/usr/bin/env bash
# Extraction benchmark: kavren-pkunpak against nomarch, arc and unar, side by
# side in one run, on archives that Debian's arc makes on tmpfs for every
# method it writes (stored, packed, squeezed, crunched, squashed), and on
# archives of ARC 4's old crunch (method 7) and PAK's distilled (method 11),
# which no tool here writes, that the project's test encoders make
# (tests/arc_fixture_writer in the build), in every
# member size class: many small members, as on DOS-era disks, up to one large
# one. Prints the median throughput (MB/s of output over REPEAT runs, by
# hyperfine), kavren's ratio to the fastest peer that extracted everything
# correctly, and kavren's peak memory (max RSS). A tool whose output was not
# byte for byte right shows "wrong" or "refused" instead of a figure, one
# that crashed every time "crashed".
#
# Only runs that ended with status 0 are timed: unar crashes in many runs on
# archives of several crunched members, and its quick crashes used to make
# the median. A tool that crashed in some runs gets up to three tries at the
# check and a figure with "!": the median of its successful runs.
#
#   bench/arc/run.sh [build-dir]
#   CLASSES="10K:300 100K:100 1M:20 100M:1"   size:members per archive
#   METHODS="stored ... oldcrunch"              the rows to run (default all)
#   REPEAT=5                                    timed runs per tool
#   BASELINE=other-build-dir                    adds that kavren-pkunpak as a column
#
# With FUZZ_SECONDS=N it then runs every fuzz target for N seconds
# (scripts/fuzz.sh), the long run the test command has no time for.
#
# Run by hand; the test command never runs it.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../../build}" && pwd)
pkunpak=$build/bin/kavren-pkunpak
classes=${CLASSES:-"10K:300 100K:100 1M:20 100M:1"}
repeat=${REPEAT:-5}
methods=${METHODS:-}
baseline=${BASELINE:+$(cd "$BASELINE" && pwd)/bin/kavren-pkunpak}
fixture_writer=$build/tests/arc_fixture_writer
[ -x "$pkunpak" ] || { echo "no $pkunpak: build first" >&2; exit 1; }
for tool in arc hyperfine; do
  command -v $tool >/dev/null || { echo "$tool is needed (apt-get install $tool)" >&2; exit 1; }
done
if [ ! -x /usr/bin/time ]; then
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get install -y -qq time </dev/null
fi

work=$(mktemp -d /dev/shm/kavren-arc-bench.XXXXXX 2>/dev/null || mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/arcs" "$work/home" "$work/out"
c++ -O2 -o "$work/make_input" "$here/make_input.cpp"
export KAVREN_HOME=$work/home
unset KAVREN_DOS_STATE

bytes_of() {  # 10K, 1M -> bytes
  local n=${1%[KM]}
  case $1 in *K) echo $((n * 1024)) ;; *M) echo $((n * 1048576)) ;; *) echo "$n" ;; esac
}

# The command line of a tool extracting $archive into the current directory.
tool_command() {
  case $1 in
    kavren) echo "$pkunpak $2" ;;
    baseline) echo "$baseline $2" ;;
    nomarch) echo "nomarch $2" ;;
    arc) echo "arc xo $2" ;;  # o: never a question that an empty stdin would make it repeat forever
    unar) echo "unar -q -D -o . $2" ;;  # its sniffer refuses members over 16 MiB
  esac
}

# verify TOOL EXPECTED-DIR: "ok", "refused" (files missing) or "wrong" for
# what the last run left in $work/out.
verify() {
  local expected=$2 verdict=ok file produced
  for file in "$expected"/*; do
    produced=$(find "$work/out" -type f -iname "$(basename "$file")" | head -n 1)
    if [ -z "$produced" ]; then verdict=refused; break; fi
    cmp -s "$produced" "$file" || { verdict=wrong; break; }
  done
  echo $verdict
}

clean_out() { find "$work/out" -mindepth 1 -delete; }

some_failed=
tools=(kavren)
[ -n "$baseline" ] && tools+=(baseline)
for peer in nomarch arc unar; do command -v $peer >/dev/null && tools+=($peer); done

echo "extraction, MB/s of output (median of $repeat runs); $(nproc) cores, tmpfs"
printf '%-9s %-6s %7s' method size members
for tool in "${tools[@]}"; do printf ' %9s' "$tool"; done
printf ' %11s %9s  %s\n' "kavren/best" "peak MiB" "methods arc chose"

# method, input kind, arc command (or test-encoder:METHOD)
cases=("stored random as" "packed runs a" "squeezed skewed a" "crunched text a" "squashed text aq" "oldcrunch text test-encoder:7"
       "distilled text test-encoder:11")
for entry in "${cases[@]}"; do
  read -r method kind arc_command <<<"$entry"
  [ -z "$methods" ] || [[ " $methods " == *" $method "* ]] || continue
  if [[ $arc_command == test-encoder:* && ! -x $fixture_writer ]]; then
    echo "$method: skipped, no $fixture_writer (the tests are not built)"
    continue
  fi
  for class in $classes; do
    size=${class%%:*} members=${class##*:}
    member_bytes=$(bytes_of "$size")
    src=$work/src
    rm -rf "$src" && mkdir -p "$src"
    for ((i = 1; i <= members; ++i)); do
      "$work/make_input" "$kind" "$member_bytes" "$i" >"$src/$(printf 'M%05d.DAT' "$i")"
    done
    archive=$work/arcs/${method^^}.ARC
    rm -f "$archive"
    case $arc_command in
      test-encoder:*) (cd "$src" && "$fixture_writer" archive "${arc_command#test-encoder:}" "$archive" ./*) ;;
      *) (cd "$src" && arc "$arc_command" "$archive" ./* </dev/null >/dev/null) ;;
    esac
    case $arc_command in
      test-encoder:*) chosen="method ${arc_command#test-encoder:} $members (test encoder)" ;;  # arc lists no method above 9
      *) chosen=$(arc v "$archive" </dev/null | awk 'NR > 2 && $1 !~ /^=+$/ && $1 != "Total" {print ($3 == "--" ? "Stored" : $3)}' | sort | uniq -c | awk '{printf "%s%s %d", sep, $2, $1; sep=", "}') ;;
    esac
    total=$((member_bytes * members))
    printf '%-9s %-6s %7d' "$method" "$size" "$members"
    best_peer=0 kavren_rate=0 peak=-
    for tool in "${tools[@]}"; do
      command=$(tool_command "$tool" "$archive")
      clean_out
      for attempt in 1 2 3; do
        clean_out
        status=0
        (cd "$work/out" && /usr/bin/time -f %M -o "$work/rss" $command </dev/null >/dev/null 2>&1) || status=$?
        verdict=$(verify "$tool" "$src")
        ((status >= 128)) || break  # only a crash earns another try
        [ "$verdict" = ok ] && break
        verdict=crashed
      done
      if [ "$verdict" != ok ]; then
        printf ' %9s' "$verdict"
        continue
      fi
      [ "$tool" = kavren ] && peak=$(tail -n 1 "$work/rss" | awk '{printf "%.1f", $1 / 1024}')
      (cd "$work/out" && hyperfine -N -i -r "$repeat" -p "find $work/out -mindepth 1 -delete" \
         --export-json "$work/times.json" "$command" </dev/null >/dev/null 2>&1)
      read -r rate failed < <(python3 -c "
import json, statistics, sys
result = json.load(open(sys.argv[1]))['results'][0]
good = [t for t, code in zip(result['times'], result['exit_codes']) if code == 0]
failed = len(result['times']) - len(good)
print('%.0f %d' % (int(sys.argv[2]) / statistics.median(good) / 1e6 if good else 0, failed))" "$work/times.json" "$total")
      if ((rate == 0)); then
        printf ' %9s' crashed
        continue
      fi
      ((failed > 0)) && some_failed=1
      printf ' %9s' "$rate$( ((failed > 0)) && echo '!')"
      case $tool in
        kavren) kavren_rate=$rate ;;
        baseline) ;;
        *) ((rate > best_peer)) && best_peer=$rate ;;
      esac
    done
    ratio=$(awk -v k="$kavren_rate" -v p="$best_peer" 'BEGIN { if (p > 0 && k > 0) printf "%.2f", k / p; else print "-" }')
    printf ' %11s %9s  %s\n' "$ratio" "$peak" "$chosen"
  done
done

if [ -n "$some_failed" ]; then
  echo "!: the tool failed in some timed runs; the figure is the median of the runs that succeeded"
fi

# One small member, the cost of a whole call: starting the program, its DOS
# layer and one file made, as a conversion pays it per archive.
one=$work/one
rm -rf "$one" && mkdir -p "$one/src" "$one/out"
"$work/make_input" text 10240 1 >"$one/src/M00001.TXT"
(cd "$one/src" && arc a "$one/ONE.ARC" ./M00001.TXT </dev/null >/dev/null)
echo
echo "one 10 KB member ($(arc v "$one/ONE.ARC" </dev/null | awk 'NR == 3 {print $3}')), milliseconds a call (mean of 300 runs, hyperfine)"
calls=(-n kavren-pkunpak "$pkunpak $one/ONE.ARC" -n "arc x" "arc xo $one/ONE.ARC")
[ -n "$baseline" ] && calls+=(-n "baseline kavren-pkunpak" "$baseline $one/ONE.ARC")
(cd "$one/out" && hyperfine -N -i -w 20 -r 300 -p "rm -f $one/out/M00001.TXT" --export-json "$work/one.json" "${calls[@]}" \
   </dev/null >/dev/null 2>&1)
python3 - "$work/one.json" <<'PY'
import json, sys
results = json.load(open(sys.argv[1]))["results"]
for result in results:
    print("  %-24s %6.2f ms" % (result["command"], result["mean"] * 1e3))
print("  kavren-pkunpak / arc x: %.2f" % (results[0]["mean"] / results[1]["mean"]))
PY

if [ -n "${FUZZ_SECONDS:-}" ]; then
  "$here/../../scripts/fuzz.sh" "$FUZZ_SECONDS"
fi
