#!/usr/bin/env bash
# Starts the real program as a user would: once without a display (it must say it needs one and
# end with status 0), and in a private X server, where it must open its window, draw, take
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
[[ $status -eq 0 ]] || fail "without a display the status was $status"
grep -q "requires" <<<"$out" && grep -q "a VGA graphics adapter." <<<"$out" || fail "without a display it said: $out"

# A private X server on a display number it picks itself, so that no other server is in the way.
# -noreset: by default the server resets when its last client leaves, and a program that connects
# during that reset (right after the readiness probe below) is refused.
displayfile=$(mktemp)
Xvfb -displayfd 1 -screen 0 1600x1200x24 -nolisten tcp -noreset >"$displayfile" 2>/dev/null & xvfb=$!
app=""
trap 'kill $xvfb $app 2>/dev/null; rm -rf "$displayfile" "$state"' EXIT
for _ in $(seq 100); do [[ -s $displayfile ]] && break; sleep 0.1; done
[[ -s $displayfile ]] || fail "the X server did not start"
export DISPLAY=":$(head -n 1 "$displayfile")"
for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
xdpyinfo >/dev/null 2>&1 || fail "the X server does not answer on $DISPLAY"
(cd "$rundir" && exec "$bin" </dev/null >/tmp/zmatch-real.$$.log 2>&1) & app=$!
win=""
for _ in $(seq 100); do win=$(xdotool search --onlyvisible --pid $app 2>/dev/null | head -n 1); [[ -n $win ]] && break; sleep 0.1; done
[[ -n $win ]] || fail "no window appeared: $(cat /tmp/zmatch-real.$$.log)"
sleep 0.5
lit=$(xwd -id "$win" -silent | convert xwd:- -format '%[fx:mean>0.001]' info: 2>/dev/null)
[[ $lit == 1 ]] || fail "the window stayed black"
# One frequency of 100 MHz, 50-ohm load and source, then "X" in the table ends the program.
for k in 1 Return 1 0 0 Return Return Return X; do xdotool key --window "$win" "$k" 2>/dev/null; sleep 0.15; done  # the last key can outlive the window
for _ in $(seq 50); do kill -0 $app 2>/dev/null || break; sleep 0.1; done
kill -0 $app 2>/dev/null && fail "still running after X"
wait $app; status=$?
[[ $status -eq 0 ]] || fail "ended with status $status: $(cat /tmp/zmatch-real.$$.log)"

# An interrupt from the terminal ends it at once, on any screen, with status 0.
(cd "$rundir" && exec "$bin" </dev/null >/tmp/zmatch-real.$$.log 2>&1) & app=$!
win=""
for _ in $(seq 100); do win=$(xdotool search --onlyvisible --pid $app 2>/dev/null | head -n 1); [[ -n $win ]] && break; sleep 0.1; done
[[ -n $win ]] || fail "no window appeared the second time"
xdotool key --window "$win" Return; sleep 0.3   # on to the device prefix choice
kill -INT $app
for _ in $(seq 50); do kill -0 $app 2>/dev/null || break; sleep 0.1; done
kill -0 $app 2>/dev/null && fail "still running after an interrupt"
wait $app; status=$?
[[ $status -eq 0 ]] || fail "an interrupt ended it with status $status"
rm -f /tmp/zmatch-real.$$.log
echo "real binary: 3 passed, 0 failed"
