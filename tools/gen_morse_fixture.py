#!/usr/bin/python3
"""Renders our Morse timelines as a 700 Hz tone and reads them back with Debian's
multimon-ng (-a MORSE_CW), an independent CW decoder; writes
tests/fixtures/morse/multimon_cw.tsv with the Morse text and the steps that were read
correctly, so the tests pin exactly the timelines the decoder accepted.

Each row: wpm, plain text, toMorse(text), steps ("T60 S60 T180 ..."), multimon-ng's text.
The script fails when multimon-ng reads anything other than the sent text.

Usage (from the repository root): /usr/bin/python3 tools/gen_morse_fixture.py
"""
import math
import os
import struct
import subprocess
import sys
import tempfile

RATE = 22050          # multimon-ng's input rate for raw samples
TONE_HZ = 700
RAMP_S = 0.005        # raised-cosine edges against key clicks
TEXTS = [
    "CQ CQ DE BG4ABC K",
    "SOS SOS",
    "PARIS PARIS PARIS",
    "VVV TEST 599 73",
    "0123456789",
    "THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG",
    "UR RST 579 = NAME IS OM",
]
SPEEDS = [10, 20, 30]


def render(steps, path):
    samples = [0] * int(RATE * 0.5)
    ramp = int(RATE * RAMP_S)
    for step in steps:
        n = int(RATE * int(step[1:]) / 1000)
        if step[0] == "S":
            samples += [0] * n
            continue
        for i in range(n):
            a = 0.5
            if i < ramp:
                a *= 0.5 - 0.5 * math.cos(math.pi * i / ramp)
            if n - 1 - i < ramp:
                a *= 0.5 - 0.5 * math.cos(math.pi * (n - 1 - i) / ramp)
            samples.append(int(32767 * a * math.sin(2 * math.pi * TONE_HZ * i / RATE)))
    samples += [0] * RATE
    with open(path, "wb") as f:
        f.write(struct.pack("<%dh" % len(samples), *samples))


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    tmp = tempfile.mkdtemp()
    exe = os.path.join(tmp, "morse_dump")
    text_dir = os.path.join(root, "core/shared/text")
    sources = [os.path.join(root, "tools/morse_timeline_dump.cpp"),
               os.path.join(root, "core/shared/morse_code.cpp")]
    sources += [os.path.join(text_dir, s) for s in os.listdir(text_dir) if s.endswith(".cpp")]
    subprocess.run(["g++", "-std=c++20", "-O1", "-I", root, "-o", exe] + sources, check=True)

    rows = ["# wpm\ttext\tmorse\tsteps\tmultimon-ng"]
    for wpm in SPEEDS:
        for text in TEXTS:
            out = subprocess.run([exe], input="%d\t%s\n" % (wpm, text), capture_output=True,
                                 text=True, check=True).stdout.rstrip("\n")
            morse, steps = out.split("\t")
            raw = os.path.join(tmp, "cw.raw")
            render(steps.split(), raw)
            # The decoder is told the dit length, as an operator sets the speed, and keeps it
            # (-y): its automatic timing drifts on short transmissions.
            dit = str(1200 // wpm)
            result = subprocess.run(["multimon-ng", "-q", "-t", "raw", "-a", "MORSE_CW",
                                     "-d", dit, "-g", dit, "-y", raw],
                                    capture_output=True, text=True).stdout
            heard = " ".join(result.split())
            if heard != text:
                sys.exit("multimon-ng read %r for %r at %d wpm" % (heard, text, wpm))
            rows.append("\t".join([str(wpm), text, morse, steps, heard]))
    path = os.path.join(root, "tests/fixtures/morse/multimon_cw.tsv")
    with open(path, "w") as f:
        f.write("\n".join(rows) + "\n")
    print("wrote %d rows to %s" % (len(rows) - 1, path))


main()
