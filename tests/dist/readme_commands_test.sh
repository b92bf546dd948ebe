#!/usr/bin/env bash
# Every command the README shows, run as it is written there (each is looked
# up in README.md word for word first), by a user whose home is a scratch
# folder and whose PATH holds the built programs, in a folder where `build`
# is this build. Where a command needs what no test machine has, the nearest
# faithful form runs, and says so beside it:
#  - /home/ann/bbs is the scratch user's ~/bbs, typed as its DOS path;
#  - /media/cdrom is ~/cdrom with no write permission, which kavren honours as
#    a read-only medium;
#  - --sshlogin 8/alpha,8/beta is 8/: (this machine) and /srv/archives is ~/archives;
#  - /media/floppy is left as it is: with no floppy there, the run says so;
#  - the build (cmake -S . -B build ...), scripts/test.sh and the package
#    (cpack, apt install) are what runs this test, and the DebianPackage
#    tests; refresh_man_pages would rewrite the sources (ManPages tests them);
#    scripts/fuzz.sh runs in scripts/test.sh, and the benchmarks (bench/) are
#    run by hand: they take minutes.
# Skipped (status 77) without Debian's arc, GNU parallel, mtools or dosfstools.
#
#   readme_commands_test.sh README BUILD_DIRECTORY
set -uo pipefail
readme=$(realpath "$1")
build=$(realpath "$2")
for tool in arc parallel mdir mkfs.fat fsck.fat; do
    PATH=$PATH:/usr/sbin:/sbin command -v "$tool" >/dev/null || { echo "$tool is not installed"; exit 77; }
done
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

passed=0
failed=0
pass() { ((passed++)); }
fail() {
    ((failed++))
    echo "FAIL: $1"
    [[ -f $scratch/out ]] && sed 's/^/  /' "$scratch/out" | tail -n 30
}
# readme COMMAND [AS_RUN]: COMMAND must stand in the README as written; AS_RUN
# (by default COMMAND itself) runs in the current folder under bash, its
# standard input that of this function, its output in $scratch/out.
readme() {
    local command=$1 as_run=${2:-$1}
    if ! grep -qF -- "$command" "$readme"; then
        fail "the README no longer shows: $command"
        return 1
    fi
    bash -c "$as_run" >"$scratch/out" 2>&1
}
expect() {  # expect NAME TEST...
    local name=$1
    shift
    if "$@"; then pass; else fail "$name"; fi
}
dwc_holds() { "$build/bin/kavren-dwc" -T "$1" >/dev/null 2>&1; }
arc_of() {  # arc_of DIRECTORY NAME FILE...: NAME.ARC of the files, made by Debian's arc
    local directory=$1 name=$2
    shift 2
    mkdir -p "$directory" "$scratch/pack"
    local file
    for file in "$@"; do seq 1 $((RANDOM % 500 + 50)) >"$scratch/pack/$file"; done
    (cd "$scratch/pack" && arc a "$directory/$name.ARC" "$@" >/dev/null && rm -f "$@")
}

# The user: a home of their own, the programs on the PATH, `build` beside them.
export HOME=$scratch/ann
mkdir -p "$HOME" "$scratch/src"
ln -s "$build" "$scratch/src/build"
export PATH=$build/bin:/usr/bin:/bin:/usr/sbin:/sbin
unset KAVREN_HOME KAVREN_DOS_STATE KAVREN_PROGRAM_DIR XDG_DATA_HOME COMSPEC DWCOPT
export PARALLEL_HOME=$scratch/parallel
cd "$scratch/src" || exit 1

# A worked example: Ann's ~/bbs, typed at the prompt as its DOS path.
arc_of "$HOME/bbs" GAMES GAME.EXE README.TXT
arc_of "$HOME/bbs" utils TOOL.DOC
echo "not an archive" >"$HOME/bbs/readme.txt"
bbs_dos=$(cd "$HOME/bbs" && "$build/bin/kavren-command" /C CD 2>/dev/null | tr -d '\r')
readme "build/bin/kavren" "build/bin/kavren <<<'$bbs_dos'"
expect "the worked example converts ~/bbs" grep -qF "Processing complete for \`$bbs_dos' Subdirectory or Diskette!" "$scratch/out"
expect "and leaves GAMES.DWC beside GAMES.ARC" dwc_holds "$HOME/bbs/GAMES.DWC"
readme "build/bin/kavren-dwc l /home/ann/bbs/GAMES.DWC" "build/bin/kavren-dwc l ~/bbs/GAMES.DWC"
expect "kavren-dwc l lists GAMES.DWC" grep -q "README.TXT" "$scratch/out"

