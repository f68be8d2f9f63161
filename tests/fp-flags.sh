#!/bin/bash
# Compiler flags that would give the maths functions other digits stop the build's configuration:
# the probe tells a fused multiply-add and reordered sums from plain rounding, and a configuration
# with -ffast-math fails with the probe's message.
# usage: fp-flags.sh CXX SOURCE_DIR
set -uo pipefail
cxx=$1 source=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

probe() {  # probe FLAGS...: the probe's status built with these flags, and its message in $work/out
  "$cxx" -std=c++20 -I"$source" "$@" "$source/maths/probe/RoundingProbe.cpp" -o "$work/probe" || return 99
  "$work/probe" >"$work/out"
}

probe -O2 -ffp-contract=off || fail "the probe refuses the project's own flags: $(cat "$work/out")"
probe -O2 -ffast-math -ffp-contract=off && fail "the probe takes reordered sums"
grep -q reordered "$work/out" || fail "no word of reordering: $(cat "$work/out")"
if grep -qw fma /proc/cpuinfo; then
  probe -O2 -mfma -ffp-contract=fast && fail "the probe takes fused products"
  grep -q fused "$work/out" || fail "no word of fusing: $(cat "$work/out")"
fi

# The whole project's configuration, as a user would try it.
if cmake -S "$source" -B "$work/build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZMATCH_TESTS=OFF \
    -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_CXX_FLAGS=-ffast-math >"$work/cmake.log" 2>&1; then
  fail "a -ffast-math build configures"
fi
grep -q "change the maths functions' digits: sums are reordered" "$work/cmake.log" ||
  fail "the configuration does not say why: $(tail -5 "$work/cmake.log")"

[[ $failures -eq 0 ]] && echo "fp-flags: the probe and the configuration refuse both"
