#!/usr/bin/env bash
# The export tool as a user runs it: help, statuses and messages, outputs written whole or not at
# all, what -o may replace (never its own design or another design; FIFOs and devices as streams),
# its temporaries removed when a signal ends it and when a later run finds them stale (strace
# holds a real export at its flush while the signal is sent), --resume; its Touchstone files read
# by the device library tool, an ideal short's S-parameters; a DIST CAP many wavelengths long run
# by ngspice, and one too long refused; and its netlists of random
# designs of every kind run by ngspice, whose input impedances must agree with the program's own
# analysis (the table verb's numbers): within 1e-6 where the netlist is exact, within
# SectionsBound where DIST CAPs with parasitic inductance are cut into sections (each DIST CAP's
# S-parameters within 1e-6 of the model's, which the input impedance may magnify; 9.7e-7 is the
# worst of these designs). A random DIST CAP that no count of sections brings within 1e-6 (one
# met near its capacitors' resonance) may be refused, with its number.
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
SectionsBound=1e-5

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
            "--from x --to 200 --points 5" "--ref 0" "--ref -50" "--z0 0" "--ref 50 --z0 50" "--format s" \
            "--unit mhzz" "--version 3" "--version 2.0"; do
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
grep -q '^node,frequency_MHz,R_ohm,X_ohm' "$work/out/t.csv" || fail "table -o wrote: $(head -2 "$work/out/t.csv")"
run table "$ten" --json; expect 0 '"table": "nodes"' "table --json"
run picture "$lines" -o "$work/out/lines.png" --scale 2; expect 0 "" "picture"
[[ $(file -b "$work/out/lines.png") == "PNG image data, 1280 x 960"* ]] || fail "picture wrote: $(file -b "$work/out/lines.png")"
run picture "$lines" -o "$work/out/editor.png" --screen editor; expect 0 "" "picture --screen editor"
mkdir -p "$XDG_STATE_HOME/zmatch" && cp "$ten" "$XDG_STATE_HOME/zmatch/autosave.zmatch"
run standard --resume --series E24 --write "$work/out/e24.zmatch"; expect 0 "33 nH" "standard --resume --write"
grep -q '^inductance = 3.3e-08' "$work/out/e24.zmatch" || fail "the written design lacks 33 nH"
run table "$work/out/e24.zmatch" --elements; expect 0 "3.3e-08" "the written design reads back"
# --resume reads the autosave that zmatch --resume opens: the newest that no run holds (a run
# holds the file itself with an exclusive flock, as flock(1) does here).
autosaves=$XDG_STATE_HOME/zmatch
cp "$lines" "$autosaves/autosave-2.zmatch"
touch -d '1 hour ago' "$autosaves/autosave.zmatch"
run spice --resume; expect 0 "* autosave-2.zmatch: the matching network" "--resume: the newest autosave"
flock -x "$autosaves/autosave-2.zmatch" sleep 60 & holder=$!
for _ in $(seq 50); do flock -n -s "$autosaves/autosave-2.zmatch" true || break; sleep 0.1; done
run spice --resume; expect 0 "* autosave.zmatch: the matching network" "--resume: the newest that no run holds"
kill "$holder"; wait "$holder" 2>/dev/null
rm "$autosaves/autosave-2.zmatch"
run touchstone "$lines" --from 50 --to 500 --points 11 -o "$work/out/lines.s2p"; expect 0 "" "a sweep"
[[ $(grep -c '^[0-9]' "$work/out/lines.s2p") -eq 11 ]] || fail "the sweep holds $(grep -c '^[0-9]' "$work/out/lines.s2p") points"
out=$("$library_tool" --dir "$work/out" add ZPT123 "$work/out/lines.s2p" 2>&1) || fail "zmatch-library refused the file: $out"
[[ -z $(ls "$work/out" | grep saving) ]] || fail "temporary files were left: $(ls "$work/out")"

