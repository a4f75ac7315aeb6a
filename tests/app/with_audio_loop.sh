#!/bin/sh
# Runs a command against a private PulseAudio server whose only device is a null sink: the
# default output is that sink and the default input its monitor (remapped, since Qt lists no
# monitor sources), so what a test plays it can record again. The server lives in a fresh
# runtime folder (no system daemon, no user session; also as root) and ends with the command,
# whose exit status the script returns. Tests named *audio_loop_test run under it.
# Usage: with_audio_loop.sh command [argument…]
set -eu

dir=$(mktemp -d "${TMPDIR:-/tmp}/velkor-audio-loop.XXXXXX")
chmod 700 "$dir"
pid=""
cleanup() {
  if [ -n "$pid" ]; then
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  fi
  rm -rf "$dir"
}
trap cleanup EXIT INT TERM

export XDG_RUNTIME_DIR="$dir"
export PULSE_RUNTIME_PATH="$dir/pulse" PULSE_STATE_PATH="$dir/state"
export PULSE_SERVER="unix:$dir/native"

# -n: no default script, so no hardware, no suspend-on-idle and no other clients' modules.
pulseaudio --daemonize=no --system=false --exit-idle-time=-1 --disallow-exit -n \
  --log-target=stderr --log-level=error \
  -L "module-native-protocol-unix socket=$dir/native auth-anonymous=1" \
  -L "module-null-sink sink_name=velkor_loop rate=48000 channels=1" \
  -L "module-remap-source source_name=velkor_loop_in master=velkor_loop.monitor" &
pid=$!

tries=0
until pactl info >/dev/null 2>&1; do
  tries=$((tries + 1))
  if [ "$tries" -gt 200 ] || ! kill -0 "$pid" 2>/dev/null; then
    echo "with_audio_loop.sh: the PulseAudio server did not start" >&2
    exit 1
  fi
  sleep 0.05
done
pactl set-default-sink velkor_loop
pactl set-default-source velkor_loop_in

status=0
"$@" || status=$?
exit "$status"
