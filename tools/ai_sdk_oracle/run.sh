#!/usr/bin/env bash
# Development-time oracle for the AI core, not part of CI: installs the providers' official
# SDKs from the npm registry, type-checks our request bodies against their request types and
# replays the recorded streams through them (refreshing tests/fixtures/ai/sdk_streams.json).
# Needs node and npm, and a build of the core in build/.
set -euo pipefail
cd "$(dirname "$0")"
root=../..
npm install --no-audit --no-fund --silent
mkdir -p work
core=$root/build/core  # the core's layers, each before the ones it calls
g++ -std=c++20 -O1 -I "$root" dump_bodies.cpp "$core/libvelkor_core_facade.a" "$core/libvelkor_core_ai.a" \
  "$core/libvelkor_core_data.a" "$core/libvelkor_core_shared.a" -o work/dump_bodies
./work/dump_bodies
node check_bodies.mjs
node replay_streams.mjs
