#!/usr/bin/python3
"""Decode rate versus SNR for our decoder and for jt9 on the same ft8sim slots.

Every slot has a random message-independent frequency (300-2700 Hz) and DT (-0.8..+1.6 s).
Each slot is decoded at two input levels: peak-normalised, and rescaled so that the noise
sits at -30 dBFS. Also reports the mean error of our SNR figure (calibration against ft8sim).

Usage: tools/ft8/sensitivity.py [--slots 50] [--snr -10,-12,...] [--no-jt9] [--seed 1]
Needs a built tree (build/core/libvelkor_core_*.a) and Debian's wsjtx."""
import argparse
import multiprocessing
import os
import random
import sys
import tempfile
import wave

import numpy as np

sys.path.insert(0, os.path.dirname(__file__))
import oracle  # noqa: E402

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
MESSAGES = ["CQ K1ABC FN42", "K1ABC W9XYZ R-09", "W9XYZ K1ABC RR73", "CQ DX BH4XYZ OM44", "TNX BOB 73 GL"]


def read_wav(path):
    with wave.open(path) as w:
        return np.frombuffer(w.readframes(w.getnframes()), dtype="<i2").astype(np.float64)


def write_wav(path, x):
    y = np.clip(np.round(x), -32768, 32767).astype("<i2")
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(12000)
        w.writeframes(y.tobytes())


def make_slot(args):
    """(index, snr, message, f0, dt, seed, folder) -> (peak path, -30 dBFS path)."""
    i, snr, msg, f0, dt, folder = args
    with tempfile.TemporaryDirectory() as tmp:
        x = read_wav(oracle.ft8sim(msg, f0, dt, snr, 1, tmp)[0])
    peak = os.path.join(folder, "s%03d_%+d_peak.wav" % (i, snr))
    quiet = os.path.join(folder, "s%03d_%+d_quiet.wav" % (i, snr))
    write_wav(peak, x * (32767.0 / max(1.0, np.max(np.abs(x)))))
    # Noise at -30 dBFS: at these SNRs the whole slot's RMS is the noise's.
    write_wav(quiet, x * (32768.0 * 10 ** (-30 / 20) / max(1e-9, np.sqrt(np.mean(x * x)))))
    return peak, quiet


def jt9_ok(args):
    path, msg = args
    return any(d[3] == msg for d in oracle.jt9(path))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--slots", type=int, default=50)
    ap.add_argument("--snr", default="-10,-12,-14,-16,-18,-20,-22")
    ap.add_argument("--no-jt9", action="store_true")
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--jobs", type=int, default=4)
    a = ap.parse_args()
    tool = oracle.build_tool(ROOT)
    rng = random.Random(a.seed)
    snrs = [int(s) for s in a.snr.split(",")]
    print("SNR(dB)  ours(peak)  ours(-30dBFS)  jt9   mean SNR error (ours - ft8sim)")
    with tempfile.TemporaryDirectory() as folder, multiprocessing.Pool(a.jobs) as pool:
        for snr in snrs:
            jobs = []
            for i in range(a.slots):
                msg = MESSAGES[i % len(MESSAGES)]
                jobs.append((i, snr, msg, rng.randint(300, 2700), round(rng.uniform(-0.8, 1.6), 2), folder))
            files = pool.map(make_slot, jobs)
            msgs = [j[2] for j in jobs]
            peak = oracle.our_decode(tool, [f[0] for f in files])
            quiet = oracle.our_decode(tool, [f[1] for f in files])
            ok_peak = [peak[f[0]] is not None and peak[f[0]][3] == m for f, m in zip(files, msgs)]
            ok_quiet = [quiet[f[1]] is not None and quiet[f[1]][3] == m for f, m in zip(files, msgs)]
            errs = [peak[f[0]][0] - snr for f, ok in zip(files, ok_peak) if ok]
            jt = "  -  "
            if not a.no_jt9:
                jt = "%3d%%" % round(100 * sum(pool.map(jt9_ok, [(f[0], m) for f, m in zip(files, msgs)])) / a.slots)
            err = ("%+.1f" % (sum(errs) / len(errs))) if errs else "-"
            print("%5d     %4d%%        %4d%%        %s   %s" % (
                snr, round(100 * sum(ok_peak) / a.slots), round(100 * sum(ok_quiet) / a.slots), jt, err), flush=True)
            for f in files:
                os.remove(f[0])
                os.remove(f[1])


if __name__ == "__main__":
    main()
