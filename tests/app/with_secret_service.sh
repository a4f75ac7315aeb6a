#!/bin/sh
# Runs a test on a private D-Bus session bus with gnome-keyring as the Secret Service: a
# fresh login keyring in a temporary data folder, unlocked with a throw-away password.
# The daemon, the bus and the folder end with the test.
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
XDG_DATA_HOME="$data" dbus-run-session -- sh -c '
  printf "velkor-test" | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1
  "$@"
' sh "$@"
