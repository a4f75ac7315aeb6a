#!/usr/bin/python3
"""Writes SSTV and weather-fax test signals from the published timings, independently of
the codec's own encoder, with the picture each one carries.

SSTV: the VIS header (1900 Hz leader 300 ms, 1200 Hz break 10 ms, leader 300 ms, start bit
30 ms at 1200 Hz, seven data bits LSB first and an even-parity bit, 30 ms each at 1100 Hz
for 1 and 1300 Hz for 0, stop bit 30 ms at 1200 Hz), then the lines of
- Martin 1 (VIS 44): sync 4.862 ms at 1200 Hz, porch 0.572 ms at 1500 Hz, green, blue and
  red scans of 146.432 ms (320 pixels) each followed by a 0.572 ms separator at 1500 Hz;
- Robot 36 (VIS 8): sync 9 ms, porch 3 ms, luminance 88 ms (320 pixels), separator 4.5 ms
  (1500 Hz before R-Y on even lines, 2300 Hz before B-Y on odd ones), porch 1.5 ms at
  1900 Hz, chroma 44 ms; each pair of lines sends the pair's mean R-Y and mean B-Y.
Levels 0..255 map linearly onto 1500..2300 Hz; colours are full-range YCbCr (ITU-T T.871).

Weather fax (HF radiofacsimile as ITU-T Recommendation T.1 and WMO-No. 386, the Manual on
the Global Telecommunication System, define it, and as the NWS "Worldwide Marine
Radiofacsimile Broadcast Schedules" give the sequence): IOC 576, 120 or 60 lines a minute,
1500 Hz black to 2300 Hz white; the start signal (black and white alternating 300 times a
second, 3-5 s), 30 s of phasing lines, the picture, the stop signal (450 alternations a
second, 3-5 s) and 10 s of black. Each phasing line is black with a white pulse of 5 % of
the line that straddles the line start (white for the last 2.5 % of one line and the first
2.5 % of the next; the line starts at the centre of the pulse), as stations and the common
fax programs send it; some stations send it inverted (a black pulse in white lines). The
line grid starts anywhere after the start signal.

Files are mono WAV, 8-bit, at a low rate to stay small; the decoder tests resample them to
48 000 Hz. Pictures are binary PPM (SSTV) and PGM (fax). Run from the repository root:
    /usr/bin/python3 tools/gen_sstv_fixtures.py
"""

import os
import struct

import numpy as np

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'tests', 'fixtures', 'sstv')


class Track:
    """Frequencies in Hz, sample by sample, at a fixed rate (fractional timing carried)."""

    def __init__(self, rate):
        self.rate = rate
        self.parts = []
        self.t = 0.0  # seconds written, exact
        self.n = 0  # samples written

    def tone(self, hz, seconds):
        self.t += seconds
        end = int(round(self.t * self.rate))
        if end > self.n:
            self.parts.append(np.full(end - self.n, float(hz)))
            self.n = end

    def scan(self, levels, seconds):
        """Pixels of equal length, level 0..255 each."""
        levels = np.asarray(levels, dtype=float)
        start = self.t
        self.t += seconds
        end = int(round(self.t * self.rate))
        if end > self.n:
            times = (np.arange(self.n, end) + 0.5) / self.rate - start
            idx = np.clip((times / seconds * len(levels)).astype(int), 0, len(levels) - 1)
            self.parts.append(1500.0 + levels[idx] * 800.0 / 255.0)
            self.n = end

    def freqs(self):
        return np.concatenate(self.parts)


def fm(freqs, rate, amplitude=0.5):
    phase = 2 * np.pi * np.cumsum(freqs) / rate
    return amplitude * np.sin(phase)


def add_noise(audio, snr_db, rate, rng):
    """White Gaussian noise for the given SNR in a 3 kHz bandwidth."""
    power = np.mean(audio ** 2)
    noise_in_3k = power / 10 ** (snr_db / 10)
    sigma = np.sqrt(noise_in_3k * (rate / 2) / 3000)
    return audio + rng.normal(0.0, sigma, len(audio))