# Whole collections: a drive A: of the user's, and a folder DOS cannot name.
arc_of "$HOME/floppy" DISK NOTES.TXT
mkdir -p "$HOME/.local/share/kavren/dosdevices"
ln -s "$HOME/floppy" "$HOME/.local/share/kavren/dosdevices/a:"
arc_of "$scratch/src/My Old Archives" OLD OLD.TXT
rm -f "$HOME/bbs"/*.DWC
readme "kavren ~/bbs 'My Old Archives' A:"
expect "three directories converted" grep -q "4 archive(s) converted, 0 NOT converted, 0 skipped, in 3 directories" "$scratch/out"
expect "the folder DOS cannot name" dwc_holds "$scratch/src/My Old Archives/OLD.DWC"
expect "a line per archive by its host path" grep -qE "^$HOME/bbs/GAMES.ARC -> GAMES.DWC: 2 member\(s\), [0-9]+ -> [0-9]+ bytes \([0-9]+%\), [0-9]+\.[0-9]{2} s" "$scratch/out"
expect "a folder named as it was given" grep -qE "^My Old Archives/OLD.ARC -> OLD.DWC: 1 member\(s\), " "$scratch/out"
expect "drive A: named by its host folder" grep -qE "^$HOME/floppy/DISK.ARC -> DISK.DWC: " "$scratch/out"
expect "the bytes summed up" grep -qE "^[0-9]+ bytes of ARC became [0-9]+ bytes of DWC \([0-9]+%\); [0-9]+ DWC\(s\) larger than their ARC$" "$scratch/out"

# What -r names instead of converting: a dot archive, a link to a folder
# with archives, a truncated ARC, a file of the user's in the way.
# (utils as the README's listing spells it)
mv "$HOME/bbs/utils.ARC" "$HOME/bbs/utils.arc" && rm -f "$HOME/bbs/utils.DWC"
cp "$HOME/bbs/utils.arc" "$HOME/bbs/.backup.arc"
head -c 100 "$HOME/bbs/GAMES.ARC" >"$HOME/bbs/broken.arc"
rm -f "$HOME/bbs/GAMES.DWC"
echo "my notes" >"$HOME/bbs/utils.dwc"
arc_of "$HOME/bbs/1991/old" NEWS NOTES.TXT
ln -s "$HOME/floppy" "$HOME/bbs/floppy"
(cd "$HOME" && readme "kavren -r --skip-existing bbs")
tree_status=$?
expect "what -r passes over makes the status 1" test "$tree_status" -eq 1
for line in "kavren: bbs/.backup.arc: NOT converted - a hidden file (its name begins with a dot), which DOS does not list" \
    "kavren: bbs/floppy: NOT converted - a symbolic link to a directory, not followed; what it leads to holds 1 ARC archive(s)" \
    "kavren: bbs/broken.arc: NOT converted - truncated" \
    "kavren: bbs/utils.arc: NOT converted - utils.dwc is in the way, and was left as it is" \
    "2 archive(s) converted, 4 NOT converted, 0 skipped, in 2 directories" "NOT converted:" "  bbs/broken.arc: truncated"; do
    expect "-r says: $line" grep -qF -- "$line" "$scratch/out"
done
expect "-r converts below" grep -qE "^bbs/1991/old/NEWS.ARC -> NEWS.DWC: 1 member\(s\), " "$scratch/out"
expect "the user's file in the way is left" test "$(cat "$HOME/bbs/utils.dwc")" = "my notes"
rm -rf "$HOME/bbs/1991" "$HOME/bbs/floppy" "$HOME/bbs/.backup.arc" "$HOME/bbs/broken.arc" "$HOME/bbs/utils.dwc"

# Writing the DWCs elsewhere: a collection that takes no writes.
arc_of "$HOME/cdrom" GAMES GAME.EXE README.TXT
arc_of "$HOME/cdrom/1991/old" NEWS NOTES.TXT
mv "$HOME/cdrom/1991/old/NEWS.ARC" "$HOME/cdrom/1991/old/My Stuff.arc"
chmod -R a-w "$HOME/cdrom"
(cd "$HOME" && readme "kavren -r -o dwcs /media/cdrom" "kavren -r -o dwcs ~/cdrom")
expect "-o mirrors the tree under dwcs" dwc_holds "$HOME/dwcs/cdrom/1991/old/My Stuff.dwc"
expect "-o converts the top too" dwc_holds "$HOME/dwcs/cdrom/GAMES.DWC"
expect "-o names each DWC by its path" grep -qE "/cdrom/1991/old/My Stuff.arc -> dwcs/cdrom/1991/old/My Stuff.dwc: 1 member\(s\), " "$scratch/out"
expect "-o leaves the collection as it was" test -z "$(find "$HOME/cdrom" -iname '*.dwc')"
chmod -R u+w "$HOME/cdrom"

# Results for scripts: JSON Lines, read by Python's json module.
mkdir -p "$scratch/json/bbs"
cp "$HOME/bbs/GAMES.ARC" "$scratch/json/bbs/"
head -c 100 "$HOME/bbs/GAMES.ARC" >"$scratch/json/bbs/broken.arc"
(cd "$scratch/json" && readme "kavren --json bbs" "kavren --json bbs 2>/dev/null")
json_reads() { python3 -c 'import json, sys; [json.loads(l) for l in sys.stdin]' <"$scratch/out"; }
expect "--json gives JSON Lines" json_reads
expect "--json names the archive" grep -qF '{"type":"archive","arc_path":"bbs/GAMES.ARC","dwc_path":"bbs/GAMES.DWC","status":"converted"' "$scratch/out"
expect "--json names what was not converted" grep -qF '"arc_path":"bbs/broken.arc","dwc_path":null,"status":"not_converted","reason":"truncated"' "$scratch/out"
expect "--json ends with the summary" grep -qF '{"type":"summary","dry_run":false,"interrupted":false,"converted":1,"not_converted":1,' "$scratch/out"
(cd "$scratch/json" && readme "kavren -r --json bbs | python3 -c 'import json, sys; print([o[\"arc_path\"] for o in map(json.loads, sys.stdin) if o[\"type\"] == \"archive\"])'" \
    "kavren -r --json bbs 2>/dev/null | python3 -c 'import json, sys; print([o[\"arc_path\"] for o in map(json.loads, sys.stdin) if o[\"type\"] == \"archive\"])'")
expect "the README's Python line reads the paths" grep -qF "['bbs/broken.arc', 'bbs/GAMES.ARC']" "$scratch/out"

# Big collections: a tree with archives below its top-level directories.
for top in 1990 1991 1992 1993 1994; do
    arc_of "$HOME/archives/$top" "TOP$top" A.TXT
    arc_of "$HOME/archives/$top/sub" "SUB$top" B.TXT
    arc_of "$HOME/archives/$top/sub/deeper" "DEEP$top" C.TXT
done
all_converted() {
    local arc
    while IFS= read -r arc; do
        dwc_holds "${arc%.ARC}.DWC" || { echo "not converted: $arc"; return 1; }
    done < <(find "$HOME/archives" -name '*.ARC')
}
drop_dwcs() { find "$HOME/archives" -name '*.DWC' -delete; }
readme "kavren -r -j 4 --skip-existing --log convert.log ~/archives"
expect "kavren -r -j 4 converts the whole tree" all_converted
expect "and logs it" test -s convert.log
drop_dwcs
readme "parallel --jobs 4 'KAVREN_HOME=\$HOME/kavren-homes/{%} kavren -r --skip-existing --log \$HOME/kavren-homes/{%}.log {}' ::: ~/archives/*/"
expect "GNU parallel with -r converts the whole tree" all_converted
expect "one log per job slot" test -s "$HOME/kavren-homes/1.log"
drop_dwcs
readme "parallel --sshlogin 8/alpha,8/beta --jobs 8 'KAVREN_HOME=~/kavren-homes/{%} kavren -r --skip-existing {}' ::: /srv/archives/*/" \
    "parallel --sshlogin 8/: --jobs 8 'KAVREN_HOME=~/kavren-homes/{%} kavren -r --skip-existing {}' ::: ~/archives/*/"
