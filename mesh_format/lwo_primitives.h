#pragma once
// The pieces every LWO2 chunk is built of: four-character tags, vertex
// indices (VX) and name strings (S0), big-endian.
//
//   VX: index below 0xFF00  -> U2 index
//       index 0xFF00 or more -> U4 0xFF000000 + index (first byte 0xFF)
//   S0: the characters, a zero byte, and one more zero byte when the count
//       with the terminator is odd, so that a string takes an even number of bytes

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/byte_cursor.h"
#include "core/byte_writer.h"

namespace kestrano::mesh {

/// The four characters of `tag` as a big-endian U4 ("FORM" -> 0x464F524D).
constexpr std::uint32_t lwoTag(const char (&tag)[5]) {
    return (std::uint32_t{static_cast<unsigned char>(tag[0])} << 24) |
           (std::uint32_t{static_cast<unsigned char>(tag[1])} << 16) |
           (std::uint32_t{static_cast<unsigned char>(tag[2])} << 8) | std::uint32_t{static_cast<unsigned char>(tag[3])};
}

/// First index written in the four-byte VX form.
inline constexpr std::uint32_t kLongVertexIndex = 0xFF00;

/// Bytes the VX form of `index` takes: 2, or 4 from 0xFF00 on.
constexpr std::size_t vertexIndexSize(std::uint32_t index) { return index < kLongVertexIndex ? 2 : 4; }

/// Bytes the S0 form of a name of `length` characters takes.
constexpr std::uint64_t nameStringSize(std::uint64_t length) { return length + 1 + ((length + 1) & 1); }

/// Reads one VX index: the low 24 bits of a U4 when the first byte is 0xFF,
/// else a U2. Reads as the cursor does past its end (zeros).
inline std::uint32_t readVertexIndex(core::BigEndianCursor &cursor) {
    if (cursor.remaining() > 0 && cursor.rest()[0] == 0xFF)
        return cursor.u32() & 0x00FFFFFFu;
    return cursor.u16();
}

/// Reads one S0 string into `name` (without its terminator) and gives the
/// bytes consumed: up to and including the zero byte, plus the pad byte when
/// that count is odd. A string that reaches the cursor's end without a zero
/// byte takes the rest.
inline std::size_t readNameString(core::BigEndianCursor &cursor, std::string &name) {
    const auto rest = cursor.rest();
    std::size_t length = 0;
    while (length < rest.size() && rest[length] != 0)
        ++length;
    name.assign(rest.begin(), rest.begin() + static_cast<std::ptrdiff_t>(length));
    std::size_t consumed = length < rest.size() ? length + 1 : length;
    if (consumed % 2 != 0 && consumed < rest.size())
        ++consumed;
    cursor.skip(consumed);
    return consumed;
}

template <typename Out>
inline void writeVertexIndex(Out &out, std::uint32_t index) {
    if (index < kLongVertexIndex)
        out.u16(static_cast<std::uint16_t>(index));
    else
        out.u32(0xFF000000u + (index & 0x00FFFFFFu));
}

/// writeVertexIndex into a store's room, without a branch: a short index
/// goes into the first two of four bytes stored, so the room must hold two
/// bytes beyond the index.
template <typename Store>
inline void storeVertexIndex(Store &s, std::uint32_t index) {
    const bool isShort = index < kLongVertexIndex;
    s.u32Keeping(isShort ? index << 16 : 0xFF000000u + (index & 0x00FFFFFFu), isShort ? 2 : 4);
}

template <typename Out>
inline void writeNameString(Out &out, std::string_view name) {
    out.bytes(name.data(), name.size());
    out.zeros(static_cast<std::size_t>(nameStringSize(name.size()) - name.size()));
}

template <typename Out>
inline void writeTag(Out &out, std::uint32_t tag) {
    out.u32(tag);
}

}  // namespace kestrano::mesh
