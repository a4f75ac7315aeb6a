#!/usr/bin/python3
"""Checks the packets the app's APRS store sends with Debian's direwolf (decode_aprs) and
writes tests/fixtures/aprs/sent_direwolf.tsv.

The store test (app_aprs_store_test, slot sentPacketsReadByDirewolf) writes its cases and the
packet lines it sent when VELKOR_APRS_SENT_OUT names a file. Each packet must be accepted by
decode_aprs without a complaint (source address rules included) and read back as sent: a
message with its addressee and text, a position within the format's resolution with the
symbol of a hand-written reference report and the comment.

Usage (from the repository root, after building): /usr/bin/python3 tools/gen_aprs_sent_fixture.py [build dir]
"""
import os
import re
import subprocess
import sys
import tempfile

ANSI = re.compile(r"\x1b\[[0-9;]*[A-Za-z]")
COORD = re.compile(r"^([NS]) (\d+) ([\d.]+), ([EW]) (\d+) ([\d.]+)")


def decode(line):
    with tempfile.NamedTemporaryFile("wb", suffix=".txt", delete=False) as f:
        f.write(line.encode() + b"\n")
        name = f.name
    try:
        out = subprocess.run(["decode_aprs", name], capture_output=True, check=True).stdout.decode()
    finally:
        os.unlink(name)
    lines = [ANSI.sub("", l).rstrip("\n") for l in out.splitlines()]
    return [l for l in lines if l.strip()][1:]  # drop the echo of the line itself


def check(kind, a, b, c, d, compressed, packet):
    lines = decode(packet)
    bad = [l for l in lines if re.search(r"ERROR|Failed|must be|too long|invalid", l, re.I)]
    if bad:
        sys.exit("direwolf complains about %r: %s" % (packet, bad))
    if kind == "message":
        m = re.match(r'APRS Message .*for "([^"]*)"', lines[0])
        expected = b.replace("\\r", "").replace("\\n", "")
        if not m or m.group(1) != a.strip() or lines[1] != expected:
            sys.exit("direwolf reads %r from %r" % (lines, packet))
        return "message for %s: %s" % (m.group(1), lines[1])
    symbol = lines[0].split(", ")[1]
    ref = decode("N0CALL>APRS:!0000.00N%s00000.00E%sref" % (c[0], c[1]))[0].split(", ")[1]
    m = COORD.match(lines[1])
    lat = (int(m.group(2)) + float(m.group(3)) / 60) * (1 if m.group(1) == "N" else -1)
    lon = (int(m.group(5)) + float(m.group(6)) / 60) * (1 if m.group(4) == "E" else -1)
    tol = 2.0 / 190463 if compressed == "1" else 0.01 / 60 / 2 + 1e-9
    comment = lines[2] if len(lines) > 2 else ""
    if abs(lat - float(a)) > tol or abs(lon - float(b)) > tol or symbol != ref or comment != d:
        sys.exit("direwolf reads %r from %r" % (lines, packet))
    return "position %.6f %.6f, %s, %s" % (lat, lon, symbol, comment)


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    build = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "build")
    cases = os.path.join(tempfile.mkdtemp(), "sent.tsv")
    env = dict(os.environ, VELKOR_APRS_SENT_OUT=cases, QT_QPA_PLATFORM="offscreen")
    subprocess.run([os.path.join(build, "tests/app/app_aprs_store_test"), "sentPacketsReadByDirewolf"],
                   env=env, check=True, capture_output=True)
    out = ["# kind\ta\tb\tc\td\tcompressed\tpacket\tdirewolf"]
    with open(cases, encoding="utf-8") as f:
        for row in f.read().splitlines():
            fields = row.split("\t")
            reading = check(*fields)
            out.append("\t".join(fields + [reading]))
    path = os.path.join(root, "tests/fixtures/aprs/sent_direwolf.tsv")
    with open(path, "w", encoding="utf-8") as f:
        f.write("\n".join(out) + "\n")
    print("wrote %d rows to %s" % (len(out) - 1, path))


main()
