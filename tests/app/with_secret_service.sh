#!/bin/sh
# Runs a test on a private D-Bus session bus with its own unlocked gnome-keyring (the
# Secret Service) in a throw-away home, so the user's keyring is never touched.
set -eu
if [ "${1:-}" != "--inside" ]; then
    exec dbus-run-session -- "$0" --inside "$@"
fi
shift
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME="$home" XDG_DATA_HOME="$home/.local/share" XDG_RUNTIME_DIR="$home/run"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
printf 'velkor-test' | gnome-keyring-daemon --unlock --components=secrets >/dev/null
VELKOR_SECRET_SERVICE=1 "$@"
