#!/bin/sh
# Runs qmllint over the app's QML. The app's own types are registered from C++ at run time,
# so warnings about the "Velkor" import are expected; anything else fails.
qmllint="$1"; shift
out=$("$qmllint" -I /usr/lib/x86_64-linux-gnu/qt6/qml "$@" 2>&1)
filtered=$(printf '%s\n' "$out" | grep -v -E 'Velkor|^$' )
if [ -n "$filtered" ]; then
  printf '%s\n' "$filtered"
  exit 1
fi
exit 0
