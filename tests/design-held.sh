#!/usr/bin/env bash
# One design, one run: in a private X server a named design is open in zmatch while a second
# zmatch is started on it (refused with status 2, the first run's save in progress left alone),
# and on another name of the same file (a hard link), then another program rewrites the file and
# zmatch takes a step (that version kept beside it as NAME.changed-..., the window's title saying
# so); two plain runs at once keep two autosaves; a run under a file-size limit (ulimit -f) says
# that its saves fail and ends with status 1, leaving no temporary and no lock file. HOME and
# XDG_STATE_HOME point into a temporary folder.
#   tests/design-held.sh PATH/TO/zmatch      (close_window is found in the tests build folder)
set -uo pipefail
bin=$(realpath "$1")
closer=$(realpath "$(dirname "$bin")/../tests/close_window")
fail() { echo "design held: FAILED: $*"; exit 1; }
[[ -x $closer ]] || fail "close_window is missing beside the build's tests"
source "$(dirname "$0")/lib/x-session.sh"
start_private_session held
design=$work/amplifier.zmatch
state=$XDG_STATE_HOME/zmatch

type() { press 0.15 "$@"; sleep 1.5; }
# 100 MHz, load 10, source 50, a series inductor of 31.831 nH; on to the tuning screen.
build() { type 1 Return 1 0 0 Return 1 0 Return 0 Return Return Escape 3 3 1 period 8 3 1 Return Escape; }
close() {
  "$closer" "$win" || fail "close_window failed"
  wait_for_end 50 || fail "still running after the window was closed"
  wait "$app"; local status=$?; app=""
  [[ $status -eq 0 ]] || fail "closing the window ended it with status $status: $(cat "$work/log")"
}
passed=0

start_app "$work/log" "$design"
wait_for_window || fail "no window appeared: $(cat "$work/log")"
sleep 1
build
[[ -s $design ]] || fail "the design was not saved"

# A second run on the same design, while the first one writes a save.
leftover=$design.saving-Ab12Cd
echo "half a design" >"$leftover"
before=$(md5sum <"$design")
out=$(cd "$(dirname "$bin")" && timeout 10 "$bin" "$design" </dev/null 2>&1); status=$?
[[ $status -eq 2 ]] || fail "a second run on a held design gave status $status: $out"
grep -q "amplifier.zmatch is open in another zmatch run (process $app); it is left as it is" <<<"$out" || fail "the second run said: $out"
[[ -e $leftover ]] || fail "the second run removed the first one's save in progress"
[[ $(md5sum <"$design") == "$before" ]] || fail "the second run changed the design"
rm -f "$leftover"
passed=$((passed + 1))

# A second run on another name of the same file.
ln "$design" "$work/same-file.zmatch"
out=$(cd "$(dirname "$bin")" && timeout 10 "$bin" "$work/same-file.zmatch" </dev/null 2>&1); status=$?
[[ $status -eq 2 ]] || fail "a second run on a hard link to a held design gave status $status: $out"
grep -q "same-file.zmatch is open in another zmatch run; it is left as it is" <<<"$out" || fail "the run on the link said: $out"
rm "$work/same-file.zmatch"
passed=$((passed + 1))

# Another program rewrites the file; the next step must keep that version beside it.
theirs=$(cat "$design"; echo "# edited elsewhere")
printf '%s\n' "$theirs" >"$design"
type at
kept=$(ls "$work" | grep '^amplifier\.zmatch\.changed-' || true)
[[ $(wc -w <<<"$kept") -eq 1 ]] || fail "the changed file was not kept aside once: $(ls "$work")"
[[ $(cat "$work/$kept") == "$theirs" ]] || fail "the version kept aside is not the other program's"
grep -q '^inductance = 3.1841e-08' "$design" || fail "the step was not saved: $(cat "$design")"
title=$(xdotool getwindowname "$win")
[[ $title == "zmatch: the file was changed by another program; that version is kept as $kept" ]] || fail "the title says: $title"
close
passed=$((passed + 1))

# Two plain runs at once: the second keeps its design in the second autosave.
start_app "$work/log"
wait_for_window || fail "no window for the first plain run: $(cat "$work/log")"
first=$app first_win=$win
sleep 1
start_app "$work/log2"
wait_for_window || fail "no window for the second plain run: $(cat "$work/log2")"
sleep 1
build
close
grep -q "this design is kept in $state/autosave-2.zmatch" "$work/log2" || fail "the second plain run said: $(cat "$work/log2")"
grep -q '^inductance = 3.1831e-08' "$state/autosave-2.zmatch" || fail "the second autosave does not hold the design"
[[ ! -e $state/autosave.zmatch ]] || fail "the second plain run wrote the first one's autosave"
app=$first win=$first_win
close
passed=$((passed + 1))

# Under a file-size limit of 1 KB, below a design with an element: the saves fail as on a full
# disk, the program is not ended by SIGXFSZ.
limited=$work/limited.zmatch
ulimit -S -f 1
start_app "$work/log" "$limited"
ulimit -S -f unlimited
wait_for_window || fail "no window under a file-size limit: $(cat "$work/log")"
sleep 1
build
title=$(xdotool getwindowname "$win")
[[ $title == "zmatch: the design is not being saved: "*"File too large" ]] || fail "under a file-size limit the title says: $title"
"$closer" "$win" || fail "close_window failed"
wait_for_end 50 || fail "still running under a file-size limit after the window was closed"
wait "$app"; status=$?; app=""
[[ $status -eq 1 ]] || fail "under a file-size limit the run ended with status $status: $(cat "$work/log")"
grep -q "^zmatch: the last save failed: .*File too large" "$work/log" || fail "under a file-size limit it said: $(cat "$work/log")"
left=$(ls "$work" | grep '^limited\.zmatch\.' || true)
[[ -z $left ]] || fail "a run under a file-size limit left: $left"
passed=$((passed + 1))
echo "design held: $passed passed, 0 failed"
