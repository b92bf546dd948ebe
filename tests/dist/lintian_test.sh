#!/usr/bin/env bash
# Debian's lintian finds no error and no warning in the package, and the
# overrides it uses are exactly those kept for the static programs.
# Skipped (status 77) without lintian.
#
#   lintian_test.sh PACKAGE_DIRECTORY VERSION
set -uo pipefail
package_directory=$1
version=$2
deb=$package_directory/kavren_${version}_$(dpkg --print-architecture).deb
if ! command -v lintian >/dev/null; then
    echo "lintian is not installed"
    exit 77
fi
if [[ ! -f $deb ]]; then
    echo "FAIL: no package $deb (cpack -G DEB makes it)"
    exit 1
fi
# lintian says so when it runs as root (CI does); that is no finding.
report=$(lintian --fail-on error,warning --tag-display-limit 0 "$deb" 2>&1)
status=$?
echo "$report" | grep -v '^running with root privileges'
# A second look for the overrides alone (lintian ends that one with status 2
# whenever it shows an overridden error, so its status says nothing).
overridden=$(lintian --show-overrides "$deb" 2>/dev/null | grep -c '^O: ')
if ((status != 0)); then
    echo "FAIL: lintian found errors or warnings"
    exit 1
fi
if ((overridden != 6)); then
    echo "FAIL: lintian used $overridden overrides; the kept ones are 4 static programs and 2 with ncurses"
    exit 1
fi
echo "lintian passes the package"
