#!/usr/bin/env bash
# zmatch-synth as a user runs it: its help, exit statuses and messages, what it writes and
# where, and that a design it cannot use leaves nothing behind. The networks themselves are
# checked by the C++ tests (tests/synth); a measured load's worst case over its bands is
# recomputed by zmatch-export from the written design.
#   tests/synth-cli.sh PATH/TO/zmatch-synth PATH/TO/terminations-only.zmatch PATH/TO/zmatch-export
set -uo pipefail
tool=$(realpath "$1")
base=$(realpath "$2")
export_tool=$(realpath "$3")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "synth cli: FAILED: $*"; failures=$((failures + 1)); }

run() {  # runs the tool in $work with these arguments; sets $status, $out and $err
  out=$(cd "$work" && "$tool" "$@" 2>"$work/stderr"); status=$?
  err=$(cat "$work/stderr")
}
expect() {  # STATUS TEXT WHAT: the status, and TEXT somewhere in stdout or stderr
  [[ $status -eq $1 ]] || fail "$3: status $status, expected $1 (stdout: $out; stderr: $err)"
  grep -qF -- "$2" <<<"$out$err" || fail "$3: expected \"$2\" in: $out $err"
}
finite() {  # WHAT: no NaN or infinity in the output
  ! grep -qiE '(^|[^a-z])(nan|inf)([^a-z]|$)' <<<"$out" || fail "$1: not finite: $out"
}
# frequency MHZ LOAD_R LOAD_X: one [[frequency]] table against a 50-ohm source.
frequency() {
  printf '\n[[frequency]]\nfrequency = %s\nloadResistance = %s\nloadReactance = %s\nsourceResistance = 50.0\nsourceReactance = 0.0\n' "$@"
}
# The base design's header without its frequencies, then the given ones.
header=$(sed '/^\[\[frequency\]\]/,$d' "$base")
{ echo "$header"; frequency 100.0 10.0 0.0; frequency 110.0 12.0 5.0; frequency 120.0 15.0 8.0; } >"$work/amp.zmatch"
{ echo "$header"; frequency 100.0 0.0 5.0; } >"$work/zero.zmatch"
echo "$header" >"$work/none.zmatch"
# The same frequency twice with loads mirrored about the source: every lossless network keeps
# one of them at least as far from the match as the load alone.
{ echo "$header"; frequency 100.0 10.0 0.0; frequency 100.0 250.0 0.0; } >"$work/unmatched.zmatch"
# A load that is its source already.
{ echo "$header"; frequency 100.0 50.0 0.0; } >"$work/matched.zmatch"

# ---- Help and usage ----
run --help; expect 0 "usage:" "--help"
grep -qF -- "--refine DESIGN.zmatch" <<<"$out" || fail "--help names --refine"
grep -qF -- "zmatch-synth DESIGN.zmatch --help tells more about the search" <<<"$out" || fail "--help tells where the search's help is"
run --refine --help; expect 0 "usage: zmatch-synth --refine" "--refine --help"
run amp.zmatch --help; expect 0 "usage: zmatch-synth DESIGN.zmatch" "search --help"
run; expect 2 "give one design" "no design"
run amp.zmatch other.zmatch; expect 2 "give one design" "two designs"
run amp.zmatch --bogus; expect 2 "unknown option --bogus" "unknown option"
run amp.zmatch --series E7; expect 2 "is not E12, E24, E48 or E96" "a series that does not exist"
run amp.zmatch --write 0 -o out; expect 2 "--write" "no design to write"
run amp.zmatch -o; expect 2 "-o needs a value" "-o without a folder"
run amp.zmatch --write 2; expect 2 "give -o DIR" "--write without -o"
run --refine amp.zmatch --lines; expect 2 "belong to the search" "--lines with --refine"
run amp.zmatch --replace; expect 2 "give -o DIR" "--replace without -o"
for tolerance in 60% -1% 2%% abc C5%,C2% C5%,X2% L2%, ""; do
  run amp.zmatch --tolerance "$tolerance" -o out; expect 2 "is not a percentage from 0 to 50" "--tolerance '$tolerance'"
done
run --refine amp.zmatch --replace -o out; expect 2 "belong to the search" "--replace with --refine"
for q in 0 -5 abc 40@ 40@0 40@-1 40@x 40@2450@1 nan inf 1e999 ""; do
  for option in --q-l --q-c; do
    run amp.zmatch "$option" "$q" -o out; expect 2 "$option: '$q' is not Q[@MHZ]: a Q above 0" "$option '$q'"
  done
