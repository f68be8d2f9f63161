#!/usr/bin/env bash
# How much CPU the real program uses while it waits for input on the tuning screen: it is
# started in a private X server, driven with typed keys through the entry screen (one frequency
# of 100 MHz, 50-ohm load and source) and the editor (one element), left alone on the tuning
# screen with the circuit shown for 10 seconds, and its CPU time is read from /proc.
#   bench/idle-cpu.sh [PATH/TO/zmatch]      (default build/run/zmatch; use a Release build)
set -euo pipefail
bin=$(realpath "${1:-build/run/zmatch}")
seconds=10
# The program autosaves its design: into a temporary folder, not the user's.
state=$(mktemp -d /tmp/zmatch-state.XXXXXX)
export XDG_STATE_HOME=$state
fail() { echo "idle CPU: $*"; exit 1; }
source "$(dirname "$0")/../tests/lib/x-session.sh"
xvfb="" app=""
trap 'kill $xvfb $app 2>/dev/null; rm -rf "$state"' EXIT
start_xvfb
start_app /dev/null
wait_for_window || fail "no window appeared"
sleep 0.5
# Entry screen: the frequency count, the frequency, the load and source defaults, ESC out of
# the table; editor: "1" appends a series CAP ("1", "0" and ENTER give the full editor's dialog
# 10 pF; the stand-in editor takes them as one more CAP), ESC shows the tuning screen.
press 0.2 1 Return 1 0 0 Return Return Return Escape 1 1 0 Return Escape
sleep 2
kill -0 $app 2>/dev/null || fail "the program ended on the way to the tuning screen"
ticks() { awk '{print $14 + $15}' "/proc/$app/stat"; }
hz=$(getconf CLK_TCK)
t0=$(ticks); sleep $seconds; t1=$(ticks)
awk -v d=$((t1 - t0)) -v hz="$hz" -v s=$seconds 'BEGIN { printf "idle CPU on the tuning screen: %.2f%% of one core over %d s\n", 100 * d / hz / s, s }'
# What the window showed while idle, for a person to look at.
xwd -id "$win" -silent | convert xwd:- /tmp/zmatch-idle.png 2>/dev/null && echo "screen: /tmp/zmatch-idle.png" || true
