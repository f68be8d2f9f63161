#!/usr/bin/env bash
# CONT in the real window: holding the left button on an up arrow keeps stepping, and the
# stepping ends when the button is released, and when the window loses the focus while the
# button stays down. Driven with xdotool in a private X server.
#   tests/cont-hold.sh PATH/TO/zmatch
set -uo pipefail
bin=$(realpath "$1")
fail() { echo "CONT hold: FAILED: $*"; exit 1; }
export ASAN_OPTIONS=detect_leaks=0   # the X and SDL libraries keep their own allocations
# The program autosaves its design: into a temporary folder, never the user's.
state=$(mktemp -d /tmp/zmatch-state.XXXXXX)
export XDG_STATE_HOME=$state HOME=$state
source "$(dirname "$0")/lib/x-session.sh"
xvfb="" app="" other=""
trap 'kill $xvfb $app $other 2>/dev/null; rm -rf "$state"' EXIT
start_xvfb
start_app /dev/null
wait_for_window || fail "no window appeared"
sleep 0.5
# To the tuning screen: one frequency, 50-ohm load and source; a series CAP of 10 pF as the
# first element ("1 0 Return" answer the full editor's dialog; the stand-in editor appends
# another CAP for them).
press 0.2 1 Return 1 0 0 Return Return Return Escape 1 1 0 Return Escape
sleep 1
read_scale
# The first value's box, as the window shows it.
box() { area 85 12 119 21; }

xdotool mousemove --window "$win" $(at 230 95) click 1; sleep 0.3       # STEP -> CONT
xdotool mousemove --window "$win" $(at 128 8) mousedown 1; sleep 0.5   # hold the first up arrow
a=$(box); sleep 0.3; b=$(box)
[[ $a != "$b" ]] || fail "holding the arrow did not keep stepping"
xdotool mouseup 1; sleep 0.3
a=$(box); sleep 0.5; b=$(box)
[[ $a == "$b" ]] || fail "the stepping went on after the release"

xdotool mousedown 1; sleep 0.5
a=$(box); sleep 0.3; b=$(box)
[[ $a != "$b" ]] || fail "holding the arrow again did not step"
xclock -geometry 100x100+1400+1000 2>/dev/null & other=$!
for _ in $(seq 50); do clock=$(xdotool search --onlyvisible --pid $other 2>/dev/null | head -n 1); [[ -n $clock ]] && break; sleep 0.1; done
xdotool windowfocus --sync "$clock" 2>/dev/null || xdotool windowfocus "$clock"
sleep 0.3
a=$(box); sleep 0.5; b=$(box)
[[ $a == "$b" ]] || fail "the stepping went on after the window lost the focus"
xdotool mouseup 1
kill -0 $app 2>/dev/null || fail "the program ended"
xdotool windowfocus "$win" 2>/dev/null; xdotool key --window "$win" X
wait_for_end 50
wait $app; status=$?
[[ $status -eq 0 ]] || fail "ended with status $status"
echo "CONT hold: 3 passed, 0 failed"
