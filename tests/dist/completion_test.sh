#!/usr/bin/env bash
# The bash completion of the four programs: for each typed line, what a TAB
# at its end makes of the word there. bash's own split of the line into
# COMP_WORDS (at blanks, and at ':' and '=' of COMP_WORDBREAKS) is made here
# as bash makes it, and each candidate replaces what readline replaces (the
# part of the word after its last ':' or '='), in a temporary directory
# holding directories and files of every kind completed.
#
#   completion_test.sh COMPLETION_FILE
set -uo pipefail
completion=$(realpath "$1")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch" || exit 1
mkdir arcs arcs2 "My Old Archives"
touch GAMES.ARC utils.arc notes.txt BACKUP.dwc disk1.img DISK2.IMA
# shellcheck source=/dev/null
source "$completion" || exit 1

# COMP_WORDS as bash makes them: words end at blanks, and each run of ':' and
# '=' is a word of its own.
split_like_bash() {
    local line=$1 word= character i
    COMP_WORDS=()
    for ((i = 0; i < ${#line}; i++)); do
        character=${line:i:1}
        if [[ $character == ' ' && ${line:i-1:1} != '\' ]]; then
            [[ -n $word ]] && COMP_WORDS+=("$word")
            word=
        elif [[ $character == [:=] ]]; then
            [[ -n $word && $word != *[:=] ]] && { COMP_WORDS+=("$word"); word=; }
            word+=$character
        else
            [[ -n $word && $word == *[:=] ]] && { COMP_WORDS+=("$word"); word=; }
            word+=$character
        fi
    done
    COMP_WORDS+=("$word")  # the word under completion, empty after a blank
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
}

# The words TAB offers at the end of the line, each as the line's last word
# becomes with it, sorted, joined with '|'.
offered() {
    local line=$1
    COMP_LINE=$line
    COMP_POINT=${#line}
    split_like_bash "$line"
    COMPREPLY=()
    local program=${line%% *} function
    function=$(complete -p "$program" | sed -n 's/.*-F \([^ ]*\).*/\1/p')
    "$function" "$program" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD-1]}"
    # readline keeps the last word up to its last ':' or '=' (one no
    # backslash quotes) and puts the candidate after it.
    local last=${line##*[^\\] } kept= i
    [[ $line == *' ' ]] && last=
    for ((i = ${#last} - 1; i >= 0; i--)); do
        if [[ ${last:i:1} == [:=] && ${last:i-1:1} != '\' ]]; then
            kept=${last:0:i+1}
            break
        fi
    done
    local candidate
    for candidate in "${COMPREPLY[@]}"; do
        printf '%s\n' "$kept$candidate"
    done | LC_ALL=C sort | paste -sd '|'
}

passed=0
failed=0
check() {
    local name=$1 line=$2 expected=$3 actual
    actual=$(offered "$line")
    if [[ $actual == "$expected" ]]; then
        ((passed++))
    else
        ((failed++))
        printf 'FAIL: %s\n  typed:    %q\n  expected: %s\n  offered:  %s\n' "$name" "$line" "$expected" "$actual"
    fi
}
drives=$(printf '%s:=\n' {A..Z} | paste -sd '|')
directories='My\ Old\ Archives/|arcs/|arcs2/'

# kavren: options, the --drive value in both forms, directories as arguments.
check "options that begin alike" "kavren --dr" "--drive|--dry-run"
check "the batch options are there" "kavren --s" "--skip-existing"
check "every option after a dash" "kavren -" \
    "--drive|--dry-run|--help|--jobs|--json|--log|--output|--quiet|--recursive|--skip-existing|--verbose|--version|-h|-j|-n|-o|-q|-r|-v"
check "a drive value starts with the hint of its form" "kavren --drive " "$drives"
check "a typed drive letter gets its :=" "kavren --drive a" "a:="
check "then a host directory" "kavren --drive A:=ar" "A:=arcs/|A:=arcs2/"
check "right after :=, directories and image files" "kavren --drive A:=" "A:=DISK2.IMA|A:=My\ Old\ Archives/|A:=arcs/|A:=arcs2/|A:=disk1.img"
check "the --drive=VALUE form" "kavren --drive=B:=My" "--drive=B:=My\ Old\ Archives/"
check "an image file as the drive" "kavren --drive b:=di" "b:=disk1.img"
check "the drive hint in the --drive=VALUE form" "kavren --drive=" "$(printf -- '--drive=%s:=\n' {A..Z} | paste -sd '|')"
check "directories and image files as arguments, other files not" "kavren " "DISK2.IMA|$directories|disk1.img"
check "a directory with blanks, quoted" "kavren My" "My\ Old\ Archives/"
check "a directory typed with a quoted blank" "kavren My\ O" "My\ Old\ Archives/"
check "the log is a file" "kavren --log no" "notes.txt"
check "the --log=FILE form" "kavren --log=no" "--log=notes.txt"
check "the output is a directory" "kavren -o ar" "arcs/|arcs2/"
check "the --output=DIR form" "kavren --output=My" "--output=My\ Old\ Archives/"
check "a job count, up to the number of processors" "kavren --jobs 1" "$(seq 1 "$(nproc)" | grep '^1' | LC_ALL=C sort | paste -sd '|')"

# kavren-command: /C, then the internal commands.
check "the interpreter's switch" "kavren-command /" "/C"
check "an internal command after /C" "kavren-command /C di" "DIR"
check "the interpreter's help" "kavren-command -" "--help|--version|-h"

# kavren-pkunpak: options, ARC archives and directories, nothing for members.
check "ARC archives in either case, and directories" "kavren-pkunpak " "GAMES.ARC|$directories|utils.arc"
check "after an option" "kavren-pkunpak -t G" "GAMES.ARC"
check "the unpacker's options" "kavren-pkunpak --" "--help|--version"
check "members are not host files" "kavren-pkunpak GAMES.ARC " ""

# kavren-dwc: the command, a DWC archive, then files.
check "the archiver's commands" "kavren-dwc -" "--help|--version|-M=|-T|-h|-o"
check "a DWC archive after the command" "kavren-dwc l " "BACKUP.dwc|$directories"
check "files to pack after the archive" "kavren-dwc a NEW no" "notes.txt"

echo "$passed passed, $failed failed"
((failed == 0))
