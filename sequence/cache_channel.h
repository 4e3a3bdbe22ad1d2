#pragma once
// One named channel of a compressed particle cache frame: its table entry and,
// once read, one element per kept particle.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "sequence/cache_element.h"

namespace kestrano::sequence {

/// A channel table entry and its data. `data` holds `elementCount` elements of
/// `elementSize` bytes each, little-endian as stored, in kept-particle order.
struct CacheChannel {
    std::string name;                            ///< up to the first zero byte of the stored name
    std::uint32_t elementType = 0;               ///< CacheElementType code, 1 ... 11 once read
    std::uint64_t compressedSize = 0;            ///< bytes of the channel's zlib block
    std::vector<unsigned char> elementValues;    ///< three elements, stored as read, unused
    std::vector<unsigned char> componentValues;  ///< two components, stored as read, unused
    std::uint64_t dataSize = 0;                  ///< inflated block size: particle count x elementSize
    std::uint32_t elementSize = 0;               ///< S of the element type
    std::unique_ptr<unsigned char[]> data;       ///< kept elements; none until read
    std::size_t elementCount = 0;                ///< elements held in `data`

    /// Bytes of element `index`, or nullptr past the elements held.
    const unsigned char *element(std::size_t index) const {
        return index < elementCount ? data.get() + index * elementSize : nullptr;
    }
    /// Element `index` as one number (cacheElementNumber); 0 past the elements held.
    float number(std::size_t index) const;
    /// Element `index` as a vector (cacheElementVector); zeros past the elements held.
    std::array<float, 3> vector(std::size_t index) const;
    /// Element `index` as an integer (cacheElementInteger); 0 past the elements held.
    std::int32_t integer(std::size_t index) const;
    /// Element `index` as an unsigned 64-bit number (cacheElementUnsigned64); 0 past the elements held.
    std::uint64_t unsigned64(std::size_t index) const;
};

}  // namespace kestrano::sequence
