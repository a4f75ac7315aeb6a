#!/usr/bin/env bash
# Builds everything and runs every test: the main build (core, app, tests, benchmarks),
# then the core tests again under AddressSanitizer + UndefinedBehaviorSanitizer with a
# short run of each fuzz target.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/velkor/ccache}"
# Paths relative to the checkout, so that a fresh clone elsewhere hits the same cache.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-5G}"
export QT_QPA_PLATFORM=offscreen
jobs=$(nproc)

# No debug info in this build: it makes up about a third of the compile time and most of the
# link time of the many test executables; the sanitizer build below keeps it.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -DNDEBUG"
cmake --build build -j"$jobs"
ctest --test-dir build -j"$jobs" --output-on-failure --timeout 600

if [ -x build/bench/velkor_bench ]; then
  echo "== benchmarks (smoke run; figures are not asserted)"
  build/bench/velkor_bench --benchmark_min_time=0.01 > build/bench-smoke.txt
  tail -n 3 build/bench-smoke.txt
fi

# -O1 keeps the sanitizer build's signal-processing tests quick without hiding reports.
CC=clang CXX=clang++ cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" \
  -DVELKOR_SANITIZE=ON -DVELKOR_BUILD_FUZZ=ON -DVELKOR_BUILD_APP=OFF -DVELKOR_BUILD_BENCH=OFF
cmake --build build-asan -j"$jobs"

echo "== fuzz targets (short runs over the committed corpus; executions per second)"
for f in build-asan/fuzz/*_fuzz; do
  [ -x "$f" ] || continue
  name=$(basename "$f" _fuzz)
  work=$(mktemp -d)
  corpus=fuzz/corpus/$name
  [ -d "$corpus" ] || corpus=""
  "$f" -max_total_time="${VELKOR_FUZZ_SECONDS:-10}" -rss_limit_mb=2048 -print_final_stats=1 "$work" $corpus \
    2> "$work.log" || { tail -n 40 "$work.log"; exit 1; }
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work.log")
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$work.log")
  echo "$name: ${runs:-?} runs, ${rate:-?} exec/s"
  rm -rf "$work" "$work.log"
done

ASAN_OPTIONS=detect_leaks=1 ctest --test-dir build-asan -j"$jobs" --output-on-failure --timeout 900
