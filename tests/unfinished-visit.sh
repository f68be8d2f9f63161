#!/usr/bin/env bash
# Work of an unfinished visit is kept: in a private X server the real program is stopped in the
# middle of the entry table and in the middle of the editor, four ways each (its window closed,
# SIGINT, SIGHUP, SIGKILL), and every completed row and element must be in the autosave, which
# --resume then opens. HOME and XDG_STATE_HOME point into a temporary folder.
#   tests/unfinished-visit.sh PATH/TO/zmatch      (close_window is found in the tests build folder)
set -uo pipefail
bin=$(realpath "$1")
closer=$(realpath "$(dirname "$bin")/../tests/close_window")
fail() { echo "unfinished visit: FAILED: $*"; exit 1; }
[[ -x $closer ]] || fail "close_window is missing beside the build's tests"
source "$(dirname "$0")/lib/x-session.sh"
start_private_session visit

type() { press 0.15 "$@"; }
# Two of three frequencies, and the third begun.
entry_visit() { type 3 Return 1 0 0 Return 2 0 0 Return 3; }
# The entry screen done (100 MHz, load 10, source 50), a series inductor and a shunt capacitor
# entered, a series capacitor's value begun.
editor_visit() {
  type 1 Return 1 0 0 Return 1 0 Return 0 Return Return Escape \
       3 3 1 period 8 3 1 Return 2 6 3 period 6 6 2 Return 1 4
}
stop() {
  case $1 in
    close) "$closer" "$win" || fail "close_window failed" ;;
    INT | HUP | KILL) kill -"$1" "$app" ;;
  esac
  wait_for_end 50 || fail "still running after $1"
  wait $app; local status=$?; app=""
  local expected=0
  [[ $1 == KILL ]] && expected=137
  [[ $status -eq $expected ]] || fail "$1 ended it with status $status: $(cat "$work/log")"
}

passed=0
for visit in entry editor; do
  for way in close INT HUP KILL; do
    export XDG_STATE_HOME=$work/$visit-$way
    autosave=$XDG_STATE_HOME/zmatch/autosave.zmatch
    start_app "$work/log"
    wait_for_window || fail "no window appeared: $(cat "$work/log")"
    owner=$(xdotool getwindowpid "$win" 2>/dev/null)
    if [[ $owner != "$app" ]]; then
      wait_for_end 20; kill -0 $app 2>/dev/null && echo "(still running)" || { wait $app; echo "(status $?)"; }
      fail "$visit, $way: the window $win found belongs to '$owner', not $app: $(cat "$work/log")"
    fi
    sleep 1
    "${visit}_visit"
    sleep 1.5   # completed work reaches the disk within about a second
    stop $way
    [[ -s $autosave ]] || fail "$visit, $way: nothing saved: $(cat "$work/log")"
    frequencies=$(grep -c '^\[\[frequency\]\]' "$autosave")
    elements=$(grep -c '^\[\[element\]\]' "$autosave")
    if [[ $visit == entry ]]; then
      [[ $frequencies -eq 2 && $elements -eq 0 ]] || fail "$visit, $way: $frequencies rows and $elements elements kept: $(cat "$autosave")"
      grep -q '^frequency = 200.0' "$autosave" || fail "$visit, $way: the second frequency is not kept"
    else
      [[ $frequencies -eq 1 && $elements -eq 2 ]] || fail "$visit, $way: $frequencies rows and $elements elements kept: $(cat "$autosave")"
      grep -q '^inductance = 3.1831e-08' "$autosave" || fail "$visit, $way: the inductor is not kept"
    fi
    # --resume opens what was kept (the entry table, or the tuning screen), and ends on X.
    start_app "$work/log" --resume
    wait_for_window || fail "$visit, $way: --resume showed no window: $(cat "$work/log")"
    lit=0
    for _ in $(seq 20); do sleep 0.5; lit=$(window_lit); [[ $lit == 1 ]] && break; done
    grep -q "no autosaved design" "$work/log" && fail "$visit, $way: --resume found nothing"
    [[ $lit == 1 ]] || fail "$visit, $way: --resume shows a black window: $(cat "$work/log")"
    "$closer" "$win"; wait_for_end 50 || fail "--resume still running"; wait $app; app=""
    passed=$((passed + 1))
  done
done
echo "unfinished visit: $passed passed, 0 failed"
