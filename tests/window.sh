#!/usr/bin/env bash
# The real window in a private X server, driven with xdotool. The desktop cursor goes wherever
# the user moves it, also while the editor and a value dialog keep the program's pointer in
# their ranges, and clicks there act where the program reads the pointer (nothing is typed into
# the dialog). The picture built up from partial updates during a CONT hold is the one that a
# whole redraw shows; a resized window keeps the picture's aspect at a whole scale, centred, with
# black margins.
#   tests/window.sh PATH/TO/zmatch
set -uo pipefail
bin=$(realpath "$1")
fail() { echo "window: FAILED: $*"; exit 1; }
source "$(dirname "$0")/lib/x-session.sh"
start_private_session window
start_app "$work/log"
wait_for_window || fail "no window appeared: $(cat "$work/log")"
sleep 0.5
read_scale
read -r left top < <(xdotool getwindowgeometry "$win" | awk -F'[ ,]+' '/Position/ {print $3, $4}')

# put WHERE X Y: moves the desktop cursor to the root point (X, Y) and checks, after the program
# has read the pointer many times, that the cursor is still there.
put() {
  xdotool mousemove "$2" "$3"; sleep 0.6
  local at
  at=$(xdotool getmouselocation | awk '{sub("x:", "", $1); sub("y:", "", $2); print $1, $2}')
  [[ $at == "$2 $3" ]] || fail "$1: the cursor was put at $2 $3 and is at $at"
}
# within COMMAND...: runs the command until it succeeds, for up to 5 s (a busy machine may be
# slow to show a frame or save).
within() { for _ in $(seq 25); do "$@" && return 0; sleep 0.2; done; return 1; }
# root X Y: the root position of the centre of framebuffer pixel (X, Y).
root() { read -r x y < <(at "$1" "$2"); echo $(( left + x )) $(( top + y )); }

# To the editor: one frequency of 100 MHz, 50-ohm load and source. Its range is x 10-492, y 50-220.
press 0.2 1 Return 1 0 0 Return Return Return Escape
sleep 1
put "the editor, over the picture below its range" $(root 600 400)
xdotool click 1; sleep 0.3
put "the editor, outside the window" 20 20
# A series capacitor: its dialog keeps the pointer in x 492-630, y 50-220 (the keypad). A key
# typed on a palette box would count as a click there: the cursor rests between the boxes.
rest=$(root 485 100)
xdotool mousemove $rest; sleep 0.2
press 0.3 1
put "the value dialog, over the picture left of its range" $(root 100 400)
xdotool click 1; sleep 0.3
put "the value dialog, over the picture right of its range" $(root 636 30)
xdotool click 1; sleep 0.3
put "the value dialog, outside the window" 20 20
xdotool mousemove $rest; sleep 0.2
# The clicks, read at the range's edges, hit no key: 10 pF is what the keys type.
press 0.2 1 0 Return Escape
sleep 1
kill -0 $app 2>/dev/null || fail "the program ended in the editor: $(cat "$work/log")"
autosave=$XDG_STATE_HOME/zmatch/autosave.zmatch   # saved on leaving the editor
within grep -q '^capacitance = 1e-11 ' "$autosave" 2>/dev/null ||
  fail "the capacitor is not the 10 pF typed: $(grep '^capacitance' "$autosave")"

# The tuning screen: CONT, the capacitor's up arrow held for a second, then released.
xdotool mousemove --window "$win" $(at 230 95) click 1; sleep 0.3
xdotool mousemove --window "$win" $(at 128 8) mousedown 1; sleep 1; xdotool mouseup 1
# The picture once the last step is shown: the same twice in a row.
stepped=""
settled() { local now; sleep 0.3; now=$(area 0 0 639 479); [[ $now == "$stepped" ]] || { stepped=$now; false; }; }
within settled || fail "the picture kept changing after the release"
xwd -id "$win" -silent | convert xwd:- "$work/scale2.png"
shows() { [[ $(area 0 0 639 479) == "$1" ]]; }
# A window a little larger: the same scale, a margin of 10 pixels, the picture drawn whole.
xdotool windowsize --sync "$win" 1300 980
read_scale
[[ $width == 1300 && $height == 980 && $scale == 2 ]] || fail "the window did not take the size 1300x980 ($width x $height)"
within shows "$stepped" || fail "the picture of the partial updates differs from the whole redraw"
# Too small for two: one to one, centred, black around it, the same picture pixel for pixel.
xdotool windowsize --sync "$win" 1000 900
read_scale
(( scale == 1 )) || fail "at 1000x900 the scale is $scale"
within shows "$(convert "$work/scale2.png" -sample 50% -format '%#' info:)" ||
  fail "at scale 1 the picture differs from the one at scale 2"
margins=$(xwd -id "$win" -silent | convert xwd:- -fill black -draw "rectangle 180,210 819,689" -format '%[max]' info:)
[[ $margins == 0 ]] || fail "the picture is not centred in black margins at 1000x900"

xdotool key --window "$win" X 2>/dev/null  # the key can outlive the window
wait_for_end 50 || fail "still running after X"
wait $app; status=$?
[[ $status -eq 0 ]] || fail "ended with status $status: $(cat "$work/log")"
echo "window: 4 passed, 0 failed"