expect "the recipe for other machines, on this one" all_converted

# Diskette images, made by mkfs.fat and filled by mtools.
mkdir -p disks
for disk in disk1 disk2; do
    mkfs.fat -C -n "BBS 1990" "disks/$disk.img" 360 >/dev/null
    arc_of "$scratch/img-$disk" "LICENSES" APACHE.TXT GPL.TXT
    mcopy -i "disks/$disk.img" "$scratch/img-$disk/LICENSES.ARC" ::/
done
readme "kavren disks/*.img"
expect "both images converted" grep -q "2 archive(s) converted, 0 NOT converted, 0 skipped, in 2 directories" "$scratch/out"
expect "each archive by its image" grep -qE "^disks/disk1.img::LICENSES.ARC -> LICENSES.DWC: 2 member\(s\), " "$scratch/out"
readme "mdir -i disks/disk1.img ::/"
expect "mdir shows the new DWC in the image" grep -q "LICENSES DWC" "$scratch/out"
readme "fsck.fat -n disks/disk1.img"
expect "fsck.fat finds the image clean" test "$(tail -n 1 "$scratch/out" | grep -c 'files')" -eq 1
mcopy -i disks/disk2.img "$scratch/img-disk2/LICENSES.ARC" ::/AGAIN.ARC
(cd disks && readme "kavren --drive A:=disk1.img" "kavren --drive A:=disk1.img <<<A:" && cp "$scratch/out" "$scratch/out.typed")
expect "a typed run on an image drive" grep -q "Processing complete for \`A:'" "$scratch/out.typed"
mkdir -p "$HOME/disks" && cp disks/disk2.img "$HOME/disks/disk1.img"
(export HOME=$scratch/ann3 && mkdir -p "$HOME/.local/share/kavren/dosdevices" && mkdir -p "$HOME/disks" &&
    cp "$scratch/ann/disks/disk1.img" "$HOME/disks/" &&
    readme "ln -s ~/disks/disk1.img ~/.local/share/kavren/dosdevices/a:" && kavren <<<A: >"$scratch/out" 2>&1)
