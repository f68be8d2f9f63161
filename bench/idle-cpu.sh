#!/usr/bin/env bash
# How much CPU the real program uses while it waits for input: it is started in a private X
# server, left alone at its first prompt for 10 seconds, and its CPU time is read from /proc.
#   bench/idle-cpu.sh [PATH/TO/zmatch]      (default build/run/zmatch)
set -euo pipefail
bin=$(realpath "${1:-build/run/zmatch}")
seconds=10
displayfile=$(mktemp)
Xvfb -displayfd 1 -screen 0 1600x1200x24 -nolisten tcp -noreset >"$displayfile" 2>/dev/null & xvfb=$!
app=""
trap 'kill $xvfb $app 2>/dev/null; rm -f "$displayfile"' EXIT
for _ in $(seq 100); do [[ -s $displayfile ]] && break; sleep 0.1; done
export DISPLAY=":$(head -n 1 "$displayfile")"
for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
(cd "$(dirname "$bin")" && exec "$bin" </dev/null >/dev/null 2>&1) & app=$!
sleep 2
ticks() { awk '{print $14 + $15}' "/proc/$app/stat"; }
hz=$(getconf CLK_TCK)
t0=$(ticks); sleep $seconds; t1=$(ticks)
awk -v d=$((t1 - t0)) -v hz="$hz" -v s=$seconds 'BEGIN { printf "idle CPU: %.2f%% of one core over %d s\n", 100 * d / hz / s, s }'
