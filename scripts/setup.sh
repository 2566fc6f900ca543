#!/bin/bash
# Installs what this machine lacks to build the suite and run its tests:
# the compilers and libraries, and the runtimes that load the compiled
# catalogs (Java, C#, Tcl, Qt, desktop entries).  Each line pairs a Debian
# package with the check that tells whether it is already here; only the
# missing packages are installed.  Run by the demo, the test script and CI.
set -euo pipefail

have_cmd() { command -v "$1" >/dev/null 2>&1; }
have_file() { [ -e "$1" ]; }

need=()
check() {  # package, then the test command
  local pkg=$1; shift
  "$@" || need+=("$pkg")
}
check cmake have_cmd cmake
check g++ have_cmd g++
check make have_cmd make
check locales have_cmd localedef
check locales have_file /usr/share/i18n/locales
check libgtest-dev have_file /usr/include/gtest/gtest.h
check libexpat1-dev have_file /usr/include/expat.h
check libunistring-dev have_file /usr/include/unistr.h
check clang-format have_cmd clang-format
check default-jdk-headless have_cmd javac
check tcl have_cmd tclsh
check python3-pyqt5 /usr/bin/python3 -c 'import PyQt5.QtCore' 2>/dev/null
check qttools5-dev-tools have_cmd lconvert
check desktop-file-utils have_cmd desktop-file-validate
check mono-mcs have_cmd mcs
check mono-runtime have_cmd mono

if [ ${#need[@]} -gt 0 ]; then
  mapfile -t need < <(printf '%s\n' "${need[@]}" | sort -u)
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  echo "setup: installing ${need[*]}" >&2
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q "${need[@]}"
fi
