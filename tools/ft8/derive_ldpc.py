#!/usr/bin/python3
"""Recovers the FT8 LDPC (174,91) tables from ft8code's output alone and writes
core/data/ft8/ldpc_tables.cpp.

Every code word ft8code prints is message bits, CRC and parity. The map is linear, so 77
independent messages span the code words of all valid 91-bit blocks. The parity checks of
the code are the words of weight 6 or 7 orthogonal to all of them; an information-set search
finds them. The generator then follows from the checks by elimination (the code is
systematic on its first 91 bits). The two check rows whose published order we know come
first; the rest are sorted. The generator's first and last rows are checked against the
published ones, and every oracle word against the generator."""
import os
import random
import sys

sys.path.insert(0, os.path.dirname(__file__))
import oracle  # noqa: E402

N, K, M = 174, 91, 83
ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))


def word(info):
    bits = info["bits77"] + info["crc14"] + info["parity83"]
    assert len(bits) == N
    return int(bits, 2)  # code bit 0 is the top bit


def bit(v, i):
    return (v >> (N - 1 - i)) & 1


def messages():
    for k in range(71):
        yield "%018X" % (1 << k)          # telemetry: bits 0..70 one at a time
    yield "TNX BOB 73 GL"                 # 0.0
    yield "K1ABC RR73; W9XYZ <KH1/KH7Z> -08"  # 0.1
    yield "K1ABC W9XYZ 6A WI"             # 0.3
    yield "W9XYZ K1ABC R 17B EMA"         # 0.4
    yield "CQ K1ABC FN42"                 # 1
    yield "CQ G4ABC/P IO91"               # 2
    yield "K1ABC W9XYZ 579 WI"            # 3
    yield "CQ PJ4/K1ABC"                  # 4


def reduce_basis(vectors):
    """Row echelon basis (dict pivot -> vector) over GF(2)."""
    basis = {}
    for v in vectors:
        for p in sorted(basis, reverse=True):
            if (v >> p) & 1:
                v ^= basis[p]
        if v:
            p = v.bit_length() - 1
            for q in list(basis):
                if (basis[q] >> p) & 1:
                    basis[q] ^= v
            basis[p] = v
    return basis


def null_space(rows):
    """All x with popcount(x & r) even for every r: basis of the dual space."""
    basis = reduce_basis(rows)
    pivots = set(basis)
    free = [c for c in range(N) if c not in pivots]
    out = []
    for f in free:
        x = 1 << f
        for p, r in basis.items():
            if (r >> f) & 1:
                x |= 1 << p
        out.append(x)
    return out


def low_weight_words(gen, maxw, rounds):
    """Lee-Brickell search for words of weight <= maxw in the span of gen."""
    found = set()
    cols = list(range(N))
    k = len(gen)
    for _ in range(rounds):
        random.shuffle(cols)
        rows = list(gen)
        piv = []
        r = 0
        for c in cols:
            if r == k:
                break
            sel = next((i for i in range(r, k) if (rows[i] >> c) & 1), None)
            if sel is None:
                continue
            rows[r], rows[sel] = rows[sel], rows[r]
            for i in range(k):
                if i != r and (rows[i] >> c) & 1:
                    rows[i] ^= rows[r]
            piv.append(c)
            r += 1
        for i in range(k):
            if bin(rows[i]).count("1") <= maxw:
                found.add(rows[i])
            for j in range(i + 1, k):
                v = rows[i] ^ rows[j]
                if bin(v).count("1") <= maxw:
                    found.add(v)
    return found


def main():
    random.seed(1)
    words = [word(oracle.ft8code(m)) for m in messages()]
    assert len(reduce_basis(words)) == 77, "messages do not span the payload space"
    dual = null_space(words)
    checks = set()
    rounds = 0
    while True:
        checks |= low_weight_words(dual, 7, 20)
        rounds += 20
        if len(checks) >= M and rounds >= 200:
            break
    rows = [sorted(i + 1 for i in range(N) if bit(c, i)) for c in checks]
    assert len(rows) == M, len(rows)
    assert all(len(r) in (6, 7) for r in rows)
    counts = [0] * (N + 1)
    for r in rows:
        for i in r:
            counts[i] += 1
    assert all(c == 3 for c in counts[1:]), "every bit must sit in three checks"
    # The 83 checks must have full rank (they define the whole code, not only our subcode).
    hvec = [sum(1 << (N - i) for i in r) for r in rows]
    assert len(reduce_basis(hvec)) == M
    rows.sort()
    first = [[4, 31, 59, 91, 92, 96, 153], [5, 32, 60, 93, 115, 146]]
    rows = first + [r for r in rows if r not in first]
    assert len(rows) == M

    # Generator: solve H_p * p = H_i * info for the parity part, column by column.
    # Parity bit j as a function of the 91 info bits: eliminate on parity columns 91..173.
    aug = []
    for r in rows:
        info = sum(1 << (K - i) for i in r if i <= K)      # bit (K - i) for info index i-1
        par = sum(1 << (N - i) for i in r if i > K)        # bit (N - i) for parity idx i-1-K
        aug.append([par, info])
    # Gauss-Jordan over the parity columns.
    for col in range(M):
        mask = 1 << (M - 1 - col)
        sel = next(i for i in range(col, M) if aug[i][0] & mask)
        aug[col], aug[sel] = aug[sel], aug[col]
        for i in range(M):
            if i != col and aug[i][0] & mask:
                aug[i] = [aug[i][0] ^ aug[col][0], aug[i][1] ^ aug[col][1]]
    gen = [aug[i][1] for i in range(M)]  # 91-bit rows, info bit 0 is the top bit
    hexrows = []
    for g in gen:
        b = (g << 5).to_bytes(12, "big")
        hexrows.append(" ".join("%02X" % x for x in b))
    assert hexrows[0] == "83 29 CE 11 BF 31 EA F5 09 F2 7F C0", hexrows[0]
    assert hexrows[82] == "60 8C C8 57 59 4B FB B5 5D 69 60 00", hexrows[82]
    # Every oracle word must agree with the generator.
    for w in words:
        info = w >> M
        par = w & ((1 << M) - 1)
        calc = 0
        for g in gen:
            calc = (calc << 1) | (bin(info & g).count("1") & 1)
        assert calc == par

    out = os.path.join(ROOT, "core", "data", "ft8", "ldpc_tables.cpp")
    with open(out, "w") as f:
        f.write("// Generated by tools/ft8/derive_ldpc.py from ft8code's output; do not edit.\n")
        f.write("// The FT8 LDPC (174,91) generator rows and parity-check lists.\n")
        f.write('#include "core/data/ft8/ldpc_tables.h"\n\n')
        f.write("namespace velkor::data::ft8::tables {\n\n")
        f.write("const std::array<std::string_view, 83> GENERATOR_HEX = {\n")
        for h in hexrows:
            f.write('    "%s",\n' % h)
        f.write("};\n\n")
        f.write("const std::array<std::array<std::uint8_t, 7>, 83> NM = {{\n")
        for r in rows:
            rr = r + [0] * (7 - len(r))
            f.write("    {%s},\n" % ", ".join("%d" % x for x in rr))
        f.write("}};\n\n}  // namespace velkor::data::ft8::tables\n")
    print("wrote", out)


if __name__ == "__main__":
    main()