def write_wav8(path, audio, rate):
    data = np.clip(np.round(audio * 127 + 128), 0, 255).astype(np.uint8).tobytes()
    with open(path, 'wb') as f:
        f.write(b'RIFF' + struct.pack('<I', 36 + len(data)) + b'WAVE')
        f.write(b'fmt ' + struct.pack('<IHHIIHH', 16, 1, 1, rate, rate, 1, 8))
        f.write(b'data' + struct.pack('<I', len(data)) + data)


def write_ppm(path, rgb):
    h, w, _ = rgb.shape
    with open(path, 'wb') as f:
        f.write(b'P6\n%d %d\n255\n' % (w, h) + rgb.astype(np.uint8).tobytes())


def write_pgm(path, grey):
    h, w = grey.shape
    with open(path, 'wb') as f:
        f.write(b'P5\n%d %d\n255\n' % (w, h) + grey.astype(np.uint8).tobytes())


def vis(track, code):
    track.tone(1900, 0.3)
    track.tone(1200, 0.01)
    track.tone(1900, 0.3)
    track.tone(1200, 0.03)
    bits = [(code >> i) & 1 for i in range(7)]
    bits.append(sum(bits) % 2)
    for b in bits:
        track.tone(1100 if b else 1300, 0.03)
    track.tone(1200, 0.03)


def ycc(rgb):
    r, g, b = (rgb[..., i].astype(float) for i in range(3))
    y = 0.299 * r + 0.587 * g + 0.114 * b
    cr = 0.5 * r - 0.418688 * g - 0.081312 * b + 128
    cb = -0.168736 * r - 0.331264 * g + 0.5 * b + 128
    return [np.clip(np.floor(c + 0.5), 0, 255) for c in (y, cr, cb)]


def martin1(picture, lost_lines):
    """Martin 1 lines; the sync pulse of each line in lost_lines is sent as black."""
    track = Track(RATE_SSTV)
    vis(track, 44)
    for row in range(picture.shape[0]):
        track.tone(1500 if row in lost_lines else 1200, 0.004862)
        track.tone(1500, 0.000572)
        for ch in (1, 2, 0):  # green, blue, red
            track.scan(picture[row, :, ch], 0.146432)
            track.tone(1500, 0.000572)
    track.tone(1500, 0.3)
    return track.freqs()


def robot36(picture):
    y, cr, cb = ycc(picture)
    track = Track(RATE_SSTV)
    vis(track, 8)
    for row in range(picture.shape[0]):
        pair = slice(row - row % 2, row - row % 2 + 2)
        even = row % 2 == 0
        chroma = (cr if even else cb)[pair].mean(axis=0)
        track.tone(1200, 0.009)
        track.tone(1500, 0.003)
        track.scan(y[row], 0.088)
        track.tone(1500 if even else 2300, 0.0045)
        track.tone(1900, 0.0015)
        track.scan(np.floor(chroma + 0.5), 0.044)
    track.tone(1500, 0.3)
    return track.freqs()


def martin_card(rows):
    """Greys on the left that differ from row to row within seven rows (a row that lands
    elsewhere shows), bars on the right."""
    pic = np.zeros((rows, 320, 3), dtype=np.uint8)
    for r in range(rows):
        pic[r, :160] = (40, 190, 100, 160, 70, 215, 130)[r % 7]  # seven rows all far apart
    bars = [(255, 255, 255), (255, 255, 0), (0, 255, 255), (0, 255, 0), (255, 0, 255), (255, 0, 0), (0, 0, 255), (0, 0, 0)]
    for i, c in enumerate(bars):
        pic[:, 160 + i * 20:180 + i * 20] = c
    return pic


