#!/usr/bin/env python3
"""Writes installer/platform/shift_jis_table.inc: the double-byte half of code
page 932 as Windows maps it (Python's cp932 codec follows Microsoft's table),
indexed by lead byte and trail byte. The encoding direction is built from it
at run time; this script checks the rule the code uses for characters with
more than one code: the codec's choice (the lowest code), except that
Windows turns the NEC selection of IBM extensions (lead bytes ED, EE) into
IBM's own codes (FA to FC), as its WideCharToMultiByte does."""
import sys

LEADS = list(range(0x81, 0xA0)) + list(range(0xE0, 0xFD))
TRAILS = list(range(0x40, 0x7F)) + list(range(0x80, 0xFD))


def decode(code):
    try:
        text = bytes([code >> 8, code & 0xFF]).decode("cp932")
    except UnicodeDecodeError:
        return 0
    return ord(text) if len(text) == 1 else 0


def preferred(codes):
    # The rule shift_jis.cpp applies: the lowest code, except that the NEC
    # selection of IBM extensions (lead bytes ED, EE) yields to IBM's own.
    plain = [c for c in codes if (c >> 8) not in (0xED, 0xEE)]
    return min(plain) if plain else min(codes)


def main(out):
    table = []
    codes_of = {}
    for lead in LEADS:
        for trail in TRAILS:
            code = lead << 8 | trail
            unit = decode(code)
            table.append(unit)
            if unit:
                codes_of.setdefault(unit, []).append(code)
    singles = {bytes([b]).decode("cp932") for b in range(0x100)
               if b not in LEADS}
    for unit, codes in codes_of.items():
        assert chr(unit) not in singles, hex(unit)
        want = chr(unit).encode("cp932")
        got = preferred(codes)
        if want[0] in (0xED, 0xEE):
            assert (got >> 8) in (0xFA, 0xFB, 0xFC), (hex(unit), want, hex(got))
        else:
            assert want == bytes([got >> 8, got & 0xFF]), (hex(unit), want, hex(got))
    with open(out, "w") as f:
        f.write("// Made by scripts/make-shift-jis-table.py: code page 932's double-byte\n")
        f.write("// characters, [lead index * 188 + trail index], 0 where none.\n")
        for i in range(0, len(table), 12):
            f.write(" ".join("0x%04X," % u for u in table[i:i + 12]) + "\n")


main(sys.argv[1] if len(sys.argv) > 1 else "installer/platform/shift_jis_table.inc")