done
run --refine amp.zmatch --q-c 300@0 -o out; expect 2 "--q-c: '300@0' is not Q[@MHZ]" "--q-c with --refine"
for parts in 7 1 x "" 4.5; do
  run amp.zmatch --elements "$parts" -o out; expect 2 "is not a count of parts from 2 to 6" "--elements '$parts'"
done
run --refine amp.zmatch --elements 6; expect 2 "belong to the search" "--elements with --refine"

# ---- Designs it cannot use: status 1, nothing written ----
run missing.zmatch -o out; expect 1 "missing.zmatch: no such design" "a missing design"
run none.zmatch -o out; expect 1 "none.zmatch:1:" "a design without frequencies"
run zero.zmatch -o out; expect 1 "no lossless network can match it" "a zero resistance"
run unmatched.zmatch -o out; expect 1 "no candidate" "terminations no network improves"
run matched.zmatch -o out; expect 1 "no candidate" "a load that matches already"
run --refine amp.zmatch; expect 1 "no elements to refine" "refining a design without elements"
{ printf '# zmatch design 1\njunk'; printf '.a%.0s' $(seq 60000); printf ' = 1\n'; } >"$work/deep.zmatch"
run deep.zmatch -o out; expect 1 "deep.zmatch:2: damaged: tables nested deeper" "a design nested 60,000 deep"
[[ ! -e $work/out ]] || fail "a refused design wrote $(ls "$work/out")"
[[ ! -e $work/amp.refined.zmatch ]] || fail "a refused refine wrote a design"
HOME="" XDG_STATE_HOME="" run --resume; expect 1 "no autosaved design" "--resume without a home"

# ---- A search and a refine ----
run amp.zmatch -o out --write 3 --lines; expect 0 "wrote out/3.zmatch" "the search"
finite "the search"
grep -qE '^ +1  ' <<<"$out" || fail "the table has no first row: $out"
[[ $(ls "$work/out") == "$(printf '1.zmatch\n2.zmatch\n3.zmatch')" ]] || fail "-o out holds: $(ls "$work/out")"
head -n 1 "$work/out/1.zmatch" | grep -qx '# zmatch design 1' || fail "1.zmatch is not a design"
mkdir -p "$work/state/zmatch" && cp "$work/out/1.zmatch" "$work/state/zmatch/autosave.zmatch"
XDG_STATE_HOME="$work/state" run --refine --resume --series E24 -o refined
expect 0 "wrote refined/autosave.refined.zmatch" "refining the autosave"
finite "the refine"
[[ $(grep -c '^ *design \|refined ' <<<"$out") -eq 2 ]] || fail "the refine shows before and after: $out"
# Lossy parts: the gain, return loss and dissipative loss beside the lossless columns, ranked by
# the gain; a lossy part costs more than nothing.
run amp.zmatch --q-l 20@100 --q-c 200; expect 0 "lossy parts (inductors Q 20 at 100 MHz, capacitors Q 200)" "a lossy search"
finite "a lossy search"
grep -qE '^ +#  form +gain +RL +loss +worst ' <<<"$out" || fail "the lossy table's heading: $out"
awk '/^ +[0-9]+  / { if ($3 > 0 || $5 <= 0 || (n++ && $3 > last + 0.005)) bad = 1; last = $3 } END { exit bad || !n }' <<<"$out" ||
  fail "the lossy rows are not ranked by a gain below 0 dB with a loss above 0 dB: $out"
run amp.zmatch --series E24 --tolerance C5%,L2%; expect 0 "corners" "a search with tolerances"
finite "a search with tolerances"
grep -qE '^ +1  [^ ]+ +[0-9.]+ +[0-9.]+ +[0-9.]+ +[0-9.]+ +[0-9.]+  ' <<<"$out" || fail "no corners column: $out"
run --refine out/2.zmatch; expect 0 "wrote out/2.refined.zmatch" "refining beside the design"
run --refine out/2.zmatch; expect 0 "replaced out/2.refined.zmatch" "refining again"
mkdir "$work/links" && ln -s ../out/1.zmatch "$work/links/1.refined.zmatch" && cp "$work/out/1.zmatch" "$work/first"
run --refine out/1.zmatch -o links; expect 1 "links/1.refined.zmatch is the design read" "refining onto a link to the design"
cmp -s "$work/out/1.zmatch" "$work/first" || fail "refining wrote over the design through a link"
[[ -z $(find "$work" -name '*.tmp*' -o -name '*.saving-*' -o -name '.zmatch-synth-*') ]] ||
  fail "temporary files left: $(find "$work" -name '*.tmp*' -o -name '*.saving-*' -o -name '.zmatch-synth-*')"

