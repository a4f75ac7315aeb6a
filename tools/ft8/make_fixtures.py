#!/usr/bin/python3
"""Regenerates tests/fixtures/ft8 from Debian's wsjtx tools (oracles only).

messages.tsv: one line per message of every type we pack or unpack, as ft8code sees it:
    text <TAB> ft8code's decoded text <TAB> i3.n3 <TAB> 77 bits <TAB> CRC-14 <TAB> 83 parity <TAB> 79 tones
slots/*.wav: a few ft8sim slots at several SNRs (12 kHz, 16 bit), listed in slots.tsv with
    file <TAB> message <TAB> f0 <TAB> DT (ft8sim's, relative to 0.5 s) <TAB> SNR
hashes.tsv: the 22-, 12- and 10-bit hashes of a few calls as ft8code packs them:
    call <TAB> hash22 <TAB> hash12 <TAB> hash10
    (22 bits: the call field of "W9XYZ <CALL> -11" less NTOKENS; 12 bits: the first field of
    the type-4 message "CQ CALL" for a compound call, "<CALL> PJ4/W9XYZ RRR" otherwise;
    10 bits: the hash field of the DXpedition message "K1ABC RR73; W9XYZ <CALL> -08")
air/cq_bh4xyz_om44.wav: our transmission of "CQ BH4XYZ OM44" as a receiver records it in a
    15 s slot that starts at the boundary: the signal of our encoder (its 79 symbols, without
    the 1.18 s lead-in) starting 0.5 s in, where the FT8 protocol puts it and where the app
    starts playing it. air/jt9.tsv: how jt9 and our decoder read it:
    file <TAB> jt9's text <TAB> jt9's DT (relative to 0.5 s) <TAB> our text <TAB> our DT (from
    the recording's start)
    (needs a built tree for tools/ft8/ft8_tool.cpp)
Usage: tools/ft8/make_fixtures.py [messages|slots|hashes|air|all]"""
import os
import shutil
import subprocess
import sys
import tempfile
import wave

sys.path.insert(0, os.path.dirname(__file__))
import oracle  # noqa: E402

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
OUT = os.path.join(ROOT, "tests", "fixtures", "ft8")

MESSAGES = [
    # standard messages (type 1)
    "CQ BH4XYZ OM44", "CQ K1ABC FN42", "K1ABC W9XYZ EN37", "W9XYZ K1ABC -11", "K1ABC W9XYZ R-09",
    "W9XYZ K1ABC RRR", "K1ABC W9XYZ 73", "K1ABC W9XYZ RR73", "K1ABC W9XYZ", "CQ K1ABC",
    "QRZ K1ABC FN42", "DE K1ABC FN42", "CQ DX K1ABC FN42", "CQ TEST K1ABC/R FN42", "CQ 123 K1ABC FN42",
    "K1ABC/R W9XYZ EN37", "W9XYZ K1ABC/R RR73", "K1ABC W9XYZ AA00", "K1ABC W9XYZ RR99",
    "K1ABC W9XYZ -30", "K1ABC W9XYZ -31", "K1ABC W9XYZ -50", "K1ABC W9XYZ +49", "K1ABC W9XYZ +00",
    "K1ABC W9XYZ R-45", "K1ABC W9XYZ R+10", "AB1CDE G4ABC -15",
    "W9XYZ <PJ4/K1ABC> -11", "<PJ4/K1ABC> W9XYZ R-09", "<YW18FIFA> KA1ABC 73", "KA1ABC <YW18FIFA> -11",
    "cq k1abc fn42", "k1abc w9xyz r-09", "CQ 005 K1ABC FN42", "CQ 000 K1ABC", "K1ABC W9XYZ R FN42",
    "W9XYZ <PJ4/K1ABC> R FN42", "K1ABC W9XYZ R RR73", "K1ABC W9XYZ R AA00",
    # type 2 ("/P")
    "CQ G4ABC/P IO91", "G4ABC/P PA9XYZ JO22", "PA9XYZ G4ABC/P RR73", "G4ABC/P PA9XYZ R JO22",
    # CQ from a call the standard message cannot hold (type 4)
    "CQ PJ4/K1ABC", "CQ KH1/KH7Z", "CQ YW18FIFA", "CQ K1ABC/QRP", "CQ W9XYZ/7", "CQ 4X/K1ABC",
    "CQ PJ4/K1ABC/P", "cq pj4/k1abc", "CQ <PJ4/K1ABC>", "CQ K1ABCD",
    # free text (0.0)
    "TNX BOB 73 GL", "HELLO WORLD", "CQ", "73 GL", "HI +-./?", "TNX 73 GL", "a b c",
    "HELLO 1234 XY",
    # types we only unpack
    "K1ABC RR73; W9XYZ <KH1/KH7Z> -08", "K1ABC W9XYZ 6A WI", "W9XYZ K1ABC R 17B EMA",
    "123456789ABCDEF012", "K1ABC W9XYZ 579 WI", "PJ4/K1ABC <W9XYZ>",
    "<W9XYZ> PJ4/K1ABC RRR", "PJ4/K1ABC <W9XYZ> 73", "<KA1ABC> YW18FIFA RR73",
]

