/*
 * Decodes one stored cache element from its little-endian bytes into the reading a caller asks
 * for. A shape table answers the size and component questions, while the readers switch on the
 * type code. A type that a reader has no case for gives zero without its bytes being touched. The
 * readers check neither pointer nor length, so the caller must pass a whole element.
 */
#include "sequence/cache_element.h"

#include <cmath>
#include <limits>

#include "core/byte_order.h"

namespace kestrano::sequence {

namespace {

using core::loadLittle;

// The size is in bytes and covers the whole element: type 2 has three 8-byte components, hence
// {24, 3}.
struct ElementShape {
    std::uint32_t size;
    std::uint32_t components;
};

// Indexed by type code; row 0 stands for every code outside 1 ... 11.
constexpr ElementShape kShapes[] = {
    {0, 0}, {12, 3}, {24, 3}, {8, 2}, {8, 1}, {2, 1}, {1, 1}, {4, 1}, {1, 1}, {4, 1}, {8, 1}, {16, 4},
};

// The range check comes before the index, because a type code may be any 32-bit value and the
// table has only 12 rows.
ElementShape shapeOf(std::uint32_t type) { return isCacheElementType(type) ? kShapes[type] : kShapes[0]; }

// Reads every code but CacheFloat as an 8-byte double, so call it for CacheFloat and CacheDouble
// only.
double floatValue(std::uint32_t type, const unsigned char *element) {
    return type == CacheFloat ? double{loadLittle<float>(element)} : loadLittle<double>(element);
}

// Float-to-integer conversions of out-of-range values are undefined; a file
// may hold any value, so they saturate.
template <typename Int>
Int truncatedSaturated(double value) {
    // NaN fails both range comparisons below and would reach the cast, so it is answered first.
    if (std::isnan(value))
        return 0;
    const double t = std::trunc(value);
    if (t <= static_cast<double>(std::numeric_limits<Int>::min()))
        return std::numeric_limits<Int>::min();
    // The 64-bit maxima round up as doubles: 2^63 - 1 becomes 2^63, the first value that does not
    // fit. With > instead of >= that value would reach the cast.
    if (t >= static_cast<double>(std::numeric_limits<Int>::max()))
        return std::numeric_limits<Int>::max();
    return static_cast<Int>(t);
}

}  // namespace

bool isCacheElementType(std::uint32_t type) { return type >= CacheFloat3 && type <= CacheFloat4; }
std::uint32_t cacheElementSize(std::uint32_t type) { return shapeOf(type).size; }
std::uint32_t cacheElementComponents(std::uint32_t type) { return shapeOf(type).components; }
bool isCacheVectorType(std::uint32_t type) {
    return type == CacheFloat3 || type == CacheDouble3 || type == CacheFloat2 || type == CacheFloat4;
}

// A float holds consecutive whole numbers only up to 2^24, so an integer element of 16777217 reads
// as 16777216.
float cacheElementNumber(std::uint32_t type, const unsigned char *element) {
    switch (type) {
    case CacheUInt64: return static_cast<float>(loadLittle<std::uint64_t>(element));
    case CacheUInt16: return static_cast<float>(loadLittle<std::uint16_t>(element));
    case CacheUInt8: return static_cast<float>(loadLittle<std::uint8_t>(element));
    case CacheInt32: return static_cast<float>(loadLittle<std::int32_t>(element));
    case CacheInt8: return static_cast<float>(loadLittle<std::int8_t>(element));
    case CacheFloat: return loadLittle<float>(element);
    case CacheDouble: return static_cast<float>(loadLittle<double>(element));
    default: return 0.0f;
    }
}

std::array<float, 3> cacheElementVector(std::uint32_t type, const unsigned char *element) {
    switch (type) {
    case CacheFloat3:
    case CacheFloat4:
        return {loadLittle<float>(element), loadLittle<float>(element + 4), loadLittle<float>(element + 8)};
    case CacheDouble3:
        return {static_cast<float>(loadLittle<double>(element)), static_cast<float>(loadLittle<double>(element + 8)),
                static_cast<float>(loadLittle<double>(element + 16))};
    case CacheFloat2: return {loadLittle<float>(element), loadLittle<float>(element + 4), 0.0f};
    default: return {0.0f, 0.0f, 0.0f};
    }
}

std::int32_t cacheElementInteger(std::uint32_t type, const unsigned char *element) {
    switch (type) {
    case CacheUInt64:
    // Little-endian order puts the low half first, so a 64-bit 4294967297 reads as 1.
    case CacheInt32: return loadLittle<std::int32_t>(element);
    case CacheUInt16: return loadLittle<std::uint16_t>(element);
    case CacheUInt8: return loadLittle<std::uint8_t>(element);
    case CacheInt8: return loadLittle<std::int8_t>(element);
    case CacheFloat:
    case CacheDouble: return truncatedSaturated<std::int32_t>(floatValue(type, element));
    default: return 0;
    }
}

std::uint64_t cacheElementUnsigned64(std::uint32_t type, const unsigned char *element) {
    switch (type) {
    case CacheUInt64: return loadLittle<std::uint64_t>(element);
    case CacheUInt16: return loadLittle<std::uint16_t>(element);
    case CacheUInt8: return loadLittle<std::uint8_t>(element);
    case CacheInt32: return static_cast<std::uint64_t>(std::int64_t{loadLittle<std::int32_t>(element)});
    case CacheInt8: return static_cast<std::uint64_t>(std::int64_t{loadLittle<std::int8_t>(element)});
    case CacheFloat:
    case CacheDouble: {
        // Negative values wrap as the signed types do, so that an id keeps its
        // low 32 bits whatever type it was stored as.
        const double v = floatValue(type, element);
        // -1.0 becomes the signed -1 and then 2^64 - 1, whose low 32 bits match those of a stored
        // int32 -1. NaN is not below zero and takes the other path, which gives 0.
        if (v < 0.0)
            return static_cast<std::uint64_t>(truncatedSaturated<std::int64_t>(v));
        return truncatedSaturated<std::uint64_t>(v);
    }
    default: return 0;
    }
}

}  // namespace kestrano::sequence
