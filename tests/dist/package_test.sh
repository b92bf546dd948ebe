#!/usr/bin/env bash
# The Debian package as a user gets it: its control fields and contents, then
# the package installed by dpkg -i into a scratch root (dpkg --root, which
# needs no root rights) and run from there. The installed kavren converts
# folders of ARC archives made by Debian's arc, with no KAVREN_PROGRAM_DIR, so
# it must find its archivers beside itself: once with a fresh DOS home, once
# with a home whose links point at another build's programs. The installed
# kavren-dwc then tests and extracts every DWC. Last, dpkg -r removes it all.
#
#   package_test.sh PACKAGE_DIRECTORY VERSION
set -uo pipefail
package_directory=$1
version=$2
deb=$package_directory/kavren_${version}_$(dpkg --print-architecture).deb
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

passed=0
failed=0
check() {  # check NAME COMMAND...
    local name=$1
    shift
    if "$@" >"$scratch/check.out" 2>&1; then
        ((passed++))
    else
        ((failed++))
        echo "FAIL: $name"
        sed 's/^/  /' "$scratch/check.out"
    fi
}
field_is() { [[ $(dpkg-deb -f "$deb" "$1") == "$2" ]] || { echo "$1: $(dpkg-deb -f "$deb" "$1")"; false; }; }
field_lacks() { [[ $(dpkg-deb -f "$deb" "$1") != *"$2"* ]] || { echo "$1: $(dpkg-deb -f "$deb" "$1")"; false; }; }
field_has() { [[ $(dpkg-deb -f "$deb" "$1") == *"$2"* ]] || { echo "$1: $(dpkg-deb -f "$deb" "$1")"; false; }; }
in_package() { grep -q " \./$1\$" <<<"$listing" || { echo "not in the package: $1"; false; }; }
stripped() { ! readelf -S --wide "$1" | grep -Eq ' \.(symtab|debug_info) '; }
man_page_named() { zcat "$1" | grep -qx "$2 \\\\- .*"; }
completes() { bash -c 'source "$1" && complete -p "$2"' _ "$2" "$1"; }

if [[ ! -f $deb ]]; then
    echo "FAIL: no package $deb (cpack -G DEB makes it)"
    echo "0 passed, 1 failed"
    exit 1
fi

# The control fields.
check "Package" field_is Package kavren
check "Version" field_is Version "$version"
check "Section" field_is Section utils
check "Architecture" field_is Architecture "$(dpkg --print-architecture)"
check "Maintainer" field_has Maintainer "<"
check "Description" field_has Description "ARC archive"
# Every package that Depends names is one this Debian has, in a version that
# satisfies it: what apt needs to install the package on a clean machine.
depends_satisfied_here() {
    local -a entries
    local entry installed
    IFS=',' read -r -a entries <<<"$(dpkg-deb -f "$deb" Depends)"
    for entry in "${entries[@]}"; do
        [[ $entry =~ ^\ *([^ ]+)\ *(\(([<>=]+)\ *([^\)]+)\))? ]] || { echo "unreadable: $entry"; return 1; }
        installed=$(dpkg-query -W -f='${Version}\n' "${BASH_REMATCH[1]}" 2>/dev/null | head -n 1)
        [[ -n $installed ]] || { echo "no such package installed: ${BASH_REMATCH[1]}"; return 1; }
        if [[ -n ${BASH_REMATCH[3]} ]] && ! dpkg --compare-versions "$installed" "${BASH_REMATCH[3]}" "${BASH_REMATCH[4]}"; then
            echo "${BASH_REMATCH[1]} $installed is not ${BASH_REMATCH[3]} ${BASH_REMATCH[4]}"
            return 1
        fi
    done
}
if command -v dpkg-shlibdeps >/dev/null; then
    # The programs are linked statically: no shared library to depend on.
    check "Depends needs no C library" field_lacks Depends "libc6"
    check "Depends needs no C++ library" field_lacks Depends "libstdc++"
    check "Depends needs no line-editing library" field_lacks Depends "libedit"
    check "Depends can be met" depends_satisfied_here
fi

# What the package holds.
listing=$(dpkg-deb -c "$deb")
programs=(kavren kavren-command kavren-pkunpak kavren-dwc)
for program in "${programs[@]}"; do
    check "$program is in usr/bin" in_package "usr/bin/$program"
    check "$program has a man page" in_package "usr/share/man/man1/$program.1.gz"
    check "$program has a completion" in_package "usr/share/bash-completion/completions/$program"
done
check "the license is in the documents" in_package "usr/share/doc/kavren/copyright"
check "and the changelog" in_package "usr/share/doc/kavren/changelog.gz"

