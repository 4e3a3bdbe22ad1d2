#pragma once
// Element types of compressed particle cache channels and the ways the
// importer reads one element: as one number, as a vector, as an integer (for
// particle ids) and as an unsigned 64-bit number (for thinning by id).

#include <array>
#include <cstdint>

namespace kestrano::sequence {

/// Element type codes as stored in a channel table entry.
enum CacheElementType : std::uint32_t {
    CacheFloat3 = 1,   ///< three 32-bit floats
    CacheDouble3 = 2,  ///< three 64-bit floats
    CacheFloat2 = 3,   ///< two 32-bit floats
    CacheUInt64 = 4,
    CacheUInt16 = 5,
    CacheUInt8 = 6,
    CacheInt32 = 7,
    CacheInt8 = 8,
    CacheFloat = 9,
    CacheDouble = 10,
    CacheFloat4 = 11,  ///< four 32-bit floats
};

/// True for the codes 1 ... 11.
bool isCacheElementType(std::uint32_t type);
/// Bytes per element (S); 0 for codes outside 1 ... 11.
std::uint32_t cacheElementSize(std::uint32_t type);
/// Components per element (C); 0 for codes outside 1 ... 11.
std::uint32_t cacheElementComponents(std::uint32_t type);
/// True for the vector types 1, 2, 3 and 11.
bool isCacheVectorType(std::uint32_t type);

// The readers below take the bytes of one whole element (cacheElementSize
// bytes, little-endian) and answer 0 or zeros for a reading the type has not.

/// Scalar types: the value as a 32-bit float (doubles converted); vector types give 0.
float cacheElementNumber(std::uint32_t type, const unsigned char *element);
/// Vector types: three floats (doubles converted, a missing z is 0, a fourth
/// component dropped); scalar types give zeros.
std::array<float, 3> cacheElementVector(std::uint32_t type, const unsigned char *element);
/// Types 4 and 7: first four bytes as signed 32-bit; 5, 6 unsigned value; 8
/// signed value; 9, 10 the float truncated towards zero (saturated to the
/// int32 range, 0 for not a number); others 0.
std::int32_t cacheElementInteger(std::uint32_t type, const unsigned char *element);
/// Type 4 the value; 5, 6 unsigned value; 7, 8 signed value widened (two's
/// complement); 9, 10 the float truncated towards zero (negative values
/// wrapped like the signed types, out-of-range values saturated, 0 for not a
/// number); others 0.
std::uint64_t cacheElementUnsigned64(std::uint32_t type, const unsigned char *element);

}  // namespace kestrano::sequence
