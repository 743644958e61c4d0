#include "nexum/BinaryFile.h"

#include <cstring>
#include <limits>
#include <string>
#include <type_traits>

#include <zlib.h>

namespace {

// Restores the read position unless the read is marked successful.
class ReadGuard {
public:
    explicit ReadGuard(GenericFile& f) : m_file(f), m_start(f.CurOffset()) {}
    ~ReadGuard() {
        if (!m_ok) m_file.SeekTo(m_start);
    }
    bool Succeed() {
        m_ok = true;
        return true;
    }

private:
    GenericFile& m_file;
    int32_t m_start;
    bool m_ok = false;
};

bool InRange(long long v, long long lo, long long hi) {
    return v >= lo && v <= hi;
}

}  // namespace

// ---- primitives ------------------------------------------------------------

template <class T>
bool BinaryFile::PutLE(T v) {
    static_assert(std::is_trivially_copyable_v<T>);
    unsigned char bytes[sizeof(T)];
    std::memcpy(bytes, &v, sizeof(T));
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    for (size_t i = 0; i < sizeof(T) / 2; ++i) std::swap(bytes[i], bytes[sizeof(T) - 1 - i]);
#endif
    return WriteRaw(bytes, sizeof(T));
}

template <class T>
bool BinaryFile::GetLE(T& v) {
    unsigned char bytes[sizeof(T)];
    if (!ReadExact(bytes, sizeof(T))) return false;
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    for (size_t i = 0; i < sizeof(T) / 2; ++i) std::swap(bytes[i], bytes[sizeof(T) - 1 - i]);
#endif
    std::memcpy(&v, bytes, sizeof(T));
    return true;
}

template <class W>
bool BinaryFile::GetWidened(int64_t& v) {
    W x;
    if (!GetLE(x)) return false;
    v = x;
    return true;
}

int64_t BinaryFile::Readable() const {
    int64_t n = Remaining();
    if (!m_chunkEnds.empty()) {
        const int64_t inChunk = m_chunkEnds.back() - CurOffset();
        if (inChunk < n) n = inChunk > 0 ? inChunk : 0;
    }
    return n;
}

bool BinaryFile::ReadExact(void* buf, size_t n) {
    if (static_cast<int64_t>(n) > Readable()) return false;
    return ReadRaw(buf, n);
}

bool BinaryFile::PutTag(Tag t) {
    return m_encoding == Raw || PutLE<uint8_t>(t);
}

bool BinaryFile::GetTag(uint8_t& t) {
    return GetLE(t);
}

// ---- writing ---------------------------------------------------------------

bool BinaryFile::WriteByte(long long v) {
    if (!InRange(v, -128, 255)) return false;
    return PutTag(TagU8) && PutLE(static_cast<uint8_t>(v & 0xFF));
}

bool BinaryFile::WriteShort(long long v) {
    if (!InRange(v, std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max())) return false;
    return PutTag(TagI16) && PutLE(static_cast<int16_t>(v));
}

bool BinaryFile::WriteUShort(long long v) {
    if (!InRange(v, 0, std::numeric_limits<uint16_t>::max())) return false;
    return PutTag(TagU16) && PutLE(static_cast<uint16_t>(v));
}

bool BinaryFile::WriteInt(long long v) {
    if (!InRange(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max())) return false;
    return PutTag(TagI32) && PutLE(static_cast<int32_t>(v));
}

bool BinaryFile::WriteUInt(long long v) {
    if (!InRange(v, 0, std::numeric_limits<uint32_t>::max())) return false;
    return PutTag(TagU32) && PutLE(static_cast<uint32_t>(v));
}

bool BinaryFile::WriteFloat(float v) {
    return PutTag(TagF32) && PutLE(v);
}

bool BinaryFile::WriteDouble(double v) {
    return PutTag(TagF64) && PutLE(v);
}

bool BinaryFile::WriteText(const Text& t) {
    return PutTag(TagText) && PutLE(static_cast<uint32_t>(t.Length())) &&
           WriteRaw(t.c_str(), static_cast<size_t>(t.Length()));
}

bool BinaryFile::WriteBytes(const void* data, uint32_t n) {
    if (n > 0 && !data) return false;
    if (m_encoding == Raw) return WriteRaw(data, n);
    return PutTag(TagBlob) && PutLE(n) && WriteRaw(data, n);
}

bool BinaryFile::Write(const double* v, uint32_t n) {
    if (n > 0 && !v) return false;
    for (uint32_t i = 0; i < n; ++i)
        if (!WriteDouble(v[i])) return false;
    return true;
}

