#!/bin/sh
# Seeds of the audio fuzz targets: tiny WAV files made by sox in the encodings the reader
# takes, the first 8 KB of samples of an ft8sim slot (a frame's start) for the decoder on raw
# audio, and the spectrum around the frame of three ft8sim slots (a standard message, one with
# a hashed call, free text) for the decoder's later stages.
set -eu
cd "$(dirname "$0")/.."
wav=fuzz/corpus/app_wav_reader
ft8=fuzz/corpus/ft8_decoder
candidate=fuzz/corpus/ft8_candidate
mkdir -p "$wav" "$ft8" "$candidate"
sox -n -r 8000 -c 1 -b 16 -e signed-integer "$wav/mono16.wav" synth 0.005 sine 1000
sox -n -r 11025 -c 2 -b 8 -e unsigned-integer "$wav/stereo8.wav" synth 0.005 sine 700
sox -n -r 48000 -c 1 -b 32 -e floating-point "$wav/float32.wav" synth 0.002 sine 1500
sox -n -r 44100 -c 1 -b 24 -e signed-integer "$wav/mono24.wav" synth 0.002 sine 440
# Skip the 44-byte header and the half second of silence before the frame.
dd if=tests/fixtures/ft8/slots/slot0_-10dB.wav of="$ft8/ft8sim_frame_start" bs=1 skip=$((44 + 12000)) count=8192 2>/dev/null
# Start (s after the first half second) and tone 0 (Hz) of each slot's frame, as ft8sim made it.
slots=tests/fixtures/ft8/slots
/usr/bin/python3 tools/ft8_spectrum_seed.py "$slots/slot0_-10dB.wav" 0.0 1500 "$candidate/ft8sim_cq_-10dB"
/usr/bin/python3 tools/ft8_spectrum_seed.py "$slots/slot2_-17dB.wav" -0.4 2230 "$candidate/ft8sim_hashed_call_-17dB"
/usr/bin/python3 tools/ft8_spectrum_seed.py "$slots/slot3_-12dB.wav" 1.3 1200 "$candidate/ft8sim_free_text_-12dB"
