#!/usr/bin/env python3
"""set_dataset_count.py CASE N OUT: copies a case file with the data-set count
of the first fluid-phase experiment's record set to N (the Tagged int32 item
just before the list of data-set references), the level's checksum written
again so that the count reaches the reader."""
import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from casefile import Case

path, count, out = sys.argv[1], int(sys.argv[2]), sys.argv[3]
case = Case(path)
for level in case.levels:
    _, _, lt, start, end, _ = level
    if lt == b'FluidPhaseExperimentObject':
        at = bytes(case.b[start:end]).find(bytes([3, 1, 0, 0, 0, 0x0b]))
        if at < 0:
            sys.exit('count not found')
        struct.pack_into('<i', case.b, start + at + 1, count)
        case.reseal(level)
        case.save(out)
        print('count at', start + at + 1)
        sys.exit(0)
sys.exit('no fluid-phase experiment')
