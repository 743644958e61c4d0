// Binary files of the host framework in two encodings.
//
// Raw (data and index files): every value little-endian at its exact width,
// IEEE floats and doubles, a Text as a u32 byte count then the bytes, arrays
// back to back.
//
// Tagged (the case file): every item is a tag byte and its payload. An integer
// read accepts any integer tag and converts as C++ does, a floating read
// accepts f32, f64 and any integer tag; any other mismatch, or the end of the
// file, fails the read and leaves the position where it was. So a value written at one width
// reads at another, and a damaged record is detected instead of shifting
// every later field.
//
// Every read and write returns true on success. Integers are written from
// `long long` and must fit the width written; there is deliberately no `long`
// (64-bit on Linux) form.
#pragma once
#include <cstdint>
#include <vector>

#include "nexum/GenericFile.h"

class BinaryFile : public GenericFile {
public:
    enum Encoding { Raw, Tagged };

    // Item tags of the Tagged encoding.
    enum Tag : uint8_t {
        TagU8 = 0x01,
        TagI16 = 0x02,
        TagI32 = 0x03,
        TagU32 = 0x04,
        TagU16 = 0x05,
        TagF32 = 0x06,
        TagF64 = 0x07,
        TagText = 0x08,
        TagBlob = 0x09,
        TagChunk = 0x0A,
        TagRef = 0x0B
    };

    BinaryFile(const Text& dir, const Text& name, Encoding encoding = Raw)
        : GenericFile(dir, name), m_encoding(encoding) {}

    Encoding GetEncoding() const { return m_encoding; }
    void SetEncoding(Encoding e) { m_encoding = e; }

    bool WriteByte(long long v);    // -128..255, stored as its low 8 bits
    bool WriteShort(long long v);   // int16
    bool WriteUShort(long long v);  // uint16
    bool WriteInt(long long v);     // int32
    bool WriteUInt(long long v);    // uint32
    bool WriteFloat(float v);
    bool WriteDouble(double v);
    bool WriteText(const Text& t);
    bool WriteBytes(const void* data, uint32_t n);
    // Arrays: n values (Tagged: n separate items).
    bool Write(const double* v, uint32_t n);
    bool Write(const int32_t* v, uint32_t n);
    bool Write(const uint8_t* v, uint32_t n);
    // An object reference: the object's id, 0 for none.
    bool WriteReference(uint32_t id);

    bool ReadByte(uint8_t& v);
    bool ReadByte(char& v);
    bool ReadShort(int16_t& v);
    bool ReadUShort(uint16_t& v);
    bool ReadInt(int32_t& v);
    bool ReadUInt(uint32_t& v);
    bool ReadFloat(float& v);
    bool ReadDouble(double& v);
    bool ReadText(Text& t);
    // Exactly n bytes (Tagged: a blob of n bytes).
    bool ReadBytes(void* data, uint32_t n);
    // Arrays: all n values or none (the buffer is left as it was on failure).
    bool Read(double* v, uint32_t n);
    bool Read(int32_t* v, uint32_t n);
    bool Read(uint8_t* v, uint32_t n);
    bool ReadReference(uint32_t& id);

    // Bytes readable before the end of the file or of the innermost open
    // chunk: the bound for any count a reader takes from the file.
    int64_t Readable() const;
    // Whether the bytes left can hold count items of at least `each` bytes:
    // the check for any count a reader takes from the file before it
    // allocates or loops.
    bool Fits(int64_t count, int64_t each = 1) const {
        return count >= 0 && count <= Readable() / (each > 1 ? each : 1);
    }

    // CRC-32 (zlib's) of the bytes [from, to) as they are in the file; the
    // position is left where it was. False when the range is not in the file.
    bool Crc32(int64_t from, int64_t to, uint32_t& crc);

protected:
    void ResetState() override { m_chunkEnds.clear(); }

private:
    friend class ChunkHeader;

    template <class T>
    bool PutLE(T v);
    template <class T>
    bool GetLE(T& v);
    // Reads a W and widens it to 64 bits.
    template <class W>
    bool GetWidened(int64_t& v);
    bool PutTag(Tag t);
    bool GetTag(uint8_t& t);
    bool ReadExact(void* buf, size_t n);
    // The payload of an integer item whose tag was read; false for other tags.
    bool ReadIntegerPayload(uint8_t tag, int64_t& v);
    // One integer item of any integer tag (Tagged) as a 64-bit value.
    bool ReadTaggedInteger(int64_t& v);
    bool ReadTaggedReal(double& v);
    template <class T>
    bool ReadInteger(T& v);
    bool ReadCounted(Tag tag, std::string& bytes);

    Encoding m_encoding;
    std::vector<int64_t> m_chunkEnds;  // ends of the chunks open for reading
};

// A versioned chunk: Create writes its header with a length that Close fills
// in; Open reads the header and Close skips whatever of the chunk was not read.
// Reads inside an open chunk cannot run past its end.
class ChunkHeader {
public:
    bool Create(BinaryFile& file, int16_t version);
    bool Open(BinaryFile& file, int16_t& version);
    bool Close(BinaryFile& file);

private:
    int64_t m_lengthAt = -1;  // writing: offset of the length field
    int64_t m_end = -1;       // reading: offset just past the chunk
    size_t m_depth = 0;       // reading: nesting depth of this chunk
};
