"""Walks a case file (both formats) for the reproducer helpers: the header,
the object table (with its checksum from format 2 on) and every level record
(each followed by its checksum from format 2 on)."""
import struct
import zlib


class Case:
    def __init__(self, path):
        self.b = bytearray(open(path, 'rb').read())
        self.p = 0
        self.counted()
        self.format = self.integer()
        self.integer()
        n = self.integer()
        self.table = {}
        for _ in range(n):
            oid = self.integer()
            typ = self.counted()
            self.integer()
            self.table[oid] = (typ, self.counted())
        if self.format >= 2:
            self.integer()
        # (object type, object name, level type, payload start, payload end, level start)
        self.levels = []
        for _ in range(n):
            oid = self.integer()
            for _ in range(self.integer()):
                start = self.p
                level = self.counted()
                self.p += 1
                _, length = struct.unpack_from('<hI', self.b, self.p)
                self.p += 6
                typ, name = self.table[oid]
                self.levels.append((typ, name, level, self.p, self.p + length, start))
                self.p += length
                if self.format >= 2:
                    self.integer()

    def tag(self):
        t = self.b[self.p]
        self.p += 1
        return t

    def integer(self):
        fmt = {1: '<B', 2: '<h', 3: '<i', 4: '<I', 5: '<H'}[self.tag()]
        v = struct.unpack_from(fmt, self.b, self.p)[0]
        self.p += struct.calcsize(fmt)
        return v

    def counted(self):
        self.tag()
        n = struct.unpack_from('<I', self.b, self.p)[0]
        self.p += 4
        s = bytes(self.b[self.p:self.p + n])
        self.p += n
        return s

    def reseal(self, level):
        """Writes the checksum of a level record again after its bytes were
        changed, so that the change reaches the level's reader."""
        if self.format < 2:
            return
        _, _, _, _, end, start = level
        assert self.b[end] == 4, 'no checksum item after the level'
        struct.pack_into('<I', self.b, end + 1, zlib.crc32(bytes(self.b[start:end])) & 0xFFFFFFFF)

    def save(self, path):
        open(path, 'wb').write(bytes(self.b))
