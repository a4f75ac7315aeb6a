#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks that the program, its desktop entry
# and its icon land where a desktop looks for them, and that the entry is valid.
# Usage: install_test.sh <build dir>
set -euo pipefail
build="$1"
prefix="$(mktemp -d)"
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" > /dev/null

fail() { echo "FAIL: $*" >&2; exit 1; }
[ -x "$prefix/bin/velkor" ] || fail "no executable at bin/velkor"
entry="$prefix/share/applications/velkor.desktop"
icon="$prefix/share/icons/hicolor/scalable/apps/velkor.svg"
[ -f "$entry" ] || fail "no desktop entry at share/applications"
[ -f "$icon" ] || fail "no icon at share/icons/hicolor/scalable/apps"

# The entry starts the installed program by name and names the installed icon.
grep -qx 'Exec=velkor' "$entry" || fail "Exec does not start velkor"
grep -qx 'Icon=velkor' "$entry" || fail "Icon does not name velkor"
if command -v desktop-file-validate > /dev/null; then desktop-file-validate "$entry"; fi
if command -v xmllint > /dev/null; then xmllint --noout "$icon"; fi
echo "installed into $prefix: OK"