expect "an image linked as drive A: for good" grep -q "AGAIN" "$scratch/out"

# Drives: the README's own line before the first run, in a home of its own.
(export HOME=$scratch/ann2 && mkdir -p "$HOME" &&
    readme "mkdir -p ~/.local/share/kavren/dosdevices && ln -s /media/floppy ~/.local/share/kavren/dosdevices/a:" &&
    kavren <<<"Z:" >"$scratch/out" 2>&1)
expect "a home begun by hand works: its drive Z: was made" grep -q "Processing complete for \`Z:'" "$scratch/out"
if [[ ! -e /media/floppy ]]; then
    expect "the floppy link that leads nowhere is named" grep -q "drive A: is missing: $scratch/ann2/.local/share/kavren/dosdevices/a: points to /media/floppy" "$scratch/out"
    readme "kavren --drive A:=/media/floppy" "kavren --drive A:=/media/floppy <<<A:"
    expect "--drive to a floppy that is not there says so" grep -q "cannot map drive A: to /media/floppy" "$scratch/out"
fi

# The programs on their own.
readme "build/bin/kavren-command /C DIR A:"
expect "DIR A: lists the user's drive A:" grep -q "DISK     ARC" "$scratch/out"
readme "build/bin/kavren-command" "build/bin/kavren-command <<<'VER'"
expect "the DOS prompt reads a line" grep -q "DOS Version 3.30" "$scratch/out"
mkdir -p "$scratch/own" && cd "$scratch/own" || exit 1
ln -s "$build" build
arc_of "$scratch/own" FOO ONE.TXT TWO.TXT
readme "build/bin/kavren-pkunpak -v FOO.ARC"
expect "kavren-pkunpak -v lists FOO.ARC" grep -q "TWO.TXT" "$scratch/out"
build/bin/kavren-pkunpak FOO.ARC >/dev/null && rm FOO.ARC
readme "build/bin/kavren-dwc -M= FOO *.*"
expect "kavren-dwc -M= moves the files into FOO.DWC" test -s FOO.DWC -a ! -e ONE.TXT
readme "build/bin/kavren-dwc -T FOO"
expect "kavren-dwc -T tests it" grep -q "No errors detected" "$scratch/out"
build/bin/kavren-dwc x FOO >/dev/null && rm FOO.DWC
readme "build/bin/kavren-dwc -M= -B FOO *.*"
expect "kavren-dwc -M= -B packs them too" dwc_holds FOO.DWC
cd "$scratch/src" || exit 1
rm -f "$HOME/bbs"/*.DWC
readme "DWCOPT=-B build/bin/kavren" "DWCOPT=-B build/bin/kavren <<<'$bbs_dos'"
expect "DWCOPT=-B converts as well" dwc_holds "$HOME/bbs/GAMES.DWC"

# Installing, and the help.
readme "kavren --help"
expect "kavren --help starts with its usage" grep -q "^Usage: kavren " "$scratch/out"
readme "cmake --install build --prefix ~/.local"
expect "cmake --install puts kavren in ~/.local/bin" test -x "$HOME/.local/bin/kavren"
expect "and its man page" test -s "$HOME/.local/share/man/man1/kavren.1.gz"
if command -v man >/dev/null; then
    readme "man kavren" "PATH=\$HOME/.local/bin:\$PATH MANPAGER=cat MANWIDTH=80 man kavren"
    expect "man kavren finds the installed page" grep -q "kavren - convert every ARC archive of a directory into a DWC archive" "$scratch/out"
fi

echo "$passed passed, $failed failed"
((failed == 0))
