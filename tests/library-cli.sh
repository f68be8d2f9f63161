#!/usr/bin/env bash
# The device library tool as a user runs it: the folder it chooses, its exit statuses and its
# messages. What it writes is checked by the C++ tests.
#   tests/library-cli.sh PATH/TO/zmatch-library PATH/TO/devices.txt
set -uo pipefail
tool=$(realpath "$1")
source_list=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "library cli: FAILED: $*"; failures=$((failures + 1)); }

# Runs the tool in folder $1 with the rest as arguments; sets $status, $out (stdout) and $err.
run() {
  local folder=$1; shift
  out=$(cd "$folder" && "$tool" "$@" 2>"$work/stderr"); status=$?
  err=$(cat "$work/stderr")
}
expect() {  # STATUS TEXT WHAT: the status, and TEXT somewhere in stdout or stderr
  [[ $status -eq $1 ]] || fail "$3: status $status, expected $1 (stdout: $out; stderr: $err)"
  grep -qF -- "$2" <<<"$out$err" || fail "$3: expected \"$2\" in: $out $err"
}

mkdir -p "$work/files" "$work/empty" "$work/home"
printf '# MHz S RI R 50\n100 0.5 0\n200 0 0\n' >"$work/files/one.s1p"
printf '# MHz S RI R 50\n100 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n' >"$work/files/three.s3p"
printf '# MHz S RI\n100 0.5 0\n100 0 0\n' >"$work/files/descending.s1p"
printf '\xEF\xBB\xBF# MHz S RI R 50\n100 0.5 0\n' >"$work/files/bom.s1p"
printf '# MHz S RI R (50+50j)\n100 0.5 0\n' >"$work/files/complex.s1p"
# Frequencies whose shortest single-precision text lies below, beside and above the point itself.
printf '# GHz S RI R 50\n0.100000003 0.5 0\n0.150123456789 0.2 0\n0.199999995 0 0\n' >"$work/files/odd.s1p"
export XDG_DATA_HOME="$work/xdg"
export HOME="$work/home"
user="$work/xdg/zmatch"

# ---- Help and usage ----
run "$work/empty"; expect 2 "no verb given" "no verb"
run "$work/empty" --help; expect 0 "usage: zmatch-library [--dir DIR] VERB" "--help"
for verb in list show add remove build; do
  run "$work/empty" "$verb" --help; expect 0 "usage: zmatch-library [--dir DIR] $verb" "$verb --help"
done
run "$work/empty" add --help; expect 0 "points are taken by their position in the file" "add --help: how 11 points are chosen"
grep -qF "evenly over its range" <<<"$out" && fail "add --help promises points spread evenly over the range"
run "$work/empty" frobnicate; expect 2 "unknown verb 'frobnicate'" "unknown verb"
run "$work/empty" list --bogus; expect 2 "unknown option --bogus" "unknown option"
run "$work/empty" show; expect 2 "usage: zmatch-library show NAME" "a missing operand"
run "$work/empty" list --replace; expect 2 "--freqs and --replace belong to add" "an option of another verb"
[[ ! -e $user ]] || fail "a refused or read-only run created the user's folder"

# ---- The folder ----
run "$work/empty" list; expect 0 "library: $user" "list without a library anywhere"
[[ ! -e $user ]] || fail "list created the user's folder"
run "$work/empty" add ZPT55 "$work/files/one.s1p"; expect 0 "library: $user" "add into the user's folder"
grep -qF "added ZPT55: 2 points, 100 to 200 MHz" <<<"$out" || fail "add said: $out"
[[ -f $user/devfile.asc && -f $user/datafile.bin ]] || fail "add did not create the user's library"
[[ ! -e $work/empty/devfile.asc ]] || fail "add wrote into a current folder that held no library"
run "$work/empty" list; expect 0 "ZPT55" "list finds the user's device"
(unset XDG_DATA_HOME; run "$work/empty" list; expect 0 "library: $work/home/.local/share/zmatch" "the default under HOME")

mkdir "$work/here"
run "$work/here" build "$source_list"; expect 0 "library: $work/here" "build writes into the current folder"
run "$work/here" list; expect 0 "library: $work/here" "a current folder that holds a library"
grep -qF "ZPT55" <<<"$out" && fail "list in a library folder showed the user's device"
run "$work/empty" --dir "$work/here" show 7R1001; expect 0 "library: $work/here" "--dir"
run "$work/empty" --dir "$work/nowhere" list; expect 1 "--dir $work/nowhere: no such folder" "--dir missing"

