#!/bin/sh
# Runs a test on a private D-Bus session bus with dunst as the notification daemon,
# on its own virtual display; the daemon and the bus end with the test.
exec dbus-run-session -- xvfb-run -a -s "-screen 0 640x480x24" sh -c '
  dunst -config /dev/null >/dev/null 2>&1 &
  daemon=$!
  "$@"
  status=$?
  kill $daemon 2>/dev/null
  exit $status
' sh "$@"
