#!/bin/bash
# Does QSSTV, a peer SSTV program, read our Scottie 1 whole? Sends the test card through our
# encoder into a private PulseAudio null sink whose monitor QSSTV (default settings, in a
# fresh home, under Xvfb) listens to, waits for QSSTV's autosaved picture and compares it
# with the card. Prints the pictures QSSTV saved (one whole picture is the pass) and, for the
# first, how far its rows lie sideways from the card and how much it leans. Not run in CI; needs qsstv, pulseaudio, xvfb and ffmpeg.
#   tools/check_qsstv.sh [build dir] [VIS code] [speed]
# `speed` resamples the transmission (0.999626 plays it 374 ppm long) for a control run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
vis=${2:-60}
speed=${3:-1}
work=$(mktemp -d /tmp/qsstv-check.XXXXXX)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

# The core's layers, each before the ones it calls.
g++ -std=c++20 -O2 -I"$root" "$root/tools/sstv_encode_wav.cpp" "$build/core/libvelkor_core_facade.a" \
  "$build/core/libvelkor_core_ai.a" "$build/core/libvelkor_core_data.a" "$build/core/libvelkor_core_shared.a" \
  -o "$work/encode"
"$work/encode" "$vis" "$work/sent.wav" "$work/card.ppm"
if [ "$speed" != 1 ]; then
  sox "$work/sent.wav" "$work/speed.wav" gain -6 speed "$speed" rate -v 48000
  mv "$work/speed.wav" "$work/sent.wav"
fi

export HOME=$work/home XDG_RUNTIME_DIR=$work/run PULSE_SERVER=unix:$work/run/native
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no --disable-shm=yes \
  -L "module-native-protocol-unix socket=$work/run/native auth-anonymous=1" \
  -L "module-null-sink sink_name=loop rate=48000" >"$work/pulse.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
pactl set-default-sink loop
pactl set-default-source loop.monitor

display=90
while [ -e /tmp/.X11-unix/X$display ] || [ -e /tmp/.X$display-lock ]; do display=$((display + 1)); done
Xvfb :$display -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
export DISPLAY=:$display
for _ in $(seq 100); do [ -e /tmp/.X11-unix/X$display ] && break; sleep 0.1; done
qsstv >"$work/qsstv.log" 2>&1 &
pids+=($!)
rx=$HOME/qsstv/rx_sstv
# QSSTV is listening once it has made its folders and opened the input.
for _ in $(seq 300); do
  [ -d "$rx" ] && pactl list short source-outputs | grep -q . && break
  sleep 0.1
done
sleep 2
paplay -d loop "$work/sent.wav"
# Autosave follows the end of the picture; wait until the folder stays unchanged.
last=""
for _ in $(seq 60); do
  sleep 2
  now=$(ls -l "$rx" | grep -v cache || true)
  [ -n "$now" ] && [ "$now" = "$last" ] && break
  last=$now
done
mapfile -t saved < <(find "$rx" -maxdepth 1 -type f -name '*.png' | sort)
echo "pictures saved by QSSTV: ${#saved[@]}"
for f in "${saved[@]}"; do
  echo "  $(basename "$f"): $(ffprobe -v error -select_streams v -show_entries stream=width,height -of csv=p=0 "$f")"
done
[ ${#saved[@]} -ge 1 ] || exit 1
# QSSTV places the picture sideways by its own reckoning: find each row's best horizontal
# shift against the card. Equal shifts from top to bottom mean no lean (slant).
ffmpeg -v error -i "${saved[0]}" -f rawvideo -pix_fmt rgb24 -y "$work/got.rgb"
ffmpeg -v error -i "$work/card.ppm" -f rawvideo -pix_fmt rgb24 -y "$work/card.rgb"
size=$(ffprobe -v error -select_streams v -show_entries stream=width,height -of csv=p=0 "$work/card.ppm")
/usr/bin/python3 - "$work/got.rgb" "$work/card.rgb" "$size" <<'PY'
import sys
import numpy as np
w, h = (int(v) for v in sys.argv[3].split(','))
card = np.fromfile(sys.argv[2], np.uint8).reshape(h, w, 3).astype(float)
got = np.fromfile(sys.argv[1], np.uint8)
rows = got.size // (w * 3)
got = got[:rows * w * 3].reshape(rows, w, 3).astype(float)
rows_at = [r for r in range(4, h - 4, 8) if r < rows]
shifts = []
for r in rows_at:
    err = lambda d: np.mean((np.roll(got[r], -d, axis=0)[45:-45] - card[r][45:-45]) ** 2)
    shifts.append(min(range(-40, 41), key=err))
print('  rows received: %d of %d' % (min(rows, h), h))
print('  sideways place of rows %s: %s px' % (rows_at[::8], shifts[::8]))
# The median of the slopes between rows (Theil-Sen): rows of repeating text can match a
# word away without moving the figure.
pairs = [(shifts[j] - shifts[i]) / (rows_at[j] - rows_at[i]) for i in range(len(rows_at)) for j in range(i + 1, len(rows_at))]
slope = float(np.median(pairs)) if pairs else 0.0
print('  lean: %+.3f px a line, %+.1f px from top to bottom' % (slope, slope * (h - 1)))
PY
[ ${#saved[@]} -eq 1 ]