# ---- What -o may replace ----
cp "$ten" "$work/in.zmatch"; ln -s in.zmatch "$work/link.zmatch"; cp "$lines" "$work/other.zmatch"
for target in in.zmatch link.zmatch; do
  run table "$work/in.zmatch" -o "$work/$target"
  expect 2 "$work/$target: is the design being exported; it is not written over" "table onto its own design as $target"
  [[ $(grep -o "$work/$target" <<<"$err" | wc -l) -eq 1 ]] || fail "the refusal should name the path once: $err"
done
run table "$work/link.zmatch" -o "$work/in.zmatch"; expect 2 "is the design being exported" "table of a link onto its target"
run spice "$ten" -o "$work/other.zmatch"; expect 2 "$work/other.zmatch: is a zmatch design" "spice onto another design"
cmp -s "$ten" "$work/in.zmatch" && cmp -s "$lines" "$work/other.zmatch" || fail "a refused output changed a design"
# A design is known by its first line as zmatch reads it: also after a byte-order mark, of a newer
# version, or with spaces and a CR after the number. A first line that zmatch would not read as a
# design's is no design, and is written over.
for head in $'\xEF\xBB\xBF# zmatch design 1' '# zmatch design 2' $'# zmatch design 1 \r' '# zmatch design notes'; do
  { printf '%s\n' "$head"; tail -n +2 "$lines"; } >"$work/marked.zmatch"
  cp "$work/marked.zmatch" "$work/marked.kept"
  run spice "$ten" -o "$work/marked.zmatch"
  if [[ $head == *notes ]]; then
    expect 0 "" "spice onto a file beginning '$head'"
  else
    expect 2 "$work/marked.zmatch: is a zmatch design" "spice onto a design beginning $(printf %q "$head")"
    cmp -s "$work/marked.kept" "$work/marked.zmatch" || fail "a refused output changed a design beginning $(printf %q "$head")"
  fi
done
run standard "$work/in.zmatch" --series E24 --write "$work/in.zmatch"; expect 2 "is the design being exported" "--write onto its input"
run standard "$ten" --series E24 --write "$work/other.zmatch"; expect 0 "33 nH" "--write replaces another design with a design"
grep -q '^inductance = 3.3e-08' "$work/other.zmatch" || fail "--write did not replace the other design"
# standard's report, design and bill are written together or not at all: a bill that cannot be
# written (its folder is missing) or is refused (a folder) leaves the report unprinted and the
# design unwritten, with no temporary beside it.
mkdir -p "$work/std" "$work/std/folder"
for bom in "$work/std/missing/bom.csv" "$work/std/folder"; do
  run standard "$ten" --series E24 --write "$work/std/new.zmatch" --bom "$bom"; expect 2 "$bom" "--bom $bom"
  [[ -z $out && ! -e $work/std/new.zmatch ]] || fail "a failed --bom $bom still wrote: ${out:0:100} $(ls "$work/std")"
  [[ -z $(ls "$work/std" | grep -F .saving-) ]] || fail "a failed --bom $bom left a temporary: $(ls "$work/std")"
done
run standard "$ten" --series E24 --bom "$work/std/bom.csv" -o "$work/std/bom.csv"; expect 2 "is named for two outputs" "one file for two outputs"
run standard "$ten" --series E96 --write "$work/std/new.zmatch" --bom "$work/std/bom.csv" -o "$work/std/report.txt"
expect 0 "" "standard with all its outputs"
[[ $(cat "$work/std/bom.csv") == $'reference,kind,value,series,tolerance\nL1,inductor,31.6 nH,E96,1%\nC2,capacitor,63.4 pF,E96,1%' ]] ||
  fail "the bill of materials: $(cat "$work/std/bom.csv")"
grep -q "63.4 pF" "$work/std/report.txt" && grep -q '^capacitance = 6.34e-11' "$work/std/new.zmatch" ||
  fail "the report or the design with the bill: $(cat "$work/std/report.txt")"
