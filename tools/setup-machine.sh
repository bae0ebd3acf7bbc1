#!/usr/bin/env bash
# Installs the Debian packages that the build, the tests, the fuzzers and the
# plots need and that this machine lacks: each package has a probe, and only
# those whose probe fails are installed (with apt-get, through sudo unless
# run as root). Names what it installs; prints nothing when all is there.
#   tools/setup-machine.sh           install what is missing
#   tools/setup-machine.sh --check   name what is missing, install nothing
#                                    (status 1 when something is missing)
set -euo pipefail

declare -A probes=(
  [cmake]="command -v cmake"
  [ninja-build]="command -v ninja"
  [g++]="command -v g++"
  [libgtest-dev]="test -f /usr/include/gtest/gtest.h"
  [clang-14]="command -v clang++-14"
  [libclang-rt-14-dev]="ls /usr/lib/llvm-14/lib/clang/14*/lib/linux/libclang_rt.fuzzer-x86_64.a"
  [gnuplot-nox]="command -v gnuplot"
  [groff-base]="command -v groff"
  [python3-numpy]="/usr/bin/python3 -c 'import numpy'"
  [python3-pandas]="/usr/bin/python3 -c 'import pandas'"
  [libmpfr-dev]="test -f /usr/include/mpfr.h"
  [libnlopt-dev]="test -f /usr/include/nlopt.h"
  [libmpfi-dev]="test -f /usr/include/mpfi.h"
  [zlib1g-dev]="test -f /usr/include/zlib.h"
  [libopenmpi-dev]="test -f /usr/lib/x86_64-linux-gnu/openmpi/include/mpi.h"
  [openmpi-bin]="command -v mpirun"
)

check_only=false
case "${1-}" in
  "") ;;
  --check) check_only=true ;;
  *) echo "usage: tools/setup-machine.sh [--check]" >&2; exit 2 ;;
esac

missing=()
# In a fixed order, so that the line naming them reads the same every time.
for package in $(printf '%s\n' "${!probes[@]}" | sort); do
  bash -c "${probes[$package]}" >/dev/null 2>&1 || missing+=("$package")
done
((${#missing[@]})) || exit 0
if $check_only; then
  echo "missing: ${missing[*]}"
  exit 1
fi
echo "installing: ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
"${sudo_cmd[@]}" apt-get update -qq -o DPkg::Lock::Timeout=600
"${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq -o DPkg::Lock::Timeout=600 "${missing[@]}"
