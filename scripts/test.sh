#!/usr/bin/env bash
# Installs what the build and the tests need (Debian), builds every piece with
# warnings as errors, and runs the whole test suite.
#
#   scripts/test.sh            build into build/ and run every test
#   BUILD_DIR=dir FUZZ_SECONDS=n scripts/test.sh
#   SANITIZE_TESTS=0 scripts/test.sh   without the sanitizer pass (about 3
#                                      minutes on 15 cores)
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir=${BUILD_DIR:-build}
# help2man makes the man pages, libedit-dev gives the prompt line editing,
# libncurses-dev the terminal's own control sequences (terminfo), dpkg-dev
# (dpkg-shlibdeps) the Debian package's Depends line, and lintian checks the
# package.
packages=(cmake g++ make libgtest-dev arc nomarch unar clang libclang-rt-14-dev
          help2man libedit-dev libncurses-dev dpkg-dev lintian)

# The FAT image tests check the library against mkfs.fat, fsck.fat and mtools.
packages+=(mtools dosfstools)
# The README's recipe for big collections runs under GNU parallel.
packages+=(parallel)
# The tests of --json read its output with Python's json module.
packages+=(python3)
missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq </dev/null
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "${missing[@]}" </dev/null
fi

jobs=$(nproc)
cmake -S . -B "$build_dir" -DKAVREN_WERROR=ON </dev/null
cmake --build "$build_dir" -j "$jobs" </dev/null

# A short fuzzing run of every parser of outside input (a long one is for
# benchmarking sessions: scripts/fuzz.sh 600).
scripts/fuzz.sh "${FUZZ_SECONDS:-5}"

# The conversion's and the batch's end-to-end tests once more with every piece built with
# AddressSanitizer and UndefinedBehaviorSanitizer (in build-sanitize/). The
# test that steps a program one system call at a time is left out here: under
# the sanitizers it alone takes a minute.
if [ "${SANITIZE_TESTS:-1}" != 0 ]; then
  sanitize_dir=build-sanitize
  cmake -S . -B "$sanitize_dir" -DKAVREN_WERROR=ON -DKAVREN_SANITIZE=address,undefined </dev/null
  cmake --build "$sanitize_dir" -j "$jobs" --target kavren kavren-command kavren-pkunpak kavren-dwc \
        conversion_run_tests batch_run_tests image_conversion_tests </dev/null
  ctest --test-dir "$sanitize_dir" --output-on-failure --no-tests=error -j "$jobs" \
        -L 'conversion_run_tests|batch_run_tests|image_conversion_tests' -E 'KilledMidFile' </dev/null
fi

# The test runner's summary is the last thing printed.
ctest --test-dir "$build_dir" --output-on-failure --no-tests=error -j "$jobs" </dev/null