# Standard values below what is made are named under the parts, as zmatch-synth names them.
sed 's/^inductance = 3.1831e-08/inductance = 3.1e-10/; s/^capacitance = 6.3662e-11/capacitance = 6.3662e-14/' "$ten" >"$work/std/tiny.zmatch"
run standard "$work/std/tiny.zmatch" --series E12; expect 0 "" "standard of values below what is made"
[[ $out == *$'\n\nvalues no one can buy or place:\n  element 1\'s inductance 0.33 nH below 0.5 nH, the least inductor made\n  element 2\'s capacitance 0.068 pF below 0.1 pF, the least capacitor made\n\n'* ]] ||
  fail "unbuyable standard values: $out"
run standard "$ten" --series E12
[[ $out != *"no one can buy"* ]] || fail "parts that can be bought were flagged: $out"
# A FIFO and a character device are written as streams, and stay what they are.
mkfifo "$work/fifo"
timeout 20 cat "$work/fifo" >"$work/from-fifo" & reader=$!  # a FIFO replaced by a file has no writer
run table "$ten" -o "$work/fifo"; expect 0 "" "table into a FIFO"
wait "$reader"
[[ -p $work/fifo ]] || fail "the FIFO was replaced by a file"
grep -q '^node,frequency' "$work/from-fifo" || fail "the FIFO's reader got: $(head -c 200 "$work/from-fifo")"
if mknod "$work/null" c 1 3 2>/dev/null; then
  run spice "$ten" -o "$work/null"; expect 0 "" "spice onto a copy of /dev/null"
  [[ -c $work/null ]] || fail "the character device was replaced by a file"
else
  echo "export cli: (no mknod here: the character device case is left out)"
fi
[[ -z $(ls "$work" | grep saving) ]] || fail "temporary files were left: $(ls "$work")"

# ---- Temporaries: removed on SIGINT, SIGTERM and SIGHUP, and when stale ----
# strace holds the export at its flush to the disk for a few seconds, while its temporary is
# written and complete: the signal then lands while the temporary certainly exists.
big=$work/out/big.s2p
# (LeakSanitizer cannot run under a tracer.)
for signal in TERM INT HUP; do
  ASAN_OPTIONS=${ASAN_OPTIONS:-}:detect_leaks=0 env --default-signal=INT \
    strace -f -o /dev/null -e trace=fsync -e inject=fsync:delay_enter=3000000 \
    "$tool" touchstone "$lines" --from 1 --to 1000 --points 100001 -o "$big" & tracer=$!
  exporter=
  for _ in $(seq 600); do
    exporter=$(pgrep -P "$tracer")
    [[ -n $exporter ]] && compgen -G "$big.saving-*" >/dev/null && break
    sleep 0.05
  done
  if [[ -n $exporter ]] && compgen -G "$big.saving-*" >/dev/null; then
    kill -s "$signal" "$exporter"
  else
    fail "SIG$signal: no export was writing"
  fi
  wait "$tracer"; status=$?
  [[ $status -eq $((128 + $(kill -l "$signal"))) ]] || fail "SIG$signal: status $status"
  [[ ! -e $big ]] && ! compgen -G "$big.saving-*" >/dev/null || fail "SIG$signal left: $(ls "$work/out" | grep big)"
  rm -f "$big" "$big".saving-*
done
# A stale temporary of the same output goes; one that a live run holds locked stays.
touch "$big.saving-stale1" "$work/out/other.s2p.saving-stale1"
flock "$big.saving-alive1" sleep 60 & holder=$!
for _ in $(seq 100); do [[ -e $big.saving-alive1 ]] && break; sleep 0.05; done
sleep 0.2
run touchstone "$ten" -o "$big"; expect 0 "" "touchstone beside leftovers"
[[ ! -e $big.saving-stale1 ]] || fail "a stale temporary of the output was left"
[[ -e $big.saving-alive1 ]] || fail "the temporary that a live run holds was removed"
[[ -e $work/out/other.s2p.saving-stale1 ]] || fail "a temporary of another output was removed"
kill "$holder"; wait "$holder" 2>/dev/null
rm -f "$big" "$big.saving-alive1" "$work/out/other.s2p.saving-stale1"

