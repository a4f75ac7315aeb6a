#!/usr/bin/python3
"""Seed of the ft8_candidate fuzz target from a recorded slot (16-bit mono WAV at 12 kHz).

Writes the target's input: the sync position of the frame the slot holds (its start in half
symbols from the earliest, its tone 0 in half bins above 200 Hz), the recording's length, a
power-of-two scale and the slot spectrum (a 192 000-point DFT of the samples as fractions of
full scale, the most the decoder reads) as signed-byte pairs from 3700 bins below tone 0.

usage: ft8_spectrum_seed.py slot.wav dt_s f0_hz out
  dt_s, f0_hz: the frame's start after the slot's first half second, and its tone 0
"""
import sys
import wave

import numpy as np

SLOT_FFT = 192000          # whole-slot DFT length
BIN_HZ = 12000 / SLOT_FFT  # its bin width, Hz
MIN_SAMPLES = 151680       # one frame
MAX_SAMPLES = 188160       # the most the decoder reads
EARLIEST_HALF = -20        # earliest start, half symbols (0.08 s)
BINS = 8200                # the signal's band and the noise bands beside it
FIRST_BELOW = 3700         # first bin below tone 0


def main():
    path, dt, f0, out = sys.argv[1], float(sys.argv[2]), float(sys.argv[3]), sys.argv[4]
    with wave.open(path) as w:
        assert w.getframerate() == 12000 and w.getnchannels() == 1 and w.getsampwidth() == 2
        pcm = np.frombuffer(w.readframes(w.getnframes()), dtype="<i2")
    x = pcm[:MAX_SAMPLES].astype(np.float64) / 32768.0
    spectrum = np.fft.fft(x, SLOT_FFT)

    start = round((0.5 + dt) / 0.08) - EARLIEST_HALF
    half = round((f0 - 200.0) / 3.125)
    tone_hz = 200.0 + 3.125 * half
    first = round(tone_hz / BIN_HZ) - FIRST_BELOW
    band = spectrum[first:first + BINS]
    peak = max(np.abs(band.real).max(), np.abs(band.imag).max())
    exponent = max(-16, min(10, int(np.ceil(np.log2(peak / 127.0)))))
    length = (min(len(pcm), MAX_SAMPLES) - MIN_SAMPLES) * 255 // (MAX_SAMPLES - MIN_SAMPLES)
    assert 0 <= start < 60 and 0 <= half < 884 and 0 <= length <= 255

    pairs = np.empty(2 * BINS)
    pairs[0::2] = band.real
    pairs[1::2] = band.imag
    q = np.clip(np.round(pairs / 2.0 ** exponent), -127, 127).astype(np.int8)
    header = bytes([start, half & 0xFF, half >> 8, length, exponent + 16])
    with open(out, "wb") as f:
        f.write(header + q.tobytes())


if __name__ == "__main__":
    main()
