#!/usr/bin/env bash
# The real program in a private X server on random input for a while: keys, clicks with either
# button, held buttons, both buttons at once and pointer moves, in batches as fast as xdotool
# sends them. It must stay alive the whole time, and closing its window at the end (as a window
# manager's close button does) must end it with status 0.
#   tests/soak-real.sh PATH/TO/zmatch [SECONDS] [SEED]    (close_window is found in the tests build folder)
set -uo pipefail
bin=$(realpath "$1")
duration=${2:-30}
seed=${3:-$RANDOM}
fail() { echo "real soak (seed $seed): FAILED: $*"; [[ -s ${log:-} ]] && tail -n 20 "$log"; exit 1; }
export ASAN_OPTIONS=detect_leaks=0   # the X and SDL libraries keep their own allocations
closer=$(realpath "$(dirname "$bin")/../tests/close_window")
[[ -x $closer ]] || fail "close_window is missing beside the build's tests"
work=$(mktemp -d)
log=$work/zmatch.log
source "$(dirname "$0")/lib/x-session.sh"
app="" xvfb=""
trap 'kill $app $xvfb 2>/dev/null; rm -rf "$work"' EXIT
start_xvfb
start_app "$log"
wait_for_window || fail "no window appeared"
sleep 0.5
read_scale
(( scale >= 1 )) || scale=1
left=$(( (width - 640 * scale) / 2 )) top=$(( (height - 480 * scale) / 2 ))

RANDOM=$seed
# Weighted: digits and ENTER answer the dialogs; the letters are the commands of the screens;
# "X" (which ends the program) is left out.
keys=(0 1 2 3 4 5 6 7 8 9 1 2 5 0 Return Return Return Return period minus BackSpace Escape Escape
      A B C E e Q q Z z R r U u F f N n S s P I i O o x space
      Up Down Left Right Next Prior Insert Delete Home End F1)
# Phrases that answer whole dialogs, so that the random input also reaches the editor's
# elements, the tuning screen and CONT runs.
phrases=("1 1 0 Return" "2 2 2 Return" "3 4 7 Return" "7 1 0 Return 3 3 Return" "Escape" "Escape Escape"
         "B 5 0 Return 3 1 Return 1 period 4 Return 4 period 5 Return period 2 5 Return 1 0 0 Return"
         "C 1 0 Return 1 Return 5 0 Return period 1 Return 4 3 3 Return")
point() { echo $(( left + (RANDOM % 640) * scale )) $(( top + (RANDOM % 480) * scale )); }
action() {
  local roll=$(( RANDOM % 100 ))
  if (( roll < 4 )); then
    echo "key --window $win ${phrases[RANDOM % ${#phrases[@]}]}"
  elif (( roll < 6 )); then
    echo "key --window $win S mousemove --window $win $(at 128 8) mousedown 1 sleep 0.$(( RANDOM % 9 )) mouseup 1"
  elif (( roll < 55 )); then
    echo "key --window $win ${keys[RANDOM % ${#keys[@]}]}"
  elif (( roll < 75 )); then
    echo "mousemove --window $win $(point) click 1"
  elif (( roll < 80 )); then
    echo "mousemove --window $win $(point) click 3"
  elif (( roll < 86 )); then
    echo "mousemove --window $win $(point) mousedown 1 sleep 0.$(( RANDOM % 5 )) mouseup 1"
  elif (( roll < 90 )); then
    echo "mousemove --window $win $(point) mousedown 1 mousedown 3 sleep 0.0$(( RANDOM % 9 )) mouseup 3 mouseup 1"
  else
    echo "mousemove --window $win $(point)"
  fi
}

# Into the tuning screen first: one frequency of 100 MHz, 50-ohm load and source, a series 10 pF.
xdotool key --window "$win" --delay 100 1 Return 1 0 0 Return Return Return Escape 1 1 0 Return Escape 2>/dev/null
sleep 0.5
end=$(( SECONDS + duration ))
batches=0 actions=0
while (( SECONDS < end )); do
  batch=""
  for _ in $(seq 20); do batch+=" $(action) sleep 0.01"; ((actions++)); done
  # shellcheck disable=SC2086
  xdotool $batch 2>/dev/null
  ((batches++))
  kill -0 $app 2>/dev/null || { wait $app; fail "the program ended by itself with status $? after $actions actions"; }
  current=$(xdotool search --onlyvisible --pid $app 2>/dev/null | head -n 1)
  [[ -n $current ]] && win=$current
done
xdotool mouseup 1 mouseup 3 2>/dev/null
# SOAK_REAL_SHOT=file.png keeps the last picture, to see where the input led.
[[ -n ${SOAK_REAL_SHOT:-} ]] && xwd -id "$win" -silent | convert xwd:- "$SOAK_REAL_SHOT"

"$closer" "$win" || fail "could not ask the window to close"
wait_for_end 100 || fail "still running 10 s after its window was closed"
wait $app; status=$?
[[ $status -eq 0 ]] || fail "closing the window ended it with status $status"
app=""
echo "real soak (seed $seed): passed: $actions random actions in ${duration} s, status 0 on closing the window"
