#!/usr/bin/env bash
# Printing through a real CUPS server: a private cupsd (own configuration, spool and socket
# under /tmp) with a capturing queue of our own as the default destination. A whole session
# prints the 10-ohm example after a tuning step, and the captured job must match byte for byte.
# Then, without a server and without a default queue, "P" must do nothing and nothing may hang.
#   tests/cups-print.sh PATH/TO/test_app
set -uo pipefail
testbin=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
fail() { echo "cups print: FAILED: $*"; [[ -n ${dir:-} && -f $dir/log/error_log ]] && tail -n 20 "$dir/log/error_log"; exit 1; }
for tool in cupsd lpadmin; do
  command -v $tool >/dev/null || PATH=$PATH:/usr/sbin
  command -v $tool >/dev/null || fail "$tool is missing (scripts/install-deps --test)"
done
if [[ $(id -u) -ne 0 ]]; then
  echo "cups print: SKIPPED: a private cupsd with a backend of our own needs root"
  exit 0
fi

dir=$(mktemp -d /tmp/zmatch-cups.XXXXXX)
cupsd_pid=""
trap '[[ -n $cupsd_pid ]] && kill $cupsd_pid 2>/dev/null; rm -rf "$dir"' EXIT
mkdir -p "$dir"/{etc/ppd,etc/ssl,bin/backend,bin/filter,cache,spool/tmp,state,log,jobs}
# The system's filters and backends, and ours beside them; root runs a backend of mode 0700.
for d in /usr/lib/cups/*; do [[ -e $dir/bin/$(basename "$d") ]] || ln -s "$d" "$dir/bin/"; done
install -m 0700 "$here/cups/capture-backend" "$dir/bin/backend/capture"
chown root:lp "$dir/spool" "$dir/spool/tmp" && chmod 0710 "$dir/spool" && chmod 1770 "$dir/spool/tmp"
chmod 0755 "$dir" "$dir/etc"
socket=$dir/cups.sock
cat >"$dir/etc/cupsd.conf" <<CONF
LogLevel warn
Listen $socket
Browsing Off
WebInterface No
DefaultAuthType None
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
CONF
cat >"$dir/etc/cups-files.conf" <<CONF
ServerRoot $dir/etc
ServerBin $dir/bin
CacheDir $dir/cache
StateDir $dir/state
RequestRoot $dir/spool
TempDir $dir/spool/tmp
ErrorLog $dir/log/error_log
AccessLog $dir/log/access_log
PageLog $dir/log/page_log
User lp
Group lp
SystemGroup root
CONF
export CUPS_SERVER=$socket
unset PRINTER LPDEST
export HOME=$dir   # no personal lpoptions choose another destination
cupsd -f -c "$dir/etc/cupsd.conf" -s "$dir/etc/cups-files.conf" & cupsd_pid=$!
for _ in $(seq 100); do [[ -S $socket ]] && lpstat -r >/dev/null 2>&1 && break; sleep 0.1; done
lpstat -r >/dev/null 2>&1 || fail "the private cupsd did not answer on $socket"

# First no default queue: a queue exists but none is the default.
lpadmin -p capture -E -v "capture:$dir/jobs" || fail "lpadmin could not add the capturing queue"
rundir=$(dirname "$testbin")/../run
cd "$rundir" || fail "no run directory $rundir"
# session EXPECT WHAT: the CupsPrint session of the test program, told to expect "none" (nothing
# printed) or "printer" (one job); fails with WHAT.
session() {
  ZMATCH_CUPS_SESSION=$1 timeout 30 "$testbin" --gtest_filter='CupsPrint.TheTenOhmExampleAfterATuningStep' >"$dir/log/session" 2>&1 ||
    { cat "$dir/log/session"; fail "$2"; }
}
session none "with no default queue"
sleep 1
[[ -z $(ls "$dir/jobs") ]] || fail "a job arrived although no queue was the default"

# The capturing queue as the default destination.
lpadmin -d capture || fail "lpadmin could not make the queue the default"
session printer "the printing session"
for _ in $(seq 100); do [[ -n $(ls "$dir/jobs") ]] && break; sleep 0.1; done
jobs=("$dir"/jobs/*.out)
[[ ${#jobs[@]} -eq 1 && -f ${jobs[0]} ]] || fail "expected one captured job, found: $(ls "$dir/jobs")"
printf 'SERIES IND:  31.831nH\n\rSHUNT CAP:  64.662pF\n\r' >"$dir/expected"
cmp "$dir/expected" "${jobs[0]}" || { od -c "${jobs[0]}" | head; fail "the captured job differs"; }

# No server at all: nothing is printed, and nothing waits.
kill $cupsd_pid; wait $cupsd_pid 2>/dev/null; cupsd_pid=""
session none "with no server"
echo "cups print: 3 passed, 0 failed"
