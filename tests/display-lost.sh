#!/usr/bin/env bash
# A lost display loses no work: in a private X server a design is entered with four elements,
# the last typed just before the display goes, three ways (another program destroys the window,
# the window's client is killed, the X server ends). The program must save every element, say
# plainly that the window is gone and end with status 1, its lock file removed. HOME and
# XDG_STATE_HOME point into a temporary folder.
#   tests/display-lost.sh PATH/TO/zmatch      (close_window is found in the tests build folder)
set -uo pipefail
bin=$(realpath "$1")
closer=$(realpath "$(dirname "$bin")/../tests/close_window")
fail() { echo "display lost: FAILED: $*"; exit 1; }
[[ -x $closer ]] || fail "close_window is missing beside the build's tests"
source "$(dirname "$0")/lib/x-session.sh"
start_private_session lost

type() { press 0.15 "$@"; }
# 100 MHz, load 10, source 50; then a series inductor of 31.831 nH, a shunt capacitor of
# 63.662 pF, a series capacitor of 10 pF and a series inductor of 47 nH. The elements come
# faster than one save a second, so the last is still to be written when the display goes.
build() {
  type 1 Return 1 0 0 Return 1 0 Return 0 Return Return Escape
  type 3 3 1 period 8 3 1 Return 2 6 3 period 6 6 2 Return 1 1 0 Return 3 4 7 Return
  sleep 0.3
}

passed=0
for way in destroy kill-client end-server; do
  design=$work/$way.zmatch
  start_app "$work/log" "$design"
  wait_for_window || fail "$way: no window appeared: $(cat "$work/log")"
  sleep 1
  build
  case $way in
    destroy) "$closer" --destroy "$win" || fail "close_window --destroy failed" ;;
    kill-client) xdotool windowkill "$win" ;;
    end-server) kill "$xvfb"; wait "$xvfb" 2>/dev/null; xvfb="" ;;
  esac
  wait_for_end 50 || fail "$way: still running after the display was lost"
  wait $app; status=$?; app=""
  log=$(cat "$work/log")
  elements=$(grep -c '^\[\[element\]\]' "$design" 2>/dev/null)
  [[ $elements -eq 4 ]] || fail "$way: $elements of 4 elements saved: $(cat "$design" 2>/dev/null)"
  grep -q "^inductance = 4.70*[0-9]*e-08" "$design" || fail "$way: the last inductor is not saved: $(grep -E "^(inductance|capacitance)" "$design")"
  [[ $status -eq 1 ]] || fail "$way: ended with status $status: $log"
  [[ ! -e $design.lock ]] || fail "$way: the lock file was left behind"
  grep -q "^zmatch: the window is gone: " <<<"$log" || fail "$way: no plain message: $log"
  grep -q -i "X Error\|XIO\|fatal IO" <<<"$log" && fail "$way: Xlib's own message: $log"
  [[ -n $xvfb ]] || start_xvfb
  passed=$((passed + 1))
done
echo "display lost: $passed passed, 0 failed"
