#!/usr/bin/env python3
"""flip_double.py CASE TYPE NAME VALUE OUT: copies a case file with one byte
changed inside the first 8-byte real equal to VALUE in the level records of
the object TYPE/NAME (its 6th byte, +1). The checksum is left as it was."""
import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from casefile import Case

path, typ, name, value, out = sys.argv[1], sys.argv[2].encode(), sys.argv[3].encode(), float(sys.argv[4]), sys.argv[5]
case = Case(path)
for t, n, _, start, end, _ in case.levels:
    if (t, n) == (typ, name):
        at = bytes(case.b[start:end]).find(struct.pack('<d', value))
        if at >= 0:
            case.b[start + at + 5] = (case.b[start + at + 5] + 1) & 0xFF
            case.save(out)
            print('changed byte', start + at + 5, 'of', path, '->', struct.unpack_from('<d', case.b, start + at)[0])
            sys.exit(0)
sys.exit('value not found')
