#!/usr/bin/env bash
# The export tool as a user runs it: help, statuses and messages, outputs written whole or not at
# all, --resume; its Touchstone files read by the device library tool; and its netlists of random
# designs of every kind run by ngspice, whose input impedances must agree with the program's own
# analysis (the table verb's numbers): within 1e-6 where the netlist is exact, within
# SectionsBound where DIST CAPs with parasitic inductance are cut into sections of at most 1/100
# of the loaded wavelength (the error of the lumped sections, about (2 pi / 100)^2 at worst;
# 3.7e-3 is the worst of these designs).
#   tests/export-cli.sh PATH/TO/zmatch-export PATH/TO/random_designs SEEDS_FOLDER
set -uo pipefail
tool=$(realpath "$1")
generator=$(realpath "$2")
seeds=$(realpath "$3")
library_tool=$(dirname "$tool")/zmatch-library
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "export cli: FAILED: $*"; failures=$((failures + 1)); }
export HOME=$work/home XDG_STATE_HOME=$work/state XDG_DATA_HOME=$work/data
mkdir -p "$HOME" "$work/out"
ExactBound=1e-6
SectionsBound=1e-2

run() {
  out=$("$tool" "$@" 2>"$work/stderr"); status=$?
  err=$(cat "$work/stderr")
}
expect() {  # STATUS TEXT WHAT
  [[ $status -eq $1 ]] || fail "$3: status $status, expected $1 (stdout: ${out:0:300}; stderr: $err)"
  grep -qF -- "$2" <<<"$out$err" || fail "$3: expected \"$2\" in: ${out:0:300} $err"
}
ten=$seeds/ten-ohm.zmatch
lines=$seeds/lines-and-dist-caps.zmatch

# ---- Help and usage ----
run; expect 2 "no verb given" "no verb"
run --help; expect 0 "usage: zmatch-export VERB DESIGN|--resume" "--help"
for verb in spice touchstone table picture standard; do
  run "$verb" --help; expect 0 "usage: zmatch-export $verb DESIGN" "$verb --help"
done
run frobnicate "$ten"; expect 2 "unknown verb 'frobnicate'" "unknown verb"
run spice; expect 2 "usage: zmatch-export spice DESIGN" "a missing design"
run spice "$ten" "$ten"; expect 2 "usage: zmatch-export spice DESIGN" "two designs"
run spice "$ten" --bogus; expect 2 "unknown option --bogus" "unknown option"
run spice "$ten" --series E24; expect 2 "--series does not belong to spice" "an option of another verb"
run table "$ten" -o; expect 2 "-o needs a value" "an option without its value"

# ---- Designs that cannot be read ----
run table "$work/none.zmatch"; expect 1 "none.zmatch: no such design" "a missing design"
run table --resume; expect 1 "no such design (nothing autosaved)" "--resume without an autosave"
sed 's/^kindFlags = 0x0201/kindFlags = 0x0205/' "$ten" >"$work/damaged.zmatch"
run spice "$work/damaged.zmatch"
expect 2 "zmatch-export: $work/damaged.zmatch:" "a damaged design"
expect 2 ": element 2: kindFlags 0x0205 is not an element the editor makes" "a damaged design's message"
printf 'not a design\n' >"$work/text.zmatch"
run table "$work/text.zmatch"; expect 2 "text.zmatch:1:" "a text that is not a design"
# Keys nested 60,000 deep (once a stack overflow in the TOML parser), and values no screen
# makes (once netlists and tables of inf and nan): refused with their line.
{ printf '# zmatch design 1\njunk'; printf '.a%.0s' $(seq 60000); printf ' = 1\n'; } >"$work/deep.zmatch"
run spice "$work/deep.zmatch"; expect 2 "deep.zmatch:2: damaged: tables nested deeper" "a design nested 60,000 deep"
sed '0,/^loadResistance = .*/s//loadResistance = 1e308/' "$ten" >"$work/huge.zmatch"
run table "$work/huge.zmatch"; expect 2 "huge.zmatch:$(grep -n '^loadResistance' "$work/huge.zmatch" | head -1 | cut -d: -f1): frequency 1: loadResistance 1e+308 lies outside" "a load of 1e308 ohm"

# ---- Bad requests leave no output behind ----
echo "kept" >"$work/out/kept.s2p"
for args in "--from 200 --to 100 --points 5" "--from 100 --to 100 --points 5" "--from 0 --to 100 --points 5" \
            "--from 100 --to 200 --points 0" "--from 100 --to 200 --points 1000002" "--from 100 --to 200" \
            "--from x --to 200 --points 5" "--ref 0" "--ref -50"; do
  # shellcheck disable=SC2086
  run touchstone "$ten" $args -o "$work/out/kept.s2p"
  [[ $status -eq 2 && -n $err ]] || fail "touchstone $args: status $status, said: $err"
