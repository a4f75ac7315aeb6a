#!/usr/bin/python3
"""Checks our APRS position reports with Debian's direwolf (decode_aprs) and writes
tests/fixtures/aprs/positions_direwolf.tsv.

Each row: compressed, latitude, longitude, symbol table, symbol code, comment, the
information field we send, and what decode_aprs reads from it (latitude, longitude,
symbol description, comment). The script fails when direwolf reads another position
(beyond the format's resolution), another symbol than a hand-written reference report with
the same symbol, or another comment.

Usage (from the repository root): /usr/bin/python3 tools/gen_aprs_fixture.py
"""
import os
import re
import subprocess
import sys
import tempfile

ROWS = [
    # compressed, lat, lon, table, code, comment
    (0, "39.9042", "116.4074", "/", ">", "Velkor"),
    (1, "39.9042", "116.4074", "/", ">", "Velkor"),
    (0, "-33.8688", "-70.6693", "/", "-", "QTH"),
    (1, "-33.8688", "-70.6693", "/", "-", "QTH"),
    (0, "51.5", "-0.1276", "/", "[", "walking in London"),
    (1, "51.5", "-0.1276", "/", "[", "walking in London"),
    (0, "40.7128", "-74.006", "\\", "j", "jeep 145.800"),
    (1, "40.7128", "-74.006", "\\", "j", "jeep 145.800"),
    (0, "-33.8688", "151.2093", "/", "y", "yagi"),
    (1, "-33.8688", "151.2093", "/", "y", "yagi"),
    (0, "10.99999", "179.99999", "/", "O", "balloon"),
    (1, "89.9", "-179.9", "/", "O", "balloon"),
    (0, "0", "0", "/", "#", "digi"),
    (1, "0", "0", "/", "#", "digi"),
    (1, "0", "0", "/", ">", "123 starts with digits"),
    (1, "-45.123456", "12.654321", "\\", "k", ""),
    (0, "-0.004", "-0.004", "/", ">", "near zero"),
    (1, "64.1466", "-21.9426", "/", "r", "Reykjavik repeater"),
    # overlays: digits travel as a-j in compressed form, letters as they are
    (0, "31.2304", "121.4737", "3", "#", "overlay digi"),
    (1, "31.2304", "121.4737", "3", "#", "overlay digi"),
    (1, "-1.2921", "36.8219", "0", ">", "overlay car"),
    (1, "55.7558", "37.6173", "9", "&", "overlay gateway"),
    (1, "19.4326", "-99.1332", "A", "#", "letter overlay"),
]

ANSI = re.compile(r"\x1b\[[0-9;]*[A-Za-z]")
COORD = re.compile(r"^([NS]) (\d+) ([\d.]+), ([EW]) (\d+) ([\d.]+)")


def decode(info):
    with tempfile.NamedTemporaryFile("w", suffix=".txt", delete=False) as f:
        f.write("N0CALL>APRS:" + info + "\n")
        name = f.name
    try:
        out = subprocess.run(["decode_aprs", name], capture_output=True, text=True, check=True).stdout
    finally:
        os.unlink(name)
    lines = [ANSI.sub("", l).rstrip("\n") for l in out.splitlines()]
    lines = [l for l in lines if l.strip()]
    heads = [i for i, l in enumerate(lines) if l.startswith("Position")]
    if not heads:
        sys.exit("decode_aprs reads no position from %r:\n%s" % (info, "\n".join(lines)))
    head = heads[0]
    symbol = lines[head].split(", ")[1]
    m = COORD.match(lines[head + 1])
    lat = (int(m.group(2)) + float(m.group(3)) / 60) * (1 if m.group(1) == "N" else -1)
    lon = (int(m.group(5)) + float(m.group(6)) / 60) * (1 if m.group(4) == "E" else -1)
    extra = lines[head + 1][m.end():]
    comment = lines[head + 2] if len(lines) > head + 2 else ""
    return lat, lon, symbol, comment, extra


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    exe = os.path.join(tempfile.mkdtemp(), "aprs_position_dump")
    sources = [os.path.join(root, "tools/aprs_position_dump.cpp"),
               os.path.join(root, "core/shared/aprs_format.cpp")]
    sources += [os.path.join(root, "core/shared/text", s)
                for s in os.listdir(os.path.join(root, "core/shared/text")) if s.endswith(".cpp")]
    subprocess.run(["g++", "-std=c++20", "-O1", "-I", root, "-o", exe] + sources, check=True)
    rows_in = "".join("\t".join(str(x) for x in r) + "\n" for r in ROWS)
    infos = subprocess.run([exe], input=rows_in, capture_output=True, text=True, check=True).stdout.splitlines()

    out = ["# compressed\tlat\tlon\ttable\tcode\tcomment\tinfo\tdw_lat\tdw_lon\tdw_symbol\tdw_comment"]
    for row, info in zip(ROWS, infos):
        compressed, lat, lon, table, code, comment = row
        dlat, dlon, symbol, dcomment, extra = decode(info)
        ref_symbol = decode("!0000.00N%s00000.00E%sref" % (table, code))[2]
        tol = 0.01 / 60 / 2 + 1e-9 if not compressed else 2.0 / 190463
        problems = []
        if abs(dlat - float(lat)) > tol or abs(dlon - float(lon)) > tol:
            problems.append("position %f,%f" % (dlat, dlon))
        if symbol != ref_symbol:
            problems.append("symbol %r vs %r" % (symbol, ref_symbol))
        # direwolf also shows a frequency or tone it finds in the comment; no disagreement.
        if dcomment != comment or re.sub(r", ([\d.]+ MHz|PL [\d.]+)", "", extra).strip():
            problems.append("comment %r extra %r" % (dcomment, extra))
        if problems:
            sys.exit("direwolf disagrees on %r: %s" % (info, "; ".join(problems)))
        out.append("\t".join([str(compressed), lat, lon, table, code, comment, info,
                              "%.6f" % dlat, "%.6f" % dlon, symbol, dcomment]))
    path = os.path.join(root, "tests/fixtures/aprs/positions_direwolf.tsv")
    with open(path, "w") as f:
        f.write("\n".join(out) + "\n")
    print("wrote %d rows to %s" % (len(ROWS), path))


main()
