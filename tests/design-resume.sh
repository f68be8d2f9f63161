#!/usr/bin/env bash
# Designs survive the window: in a private X server the 10-ohm example is built, tuned one step
# and redrawn, and the window is closed with its close button; the next start with --resume (and
# with a named design file likewise) must show the same readouts and node table at once, and
# after "U" the same chart, pixel for pixel. HOME and XDG_STATE_HOME point into a temporary
# folder: the user's own are never touched.
#   tests/design-resume.sh PATH/TO/zmatch      (close_window is found in the tests build folder)
set -uo pipefail
bin=$(realpath "$1")
closer=$(realpath "$(dirname "$bin")/../tests/close_window")
fail() { echo "design resume: FAILED: $*"; exit 1; }
[[ -x $closer ]] || fail "close_window is missing beside the build's tests"
source "$(dirname "$0")/lib/x-session.sh"
start_private_session resume
autosave=$XDG_STATE_HOME/zmatch/autosave.zmatch
named=$work/ten-ohm.zmatch

# Starts zmatch with the given arguments and finds its window and the picture's scale.
start() {
  start_app "$work/log" "$@"
  wait_for_window || fail "no window appeared for zmatch $*: $(cat "$work/log")"
  sleep 1
  read_scale
}
type() { press 0.2 "$@"; sleep 1; }
readouts() { echo "$(area 0 0 639 47) $(area 0 48 200 260)"; }  # top panels; node number and table
chart() { area 201 49 639 479; }
close() {
  "$closer" "$win" || fail "close_window failed"
  wait_for_end 50 || fail "still running after the window was closed"
  wait $app; local status=$?; app=""
  [[ $status -eq 0 ]] || fail "closing the window ended it with status $status: $(cat "$work/log")"
}
# Entry: one frequency of 100 MHz, load 10 + j0, source 50 + j0. Editor: a series inductor of
# 31.831 nH ("3") and a shunt capacitor of 63.662 pF ("2"). Then one step of the inductance.
build() {
  type 1 Return 1 0 0 Return 1 0 Return 0 Return Return Escape \
       3 3 1 period 8 3 1 Return 2 6 3 period 6 6 2 Return Escape
  type at
}

# A run without arguments, resumed.
start
build
type U
tuned_readouts=$(readouts); tuned_chart=$(chart)
close
[[ -s $autosave ]] || fail "no autosave in $autosave"
grep -q '^inductance = 3.1841e-08' "$autosave" || fail "the autosave does not hold the tuned inductor: $(cat "$autosave")"
start --resume
[[ $(readouts) == "$tuned_readouts" ]] || fail "--resume shows other readouts or another node table"
type U
[[ $(chart) == "$tuned_chart" ]] || fail "--resume draws another chart"
type at   # and the comparison does see one step more
[[ $(readouts) != "$tuned_readouts" ]] || fail "the readouts look the same after another step"
close

# A named design (none yet): created at the first save, then opened likewise.
start "$named"
build
type U
[[ $(readouts) == "$tuned_readouts" && $(chart) == "$tuned_chart" ]] || fail "the named design's run looks other than the first"
close
start "$named"
[[ $(readouts) == "$tuned_readouts" ]] || fail "the named design opens with other readouts or another node table"
type U
[[ $(chart) == "$tuned_chart" ]] || fail "the named design opens with another chart"
close

# A damaged design is refused with status 2 and left as it is.
sed -i 's/^kindFlags = 0x0201/kindFlags = 0x0205/' "$named"
before=$(md5sum <"$named")
out=$(cd "$(dirname "$bin")" && "$bin" "$named" </dev/null 2>&1); status=$?
[[ $status -eq 2 ]] || fail "a damaged design gave status $status"
grep -q "ten-ohm.zmatch:[0-9]*: element 2: kindFlags 0x0205 is not an element the editor makes" <<<"$out" || fail "a damaged design said: $out"
[[ $(md5sum <"$named") == "$before" ]] || fail "the damaged design was changed"
[[ -z $(ls -A "$HOME") ]] || fail "something was written in HOME: $(ls -A "$HOME")"
echo "design resume: 4 passed, 0 failed"
