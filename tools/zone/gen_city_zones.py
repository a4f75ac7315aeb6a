#!/usr/bin/python3
"""Writes tests/fixtures/zone/cities.tsv: large cities of every continent with their real CQ
and ITU zones (tools/zone/cities.py), the test table of the zone resolver.

Zones of cities in one-zone entities come from cty.dat of Debian's hamradio-files
(/usr/share/hamradio-files/cty.dat); the script stops when such an entity is missing or spans
several zones there, so a city of a split country must give its zones itself.

Usage (from the repository root): /usr/bin/python3 tools/zone/gen_city_zones.py"""
import os
import re
import sys

sys.path.insert(0, os.path.dirname(__file__))
from cities import CITIES  # noqa: E402

CTY = "/usr/share/hamradio-files/cty.dat"
ENTITY = re.compile(r"([^:\n][^:]*):\s*(\d+):\s*(\d+):\s*\w+:\s*[-\d.]+:\s*[-\d.]+:\s*[-\d.]+:\s*\S+:\s*\n(.*?);", re.S)


def entities():
    text = open(CTY, encoding="latin-1").read()
    out = {}
    for name, cq, itu, prefixes in ENTITY.findall(text):
        # A zone override on a prefix (not on one call, "=...") marks a split entity.
        split = any(("(" in p or "[" in p) for p in re.split(r"[,\s]+", prefixes) if p and not p.startswith("="))
        out[name.strip()] = (int(cq), int(itu), split)
    return out


def main():
    ents = entities()
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    rows = ["# city\tlatitude\tlongitude\tcq\titu\tsource"]
    for name, lat, lon, zones in CITIES:
        if isinstance(zones, str):
            if zones not in ents:
                sys.exit("cty.dat has no entity %r (%s)" % (zones, name))
            cq, itu, split = ents[zones]
            if split:
                sys.exit("%s lies in a split entity (%s): give its zones" % (name, zones))
            source = "cty.dat " + zones
        else:
            cq, itu = zones
            source = "zone maps"
        rows.append("%s\t%.2f\t%.2f\t%d\t%d\t%s" % (name, lat, lon, cq, itu, source))
    path = os.path.join(root, "tests/fixtures/zone/cities.tsv")
    with open(path, "w") as f:
        f.write("\n".join(rows) + "\n")
    print("wrote %d cities to %s" % (len(CITIES), path))


main()
