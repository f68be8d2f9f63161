#!/bin/sh
# The headless tools link what they compute with: neither zmatch-synth nor zmatch-export loads
# a window or print library (SDL2, CUPS), and zmatch-export draws its pictures without FreeType.
# The same look at zmatch, which has all three, shows that the check sees them when they are there.
# usage: headless-tools.sh ZMATCH-EXPORT ZMATCH-SYNTH ZMATCH
set -u
export_tool=$1 synth_tool=$2 program=$3
failed=0

# The shared libraries a program loads, one name per line (ldd follows them all the way down).
libraries() {
  ldd "$1" | awk '{ print $1 }'
}

# expect_none PROGRAM NAME... : none of the libraries is loaded by the program.
expect_none() {
  program_file=$1
  shift
  loaded=$(libraries "$program_file") || { echo "FAIL: ldd cannot read $program_file"; failed=1; return; }
  for name in "$@"; do
    if printf '%s\n' "$loaded" | grep -q "^lib$name[.-]"; then
      echo "FAIL: $(basename "$program_file") loads lib$name:"
      ldd "$program_file" | grep "lib$name"
      failed=1
    else
      echo "ok: $(basename "$program_file") does not load lib$name"
    fi
  done
}

expect_none "$synth_tool" SDL2 cups freetype X11
expect_none "$export_tool" SDL2 cups freetype X11

# The window program does load them: the names above are the ones ldd prints.
loaded=$(libraries "$program")
for name in SDL2 cups freetype; do
  if ! printf '%s\n' "$loaded" | grep -q "^lib$name[.-]"; then
    echo "FAIL: zmatch does not show lib$name: the check would not see it either"
    failed=1
  fi
done
exit $failed
