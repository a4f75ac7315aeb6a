#!/bin/sh
# Runs qmllint over the app's QML and fails on any finding. The app's types and singletons
# are registered from C++ at run time, which qmllint cannot see, so the checks that need
# them (unqualified names, imports, types, properties, signals, compilation) are left out;
# the screen tests load every file and fail on any warning instead.
qmllint="$1"; shift
out=$("$qmllint" --unqualified disable --import disable --type disable --property disable \
  --signal disable --compiler disable --controls-sanity disable --unused-imports disable "$@" 2>&1)
status=$?
if [ -n "$out" ] || [ $status -ne 0 ]; then
  printf '%s\n' "$out"
  exit 1
fi
