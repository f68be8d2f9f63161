#!/usr/bin/env bash
# Starts the real program as a user would: once without a display (it must say it needs one and
# end with status 1, not success), and in a private X server, where it must open its window, draw, take
# typed keys and end with status 0 on "X", and end at once with status 0 on an interrupt.
#   tests/real-binary.sh PATH/TO/zmatch
set -uo pipefail
bin=$(realpath "$1")
rundir=$(dirname "$bin")
fail() { echo "real binary: FAILED: $*"; exit 1; }
export ASAN_OPTIONS=detect_leaks=0   # the X and SDL libraries keep their own allocations
# The program autosaves its design: into a temporary folder, never the user's.
state=$(mktemp -d /tmp/zmatch-state.XXXXXX)
export XDG_STATE_HOME=$state HOME=$state

out=$(cd "$rundir" && env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER= "$bin" </dev/null 2>&1); status=$?
[[ $status -eq 1 ]] || fail "without a display the status was $status"
grep -q "requires" <<<"$out" && grep -q "a VGA graphics adapter." <<<"$out" || fail "without a display it said: $out"

source "$(dirname "$0")/lib/x-session.sh"
xvfb="" app=""
trap 'kill $xvfb $app 2>/dev/null; rm -rf "$state"' EXIT
start_xvfb
start_app /tmp/zmatch-real.$$.log
wait_for_window || fail "no window appeared: $(cat /tmp/zmatch-real.$$.log)"
sleep 0.5
[[ $(window_lit) == 1 ]] || fail "the window stayed black"
# One frequency of 100 MHz, 50-ohm load and source, then "X" in the table ends the program.
press 0.15 1 Return 1 0 0 Return Return Return X 2>/dev/null  # the last key can outlive the window
wait_for_end 50 || fail "still running after X"
wait $app; status=$?
[[ $status -eq 0 ]] || fail "ended with status $status: $(cat /tmp/zmatch-real.$$.log)"

# An interrupt from the terminal ends it at once, on any screen, with status 0.
start_app /tmp/zmatch-real.$$.log
wait_for_window || fail "no window appeared the second time"
xdotool key --window "$win" Return; sleep 0.3   # on to the device prefix choice
kill -INT $app
wait_for_end 50 || fail "still running after an interrupt"
wait $app; status=$?
[[ $status -eq 0 ]] || fail "an interrupt ended it with status $status"
rm -f /tmp/zmatch-real.$$.log
echo "real binary: 3 passed, 0 failed"
