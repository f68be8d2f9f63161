#!/usr/bin/env bash
# zmatch-export's picture is the real window, pixel for pixel: in a private X server the program
# opens a design (the 10-ohm example, and a circuit with lines and DIST CAPs) and its window's
# picture is compared with what `zmatch-export picture` draws at the window's scale, without a
# window. HOME and XDG_STATE_HOME point into a temporary folder.
#   tests/export-picture.sh PATH/TO/zmatch SEEDS_FOLDER   (zmatch-export lies beside zmatch)
set -uo pipefail
bin=$(realpath "$1")
seeds=$(realpath "$2")
tool=$(dirname "$bin")/zmatch-export
closer=$(realpath "$(dirname "$bin")/../tests/close_window")
fail() { echo "export picture: FAILED: $*"; exit 1; }
[[ -x $closer ]] || fail "close_window is missing beside the build's tests"
source "$(dirname "$0")/lib/x-session.sh"
start_private_session picture

for name in ten-ohm lines-and-dist-caps; do
  design=$work/$name.zmatch
  cp "$seeds/$name.zmatch" "$design"
  start_app "$work/log" "$design"
  wait_for_window || fail "no window appeared for zmatch $name: $(cat "$work/log")"
  sleep 1.5
  read_scale
  x=$(( (width - 640 * scale) / 2 )) y=$(( (height - 480 * scale) / 2 ))
  xwd -id "$win" -silent | convert xwd:- -crop "$(( 640 * scale ))x$(( 480 * scale ))+$x+$y" +repage "$work/window.png"
  "$closer" "$win" || fail "close_window failed"
  wait_for_end 50 || fail "zmatch still runs after its window was closed"
  wait $app; app=""
  (cd "$work" && "$tool" picture "$seeds/$name.zmatch" --scale "$scale" -o "$work/picture.png") ||
    fail "zmatch-export picture $name failed"
  differing=$(compare -metric AE "$work/window.png" "$work/picture.png" null: 2>&1)
  [[ $differing == 0 ]] || {
    cp "$work/window.png" "/tmp/export-picture-$name-window.png"; cp "$work/picture.png" "/tmp/export-picture-$name-export.png"
    fail "$name: $differing pixels differ (both pictures are in /tmp/export-picture-$name-*.png)"
  }
done
echo "export picture: 2 passed, 0 failed"
