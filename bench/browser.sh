#!/usr/bin/env bash
# The web page's figures, in one run: the size of its files gzipped, the first frame and the
# idle tab in headless Chromium, and one tuning step of the largest circuit in the browser
# against the native benchmark (bench_tuningstep's BM_CapacitorStep, Release), with the ratio.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps --test >/dev/null
scripts/web --build-only >/dev/null
NODE_PATH=/usr/share/nodejs cmake --build build-web --target step-timing >/dev/null
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DZMATCH_BENCHMARKS=ON -DZMATCH_TESTS=OFF >/dev/null
cmake --build build-bench --target bench_tuningstep >/dev/null

total=0
for f in $(find build-web/site -type f | sort); do
  size=$(gzip -9 -c "$f" | wc -c)
  printf '%-32s %8d bytes, %8d gzipped\n' "${f#build-web/site/}" "$(stat -c %s "$f")" "$size"
  total=$((total + size))
done
echo "page: $total bytes gzipped"

port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
python3 -m http.server "$port" --bind 127.0.0.1 --directory build-web >/dev/null 2>&1 &
server=$!
trap 'kill $server 2>/dev/null || true' EXIT
sleep 1
# (Printed once all are in: a tee to /dev/stderr would open a log that stderr is sent to afresh,
# and cut off the lines above.)
figures=$(NODE_PATH=tests/web/node_modules node bench/browser.js "http://127.0.0.1:$port/site/" "http://127.0.0.1:$port/bench-site/")
echo "$figures"
browser=$(sed -n 's/^browser step: \([0-9.]*\) us$/\1/p' <<<"$figures")

native=$(cd build-bench/run && ../bench/bench_tuningstep --benchmark_filter='BM_CapacitorStep$' \
  --benchmark_repetitions=10 --benchmark_report_aggregates_only=true --benchmark_format=json 2>/dev/null \
  | python3 -c 'import json, sys
for b in json.load(sys.stdin)["benchmarks"]:
    if b["name"].endswith("_median"):
        print(b["real_time"] / 2 / {"ns": 1000, "us": 1, "ms": 0.001}[b["time_unit"]])')
echo "native step: $native us (median of 10, wall time)"
python3 -c "print('browser / native: %.2f' % ($browser / $native))"