bool BinaryFile::Write(const int32_t* v, uint32_t n) {
    if (n > 0 && !v) return false;
    for (uint32_t i = 0; i < n; ++i)
        if (!WriteInt(v[i])) return false;
    return true;
}

bool BinaryFile::Write(const uint8_t* v, uint32_t n) {
    if (n > 0 && !v) return false;
    for (uint32_t i = 0; i < n; ++i)
        if (!WriteByte(v[i])) return false;
    return true;
}

bool BinaryFile::WriteReference(uint32_t id) {
    return PutTag(TagRef) && PutLE(id);
}

// ---- reading ---------------------------------------------------------------

bool BinaryFile::ReadIntegerPayload(uint8_t tag, int64_t& v) {
    switch (tag) {
        case TagU8:
            return GetWidened<uint8_t>(v);
        case TagI16:
            return GetWidened<int16_t>(v);
        case TagI32:
            return GetWidened<int32_t>(v);
        case TagU32:
            return GetWidened<uint32_t>(v);
        case TagU16:
            return GetWidened<uint16_t>(v);
        default:
            return false;
    }
}

bool BinaryFile::ReadTaggedInteger(int64_t& v) {
    uint8_t tag = 0;
    return GetTag(tag) && ReadIntegerPayload(tag, v);
}

// A floating read takes f32 and f64 items, and integer items, which every
// width here holds exactly.
bool BinaryFile::ReadTaggedReal(double& v) {
    uint8_t tag = 0;
    if (!GetTag(tag)) return false;
    if (tag == TagF32) {
        float x;
        if (!GetLE(x)) return false;
        v = x;
        return true;
    }
    if (tag == TagF64) return GetLE(v);
    int64_t i = 0;
    if (!ReadIntegerPayload(tag, i)) return false;
    v = static_cast<double>(i);
    return true;
}

template <class T>
bool BinaryFile::ReadInteger(T& v) {
    ReadGuard guard(*this);
    if (m_encoding == Raw) {
        T x;
        if (!GetLE(x)) return false;
        v = x;
        return guard.Succeed();
    }
    int64_t x = 0;
    if (!ReadTaggedInteger(x)) return false;
    v = static_cast<T>(x);
    return guard.Succeed();
}

bool BinaryFile::ReadByte(uint8_t& v) {
    return ReadInteger(v);
}

bool BinaryFile::ReadByte(char& v) {
    uint8_t x = 0;
    if (!ReadInteger(x)) return false;
    v = static_cast<char>(x);
    return true;
}

bool BinaryFile::ReadShort(int16_t& v) {
    return ReadInteger(v);
}
bool BinaryFile::ReadUShort(uint16_t& v) {
    return ReadInteger(v);
}
bool BinaryFile::ReadInt(int32_t& v) {
    return ReadInteger(v);
}
bool BinaryFile::ReadUInt(uint32_t& v) {
    return ReadInteger(v);
}

bool BinaryFile::ReadFloat(float& v) {
    ReadGuard guard(*this);
    if (m_encoding == Raw) {
        float x;
        if (!GetLE(x)) return false;
        v = x;
        return guard.Succeed();
    }
    double x = 0;
    if (!ReadTaggedReal(x)) return false;
    v = static_cast<float>(x);
    return guard.Succeed();
}

bool BinaryFile::ReadDouble(double& v) {
    ReadGuard guard(*this);
    double x = 0;
    if (m_encoding == Raw ? !GetLE(x) : !ReadTaggedReal(x)) return false;
    v = x;
    return guard.Succeed();
}

bool BinaryFile::ReadCounted(Tag tag, std::string& bytes) {
    if (m_encoding == Tagged) {
        uint8_t t = 0;
        if (!GetTag(t) || t != tag) return false;
    }
    uint32_t n = 0;
    // A count larger than what is left is damage, not a reason to allocate.
    if (!GetLE(n) || n > Readable()) return false;
    bytes.assign(n, '\0');
    return n == 0 || ReadExact(&bytes[0], n);
}

bool BinaryFile::ReadText(Text& t) {
    ReadGuard guard(*this);
    std::string bytes;
    if (!ReadCounted(TagText, bytes)) return false;
    t = Text(std::move(bytes));
    return guard.Succeed();
}

bool BinaryFile::ReadBytes(void* data, uint32_t n) {
    if (n > 0 && !data) return false;
    ReadGuard guard(*this);
    if (m_encoding == Raw) {
        if (!ReadExact(data, n)) return false;
        return guard.Succeed();
    }
    std::string bytes;
    if (!ReadCounted(TagBlob, bytes) || bytes.size() != n) return false;
    if (n > 0) std::memcpy(data, bytes.data(), n);
    return guard.Succeed();
}

