#!/usr/bin/env bash
# Start-up to first frame of the app under a virtual display, timed by hyperfine.
# Run after a build (build/app/velkor). The first run warms the caches (catalogue, fonts).
set -euo pipefail
cd "$(dirname "$0")/.."
command -v hyperfine >/dev/null || { echo "needs hyperfine (apt-get install hyperfine)"; exit 1; }
export VELKOR_QUIT_AFTER_FIRST_FRAME=1
exec xvfb-run -a -s "-screen 0 1280x1024x24" \
  hyperfine --warmup 2 --runs "${RUNS:-10}" "build/app/velkor -smoke"