# ---- Touchstone: ideal shorts, sweeps that would repeat ----
run touchstone "$ten" --from 1000 --to 1000.0000000001 --points 1001
expect 2 "would repeat the frequency" "a sweep finer than its frequencies can be written"
# The 10-ohm network with its shunt capacitor made an inductor of 0 H: an ideal short at port 1.
awk '/^kindFlags = 0x0201/ { print "kindFlags = 0x0204"; next }
     /^capacitance = 6.3662e-11/ { print "capacitance = 1e-30  # F"; next }
     /^inductance = 0.0/ && !done { print "inductance = 0.0  # H"; done = 1; next } { print }' "$ten" >"$work/short.zmatch"
run touchstone "$work/short.zmatch"; expect 0 "# MHZ S RI R 50" "touchstone of an ideal short"
[[ $(grep '^100 ' <<<"$out") == "100 -1 0 0 0 0 0 "* ]] ||
  fail "an ideal short at port 1: S11 -1, S21 = S12 = 0 expected: $(grep '^100 ' <<<"$out")"

# ---- ngspice runs the netlists of random designs ----
"$generator" 20260613 30 "$work/out" || fail "random_designs failed"
worst_exact=0 worst_sections=0 checked=0 refused=0
for design in "$work"/out/[0-9]*.zmatch; do
  base=${design%.zmatch}
  run spice "$design" -o "$base.cir"
  if [[ $status -eq 1 && $design == *-sections.zmatch ]]; then
    expect 1 ": no count of sections up to 10000 brings the DIST CAP's loaded line within 1e-06" "spice $(basename "$design")"
    refused=$((refused + 1))
    continue
  fi
  [[ $status -eq 0 ]] || { fail "spice $design: status $status: $err"; continue; }
  "$tool" table "$design" -o "$base.csv" || { fail "table $design"; continue; }
  ngspice -b "$base.cir" >"$base.out" 2>&1 || { fail "ngspice failed on $(basename "$base").cir: $(tail -5 "$base.out")"; continue; }
  # The input node is the table's last, its rows in the design's frequency order; its R and X
  # against ngspice's rK and xK.
  worst=$(awk -F, '
    FNR == 1 { file++ }
    file == 1 && /^[0-9]+,[0-9]/ {
      if ($1 + 0 > last) { last = $1 + 0; delete R; delete X; n = 0 }
      if ($1 + 0 == last) { n++; R[n] = $3; X[n] = $4 }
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
echo "export cli: ngspice agreed on $checked random designs: worst relative error $worst_exact exact, $worst_sections in sections; $refused refused"
[[ $checked -ge 27 && $((checked + refused)) -eq 30 ]] || fail "only $checked of 30 designs were checked ($refused refused)"

# ---- A DIST CAP over a wavelength long, loaded by capacitors with parasitic inductance ----
# The 10-ohm design at 500 MHz with a DIST CAP of LENGTH wavelengths at 100 MHz: 100 pF with
# 0.5 nH on a 50-ohm line.
long_dist_cap() {
  sed 's/^frequency = 100.0/frequency = 500.0/' "$ten"
  printf '\n[[element]]  # 3: DIST CAP\nkindFlags = 0x2280\ncapacitance = 1e-10  # F\ninductance = 5e-10  # H\n'
  printf 'lineImpedance = 50.0  # ohm\nelectricalLength = %s  # wavelengths\nreferenceFrequency = 100.0  # MHz\n' "$1"
  printf 'inverseVelocity = 0.0  # s/cm\nstripWidth = 0.0  # mil\nphysicalLength = 0.0  # mil\nschematicX = 535\nschematicY = 360\n'
}
# 0.1 wavelength: 1.65 loaded wavelengths at 500 MHz, in 7214 sections whose S-parameters are
# within 1e-6 of the model's; ngspice's input reflection against ZO must then agree to about as
# much (1.4e-6 here).
long_dist_cap 0.1 >"$work/long.zmatch"
run spice "$work/long.zmatch" -o "$work/long.cir"; expect 0 "" "spice of a long loaded DIST CAP"
grep -q "as 7214 sections" "$work/long.cir" || fail "the long DIST CAP is not in 7214 sections: $(grep sections "$work/long.cir")"
grep -q "^\* at the design's frequencies (500 MHz), and unchecked elsewhere.$" "$work/long.cir" ||
  fail "the netlist does not say where it holds: $(grep -A2 '^\* Every element' "$work/long.cir")"
"$tool" table "$work/long.zmatch" -o "$work/long.csv" || fail "table of the long DIST CAP"
ngspice -b "$work/long.cir" >"$work/long.out" 2>&1 || fail "ngspice failed on the long DIST CAP: $(tail -5 "$work/long.out")"
gamma_error=$(awk -F, '
  FNR == 1 { file++ }
  file == 1 && /^3,/ && !seen { R = $3; X = $4; seen = 1 }
  file == 2 && /^r1 = / { split($0, p, " = "); r = p[2] }
  file == 2 && /^x1 = / { split($0, p, " = "); x = p[2] }
  function gamma(a, b, z) {  # (a + jb - z) / (a + jb + z): its real and imaginary parts in G
    d = (a + z) ^ 2 + b ^ 2; G[1] = ((a - z) * (a + z) + b ^ 2) / d; G[2] = (b * (a + z) - (a - z) * b) / d
  }
  END {
    if (r == "" || R == "") { print "missing"; exit }
    gamma(R, X, 10); g1 = G[1]; g2 = G[2]; gamma(r, x, 10)
    printf "%.3g\n", sqrt((G[1] - g1) ^ 2 + (G[2] - g2) ^ 2)
  }' "$work/long.csv" "$work/long.out")
echo "export cli: the 1.65-wavelength loaded DIST CAP: |dGamma| $gamma_error between ngspice and the analysis"
awk -v e="$gamma_error" 'BEGIN { exit !(e != "missing" && e <= 1e-5) }' || fail "the long DIST CAP: |dGamma| $gamma_error above 1e-5"
# A sweep asked for: the sections hold there too, and the netlist says so.
run spice "$work/long.zmatch" --subckt --from 450 --to 550 --points 3; expect 0 "" "spice with a sweep"
grep -q "^\* at the design's frequencies (500 MHz) and the 3 frequencies of the sweep from 450 to 550 MHz," <<<"$out" ||
  fail "the netlist does not say that it holds over the sweep: $(grep -A2 '^\* Every element' <<<"$out")"
run spice "$ten" --from 450; expect 2 "a sweep needs --from, --to and --points together" "spice with --from alone"
# 20 wavelengths: over 100 loaded wavelengths, far more than 10,000 sections could hold.
long_dist_cap 20.0 >"$work/longer.zmatch"
run spice "$work/longer.zmatch" -o "$work/longer.cir"
expect 1 "element 3: no count of sections up to 10000 brings the DIST CAP's loaded line within 1e-06" "spice of a DIST CAP beyond the sections"
[[ ! -e $work/longer.cir ]] || fail "a refused netlist was written"

# ---- the same digits on every processor path ----
# The C library takes other paths for its mathematical functions on processors with FMA and AVX
# (and glibc lets them be switched off); the tool's numbers must not depend on them.
paths_differ=0
for design in "$work"/out/[0-9]*.zmatch; do
  base=${design%.zmatch}
  for verb in touchstone table; do
    "$tool" $verb "$design" -o "$base.$verb.default" >/dev/null 2>&1
    GLIBC_TUNABLES=glibc.cpu.hwcaps=-AVX2,-FMA,-AVX,-AVX512F "$tool" $verb "$design" -o "$base.$verb.plain" >/dev/null 2>&1
    cmp -s "$base.$verb.default" "$base.$verb.plain" || { paths_differ=$((paths_differ + 1)); fail "$verb of $(basename "$design") differs without FMA and AVX"; }
  done
done
echo "export cli: the Touchstone files and node tables of the random designs with and without the processor's FMA and AVX paths: $paths_differ differ"

if [[ $failures -gt 0 ]]; then echo "export cli: $failures failed"; exit 1; fi
echo "export cli: all passed"