bool BinaryFile::Read(double* v, uint32_t n) {
    if (n > 0 && !v) return false;
    ReadGuard guard(*this);
    std::vector<double> tmp(n);
    for (uint32_t i = 0; i < n; ++i)
        if (!ReadDouble(tmp[i])) return false;
    std::copy(tmp.begin(), tmp.end(), v);
    return guard.Succeed();
}

bool BinaryFile::Read(int32_t* v, uint32_t n) {
    if (n > 0 && !v) return false;
    ReadGuard guard(*this);
    std::vector<int32_t> tmp(n);
    for (uint32_t i = 0; i < n; ++i)
        if (!ReadInt(tmp[i])) return false;
    std::copy(tmp.begin(), tmp.end(), v);
    return guard.Succeed();
}

bool BinaryFile::Read(uint8_t* v, uint32_t n) {
    if (n > 0 && !v) return false;
    ReadGuard guard(*this);
    std::vector<uint8_t> tmp(n);
    for (uint32_t i = 0; i < n; ++i)
        if (!ReadByte(tmp[i])) return false;
    std::copy(tmp.begin(), tmp.end(), v);
    return guard.Succeed();
}

bool BinaryFile::ReadReference(uint32_t& id) {
    ReadGuard guard(*this);
    if (m_encoding == Tagged) {
        uint8_t t = 0;
        if (!GetTag(t) || t != TagRef) return false;
    }
    uint32_t x = 0;
    if (!GetLE(x)) return false;
    id = x;
    return guard.Succeed();
}

bool BinaryFile::Crc32(int64_t from, int64_t to, uint32_t& crc) {
    if (from < 0 || to < from || to > Size()) return false;
    const int32_t at = CurOffset();
    if (!SeekTo(static_cast<int32_t>(from))) return false;
    uLong c = crc32(0L, Z_NULL, 0);
    unsigned char buf[4096];
    bool ok = true;
    for (int64_t left = to - from; left > 0;) {
        const size_t n = static_cast<size_t>(left < 4096 ? left : 4096);
        if (!ReadRaw(buf, n)) {
            ok = false;
            break;
        }
        c = crc32(c, buf, static_cast<uInt>(n));
        left -= static_cast<int64_t>(n);
    }
    SeekTo(at);
    crc = static_cast<uint32_t>(c);
    return ok;
}

// ---- chunks ----------------------------------------------------------------

bool ChunkHeader::Create(BinaryFile& file, int16_t version) {
    m_lengthAt = -1;
    if (!file.PutTag(BinaryFile::TagChunk) || !file.PutLE(version)) return false;
    const int64_t at = file.CurOffset();
    if (!file.PutLE<uint32_t>(0)) return false;
    m_lengthAt = at;
    return true;
}

bool ChunkHeader::Open(BinaryFile& file, int16_t& version) {
    ReadGuard guard(file);
    if (file.m_encoding == BinaryFile::Tagged) {
        uint8_t t = 0;
        if (!file.GetTag(t) || t != BinaryFile::TagChunk) return false;
    }
    int16_t v = 0;
    uint32_t length = 0;
    if (!file.GetLE(v) || !file.GetLE(length) || length > file.Readable()) return false;
    m_end = file.CurOffset() + static_cast<int64_t>(length);
    file.m_chunkEnds.push_back(m_end);
    m_depth = file.m_chunkEnds.size();
    version = v;
    return guard.Succeed();
}

bool ChunkHeader::Close(BinaryFile& file) {
    if (m_lengthAt >= 0) {
        // Writing: back-patch the length of what followed the header.
        const int64_t lengthAt = m_lengthAt;
        const int64_t end = file.CurOffset();
        const int64_t length = end - (lengthAt + 4);
        m_lengthAt = -1;
        if (length < 0 || length > std::numeric_limits<uint32_t>::max()) return false;
        return file.SeekTo(static_cast<int32_t>(lengthAt)) && file.PutLE(static_cast<uint32_t>(length)) &&
               file.SeekTo(static_cast<int32_t>(end));
    }
    if (m_end < 0 || m_depth == 0 || file.m_chunkEnds.size() < m_depth) return false;
    // Reading: drop this chunk and any inner one left open, then skip what
    // was not read.
    file.m_chunkEnds.resize(m_depth - 1);
    const int64_t end = m_end;
    m_end = -1;
    m_depth = 0;
    return file.SeekTo(static_cast<int32_t>(end));
}
