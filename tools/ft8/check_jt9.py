#!/usr/bin/python3
"""Renders every message of tests/fixtures/ft8/messages.tsv that we can send with our
encoder, decodes each slot with jt9 (the reference decoder) and checks that jt9 reads
the same text (hashed calls as jt9 shows calls it has not heard: "<...>"). Exit status 0 when all agree; 77 when jt9 is not installed.

Usage: tools/ft8/check_jt9.py   (needs a built core: build/core/libvelkor_core_*.a)"""
import os
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(__file__))
import oracle  # noqa: E402

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
EXTRA = ["K1ABC W9XYZ -50", "K1ABC W9XYZ +49", "K1ABC W9XYZ -31", "HELLO WORLD", "CQ 005 BH4XYZ OM44",
         "BH4XYZ/P K1ABC OM44", "<PJ4/K1ABC> W9XYZ 73"]
# Texts ft8code packs differently from us: a compound call's CQ drops its locator, the call whole.
EXTRA_READ_AS = [("CQ PJ4/K1ABC FN42", "CQ PJ4/K1ABC")]


def main():
    if not oracle.have("jt9"):
        print("jt9 not installed: skipped")
        return 77
    tool = oracle.build_tool(ROOT)
    rows = [l.rstrip("\n").split("\t") for l in open(os.path.join(ROOT, "tests", "fixtures", "ft8", "messages.tsv"))]
    # Type 4 only as a CQ (bit 73): the one nonstandard-call message we send.
    cases = [(r[0], r[1]) for r in rows if r[2] in ("1.", "2.", "0.0") or (r[2] == "4." and r[3][73] == "1")]
    cases += [(m, oracle.ft8code(m)["text"]) for m in EXTRA] + EXTRA_READ_AS
    bad = 0
    with tempfile.TemporaryDirectory() as tmp:
        for i, (msg, expected) in enumerate(cases):
            wav = os.path.join(tmp, "m%02d.wav" % i)
            if subprocess.run([tool, "encode", msg, wav]).returncode != 0:
                print("NOT SENT  %-28s" % msg)
                bad += 1
                continue
            got = [d[3] for d in oracle.jt9(wav)]
            # A fresh receiver has heard no call yet, so it shows every hashed call as <...>.
            ok = re.sub(r"<[^>]+>", "<...>", expected) in got
            bad += not ok
            print("%-4s %-28s jt9: %s" % ("ok" if ok else "BAD", msg, " | ".join(got) or "(nothing)"))
    print("%d of %d messages read back by jt9 with the same text" % (len(cases) - bad, len(cases)))
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
