#!/usr/bin/env bash
# How fast a held arrow steps in CONT on the largest circuit (99 elements, 11 frequencies), and
# what each step costs: the real program is started in a private X server on the largest
# circuit's design (written by largest_design, CONT on a series capacitor stepped by 1 pF), the
# left button is held on the capacitor's up arrow, and the steps are counted from the value the
# program saves on the way out; its CPU time (and the X server's) is read from /proc.
#   bench/cont-rate.sh [PATH/TO/zmatch [PATH/TO/largest_design [SECONDS]]]
#   (default build-bench/run/zmatch, build-bench/bench/largest_design, 5 s; use a Release build)
set -euo pipefail
bin=$(realpath "${1:-build-bench/run/zmatch}")
writer=$(realpath "${2:-build-bench/bench/largest_design}")
seconds=${3:-5}
# The capacitor's value stops at 999.9 pF: at 60 steps a second, some 16 s from its 2 pF.
(( seconds >= 1 && seconds <= 15 )) || { echo "CONT rate: hold for 1 to 15 seconds"; exit 2; }
# The program autosaves: into a temporary folder, not the user's.
state=$(mktemp -d /tmp/zmatch-state.XXXXXX)
export XDG_STATE_HOME=$state
design=$state/largest.zmatch
fail() { echo "CONT rate: $*"; exit 1; }
source "$(dirname "$0")/../tests/lib/x-session.sh"
xvfb="" app=""
trap 'kill $xvfb $app 2>/dev/null; rm -rf "$state"' EXIT
"$writer" "$design" || fail "could not write the design"
# The first element's capacitance in pF.
capacitance() { awk '/^\[\[element\]\]/ {e++} e == 1 && $1 == "capacitance" {printf "%.6f\n", $3 * 1e12; exit}' "$design"; }
before=$(capacitance)
start_xvfb
start_app /dev/null "$design"
wait_for_window || fail "no window appeared"
sleep 1.5
kill -0 $app 2>/dev/null || fail "the program ended on opening the design"
read_scale
ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
hz=$(getconf CLK_TCK)
xdotool mousemove --window "$win" $(at 128 8); sleep 0.3   # the first value's up arrow
a0=$(ticks $app); x0=$(ticks $xvfb); w0=$(date +%s.%N)
xdotool mousedown 1; sleep "$seconds"; xdotool mouseup 1
a1=$(ticks $app); x1=$(ticks $xvfb); w1=$(date +%s.%N)
sleep 0.3
xdotool key --window "$win" X 2>/dev/null || true   # ends the program, which saves on the way out
wait_for_end 50 || fail "still running after X"
after=$(capacitance)
awk -v before="$before" -v after="$after" -v w0="$w0" -v w1="$w1" -v a=$((a1 - a0)) -v x=$((x1 - x0)) -v hz="$hz" 'BEGIN {
  w = w1 - w0
  steps = int(after - before + 0.5)
  if (steps < 1) { print "CONT rate: no step was taken"; exit 1 }
  printf "CONT on the largest circuit: %d steps in %.2f s, %.1f steps a second\n", steps, w, steps / w
  printf "program CPU: %.1f%% of one core, %.2f ms a step; X server CPU: %.1f%% of one core\n", 100 * a / hz / w, 1000 * a / hz / steps, 100 * x / hz / w
}'