def robot_card(rows):
    """Colour blocks 8 rows high and 40 columns wide, each row of blocks shifted by one."""
    colours = [(255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 255, 0), (0, 255, 255), (255, 0, 255), (255, 255, 255), (64, 64, 64)]
    pic = np.zeros((rows, 320, 3), dtype=np.uint8)
    for r in range(rows):
        for bx in range(8):
            pic[r, bx * 40:(bx + 1) * 40] = colours[(bx + r // 8) % len(colours)]
    return pic


def fax(rate, grid_offset_seconds, phasing_lines, picture, drift_hz_per_s=0.0, start_seconds=5.0, stop_seconds=5.0,
        black_seconds=10.0, lpm=120, inverted=False):
    """A WEFAX transmission; picture rows are grey 0..255 across the line."""
    line = 60.0 / lpm
    parts = []
    n = int(round(start_seconds * rate))
    t = np.arange(n) / rate
    parts.append(np.where(np.floor(t * 600) % 2 == 0, 2300.0, 1500.0))
    # The line grid starts grid_offset_seconds after the start signal: the phasing line
    # before it shows only its tail, the first half of the pulse.
    per_line = int(round(line * rate))
    x = (np.arange(per_line) + 0.5) / per_line
    pulse, rest = (1500.0, 2300.0) if inverted else (2300.0, 1500.0)
    phasing = np.where((x < 0.025) | (x >= 0.975), pulse, rest)
    tail = int(round(grid_offset_seconds * rate))
    parts.append(phasing[per_line - tail:] if 0 < tail <= per_line else np.full(tail, rest))
    parts.extend([phasing] * phasing_lines)
    for row in picture:
        idx = np.clip((x * len(row)).astype(int), 0, len(row) - 1)
        parts.append(1500.0 + row[idx].astype(float) * 800.0 / 255.0)
    n = int(round(stop_seconds * rate))
    t = np.arange(n) / rate
    parts.append(np.where(np.floor(t * 900) % 2 == 0, 2300.0, 1500.0))
    parts.append(np.full(int(round(black_seconds * rate)), 1500.0))
    freqs = np.concatenate(parts)
    freqs += drift_hz_per_s * np.arange(len(freqs)) / rate
    return freqs


def fax_chart(rows, width=640):
    """White chart with thin black verticals at known columns and a black band every 4th row."""
    pic = np.full((rows, width), 255, dtype=np.uint8)
    for c in (0, 1, 100, 101, 320, 321, 322, 600, 601, 638, 639):
        pic[:, c] = 0
    pic[::4, 200:260] = 0
    return pic


RATE_SSTV = 11025
RATE_FAX = 8000


def main():
    os.makedirs(OUT, exist_ok=True)
    rng = np.random.default_rng(17)

    rows = 24
    card = martin_card(rows)
    lost = set(int(r) for r in rng.choice(rows, size=rows * 3 // 10, replace=False))
    lost.add(0)  # the first line's pulse too: line 0 still comes from the header's end
    audio = add_noise(fm(martin1(card, lost), RATE_SSTV), 10.0, RATE_SSTV, rng)
    write_wav8(os.path.join(OUT, 'martin1_10db_lost_pulses.wav'), audio / np.max(np.abs(audio)) * 0.9, RATE_SSTV)
    write_ppm(os.path.join(OUT, 'martin1_10db_lost_pulses.ppm'), card)

    rows = 40
    card = robot_card(rows)
    write_wav8(os.path.join(OUT, 'robot36_colour_blocks.wav'), fm(robot36(card), RATE_SSTV), RATE_SSTV)
    write_ppm(os.path.join(OUT, 'robot36_colour_blocks.ppm'), card)

    # Short transmissions (2.5 s start signal, 6 phasing lines, 8 chart lines, 2 s stop
    # signal) in both phasing forms: clean, at 20 dB SNR and drifting 1 Hz a second, each
    # with its line grid at another place after the start signal.
    chart = fax_chart(8)
    write_pgm(os.path.join(OUT, 'wefax_chart.pgm'), chart)
    for form, inverted in (('standard', False), ('inverted', True)):
        for case, grid, snr, drift in (('clean', 0.123, None, 0.0), ('20db', 0.377, 20.0, 0.0),
                                       ('drift', 0.31, None, 1.0)):
            freqs = fax(RATE_FAX, grid, 6, chart, drift_hz_per_s=drift, start_seconds=2.5, stop_seconds=2.0,
                        black_seconds=0.5, inverted=inverted)
            audio = fm(freqs, RATE_FAX)
            if snr is not None:
                audio = add_noise(audio, snr, RATE_FAX, rng)
                audio = audio / np.max(np.abs(audio)) * 0.9
            write_wav8(os.path.join(OUT, 'wefax_%s_%s.wav' % (form, case)), audio, RATE_FAX)


if __name__ == '__main__':
    main()
