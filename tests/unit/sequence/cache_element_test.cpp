/*
 * Checks how a raw cache element is interpreted by its type number, and how particles are thinned
 * by id. Rows of bytes go through the number, integer, unsigned 64-bit and vector readers, and a
 * reader that does not suit the type is expected to answer zero. The thinning tests first ask
 * about single ids, then run a hand-built id channel through the selection, which answers with
 * positions.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "sequence/cache_element.h"
#include "sequence/cache_id_thinning.h"
#include "tests/support/particle_cache_fixture.h"

namespace kestrano::sequence {
namespace {

using testing::cacheElements;

// Callers name T explicitly because it fixes the byte width: a bare {42} would deduce int and give
// four bytes where a 64-bit element needs eight.
template <typename T>
std::vector<unsigned char> bytesOf(std::initializer_list<T> values) {
    return cacheElements<T>(std::vector<T>(values));
}

// The valid type numbers run from 1 to 11. The size counts bytes for the whole element, so type 2
// with three doubles takes 24.
TEST(CacheElement, TypeTableGivesSizesAndComponents) {
    struct Row {
        std::uint32_t type;
        std::uint32_t size;
        std::uint32_t components;
        bool vector;
    };
    const Row rows[] = {
        {1, 12, 3, true}, {2, 24, 3, true}, {3, 8, 2, true},  {4, 8, 1, false},  {5, 2, 1, false},  {6, 1, 1, false},
        {7, 4, 1, false}, {8, 1, 1, false}, {9, 4, 1, false}, {10, 8, 1, false}, {11, 16, 4, true},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.type);
        EXPECT_TRUE(isCacheElementType(r.type));
        EXPECT_EQ(cacheElementSize(r.type), r.size);
        EXPECT_EQ(cacheElementComponents(r.type), r.components);
        EXPECT_EQ(isCacheVectorType(r.type), r.vector);
    }
    // 0 and 12 sit just outside the range, and the largest value catches a check that treats the
    // number as signed. An unknown type has size 0.
    for (const std::uint32_t bad : {0u, 12u, 0xFFFFFFFFu}) {
        EXPECT_FALSE(isCacheElementType(bad));
        EXPECT_EQ(cacheElementSize(bad), 0u);
    }
}

// The same bytes are read three ways, and the ways differ at the edges. The integer reading of a
// 64-bit value takes its low half: 2^32 + 5 gives 5, and 0xFFFFFFFF gives -1. Floating values
// truncate towards zero, -2.75 to -2, and saturate at the limits of the target, so 1e12 becomes
// the largest int32 but stays exact in 64 bits. Negative values reach the unsigned reading through
// sign extension, and not-a-number becomes 0 in both integer readings.
TEST(CacheElement, ScalarReadings) {
    struct Row {
        const char *label;
        std::uint32_t type;
        std::vector<unsigned char> bytes;
        float number;
        std::int32_t integer;
        std::uint64_t unsigned64;
    };
    const Row rows[] = {
        {"u64 small", 4, bytesOf<std::uint64_t>({42}), 42.0f, 42, 42},
        {"u64 high half", 4, bytesOf<std::uint64_t>({(std::uint64_t{1} << 32) | 5}), 4294967301.0f, 5,
         (std::uint64_t{1} << 32) | 5},
        {"u64 low half as signed", 4, bytesOf<std::uint64_t>({0xFFFFFFFFu}), 4294967295.0f, -1, 0xFFFFFFFFu},
        {"u16", 5, bytesOf<std::uint16_t>({65535}), 65535.0f, 65535, 65535},
        {"u8", 6, bytesOf<std::uint8_t>({200}), 200.0f, 200, 200},
        {"i32 negative", 7, bytesOf<std::int32_t>({-7}), -7.0f, -7, static_cast<std::uint64_t>(-7)},
        {"i8 negative", 8, bytesOf<std::int8_t>({-3}), -3.0f, -3, static_cast<std::uint64_t>(-3)},
        {"f32 truncates", 9, bytesOf<float>({-2.75f}), -2.75f, -2, static_cast<std::uint64_t>(-2)},
        {"f32 positive", 9, bytesOf<float>({9.9f}), 9.9f, 9, 9},
        {"f64 converts", 10, bytesOf<double>({1234.5}), 1234.5f, 1234, 1234},
        {"f64 beyond int32 saturates", 10, bytesOf<double>({1e12}), 1e12f, std::numeric_limits<std::int32_t>::max(),
         1000000000000u},
        {"f32 not a number", 9, bytesOf<float>({std::numeric_limits<float>::quiet_NaN()}),
         std::numeric_limits<float>::quiet_NaN(), 0, 0},
        {"f64 infinite saturates", 10, bytesOf<double>({-std::numeric_limits<double>::infinity()}),
         -std::numeric_limits<float>::infinity(), std::numeric_limits<std::int32_t>::min(),
         static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::min())},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.label);
        // The readers get a bare pointer without a length, so a row with too few bytes has to stop
        // the test before they run.
        ASSERT_EQ(r.bytes.size(), cacheElementSize(r.type));
        const float number = cacheElementNumber(r.type, r.bytes.data());
        // Not-a-number compares unequal to itself, so it needs its own check.
        if (std::isnan(r.number))
            EXPECT_TRUE(std::isnan(number));
        else
            EXPECT_EQ(number, r.number);
        EXPECT_EQ(cacheElementInteger(r.type, r.bytes.data()), r.integer);
        EXPECT_EQ(cacheElementUnsigned64(r.type, r.bytes.data()), r.unsigned64);
        // A scalar type has no vector reading and gives three zeros.
        EXPECT_EQ(cacheElementVector(r.type, r.bytes.data()), (std::array<float, 3>{}));
    }
}

// The result has three floats whatever the type: doubles are narrowed, a missing third component
// becomes 0, and the fourth float (9.0) is dropped.
TEST(CacheElement, VectorReadings) {
    struct Row {
        const char *label;
        std::uint32_t type;
        std::vector<unsigned char> bytes;
        std::array<float, 3> vector;
    };
    const Row rows[] = {
        {"three floats", 1, bytesOf<float>({1.0f, -2.0f, 3.5f}), {1.0f, -2.0f, 3.5f}},
        {"three doubles", 2, bytesOf<double>({1.5, 2.5, 3.5}), {1.5f, 2.5f, 3.5f}},
        {"two floats", 3, bytesOf<float>({4.0f, 5.0f}), {4.0f, 5.0f, 0.0f}},
        {"four floats", 11, bytesOf<float>({6.0f, 7.0f, 8.0f, 9.0f}), {6.0f, 7.0f, 8.0f}},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.label);
        ASSERT_EQ(r.bytes.size(), cacheElementSize(r.type));
        EXPECT_EQ(cacheElementVector(r.type, r.bytes.data()), r.vector);
        // The scalar readers do not fall back to the first component; a vector type gives plain
        // zero.
        EXPECT_EQ(cacheElementNumber(r.type, r.bytes.data()), 0.0f);
        EXPECT_EQ(cacheElementInteger(r.type, r.bytes.data()), 0);
        EXPECT_EQ(cacheElementUnsigned64(r.type, r.bytes.data()), 0u);
    }
}

// The rows fit a stride of 100 / lod: 50 keeps even ids, 25 multiples of 4, and 10 multiples of
// 10. At 100 and 150 the listed ids all stay. Zero and negative levels drop even id 0, which is a
// multiple of any stride.
TEST(CacheIdThinning, KeepsIdsNearMultiplesOfTheStride) {
    struct Row {
        std::int32_t lod;
        std::vector<std::uint32_t> kept;
        std::vector<std::uint32_t> dropped;
    };
    const Row rows[] = {
        {100, {0, 1, 2, 3, 0xFFFFFFFFu}, {}},
        {150, {0, 1, 7}, {}},
        {50, {0, 2, 4, 100, 4000000000u}, {1, 3, 101}},
        {25, {0, 4, 8, 400}, {1, 2, 3, 5, 6, 402}},
        {10, {0, 10, 20}, {1, 5, 9, 11}},
        {0, {}, {0, 1, 2}},
        {-50, {}, {0, 1, 2, 3}},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.lod);
        for (std::uint32_t id : r.kept)
            EXPECT_TRUE(keepsCacheParticle(id, r.lod)) << id;
        for (std::uint32_t id : r.dropped)
            EXPECT_FALSE(keepsCacheParticle(id, r.lod)) << id;
    }
    // Quotients beyond the int range must not go through an int conversion;
    // in single precision they are whole numbers, so they stay.
    for (const std::uint32_t id : {0xFFFFFFFFu, 0x80000001u, 3000000001u})
        EXPECT_TRUE(keepsCacheParticle(id, 99)) << id;
}

// The ids are unsorted, so a selection that counted places instead of reading ids would give other
// positions.
TEST(CacheIdThinning, SelectsPositionsByIdNotByPlace) {
    CacheChannel id;
    id.elementType = CacheInt32;
    id.elementSize = 4;
    const std::vector<std::int32_t> ids = {9, 4, 7, 2, 0, 3, -2};
    const auto bytes = cacheElements<std::int32_t>(ids);
    // The channel owns its buffer, so the fixture bytes are copied in. The count set below is in
    // elements, not bytes.
    id.data = std::make_unique<unsigned char[]>(bytes.size());
    std::memcpy(id.data.get(), bytes.data(), bytes.size());
    id.elementCount = ids.size();
    // -2 widens to 0xFFFF...FFFE; its low 32 bits are even, and in single
    // precision they round to 2^32, a multiple of 4 as well.
    EXPECT_EQ(selectCacheParticlesById(id, 50), (std::vector<std::int32_t>{1, 3, 4, 6}));
    // Position 3 holds id 2 and drops out here. Id -2 stays because of the rounding: exactly,
    // 4294967294 leaves 2 when divided by 4.
    EXPECT_EQ(selectCacheParticlesById(id, 25), (std::vector<std::int32_t>{1, 4, 6}));
    EXPECT_EQ(selectCacheParticlesById(id, 100).size(), ids.size());
    EXPECT_TRUE(selectCacheParticlesById(id, 0).empty());
}

}  // namespace
}  // namespace kestrano::sequence
