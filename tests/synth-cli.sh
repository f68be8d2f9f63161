#!/usr/bin/env bash
# zmatch-synth as a user runs it: its help, exit statuses and messages, what it writes and
# where, and that a design it cannot use leaves nothing behind. The networks themselves are
# checked by the C++ tests (tests/synth).
#   tests/synth-cli.sh PATH/TO/zmatch-synth PATH/TO/terminations-only.zmatch
set -uo pipefail
tool=$(realpath "$1")
base=$(realpath "$2")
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

if [[ $failures -gt 0 ]]; then echo "synth cli: $failures failure(s)"; exit 1; fi
echo "synth cli: ok"