# ---- Refusals ----
run "$work/empty" add X1 "$work/files/one.s1p"; expect 1 "'X1' cannot be used: a device name is one of the entry screen's prefixes 7R, ZPT, KE or WD" "a bad name"
run "$work/empty" add ZPT55 "$work/files/one.s1p"; expect 1 "ZPT55 is already in the library (--replace replaces it)" "an existing name"
run "$work/empty" add ZPT55 "$work/files/one.s1p" --replace; expect 0 "replaced ZPT55" "--replace"
run "$work/empty" add ZPT3 "$work/files/three.s3p"; expect 1 "a 3-port file is not supported" "3 ports"
run "$work/empty" add ZPT3 "$work/files/descending.s1p"; expect 1 "descending.s1p: line 3: frequencies must ascend (100 after 100)" "descending"
run "$work/empty" add ZPT3 "$work/files/missing.s1p"; expect 1 "missing.s1p: cannot read" "a missing file"
run "$work/empty" add ZPT3 "$work/files/one.s1p" --freqs 100,250; expect 1 "250 MHz lies outside the file's range, 100 to 200 MHz" "--freqs out of range"
run "$work/empty" add ZPT3 "$work/files/one.s1p" --freqs 100,1,2,3,4,5,6,7,8,9,10,11; expect 1 "12 frequencies given; a device holds at most 11" "12 frequencies"
run "$work/empty" add ZPT3 "$work/files/one.s1p" --freqs 100,abc; expect 2 "--freqs: 'abc' is not a frequency in MHz" "--freqs not a number"
run "$work/empty" show ZPT3; expect 1 "ZPT3 is not in the library" "show of a missing device"
run "$work/empty" remove ZPT3; expect 1 "ZPT3 is not in the library" "remove of a missing device"
run "$work/empty" add ZPT3 "$work/files/complex.s1p"; expect 1 "complex.s1p: line 1: bad option line: a complex reference impedance is not supported" "a complex reference"
run "$work/empty" add ZPT3 "$work/files/one.s1p" --freqs 100,150; expect 0 "interpolated linearly" "--freqs between points"
run "$work/empty" add ZPT3 "$work/files/one.s1p" --freqs " 100 , 150,200" --replace; expect 0 "took 100, 150, 200 MHz" "--freqs with blanks around the commas"
run "$work/empty" add ZPT4 "$work/files/bom.s1p"; expect 0 "added ZPT4: 1 point, 100 to 100 MHz" "a file that begins with a byte-order mark"
# The frequencies that show prints, typed back, are the file's own points.
run "$work/empty" add ZPT5 "$work/files/odd.s1p"; expect 0 "added ZPT5: 3 points, 100 to 200 MHz" "add of odd frequencies"
run "$work/empty" show ZPT5; expect 0 "ZPT5: 3 points" "show of odd frequencies"
printed=$(awk 'NR > 3 { printf "%s%s", sep, $1; sep = "," }' <<<"$out")
[[ $printed == "100,150.12346,200" ]] || fail "show printed the frequencies $printed"
run "$work/empty" add ZPT6 "$work/files/odd.s1p" --freqs "$printed"; expect 0 "all are points of the file" "--freqs as show printed them"
run "$work/empty" remove ZPT4; expect 0 "removed ZPT4" "remove of the byte-order mark's device"
run "$work/empty" show ZPT3; expect 0 "note: some points were interpolated" "show tells an interpolated device"
run "$work/empty" remove ZPT3; expect 0 "removed ZPT3" "remove"

# A damaged library is refused and left byte for byte as it was.
mkdir "$work/damaged"
printf 'ZPT1\0\0\0\0\0\0\0\0          1\n' >"$work/damaged/devfile.asc"
: >"$work/damaged/datafile.bin"
cp -r "$work/damaged" "$work/damaged.before"
for args in "list" "add ZPT2 $work/files/one.s1p" "remove ZPT1" "build $work/files/one.s1p"; do
  # shellcheck disable=SC2086
  run "$work/damaged" $args; expect 1 "the library is damaged, so it is left as it is: datafile.bin ends inside the points of ZPT1 (0 bytes)" "damaged: $args"
done
diff -r "$work/damaged" "$work/damaged.before" >/dev/null || fail "a damaged library was changed"

# A change that a run left staged is finished before anything else.
mkdir "$work/staged"
cp "$work/here/devfile.asc" "$work/staged/devfile.asc.new"
cp "$work/here/datafile.bin" "$work/staged/datafile.bin.new"
run "$work/staged" list; expect 0 "note: finished a change that an earlier run left unfinished" "recovery"
grep -qF "7R1001" <<<"$out" || fail "the recovered library lists: $out"

[[ $failures -eq 0 ]] && echo "library cli: passed"
exit $((failures > 0))
