#!/usr/bin/python3
"""Seeds for the SSTV fuzz target, written from the published SSTV VIS header timing:
300 ms leader at 1900 Hz, 10 ms break at 1200 Hz, 300 ms leader, 30 ms start bit at 1200 Hz,
seven data bits LSB first and an even parity bit (1100 Hz for 1, 1300 Hz for 0), 30 ms each,
and a 30 ms stop bit at 1200 Hz. Only the end of the second leader (200 ms) is kept, which
is all the detector reads, so that a seed stays short. Written as 16-bit little-endian PCM
at 4000 Hz, the rate at which the fuzz target runs its detector."""
import math
import os
import struct
import sys

RATE = 4000


def vis_tones(code):
    bits = [(code >> i) & 1 for i in range(7)]
    bits.append(sum(bits) % 2)
    tones = [(1900, 0.200), (1200, 0.030)]
    tones += [(1100 if b else 1300, 0.030) for b in bits]
    tones.append((1200, 0.030))
    return tones


def pcm(tones):
    out, phase = bytearray(), 0.0
    for freq, seconds in tones:
        for _ in range(round(seconds * RATE)):
            phase += 2 * math.pi * freq / RATE
            out += struct.pack("<h", int(12000 * math.sin(phase)))
    return bytes(out)


def main(folder):
    os.makedirs(folder, exist_ok=True)
    for name, code in (("robot36_vis_4k.raw", 8), ("martin1_vis_4k.raw", 44), ("scottie1_vis_4k.raw", 60)):
        # Two header bytes first: the block step (a multiple of 8 also feeds the detector in
        # blocks) and the forced mode (0: the header decides).
        with open(os.path.join(folder, name), "wb") as f:
            f.write(bytes([8, 0]) + pcm(vis_tones(code))[2:])


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "fuzz/corpus/sstv_vis")
