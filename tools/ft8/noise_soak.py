#!/usr/bin/python3
"""False-decode soak: decodes N noise-only slots (default 500) with our decoder and counts
anything it reports. White Gaussian noise at several levels (-60 ... -10 dBFS) and, for a
fifth of the slots, noise shaped like a receiver's audio passband (300-2700 Hz).
Exit status 0 when nothing was decoded.

Usage: tools/ft8/noise_soak.py [--slots 500] [--seed 1]   (needs a built core: build/core/libvelkor_core_*.a)"""
import argparse
import os
import sys
import tempfile
import wave

import numpy as np

sys.path.insert(0, os.path.dirname(__file__))
import oracle  # noqa: E402

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))


def slot(rng, i):
    n = 180000
    x = rng.standard_normal(n)
    if i % 5 == 4:  # a receiver's passband
        spectrum = np.fft.rfft(x)
        f = np.fft.rfftfreq(n, 1 / 12000)
        spectrum[(f < 300) | (f > 2700)] *= 0.05
        x = np.fft.irfft(spectrum, n)
    level_dbfs = [-60, -45, -30, -20, -10][i % 5]
    x *= 32768 * 10 ** (level_dbfs / 20) / np.sqrt(np.mean(x * x))
    return np.clip(np.round(x), -32768, 32767).astype("<i2")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--slots", type=int, default=500)
    ap.add_argument("--seed", type=int, default=1)
    a = ap.parse_args()
    tool = oracle.build_tool(ROOT)
    rng = np.random.default_rng(a.seed)
    false = []
    with tempfile.TemporaryDirectory() as tmp:
        for start in range(0, a.slots, 50):
            paths = []
            for i in range(start, min(a.slots, start + 50)):
                p = os.path.join(tmp, "n%04d.wav" % i)
                with wave.open(p, "wb") as w:
                    w.setnchannels(1)
                    w.setsampwidth(2)
                    w.setframerate(12000)
                    w.writeframes(slot(rng, i).tobytes())
                paths.append(p)
            for p, r in oracle.our_decode(tool, paths).items():
                if r is not None:
                    false.append((os.path.basename(p), r))
            for p in paths:
                os.remove(p)
    print("%d noise-only slots, %d false decodes" % (a.slots, len(false)))
    for f in false:
        print("  ", f)
    return 1 if false else 0


if __name__ == "__main__":
    sys.exit(main())
