#!/bin/sh
# The folders' arrows all point down. The maths functions include nothing of ours; the core
# knows no screen: model/ includes only itself and the maths,
# design/ only itself and model/; platform/ knows neither a screen nor the desktop's window,
# printer and fonts. The tools' work (export/, synth/, library/) and their mains include no
# screen's folder, except zmatch-export's pictures and plots, which draw.
# usage: layering.sh SOURCE-FOLDER
set -u
cd "$1" || exit 2
failed=0

# forbid FILES... -- PATTERN WHY: no file includes a header whose folder matches PATTERN.
forbid() {
  files=
  while [ "$1" != -- ]; do files="$files $1"; shift; done
  pattern=$2 why=$3
  found=$(grep -n "^#include \"\($pattern\)/" $files)
  if [ -n "$found" ]; then
    echo "FAIL: $why:"
    echo "$found"
    failed=1
  fi
}

screens='app\|editor\|entry\|chart\|readouts\|ui'
forbid maths/*.h maths/*.cpp -- "$screens\|model\|design\|platform\|desktop\|fonttable\|library\|export\|synth" \
  "the maths functions include nothing but themselves"
forbid model/*.h model/*.cpp -- "$screens\|design\|platform\|desktop\|fonttable\|library\|export\|synth" \
  "the model includes nothing but itself and the maths"
forbid design/*.h design/*.cpp -- "$screens\|platform\|desktop\|fonttable\|library\|export\|synth" \
  "the design file includes only the model"
forbid platform/*.h platform/*.cpp -- "$screens\|desktop\|fonttable\|library\|export\|synth\|design" \
  "the platform knows no screen and no desktop library"
forbid $(ls export/*.h export/*.cpp | grep -v '^export/Picture.cpp$\|^export/Plot.cpp$') synth/*.h synth/*.cpp library/*.h library/*.cpp \
  tools/zmatch_export.cpp tools/zmatch_synth.cpp tools/zmatch_library.cpp -- "$screens\|desktop" \
  "the tools' work includes no screen (only the pictures draw them)"
forbid export/Picture.cpp export/Plot.cpp -- "desktop" "the pictures draw without the desktop's window and fonts"

[ $failed -eq 0 ] && echo "ok: every include points down"
exit $failed
