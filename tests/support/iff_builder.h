#pragma once
// Hand-made IFF bytes for the object and surface file tests, written
// independently of the module's own writers.

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

namespace kestrano::testing {

using Bytes = std::vector<unsigned char>;

class IffBytes {
public:
    IffBytes &u8(unsigned v) {
        bytes.push_back(static_cast<unsigned char>(v));
        return *this;
    }
    IffBytes &u16(unsigned v) { return u8(v >> 8).u8(v & 0xFF); }
    IffBytes &u32(std::uint32_t v) { return u16(v >> 16).u16(v & 0xFFFF); }
    IffBytes &f32(float f) {
        std::uint32_t v;
        std::memcpy(&v, &f, 4);
        return u32(v);
    }
    IffBytes &tag(const char *t) {
        for (int i = 0; i < 4; ++i)
            u8(static_cast<unsigned char>(t[i]));
        return *this;
    }
    /// A name string: characters, zero, and a pad zero to an even length.
    IffBytes &s0(const std::string &s) {
        raw(Bytes(s.begin(), s.end())).u8(0);
        if ((s.size() + 1) % 2)
            u8(0);
        return *this;
    }
    /// A vertex index in its two- or four-byte form.
    IffBytes &vx(std::uint32_t i) { return i < 0xFF00 ? u16(i) : u32(0xFF000000u | i); }
    IffBytes &raw(const Bytes &b) {
        bytes.insert(bytes.end(), b.begin(), b.end());
        return *this;
    }
    /// A chunk of `body` with a U4 (or U2) size, padded to an even length.
    IffBytes &chunk(const char *t, const Bytes &body, bool shortSize = false) {
        tag(t);
        if (shortSize)
            u16(static_cast<unsigned>(body.size()));
        else
            u32(static_cast<std::uint32_t>(body.size()));
        raw(body);
        if (body.size() % 2)
            u8(0);
        return *this;
    }

    Bytes bytes;
};

/// "FORM", the size of what follows, the form type, then the chunks.
inline Bytes iffForm(const char *type, std::initializer_list<Bytes> chunks) {
    IffBytes inner;
    inner.tag(type);
    for (const Bytes &c : chunks)
        inner.raw(c);
    IffBytes out;
    out.tag("FORM").u32(static_cast<std::uint32_t>(inner.bytes.size())).raw(inner.bytes);
    return out.bytes;
}

inline Bytes iffChunk(const char *tag, const Bytes &body, bool shortSize = false) {
    return IffBytes().chunk(tag, body, shortSize).bytes;
}

inline Bytes pointsBody(std::initializer_list<float> xyz) {
    IffBytes b;
    for (const float v : xyz)
        b.f32(v);
    return b.bytes;
}

}  // namespace kestrano::testing