# Installed into a scratch root.
root=$scratch/root
admin=$root/var/lib/dpkg
mkdir -p "$admin/info" "$admin/updates"
touch "$admin/status" "$admin/available"
in_root() { dpkg --root="$root" --force-not-root --log=/dev/null "$@"; }
# The scratch root's dpkg knows no package, should Depends name one.
check "the package installs with dpkg -i" in_root --force-depends -i "$deb"
check "dpkg has it installed" bash -c '[[ $(dpkg-query --admindir="$1" -W -f="\${Status}" kavren) == "install ok installed" ]]' _ "$admin"
for program in "${programs[@]}"; do
    check "$program is stripped" stripped "$root/usr/bin/$program"
    check "the man page of $program is named" man_page_named "$root/usr/share/man/man1/$program.1.gz" "$program"
    check "the completion of $program loads" completes "$program" "$root/usr/share/bash-completion/completions/$program"
done
check "the copyright file is machine-readable" bash -c 'head -n 1 "$1" | grep -q "^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/"' _ "$root/usr/share/doc/kavren/copyright"
check "the changelog names this version" bash -c 'zcat "$1" | head -n 1 | grep -q "^kavren ($2) "' _ "$root/usr/share/doc/kavren/changelog.gz" "$version"
check "the installed kavren answers --version" bash -c '[[ $("$1" --version) == "kavren $2" ]]' _ "$root/usr/bin/kavren" "$version"

# Folders of real ARC archives, and the installed kavren converting them.
originals=$scratch/originals
mkdir -p "$originals/GAMES" "$originals/UTILS"
head -c 30000 /dev/urandom >"$originals/GAMES/GAME.EXE"
for i in $(seq 1 200); do echo "line $i of the readme"; done >"$originals/GAMES/README.TXT"
seq 1 5000 >"$originals/UTILS/NUMBERS.TXT"
printf 'a tool\r\n' >"$originals/UTILS/TOOL.DOC"
make_folder() {
    mkdir -p "$1"
    for name in GAMES UTILS; do
        (cd "$originals/$name" && arc a "$1/$name.ARC" ./* >/dev/null) || echo "arc failed for $name"
    done
    echo "not an archive" >"$1/NOTES.TXT"
}
run_installed() {  # run_installed HOME PROGRAM ARGUMENTS...
    local home=$1
    shift
    env -u KAVREN_PROGRAM_DIR -u KAVREN_DOS_STATE -u COMSPEC -u XDG_DATA_HOME \
        HOME="$scratch" KAVREN_HOME="$home" "$@"
}
convert() {  # convert CASE HOME FOLDER
    local case=$1 home=$2 folder=$3 name link
    # Started in the scratch directory, where kavren writes its listing file.
    (cd "$scratch" && run_installed "$home" "$root/usr/bin/kavren" --drive "A:=$folder" <<<"A:" >"$scratch/dialogue" 2>&1)
    local status=$?
    check "$case: the installed kavren converts the folder (status 0)" test "$status" -eq 0
    check "$case: and says so" grep -q "Processing complete for \`A:'" "$scratch/dialogue"
    for link in COMMAND.COM DOS/PKUNPAK.EXE DOS/DWC.EXE; do
        check "$case: its home links $link beside it" bash -c '[[ $(readlink "$1") == "$2"/usr/bin/kavren-* ]]' _ \
            "$home/drive_c/$link" "$root"
    done
    for name in GAMES UTILS; do
        check "$case: $name.DWC tests good with the installed kavren-dwc" \
            run_installed "$home" "$root/usr/bin/kavren-dwc" -T "$folder/$name.DWC"
        mkdir -p "$folder.out/$name"
        (cd "$folder.out/$name" && run_installed "$home" "$root/usr/bin/kavren-dwc" x "$folder/$name.DWC" >/dev/null 2>&1)
        check "$case: $name.DWC holds exactly the files of $name.ARC" diff -r "$originals/$name" "$folder.out/$name"
        check "$case: $name.ARC is left in place" test -s "$folder/$name.ARC"
    done
    if ((failed)); then
        echo "The dialogue of the installed kavren ($case):"
        sed 's/^/  /' "$scratch/dialogue"
    fi
}

make_folder "$scratch/first"
convert "a fresh DOS home" "$scratch/home1" "$scratch/first"

# A home made by another build, whose programs fail: the installed kavren
# must point the links at its own programs before it runs any.
home=$scratch/home2
mkdir -p "$home/dosdevices" "$home/drive_c/DOS" "$scratch/otherbuild"
ln -s ../drive_c "$home/dosdevices/c:"
ln -s / "$home/dosdevices/z:"
for program in kavren-command kavren-pkunpak kavren-dwc; do
    printf '#!/bin/sh\nexit 99\n' >"$scratch/otherbuild/$program"
    chmod +x "$scratch/otherbuild/$program"
done
ln -s "$scratch/otherbuild/kavren-command" "$home/drive_c/COMMAND.COM"
ln -s "$scratch/otherbuild/kavren-pkunpak" "$home/drive_c/DOS/PKUNPAK.EXE"
ln -s "$scratch/otherbuild/kavren-dwc" "$home/drive_c/DOS/DWC.EXE"
make_folder "$scratch/second"
convert "a home linked to another build" "$home" "$scratch/second"

check "dpkg -r removes it" in_root -r kavren
check "and leaves no file of it" bash -c '[[ -z $(find "$1/usr" -type f) ]]' _ "$root"

echo "$passed passed, $failed failed"
((failed == 0))
