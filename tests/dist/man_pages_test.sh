#!/usr/bin/env bash
# The man pages: the copies kept in dist/man (installed where help2man is
# missing) are exactly what help2man makes of this build's programs, each
# NAME line names its program and its job, and groff reads every page
# without a warning; a build without help2man installs the kept copies.
# Skipped (status 77) without help2man.
#
#   man_pages_test.sh BUILT_PAGES_DIRECTORY KEPT_PAGES_DIRECTORY HELP2MAN CMAKE MAN_PAGE_SCRIPT
set -uo pipefail
built=$1
kept=$2
help2man=$3
cmake=$4
script=$5
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
if [[ -z $help2man ]]; then
    echo "help2man is not installed: the kept copies cannot be compared"
    exit 77
fi

passed=0
failed=0
check() {  # check NAME COMMAND...
    local name=$1
    shift
    local output
    if output=$("$@" 2>&1); then
        ((passed++))
    else
        ((failed++))
        echo "FAIL: $name"
        sed 's/^/  /' <<<"$output"
    fi
}
name_line_is() { [[ $(sed -n '/^\.SH NAME$/{n;p;q}' "$1") == "$2" ]] || { sed -n '/^\.SH NAME$/{n;p;q}' "$1"; false; }; }
quiet_groff() { local out; out=$(groff -man -ww -z -Tutf8 "$1" 2>&1) && [[ -z $out ]] || { echo "$out"; false; }; }

for program in kavren kavren-command kavren-pkunpak kavren-dwc; do
    check "$program: the kept page is what help2man makes (refresh: cmake --build BUILD --target refresh_man_pages)" \
        diff -u "$kept/$program.1" "$built/$program.1"
    check "$program: groff reads the page without a warning" quiet_groff "$kept/$program.1"
done
# What the build does where help2man is missing.
without_help2man() {
    "$cmake" -DHELP2MAN= -DGZIP=gzip -DNAME=kavren-dwc "-DKEPT=$kept/kavren-dwc.1" "-DOUTPUT=$scratch" -P "$script" &&
        zcat "$scratch/kavren-dwc.1.gz" | cmp - "$kept/kavren-dwc.1"
}
check "without help2man the kept page is installed" without_help2man
check "kavren's NAME line" name_line_is "$kept/kavren.1" 'kavren \- convert every ARC archive of a directory into a DWC archive'
check "kavren-command's NAME line" name_line_is "$kept/kavren-command.1" "kavren-command \\- run DOS command lines over kavren's drives"
check "kavren-pkunpak's NAME line" name_line_is "$kept/kavren-pkunpak.1" 'kavren-pkunpak \- extract the members of an ARC archive into the current directory'
check "kavren-dwc's NAME line" name_line_is "$kept/kavren-dwc.1" 'kavren-dwc \- write, test, list and extract DWC archives'

echo "$passed passed, $failed failed"
((failed == 0))
