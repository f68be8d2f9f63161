#!/usr/bin/env bash
# A design that zmatch-synth writes opens in zmatch, in a private X server, on the tuning screen,
# and shows what the tool's table said: the node table (the network's input, read off the window
# in the mini-font) gives the table's return loss at every frequency, and the return-loss
# graph's curve passes through the table's return losses. HOME and XDG_STATE_HOME point into a
# temporary folder: the user's own are never touched.
#   tests/synth-session.sh PATH/TO/zmatch   (zmatch-synth beside it; close_window and
#                                            read_mini_text in the build's tests folder)
set -uo pipefail
bin=$(realpath "$1")
synth=$(dirname "$bin")/zmatch-synth
tools=$(realpath "$(dirname "$bin")/../tests")
base=$(realpath "$(dirname "$0")/../fuzz/seeds-design/terminations-only.zmatch")
fail() { echo "synth session: FAILED: $*"; exit 1; }
for f in "$synth" "$tools/close_window" "$tools/read_mini_text"; do [[ -x $f ]] || fail "$f is missing"; done
source "$(dirname "$0")/lib/x-session.sh"
start_private_session synth

# 150 ohms in parallel with 8 pF at 60, 100 and 140 MHz, against 50 ohms.
frequencies=(60 100 140)
{
  sed '/^\[\[frequency\]\]/,$d' "$base"
  printf '\n[[frequency]]\nfrequency = %s\nloadResistance = %s\nloadReactance = %s\nsourceResistance = 50.0\nsourceReactance = 0.0\n' \
    60.0 124.517 -56.33  100.0 95.633 -72.106  140.0 70.948 -74.89
} >"$work/amplifier.zmatch"
table=$("$synth" "$work/amplifier.zmatch" -o "$work/candidates" --write 1) || fail "zmatch-synth: $table"
read -r rank form worst rl0 rl1 rl2 rest < <(grep -E '^ +1  ' <<<"$table")
[[ $rank == 1 ]] || fail "no first row in: $table"
shown=("$rl0" "$rl1" "$rl2")
echo "synth session: the table's best: $form, $worst dB worst; ${shown[*]} dB; $rest"

start_app "$work/log" "$work/candidates/1.zmatch"
wait_for_window || fail "no window appeared: $(cat "$work/log")"
sleep 1
read_scale
x0=$(( (width - 640 * scale) / 2 )) y0=$(( (height - 480 * scale) / 2 ))
xwd -id "$win" -silent | convert xwd:- -crop "$((640 * scale))x$((480 * scale))+$x0+$y0" +repage \
  -sample 640x480 -depth 8 "ppm:$work/screen.ppm" || fail "no picture of the window"
text() { "$tools/read_mini_text" "$work/screen.ppm" "$@"; }
pixel() { convert "$work/screen.ppm" -format "%[pixel:p{$1,$2}]" info:; }

for i in 0 1 2; do
  y=$(( 122 + 12 * i ))
  f=$(text 0 39 "$y") r=$(text 40 84 "$y") x=$(text 85 130 "$y")
  [[ $f == "${frequencies[i]}.0" ]] || fail "row $i of the node table shows frequency '$f'"
  # The return loss of the input impedance shown against the 50-ohm source, and the table's.
  verdict=$(awk -v r="$r" -v x="$x" -v rl="${shown[i]}" 'BEGIN {
    g = sqrt(((r - 50) ^ 2 + x ^ 2) / ((r + 50) ^ 2 + x ^ 2)); t = 10 ^ (-rl / 20)
    d = g - t; if (d < 0) d = -d
    printf "%s %.5f %.5f", (d <= 3e-4 ? "agree" : "differ"), g, t }')
  [[ $verdict == agree* ]] || fail "at ${frequencies[i]} MHz the node table shows R $r, X $x ohm: |G| and the table's: $verdict"
  # The graph: 180 pixels from the first frequency to the last, 4 pixels per dB from the top.
  px=$(( 20 + 180 * (frequencies[i] - 60) / 80 ))
  py=$(awk -v rl="${shown[i]}" 'BEGIN { y = int(320 + 4 * rl); print (y > 460 ? 460 : y) }')
  colour=$(pixel "$px" "$py")
  [[ $colour == "srgb(0,170,0)" ]] || fail "the graph at ${frequencies[i]} MHz ($px, $py) is $colour, not the curve's green"
  echo "synth session: ${frequencies[i]} MHz: node table R $r, X $x ohm, graph at row $py: ${shown[i]} dB as the table says"
done

"$tools/close_window" "$win" || fail "close_window failed"
wait_for_end 50 || fail "still running after the window was closed"
wait $app; status=$?; app=""
[[ $status -eq 0 ]] || fail "closing the window ended it with status $status: $(cat "$work/log")"
echo "synth session: passed"
