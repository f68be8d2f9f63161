#!/usr/bin/env bash
# Builds the Debian package and uses it as a user would. The package is unpacked into a
# temporary root, and the program in it is started from an empty folder with a clean HOME in a
# private X server: it must find its fonts and the sample device library in its own share/zmatch,
# draw the entry screen with text, load the sample device ZPT7777 and end with status 0 on "X".
# As root (CI), the package is then installed with apt-get, answers --version, is checked with
# lintian (no errors allowed) and removed again.
#   tests/package.sh [BUILD-FOLDER]     (default build-package, in the project folder)
set -uo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-package}
fail() { echo "package: FAILED: $*"; exit 1; }

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZMATCH_TESTS=OFF >/dev/null || fail "configure"
cmake --build "$build" -j"$(nproc)" >/dev/null || fail "build"
rm -f "$build"/zmatch_*.deb
(cd "$build" && cpack -G DEB >/dev/null 2>&1) || fail "cpack"
debs=("$build"/zmatch_*.deb)
[[ ${#debs[@]} -eq 1 && -f ${debs[0]} ]] || fail "no single package in $build: ${debs[*]}"
deb=$(realpath "${debs[0]}")

scratch=$(mktemp -d)
xvfb="" app="" installed=""
cleanup() {
  kill $xvfb $app 2>/dev/null
  [[ -n $installed ]] && DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq zmatch >/dev/null 2>&1
  rm -rf "$scratch"
}
trap cleanup EXIT
root=$scratch/root work=$scratch/work home=$scratch/home
mkdir -p "$root" "$work" "$home"
dpkg-deb -x "$deb" "$root" || fail "dpkg-deb -x"
bin=$root/usr/bin/zmatch
for f in usr/share/zmatch/HELVB.FON usr/share/zmatch/devfile.asc usr/share/zmatch/datafile.bin \
         usr/share/applications/zmatch.desktop usr/share/man/man1/zmatch.1.gz usr/bin/zmatch-export \
         usr/share/man/man1/zmatch-export.1.gz \
         usr/bin/zmatch-synth usr/share/man/man1/zmatch-synth.1.gz \
         usr/share/icons/hicolor/48x48/apps/zmatch.png usr/share/doc/zmatch/copyright; do
  [[ -f $root/$f ]] || fail "the package lacks /$f"
done

# The program as a user starts it: from an empty folder, with nothing of ours in the environment.
user() { cd "$work" && exec env -i HOME="$home" PATH=/usr/bin:/bin DISPLAY="${DISPLAY:-}" "$@"; }

out=$(user "$bin" --version) && [[ $out == "zmatch "* ]] || fail "--version said '$out'"
(user "$bin" --help) | grep -q "usage: zmatch" || fail "--help"
(user "$bin" --no-such-option 2>/dev/null); status=$?
[[ $status -eq 2 ]] || fail "an unknown option ended with status $status"
# The export tool draws with the installed font, from a folder that holds none.
cp fuzz/seeds-design/ten-ohm.zmatch "$work/"
(user "$root/usr/bin/zmatch-export" picture ten-ohm.zmatch -o ten-ohm.png) || fail "zmatch-export picture"
[[ $(file -b "$work/ten-ohm.png") == "PNG image data, 640 x 480"* ]] || fail "zmatch-export drew: $(file -b "$work/ten-ohm.png")"

source tests/lib/x-session.sh
start_xvfb

log=$scratch/zmatch.log
(user "$bin" </dev/null >"$log" 2>&1) & app=$!
wait_for_window || fail "no window appeared: $(cat "$log")"
sleep 0.5

# The share of white (colour 15) pixels in a rectangle of the 640x480 screen, whatever the
# window's scale.
white() {
  local x1=$1 y1=$2 x2=$3 y2=$4 shot=$scratch/shot.xwd w
  xwd -id "$win" -silent >"$shot" || return 1
  w=$(identify -format '%w' "$shot")
  convert "$shot" -crop "$(( (x2 - x1) * w / 640 ))x$(( (y2 - y1) * w / 640 ))+$(( x1 * w / 640 ))+$(( y1 * w / 640 ))" +repage \
    -fill black +opaque white -format '%[fx:mean>0.02]' info:
}
[[ $(window_lit) == 1 ]] || fail "the window stayed black"
# The title "IMPEDANCE ENTRY SCREEN" at (160, 24): white ink there means the fonts were found.
[[ $(white 150 22 420 38) == 1 ]] || fail "no text: the fonts were not found"
[[ $(white 8 322 80 338) == 0 ]] || fail "the table's seventh row is not empty at the start"

# ENTER takes a device from the library: prefix 2 (ZPT), number 7777, its INPUT impedances;
# then ENTER at each of its seven points keeps the 50-ohm source, and "X" in the table ends.
press 0.15 Return 2 7 7 7 7 Return i Return Return Return Return Return Return Return 2>/dev/null
sleep 0.3
kill -0 $app 2>/dev/null || fail "ended while loading the device: $(cat "$log")"
# The device's seventh frequency, 550.0 MHz, in the table's seventh row (y 324).
[[ $(white 8 322 80 338) == 1 ]] || fail "the device's seven points are not in the table"
xdotool key --window "$win" X 2>/dev/null
wait_for_end 50 || fail "still running after X"
wait $app; status=$?; app=""
[[ $status -eq 0 ]] || fail "ended with status $status: $(cat "$log")"
grep -q "Can't open" "$log" && fail "$(cat "$log")"
passed=1

if [[ $(id -u) -eq 0 ]]; then
  if dpkg-query -W -f='${Status}' zmatch 2>/dev/null | grep -q 'install ok installed'; then
    echo "package: zmatch is installed already; the install is not tried, so as to leave it alone"
  else
    installed=1
    out=$(DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "$deb" 2>&1) ||
      fail "apt-get install: $out"
    out=$(cd "$work" && HOME="$home" zmatch --version) && [[ $out == "zmatch "* ]] ||
      fail "the installed zmatch --version said '$out'"
    passed=$((passed + 1))
    out=$(DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq zmatch 2>&1) || fail "apt-get remove: $out"
    installed=""
  fi
  report=$(lintian --fail-on error "$deb" 2>&1); status=$?
  [[ $status -eq 0 ]] || fail "lintian: $report"
  [[ -n $report ]] && echo "$report" | grep -v "root privileges"
  passed=$((passed + 1))
fi
echo "package: $passed passed, 0 failed"