# ---- The output folder ----
# An earlier run's candidates: refused before the search, naming the folder once; replaced and
# the surplus removed with --replace.
cp "$work/out/3.zmatch" "$work/third"
run amp.zmatch -o out --write 2; expect 1 "give --replace" "a folder of an earlier run"
[[ $(grep -o 'out' <<<"$err" | wc -l) -eq 1 ]] || fail "the refusal names the folder more than once: $err"
cmp -s "$work/out/3.zmatch" "$work/third" || fail "a refused run changed out/3.zmatch"
run amp.zmatch -o out --write 2 --replace; expect 0 "removed out/3.zmatch" "--replace"
grep -qF "replaced out/1.zmatch" <<<"$out" || fail "--replace does not say it replaced out/1.zmatch: $out"
[[ $(ls -A "$work/out") == "$(printf '1.zmatch\n2.refined.zmatch\n2.zmatch')" ]] || fail "after --replace out holds: $(ls -A "$work/out")"
# The design read is never written over, not even with --replace, nor through a link.
mkdir "$work/own" && cp "$work/amp.zmatch" "$work/own/1.zmatch"
run own/1.zmatch -o own; expect 1 "own/1.zmatch is the design read" "the design's own folder"
cmp -s "$work/own/1.zmatch" "$work/amp.zmatch" || fail "the design read was written over"
ln -s ../amp.zmatch "$work/own/2.zmatch"
run amp.zmatch -o own --replace; expect 1 "own/2.zmatch is the design read" "a link to the design"
cmp -s "$work/amp.zmatch" "$work/own/1.zmatch" || fail "the design read through a link was written over"
# Where a candidate cannot go, none of the set is written.
mkdir "$work/full" && mkdir "$work/full/2.zmatch"
run amp.zmatch -o full --replace; expect 1 "full/2.zmatch is not a design file" "a folder where a candidate goes"
[[ $(ls -A "$work/full") == 2.zmatch ]] || fail "a refused set left: $(ls -A "$work/full")"
# A folder that cannot be made is refused before the search: no table.
: >"$work/plain"
run amp.zmatch -o plain/out; expect 1 "plain/out: cannot create the folder" "a folder under a file"
[[ -z $out ]] || fail "an unwritable folder was found only after the search: $out"

# Two frequencies 18 % apart, matched exactly by four parts: the table says they are too sparse.
{ echo "$header"; frequency 100.0 10.0 0.0; frequency 118.0 12.0 5.0; } >"$work/sparse.zmatch"
run sparse.zmatch; expect 0 "note: the design's frequencies are too sparse to stand for a band: half way between 100 and" "sparse frequencies"

# --progress: a line on standard error as each ladder has been searched, counting up to the whole
# run's; the table on standard output is the same as without it.
run sparse.zmatch --lines; [[ -z $err ]] || fail "a search without --progress writes to standard error: $err"
table=$out
run sparse.zmatch --lines --progress; expect 0 "zmatch-synth: searched" "--progress"
[[ $out == "$table" ]] || fail "--progress changed the table: $out"
awk '{ if (!match($0, /^zmatch-synth: searched [0-9]+ of [0-9]+ ladders$/)) { bad = 1; next }
       if ($3 <= done || (total && $5 != total)) bad = 1; done = $3; total = $5 }
     END { exit bad || !total || done != total }' <<<"$err" ||
  fail "--progress does not count each ladder up to the total: $err"
run --refine amp.zmatch --progress; expect 2 "belong to the search" "--progress with --refine"