SLOTS = [  # message, f0, DT, SNR
    ("CQ K1ABC FN42", 1500, 0.0, -10),
    ("K1ABC W9XYZ R-09", 820, 0.6, -16),
    ("W9XYZ <PJ4/K1ABC> RR73", 2230, -0.4, -17),
    ("TNX BOB 73 GL", 1200, 1.3, -12),
]


HASH_CALLS = ["PJ4/W9XYZ", "PJ4/K1ABC", "KH1/KH7Z", "YW18FIFA", "K1ABC", "W9XYZ", "BH4XYZ"]
NTOKENS = 2063592


def hashes():
    lines = []
    for call in HASH_CALLS:
        h22 = (int(oracle.ft8code("W9XYZ <%s> -11" % call)["bits77"][29:58], 2) >> 1) - NTOKENS
        t4 = oracle.ft8code(("CQ %s" if "/" in call or call == "YW18FIFA" else "<%s> PJ4/W9XYZ RRR") % call)
        assert t4["type"] == "4.", (call, t4)
        h12 = int(t4["bits77"][0:12], 2)
        dx = oracle.ft8code("K1ABC RR73; W9XYZ <%s> -08" % call)
        assert dx["type"] == "0.1", (call, dx)
        h10 = int(dx["bits77"][56:66], 2)
        lines.append("\t".join([call, str(h22), str(h12), str(h10)]))
    with open(os.path.join(OUT, "hashes.tsv"), "w") as f:
        f.write("\n".join(lines) + "\n")


RATE = 12000
SIGNAL_START = 14160   # first sample of the signal in our encoder's slot (1.18 s)
SIGNAL_SAMPLES = 151680  # 79 symbols of 1920 samples
TX_DELAY = 6000  # the signal starts 0.5 s after the boundary


def air():
    d = os.path.join(OUT, "air")
    os.makedirs(d, exist_ok=True)
    tool = oracle.build_tool(ROOT)
    msg = "CQ BH4XYZ OM44"
    name = "cq_bh4xyz_om44.wav"
    path = os.path.join(d, name)
    with tempfile.TemporaryDirectory() as tmp:
        slot = os.path.join(tmp, "slot.wav")
        subprocess.run([tool, "encode", msg, slot], check=True)
        with wave.open(slot) as w:
            frames = w.readframes(w.getnframes())
    signal = frames[2 * SIGNAL_START:2 * (SIGNAL_START + SIGNAL_SAMPLES)]
    recording = bytes(2 * TX_DELAY) + signal
    recording += bytes(2 * 15 * RATE - len(recording))
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(recording)
    heard = oracle.jt9(path)
    ours = oracle.our_decode(tool, [path])[path]
    row = [name, heard[0][3] if heard else "-", "%.1f" % heard[0][1] if heard else "-",
           ours[3] if ours else "-", "%.3f" % ours[1] if ours else "-"]
    with open(os.path.join(d, "jt9.tsv"), "w") as f:
        f.write("\t".join(row) + "\n")


def messages():
    os.makedirs(OUT, exist_ok=True)
    with open(os.path.join(OUT, "messages.tsv"), "w") as f:
        for m in MESSAGES:
            c = oracle.ft8code(m)
            f.write("\t".join([m, c["text"], c["type"], c["bits77"], c["crc14"], c["parity83"], c["tones"]]) + "\n")


def slots():
    d = os.path.join(OUT, "slots")
    os.makedirs(d, exist_ok=True)
    lines = []
    for i, (msg, f0, dt, snr) in enumerate(SLOTS):
        with tempfile.TemporaryDirectory() as tmp:
            path = oracle.ft8sim(msg, f0, dt, snr, 1, tmp)[0]
            name = "slot%d_%+ddB.wav" % (i, snr)
            shutil.copy(path, os.path.join(d, name))
        lines.append("\t".join([name, msg, str(f0), str(dt), str(snr)]))
    with open(os.path.join(OUT, "slots.tsv"), "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    what = sys.argv[1] if len(sys.argv) > 1 else "all"
    if what in ("messages", "all"):
        messages()
    if what in ("slots", "all"):
        slots()
    if what in ("hashes", "all"):
        hashes()
    if what in ("air", "all"):
        air()
