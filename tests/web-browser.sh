#!/usr/bin/env bash
# The browser build against the desktop's: the desktop build's scripted screens for the session
# in tests/web/session.txt, then the page served by a local static server and driven in
# headless Chromium on the same session (tests/web/browser-test.js); then the page around the
# program: opening designs, the storage, closed tabs, two tabs, the frame (tests/web/page-test.js);
# then the same session by touch alone on a phone-sized screen, by a fingertip's area through the
# magnifier (tests/web/touch-test.js); then pinches and a phone held sideways (tests/web/phone-test.js);
# then the same session by keyboard alone with the page's controls and its words for screen
# readers (tests/web/keyboard-test.js); then the links of Share design (tests/web/share-test.js);
# then the page offline and a new version deployed, on a server of its own
# (tests/web/offline-test.js); then the tools in the page
# against the desktop's tools in RUN_DIR (tests/web/tools-test.js); then a first visit, a second
# tab, the downloads' names, a file that is no Touchstone file, a new version deployed and the
# tools offline, on a server of its own (tests/web/visits-test.js); and the page's zmatch-export,
# under Node.js, against the desktop's on 150 random designs (drawn by RANDOM_DESIGNS, by default
# the test build's random_designs beside WEB_REFERENCE) and the repository's (tests/web/agree-test.js).
#   tests/web-browser.sh SITE_DIR WEB_REFERENCE RUN_DIR [RANDOM_DESIGNS]
set -euo pipefail
site=$(realpath "$1")
reference=$(realpath "$2")
run_dir=$(realpath "$3")
random_designs=$(realpath "${4:-$(dirname "$reference")/random_designs}")
here=$(cd "$(dirname "$0")" && pwd)

work=$(mktemp -d)
server=""
cleanup() {
  if [[ -n $server ]]; then
    kill "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true  # ends by the signal: not the test's status
  fi
  rm -rf "$work"
}
trap cleanup EXIT

mkdir -p "$work/reference" "$work/state"
(cd "$run_dir" && XDG_STATE_HOME="$work/state" "$reference" "$here/web/session.txt" "$work/reference") 2>/dev/null

# A free port, then the server on it: scripts/web's own, which sends the files gzipped.
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
"$here/../scripts/web-serve" "$site" "$port" >"$work/server.log" 2>&1 &
server=$!
for _ in $(seq 50); do
  python3 -c "import socket; socket.create_connection(('127.0.0.1', $port), 0.2)" 2>/dev/null && break
  sleep 0.1
done

status=0
NODE_PATH="$here/web/node_modules" node "$here/web/browser-test.js" "http://127.0.0.1:$port/" \
  "$here/web/session.txt" "$work/reference" "$work" || status=$?
NODE_PATH="$here/web/node_modules" node "$here/web/page-test.js" "http://127.0.0.1:$port/" \
  "$here/../fuzz/seeds-design/ten-ohm.zmatch" "$work" || status=$?
NODE_PATH="$here/web/node_modules" node "$here/web/touch-test.js" "http://127.0.0.1:$port/" \
  "$work/reference" "$work" || status=$?
NODE_PATH="$here/web/node_modules" node "$here/web/phone-test.js" "http://127.0.0.1:$port/" "$work" || status=$?
NODE_PATH="$here/web/node_modules" node "$here/web/keyboard-test.js" "http://127.0.0.1:$port/" \
  "$work/reference" "$work" || status=$?
NODE_PATH="$here/web/node_modules" node "$here/web/share-test.js" "http://127.0.0.1:$port/" \
  "$here/../fuzz/seeds-design/ten-ohm.zmatch" "$work" || status=$?
NODE_PATH="$here/web/node_modules" node "$here/web/offline-test.js" "$site" "$work" || status=$?
NODE_PATH="$here/web/node_modules" node "$here/web/tools-test.js" "http://127.0.0.1:$port/" \
  "$here/../fuzz/seeds-design/ten-ohm.zmatch" "$here/../fuzz/seeds-design/lines-and-dist-caps.zmatch" \
  "$run_dir" "$work" || status=$?
NODE_PATH="$here/web/node_modules" node "$here/web/visits-test.js" "$site" \
  "$here/../fuzz/seeds-design/ten-ohm.zmatch" "$site/icons/192x192/apps/zmatch.png" "$work" || status=$?
NODE_PATH="$here/web/node_modules" node "$here/web/agree-test.js" "$site" "$run_dir" "$random_designs" \
  "$here/.." "$work" 150 || status=$?
if [[ $status -ne 0 ]]; then
  # Leave the canvases that differ beside the build for a look.
  mkdir -p "$run_dir/web-failures"
  cp "$work"/*.browser.rgb "$work/reference"/*.rgb "$run_dir/web-failures/" 2>/dev/null || true
  echo "web-browser: failed; the screens are in $run_dir/web-failures" >&2
fi
exit $status