# ---- Wide bands ----
# 200 ohm with 4.3429 pF across it at 11 frequencies over the octave 1000 to 2000 MHz: the
# Bode-Fano limit is 5 dB; six parts come within 1.5 dB of it and no row claims more.
python3 - "$header" >"$work/octave.zmatch" <<'PY'
import math, sys
print(sys.argv[1])
for k in range(11):
    f = 1000 + 100 * k
    z = 1 / complex(1 / 200, 2 * math.pi * f * 1e6 * 4.3429e-12)
    print(f"\n[[frequency]]\nfrequency = {f}.0\nloadResistance = {z.real!r}\nloadReactance = {z.imag!r}")
    print("sourceResistance = 50.0\nsourceReactance = 0.0")
PY
run octave.zmatch --elements 6 -o wide; expect 0 "Bode-Fano limit for a load of 200 ohm in parallel with 4.343 pF over 1000 to 2000 MHz" "the limit"
expect 0 "no lossless network holds more than 5.00 dB of return loss everywhere in the band" "the limit's figure"
finite "a wide-band search"
grep -qE '^ +1  bp +(3\.[5-9]|4\.[0-9])[0-9] ' <<<"$out" || fail "six parts do not come within 1.5 dB of 5 dB: $out"
awk '/^ +[0-9]+  / && $3 > 5.0 { bad = 1 } END { exit bad }' <<<"$out" || fail "a row claims more than the limit: $out"
# Its two ends alone, which four parts match exactly: the table claims more than the band allows.
{ echo "$header"; sed -n '/^frequency = 1000.0/,/^sourceReactance/p;/^frequency = 2000.0/,/^sourceReactance/p' "$work/octave.zmatch" |
  sed 's/^frequency = /\n[[frequency]]\nfrequency = /'; } >"$work/ends.zmatch"
run ends.zmatch; expect 0 "the table claims more only at its frequencies" "a claim beyond the limit"
# A measured R-L load over two bands: the limit over both, 200 MHz wide in all:
# pi R / (L dw) = 25 / (2 x 8 nH x 200 MHz) = 7.8125 nepers, 67.86 dB.
python3 - "$work/rl.s1p" <<'PY'
import math, sys
with open(sys.argv[1], "w") as f:
    f.write("# MHZ S RI R 50\n")
    for k in range(101):
        z = complex(25, 2 * math.pi * (100 + 10 * k) * 1e6 * 8e-9)
        s = (z - 50) / (z + 50)
        f.write(f"{100 + 10 * k} {s.real:.12g} {s.imag:.12g}\n")
PY
run amp.zmatch --load rl.s1p --band 400:500 --band 600:700 --source 50
expect 0 "Bode-Fano limit for a load of 25 ohm in series with 8 nH over 400 to 500 MHz and 600 to 700 MHz:" "the limit over two bands"
expect 0 "no lossless network holds more than 67.86 dB of return loss everywhere in the bands" "the limit's figure over two bands"
# The same band twice is the band once (100 MHz: 135.72 dB), and no row then claims more; a band
# past the file's first point is held to it, with a warning that names the part without data.
run amp.zmatch --load rl.s1p --band 400:500 --band 400:500 --source 50
expect 0 "no lossless network holds more than 135.72 dB of return loss everywhere in the band" "a band given twice"
expect 0 "the bands 400 to 500 MHz and 400 to 500 MHz overlap: taken as one, 400 to 500 MHz" "a band given twice, said"
! grep -qF "claims more" <<<"$out" || fail "a band given twice: a claim beyond the limit: $out"
run amp.zmatch --load rl.s1p --band 50:150 --source 50
expect 0 "the band 50 to 150 MHz has no measured point from 50 to 100 MHz: taken as 100 to 150 MHz" "a band past the file"
grep -qF "over 100 to 150 MHz:" <<<"$out" || fail "the limit is not over the band held to the file: $out"
grep -qF "bands: 100 to 150 MHz (6 points, 100 to 150 MHz)" <<<"$out" || fail "the points used are not stated: $out"
run amp.zmatch; expect 0 "elements from the load" "a load the limit does not speak of"
! grep -qF "Bode-Fano" <<<"$out" || fail "a limit printed for a load that is no R-C or R-L: $out"

# ---- A measured load over two bands ----
# A dual-band antenna's model (two series R-L-C branches in parallel behind a feed inductance)
# measured at 201 points from 1 to 7 GHz: 4 points in 2400-2500 MHz, 23 in 5150-5850 MHz.
python3 - "$work/ant.s1p" <<'PY'
import math, sys
def z(mhz):
    w = 2 * math.pi * mhz * 1e6
    def branch(r, resonance, l):
        c = 1 / ((2 * math.pi * resonance * 1e6) ** 2 * l)
        return r + 1j * (w * l - 1 / (w * c))
    return 1 / (1 / branch(20, 2450, 8e-9) + 1 / branch(35, 5500, 3e-9)) + 1j * w * 0.4e-9
