#!/bin/sh
# Seeds of the audio fuzz targets: tiny WAV files made by sox in the encodings the reader
# takes, and the first 8 KB of samples of an ft8sim slot (a frame's start) for the decoder.
set -eu
cd "$(dirname "$0")/.."
wav=fuzz/corpus/app_wav_reader
ft8=fuzz/corpus/ft8_decoder
mkdir -p "$wav" "$ft8"
sox -n -r 8000 -c 1 -b 16 -e signed-integer "$wav/mono16.wav" synth 0.005 sine 1000
sox -n -r 11025 -c 2 -b 8 -e unsigned-integer "$wav/stereo8.wav" synth 0.005 sine 700
sox -n -r 48000 -c 1 -b 32 -e floating-point "$wav/float32.wav" synth 0.002 sine 1500
sox -n -r 44100 -c 1 -b 24 -e signed-integer "$wav/mono24.wav" synth 0.002 sine 440
# Skip the 44-byte header and the half second of silence before the frame.
dd if=tests/fixtures/ft8/slots/slot0_-10dB.wav of="$ft8/ft8sim_frame_start" bs=1 skip=$((44 + 12000)) count=8192 2>/dev/null