done
[[ $(cat "$work/out/kept.s2p") == kept ]] || fail "a refused sweep changed the output file"
run standard "$ten" --series E6; expect 2 "--series: E6 is not one of E12, E24, E48, E96" "an unknown series"
run standard "$ten"; expect 2 "standard needs --series" "standard without a series"
run picture "$ten"; expect 2 "picture needs -o FILE.png" "a picture without a file"
run picture "$ten" -o "$work/out/p.png" --scale 4; expect 2 "--scale: 1, 2 or 3" "a scale of 4"
run picture "$ten" -o "$work/out/p.png" --screen chart; expect 2 "--screen: tuning or editor" "an unknown screen"
run table "$ten" -o "$work/no-such-folder/t.csv"; expect 2 "no-such-folder/t.csv: cannot create a file beside it" "an unwritable output"
run picture "$seeds/terminations-only.zmatch" -o "$work/out/p.png"
expect 1 "no elements: zmatch opens it on the impedance entry screen" "a picture of a design without elements"
[[ -z $(ls "$work/out" | grep -v '^kept.s2p$') ]] || fail "refused requests left files: $(ls "$work/out")"

# ---- Outputs ----
run table "$ten" -o "$work/out/t.csv"; expect 0 "" "table -o"
grep -q '^node,frequency,frequency_MHz,R_ohm,X_ohm' "$work/out/t.csv" || fail "table -o wrote: $(head -2 "$work/out/t.csv")"
run table "$ten" --json; expect 0 '"referenceImpedance": ' "table --json"
run picture "$lines" -o "$work/out/lines.png" --scale 2; expect 0 "" "picture"
[[ $(file -b "$work/out/lines.png") == "PNG image data, 1280 x 960"* ]] || fail "picture wrote: $(file -b "$work/out/lines.png")"
run picture "$lines" -o "$work/out/editor.png" --screen editor; expect 0 "" "picture --screen editor"
mkdir -p "$XDG_STATE_HOME/zmatch" && cp "$ten" "$XDG_STATE_HOME/zmatch/autosave.zmatch"
run standard --resume --series E24 --write "$work/out/e24.zmatch"; expect 0 "33 nH" "standard --resume --write"
grep -q '^inductance = 3.3e-08' "$work/out/e24.zmatch" || fail "the written design lacks 33 nH"
run table "$work/out/e24.zmatch"; expect 0 "3.3e-08" "the written design reads back"
run touchstone "$lines" --from 50 --to 500 --points 11 -o "$work/out/lines.s2p"; expect 0 "" "a sweep"
[[ $(grep -c '^[0-9]' "$work/out/lines.s2p") -eq 11 ]] || fail "the sweep holds $(grep -c '^[0-9]' "$work/out/lines.s2p") points"
out=$("$library_tool" --dir "$work/out" add ZPT123 "$work/out/lines.s2p" 2>&1) || fail "zmatch-library refused the file: $out"
[[ -z $(ls "$work/out" | grep saving) ]] || fail "temporary files were left: $(ls "$work/out")"

# ---- ngspice runs the netlists of random designs ----
"$generator" 20260613 30 "$work/out" || fail "random_designs failed"
worst_exact=0 worst_sections=0 checked=0
for design in "$work"/out/[0-9]*.zmatch; do
  base=${design%.zmatch}
  "$tool" spice "$design" -o "$base.cir" || { fail "spice $design"; continue; }
  "$tool" table "$design" -o "$base.csv" || { fail "table $design"; continue; }
  ngspice -b "$base.cir" >"$base.out" 2>&1 || { fail "ngspice failed on $(basename "$base").cir: $(tail -5 "$base.out")"; continue; }
  # The input node is the table's last; its R and X against ngspice's rK and xK.
  worst=$(awk -F, '
    FNR == 1 { file++ }
    file == 1 && /^[0-9]+,[0-9]+,/ {
      if ($1 + 0 > last) { last = $1 + 0; delete R; delete X }
      if ($1 + 0 == last) { R[$2] = $4; X[$2] = $5; n = $2 }
    }
    file == 2 && /^[rx][0-9]+ = / {
      split($0, p, " = "); k = substr(p[1], 2); if (substr(p[1], 1, 1) == "r") r[k] = p[2]; else x[k] = p[2]
    }
    END {
      worst = 0
      for (k = 1; k <= n; k++) {
        if (!(k in r) || !(k in x)) { print "missing"; exit }
        e = sqrt((r[k] - R[k]) ^ 2 + (x[k] - X[k]) ^ 2) / sqrt(R[k] ^ 2 + X[k] ^ 2)
        if (e > worst) worst = e
      }
      printf "%.3g\n", worst
    }' "$base.csv" "$base.out")
  if [[ $worst == missing ]]; then fail "ngspice printed no impedance for every frequency of $(basename "$design")"; continue; fi
  checked=$((checked + 1))
  if [[ $design == *-exact.zmatch ]]; then
    awk -v w="$worst" -v b="$ExactBound" 'BEGIN { exit !(w <= b) }' || fail "$(basename "$design"): relative error $worst above $ExactBound"
    worst_exact=$(awk -v a="$worst" -v b="$worst_exact" 'BEGIN { print (a > b ? a : b) }')
  else
    awk -v w="$worst" -v b="$SectionsBound" 'BEGIN { exit !(w <= b) }' || fail "$(basename "$design"): relative error $worst above $SectionsBound"
    worst_sections=$(awk -v a="$worst" -v b="$worst_sections" 'BEGIN { print (a > b ? a : b) }')
  fi
done
echo "export cli: ngspice agreed on $checked random designs: worst relative error $worst_exact exact, $worst_sections in sections"
[[ $checked -eq 30 ]] || fail "only $checked of 30 designs were checked"

if [[ $failures -gt 0 ]]; then echo "export cli: $failures failed"; exit 1; fi
echo "export cli: all passed"
