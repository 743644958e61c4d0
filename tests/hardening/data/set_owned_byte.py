#!/usr/bin/env python3
"""set_owned_byte.py CASE TYPE VALUE OUT: copies a case file with the last
byte item of the ViewableObject level of the first object of TYPE (the byte
that says whether the case owns the object) set to VALUE, the level's
checksum written again so that the byte reaches the reader."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from casefile import Case

path, typ, value, out = sys.argv[1], sys.argv[2].encode(), int(sys.argv[3]), sys.argv[4]
case = Case(path)
for level in case.levels:
    t, _, lt, start, end, _ = level
    if t == typ and lt == b'ViewableObject':
        assert case.b[end - 2] == 1, 'last item is not a byte'
        case.b[end - 1] = value
        case.reseal(level)
        case.save(out)
        print('byte at', end - 1)
        sys.exit(0)
sys.exit('not found')
