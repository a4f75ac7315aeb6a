#!/usr/bin/python3
"""Writes tests/fixtures/zone/maidenhead_hamlib.txt: random interior positions and the
six-character locator that Hamlib's longlat2locator gives for them (Debian python3-hamlib).
Points closer than 1e-6 degree to a subsquare edge are skipped: there the two
implementations may round the last digit differently and neither is wrong.

Usage: /usr/bin/python3 tools/gen_maidenhead_fixture.py > tests/fixtures/zone/maidenhead_hamlib.txt
"""
import math
import random
import sys
import Hamlib

def near_edge(lat, lon):
    for value, step in ((lon + 180.0, 1.0 / 12.0), (lat + 90.0, 1.0 / 24.0)):
        r = math.fmod(value, step)
        if r < 1e-6 or step - r < 1e-6:
            return True
    return False

rng = random.Random(20240611)
print("# latitude longitude locator (Hamlib longlat2locator, 3 pairs)")
count = 0
while count < 400:
    lat = round(rng.uniform(-89.99, 89.99), 6)
    lon = round(rng.uniform(-179.99, 179.99), 6)
    if near_edge(lat, lon):
        continue
    err, loc = Hamlib.longlat2locator(lon, lat, 3)
    if err != 0:
        sys.exit("hamlib error %d" % err)
    print("%.6f %.6f %s" % (lat, lon, loc[:4].upper() + loc[4:6].lower()))
    count += 1
