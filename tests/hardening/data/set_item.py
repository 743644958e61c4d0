#!/usr/bin/env python3
"""set_item.py CASE TYPE NAME LEVEL INDEX OLD NEW OUT: copies a case file with
one item of a level record replaced and the level's checksum written again,
so that the new value reaches the level's reader. The level's items are
counted from 0 in the order they are written (a chunk's header counts as
one item, its contents follow). The item must hold OLD (a number); NEW is
written in the item's own type. With INDEX "list" the items are printed."""
import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from casefile import Case

FORMATS = {1: '<B', 2: '<h', 3: '<i', 4: '<I', 5: '<H', 6: '<f', 7: '<d'}


def items(b, start, end):
    """(offset of the value, format or None, value) of every item."""
    p = start
    while p < end:
        tag = b[p]
        p += 1
        if tag in FORMATS:
            fmt = FORMATS[tag]
            yield p, fmt, struct.unpack_from(fmt, b, p)[0]
            p += struct.calcsize(fmt)
        elif tag in (8, 9):
            n = struct.unpack_from('<I', b, p)[0]
            yield p, None, bytes(b[p + 4:p + 4 + n])
            p += 4 + n
        elif tag == 10:
            yield p, None, 'chunk'
            p += 6
        elif tag == 11:
            yield p, None, ('ref', struct.unpack_from('<I', b, p)[0])
            p += 4
        else:
            sys.exit('unknown tag %d at %d' % (tag, p - 1))


def main():
    path, typ, name, level = sys.argv[1], sys.argv[2].encode(), sys.argv[3].encode(), sys.argv[4].encode()
    case = Case(path)
    for record in case.levels:
        t, n, lv, start, end, _ = record
        if (t, n, lv) != (typ, name, level):
            continue
        found = list(items(case.b, start, end))
        if sys.argv[5] == 'list':
            for k, (_, _, v) in enumerate(found):
                print(k, v)
            return
        at, fmt, value = found[int(sys.argv[5])]
        old, new, out = float(sys.argv[6]), float(sys.argv[7]), sys.argv[8]
        if fmt is None or value != old:
            sys.exit('item %s holds %r, not %r' % (sys.argv[5], value, old))
        struct.pack_into(fmt, case.b, at, new if fmt in ('<f', '<d') else int(new))
        case.reseal(record)
        case.save(out)
        return
    sys.exit('no such level')


main()
