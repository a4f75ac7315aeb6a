"""Thin wrappers around Debian's wsjtx tools (ft8code, ft8sim, jt9), used only as oracles."""
import os
import re
import shutil
import subprocess
import tempfile


def have(tool):
    return shutil.which(tool) is not None


def ft8code(message):
    """Returns dict(text, type, bits77, crc14, parity83, tones) as ft8code prints them."""
    out = subprocess.run(["ft8code", message], capture_output=True, text=True, check=True).stdout
    lines = out.splitlines()
    info = {"text": "", "type": "", "bits77": "", "crc14": "", "parity83": "", "tones": ""}
    for i, line in enumerate(lines):
        m = re.match(r"\s*1\.\s(.{37})\s(.{37})\s(\*?)\s*(\d\.\d?)", line)
        if m:
            info["text"] = m.group(2).rstrip()
            info["type"] = m.group(4)
            info["bad"] = m.group(3) == "*"
        if line.startswith("Source-encoded message"):
            info["bits77"] = lines[i + 1].strip()
        if line.startswith("14-bit CRC"):
            info["crc14"] = lines[i + 1].strip()
        if line.startswith("83 Parity bits"):
            info["parity83"] = lines[i + 1].strip()
        if line.startswith("Channel symbols"):
            info["tones"] = "".join(lines[i + 2].split())
    return info


def ft8sim(message, f0, dt, snr, nfiles, workdir):
    """Writes nfiles 15 s slots (12 kHz, 16 bit) into workdir; returns their paths."""
    subprocess.run(["ft8sim", message, str(f0), str(dt), "0", "0", str(nfiles), str(snr)],
                   cwd=workdir, capture_output=True, check=True)
    return sorted(os.path.join(workdir, f) for f in os.listdir(workdir)
                  if f.startswith("000000_") and f.endswith(".wav"))


def jt9(wav_path):
    """Decodes one slot with jt9 -8 in a scratch folder; returns [(snr, dt, freq, text)]."""
    with tempfile.TemporaryDirectory() as tmp:
        out = subprocess.run(["jt9", "-8", "-a", tmp, "-t", tmp, os.path.abspath(wav_path)],
                             cwd=tmp, capture_output=True, text=True).stdout
    result = []
    for line in out.splitlines():
        m = re.match(r"\s*\d+\s+(-?\d+)\s+(-?[\d.]+)\s+(\d+)\s+~\s+(.*?)\s*$", line)
        if m:
            result.append((int(m.group(1)), float(m.group(2)), int(m.group(3)), m.group(4)))
    return result


def build_tool(root, build_dir="build"):
    """Compiles tools/ft8/ft8_tool.cpp against the built core library; returns its path."""
    # The core's layers, each before the ones it calls.
    libs = [os.path.join(root, build_dir, "core", "libvelkor_core_%s.a" % layer)
            for layer in ("facade", "ai", "data", "shared")]
    exe = os.path.join(root, build_dir, "ft8_tool")
    src = os.path.join(root, "tools", "ft8", "ft8_tool.cpp")
    if not all(os.path.exists(lib) for lib in libs):
        raise SystemExit("build the project first (cmake --build %s)" % build_dir)
    if not os.path.exists(exe) or os.path.getmtime(exe) < max(os.path.getmtime(p) for p in libs + [src]):
        subprocess.run(["g++", "-O2", "-std=c++20", "-I", root, src] + libs + ["-o", exe], check=True)
    return exe


def our_decode(tool, wavs):
    """{path: (snr, dt, freq, text) or None} from our decoder."""
    out = subprocess.run([tool, "decode"] + list(wavs), capture_output=True, text=True, check=True).stdout
    result = {}
    for line in out.splitlines():
        f = line.split("\t")
        result[f[0]] = None if f[1] == "-" else (int(f[1]), float(f[2]), float(f[3]), f[4])
    return result
