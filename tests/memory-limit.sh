#!/usr/bin/env bash
# The tools under a memory limit (ulimit -v), on sizes they accept: a 1,000,001-point Touchstone
# sweep, and a load of 1,000,000 points in table, plot and zmatch-synth. Below what a request
# needs they end with their message and status 1, write nothing and leave no temporary behind;
# and a limit not far above what they write is enough: the sweep's memory is its text, the
# table's its text and the load.
# Needs the tools built without the sanitizers, whose runtime reserves more address space than
# any limit here allows.
#   tests/memory-limit.sh RUN-FOLDER SEEDS-FOLDER   (the Release build's run folder, fuzz/seeds-design)
set -uo pipefail
export_tool=$(realpath "$1")/zmatch-export
synth_tool=$(realpath "$1")/zmatch-synth
ten=$(realpath "$2")/ten-ohm.zmatch
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "memory limit: FAILED: $*"; failures=$((failures + 1)); }
export HOME=$work/home XDG_STATE_HOME=$work/state XDG_DATA_HOME=$work/data
mkdir -p "$HOME"

# Too little for any of the requests below, enough for the tools to start.
SmallLimitKiB=$((96 * 1024))
# The sweep's text is about 175 MB, the table's 167 MB beside a load of 24 MB and its 16 MB of
# input impedances: each limit leaves about a tenth to spare. A text grown by doubling would need
# half as much again.
SweepLimitKiB=$((250 * 1024))
TableLimitKiB=$((230 * 1024))

limited() {  # KIB TOOL ARGUMENTS...: runs under the limit; sets status and err
  local limit=$1
  shift
  (ulimit -v "$limit" && exec "$@") >"$work/stdout" 2>"$work/stderr"
  status=$?
  err=$(cat "$work/stderr")
}

refused() {  # WHAT OUTPUT: status 1, the tool's message, no output and no temporary
  [[ $status -eq 1 ]] || fail "$1: status $status, expected 1 ($err)"
  grep -qF "not enough memory for this request" <<<"$err" || fail "$1: said: $err"
  [[ ! -e $2 ]] || fail "$1: $2 was written"
  ! compgen -G "$2.saving-*" >/dev/null || fail "$1: a temporary of $2 was left behind"
}

awk 'BEGIN { print "# MHZ S RI R 50"; for (k = 0; k < 1000000; k++) printf "%.4f 0.2 -0.1\n", 1 + k * 0.001 }' \
  >"$work/million.s1p"

limited $SmallLimitKiB "$export_tool" touchstone "$ten" --from 1 --to 1000 --points 1000001 -o "$work/sweep.s2p"
refused "touchstone --points 1000001" "$work/sweep.s2p"
limited $SmallLimitKiB "$export_tool" table "$ten" --load "$work/million.s1p" -o "$work/table.csv"
refused "table --load of 1,000,000 points" "$work/table.csv"
limited $SmallLimitKiB "$export_tool" plot "$ten" --load "$work/million.s1p" -o "$work/plot.svg"
refused "plot --load of 1,000,000 points" "$work/plot.svg"
limited $SmallLimitKiB "$synth_tool" "$ten" --load "$work/million.s1p" --band 100:200 -o "$work/designs"
refused "zmatch-synth --load of 1,000,000 points" "$work/designs"

limited $SweepLimitKiB "$export_tool" touchstone "$ten" --from 1 --to 1000 --points 1000001 -o "$work/sweep.s2p"
[[ $status -eq 0 ]] || fail "touchstone --points 1000001 within $SweepLimitKiB KiB: status $status ($err)"
lines=$(grep -vc '^[!#]' "$work/sweep.s2p" 2>/dev/null)
[[ $lines -eq 1000001 ]] || fail "touchstone --points 1000001 within $SweepLimitKiB KiB: $lines points written"
limited $TableLimitKiB "$export_tool" table "$ten" --load "$work/million.s1p" -o "$work/table.csv"
[[ $status -eq 0 ]] || fail "table --load of 1,000,000 points within $TableLimitKiB KiB: status $status ($err)"
rows=$(cat "$work/table.csv" 2>/dev/null | wc -l)
[[ $rows -eq 1000001 ]] || fail "table --load of 1,000,000 points within $TableLimitKiB KiB: $rows lines written"

if [[ $failures -eq 0 ]]; then
  echo "memory limit: every request refused clearly below its need, the sweep and the table written within theirs"
  exit 0
fi
echo "memory limit: $failures failure(s)"
exit 1