with open(sys.argv[1], "w") as f:
    f.write("! a dual-band antenna\n# MHZ S RI R 50\n")
    for k in range(201):
        s = (z(1000 + 30 * k) - 50) / (z(1000 + 30 * k) + 50)
        f.write(f"{1000 + 30 * k} {s.real:.12g} {s.imag:.12g}\n")
PY
bands=(--load ant.s1p --band 2400:2500 --band 5150:5850)
run amp.zmatch "${bands[@]}" -o bands --write 2; expect 0 "wrote bands/2.zmatch" "a search over a measured load"
finite "a measured load's search"
grep -qF "load ant.s1p, 27 measured points in the bands, 11 of them in the designs" <<<"$out" ||
  fail "the measured search's heading: $out"
[[ $(grep -c '^\[\[frequency\]\]' "$work/bands/1.zmatch") -eq 11 ]] || fail "bands/1.zmatch does not hold 11 frequencies"
# The first row: its worst over every point, recomputed by zmatch-export at every measured point
# inside the bands; its worst over the design's 11 frequencies, the least of its columns.
row=$(grep -E '^ +1  ' <<<"$out")
read -r _ _ worst design rest <<<"$row"
recomputed=$(cd "$work" && "$export_tool" table bands/1.zmatch --load ant.s1p |
  awk -F, 'NR == 1 { for (i = 1; i <= NF; i++) if ($i == "return_loss_dB") rl = i }
           NR > 1 && (($1 >= 2400 && $1 <= 2500) || ($1 >= 5150 && $1 <= 5850)) { n++; if (n == 1 || $rl < m) m = $rl }
           END { printf "%d %.2f", n, m }')
[[ $recomputed == "27 $worst" ]] || fail "the worst over every in-band point: the table says $worst, zmatch-export $recomputed"
least=$(awk '{ m = $1; for (i = 2; i <= 11; i++) if ($i < m) m = $i; printf "%.2f", m }' <<<"${rest}")
[[ $least == "$design" ]] || fail "the design column $design is not the least of the 11 frequencies' $least: $row"
awk -v w="$worst" -v d="$design" 'BEGIN { exit !(w <= d) }' || fail "the worst over every point $worst lies above the design's $design"

# Every capacitor below 0.1 pF and inductor below 0.5 nH in the table is named under it.
printf '%s\n' "$out" >"$work/table.txt"
python3 - "$work/table.txt" <<'PY' || fail "values no one can buy are not all named: $out"
import re, sys
text = open(sys.argv[1]).read()
named = set(re.findall(r"^  #(\d+): element (\d+)'s", text, re.M))
if not named: sys.exit("none named")  # the table holds such values: the check is not idle
for row in re.finditer(r"^ +(\d+)  \S+ .*?  ((?:series|shunt) .*)$", text, re.M):
    for j, part in enumerate(row.group(2).split(", "), 1):
        m = re.match(r"(?:series|shunt) (C|L) ([\d.e+-]+) (pF|nH)$", part)
        if m and float(m.group(2)) < (0.1 if m.group(1) == "C" else 0.5) and (row.group(1), str(j)) not in named:
            sys.exit(f"row {row.group(1)}, element {j}: {part}")
PY

# Bad bands and loads: status 2 for the bands and the options, 1 for a load no network matches
# or a file that cannot be read; nothing written.
printf '# MHZ S RI R 50\n2400 -1 0\n2450 0.2 0.1\n' >"$work/short.s1p"
printf 'not a touchstone file\n' >"$work/junk.s1p"
{ echo "$header"; frequency 100.0 10.0 0.0; printf '\n[[frequency]]\nfrequency = 110.0\nloadResistance = 10.0\nloadReactance = 0.0\nsourceResistance = 75.0\nsourceReactance = 0.0\n'; } >"$work/twosources.zmatch"
run amp.zmatch --load ant.s1p --band 2500:2400 -o none1; expect 2 "the band 2500:2400 MHz is inside out" "a band inside out"
run amp.zmatch --load ant.s1p --band 2401:2409 -o none1; expect 2 "no point of the load file lies in the band 2401 to 2409 MHz" "a band without a point"
run amp.zmatch --load ant.s1p --band 2400-2500 -o none1; expect 2 "--band: '2400-2500' is not LOW:HIGH in MHz" "a band unreadable"
run amp.zmatch --load ant.s1p -o none1; expect 2 "--load needs a band" "a load without a band"
run amp.zmatch --band 2400:2500 -o none1; expect 2 "give --load FILE" "a band without a load"
run amp.zmatch "${bands[@]}" --source 0 -o none1; expect 2 "--source: '0' is not a resistance above 0 ohms" "a source of 0 ohms"
run amp.zmatch "${bands[@]}" --load-port 3 -o none1; expect 2 "--load-port: 1 or 2" "a port that does not exist"
# A design of one frequency refined over the measured bands: written with 11 of the points, its
# worst over every point recomputed by zmatch-export.
awk '/^\[\[frequency\]\]/ { n++ } /^\[\[/ && !/^\[\[frequency\]\]/ { n = 0 } n <= 1' "$work/bands/1.zmatch" >"$work/1.zmatch"
[[ $(grep -c '^\[\[frequency\]\]' "$work/1.zmatch") -eq 1 ]] || fail "the design to refine holds more than one frequency"
run --refine 1.zmatch "${bands[@]}" --q-l 40@2450 --q-c 300@2450 -o refinedbands
expect 0 "wrote refinedbands/1.refined.zmatch" "refining over a measured load"
finite "refining over a measured load"
grep -qF "load ant.s1p, 27 measured points in the bands, 11 of them in the design" <<<"$out" || fail "the measured refine's heading: $out"
[[ $(grep -c '^\[\[frequency\]\]' "$work/refinedbands/1.refined.zmatch") -eq 11 ]] || fail "the refined design does not hold 11 frequencies"
read -r _ _ _ _ worst _ <<<"$(grep -E '^ +refined ' <<<"$out")"
recomputed=$(cd "$work" && "$export_tool" table refinedbands/1.refined.zmatch --load ant.s1p |
  awk -F, 'NR == 1 { for (i = 1; i <= NF; i++) if ($i == "return_loss_dB") rl = i }
           NR > 1 && (($1 >= 2400 && $1 <= 2500) || ($1 >= 5150 && $1 <= 5850)) { if (n++ == 0 || $rl < m) m = $rl }
           END { printf "%.2f", m }')
[[ $recomputed == "$worst" ]] || fail "the refined worst over every in-band point: the table says $worst, zmatch-export $recomputed"
run amp.zmatch --load missing.s1p --band 2400:2500 -o none1; expect 1 "missing.s1p: the load file cannot be read" "a missing load file"
run amp.zmatch --load junk.s1p --band 2400:2500 -o none1; expect 2 "junk.s1p:" "a file that is no Touchstone file"
run amp.zmatch --load short.s1p --band 2300:2500 -o none1; expect 1 "at 2400 MHz is not above 0 ohm" "a short in the band"
run twosources.zmatch --load ant.s1p --band 2400:2500 -o none1; expect 1 "give --source OHMS" "a design of two sources"
[[ ! -e $work/none1 ]] || fail "a refused measured search wrote $(ls "$work/none1")"
run twosources.zmatch --load ant.s1p --band 2400:2500 --source 50; expect 0 "4 measured points in the bands, 4 of them" "--source"

# The README's session: its measured antenna is the file its script writes, and the base design
# gives the source and ZO.
docs=$(realpath "$(dirname "$0")/../docs")
/usr/bin/python3 "$docs/dual-band-antenna.py" "$work/readme.s1p" || fail "docs/dual-band-antenna.py failed"
cmp -s "$work/readme.s1p" "$docs/dual-band-antenna.s1p" || fail "docs/dual-band-antenna.s1p is not what docs/dual-band-antenna.py writes"
[[ $(grep -c '^[0-9]' "$work/readme.s1p") -eq 201 ]] || fail "the README's antenna is not 201 points"
run "$docs/dual-band-antenna.zmatch" --load "$work/readme.s1p" --band 2400:2500 --q-l 40@2450
expect 0 "5 measured points in the bands, 5 of them in the designs, ZO 50 ohm" "the README's base design"

if [[ $failures -gt 0 ]]; then echo "synth cli: $failures failure(s)"; exit 1; fi
echo "synth cli: ok"
