/*
 * Reads small hand-written byte arrays through a cursor and pins down how its position and its
 * short-read flag behave. Numbers come out little-endian and in order. When a read wants more
 * bytes than are left, the missing ones count as zeros, the position stops at the end and the flag
 * is set. Skips, seeks and windows cut from an outer cursor are held to the same end, and a
 * big-endian cursor is tried on the opposite byte order.
 */
#include "core/byte_cursor.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <vector>

using kestrano::core::ByteCursor;

TEST(ByteCursor, ReadsLittleEndianValuesInOrder) {
    const unsigned char bytes[] = {0xDA, 0xBA, 0xFA, 0x00,                          // u32
                                   0xFE, 0xFF,                                      // i16 -2
                                   0x34, 0x12,                                      // u16
                                   0x00, 0x00, 0x80, 0x3F,                          // f32 1.0
                                   0xFF, 0xFF, 0xFF, 0xFF,                          // i32 -1
                                   0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80,  // i64
                                   0x7F};
    ByteCursor c(bytes, sizeof bytes);
    EXPECT_EQ(c.u32(), 0x00FABADAu);
    EXPECT_EQ(c.i16(), -2);
    EXPECT_EQ(c.u16(), 0x1234u);
    EXPECT_EQ(c.f32(), 1.0f);
    EXPECT_EQ(c.i32(), -1);
    // Byte 01 is lowest and 80 highest, so swapped 32-bit halves would show as a different number.
    EXPECT_EQ(c.i64(), static_cast<std::int64_t>(0x8000000000000001ull));
    EXPECT_EQ(c.u8(), 0x7Fu);
    EXPECT_EQ(c.remaining(), 0u);
    // Reading exactly up to the end does not count as short; only asking for more does.
    EXPECT_FALSE(c.shortRead());
}

TEST(ByteCursor, ReadsPastTheEndGiveZerosForMissingBytes) {
    // The bytes sit inside a larger array whose tail must never be read.
    const std::array<unsigned char, 8> storage = {0x01, 0x02, 0x03, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
    ByteCursor c(storage.data(), 3);
    // Three bytes are there and the fourth counts as zero. A read of the array's tail would put EE
    // in the top byte.
    EXPECT_EQ(c.u32(), 0x00030201u);
    EXPECT_TRUE(c.shortRead());
    EXPECT_EQ(c.position(), 3u);
    EXPECT_EQ(c.u32(), 0u);
    EXPECT_EQ(c.f32(), 0.0f);

    ByteCursor d(storage.data(), 3);
    unsigned char out[6];
    // The array starts uninitialised, so the copy itself has to write the three zeros after 1, 2,
    // 3.
    d.bytes(out, sizeof out);
    EXPECT_EQ((std::vector<unsigned char>(out, out + 6)), (std::vector<unsigned char>{1, 2, 3, 0, 0, 0}));
}

TEST(ByteCursor, SkipStopsAtTheEnd) {
    const std::vector<std::byte> bytes(10, std::byte{0x11});
    ByteCursor c{std::span<const std::byte>(bytes)};
    c.skip(4);
    EXPECT_EQ(c.position(), 4u);
    EXPECT_EQ(c.remaining(), 6u);
    EXPECT_FALSE(c.shortRead());
    // Only six bytes are left, so the position goes from 4 to 10 and the flag is set.
    c.skip(100);
    EXPECT_EQ(c.position(), 10u);
    EXPECT_TRUE(c.shortRead());
    EXPECT_EQ(c.u8(), 0u);
}

TEST(ByteCursor, EmptyOrNullBufferReadsZeros) {
    // The null pointer overrides the stated length of 100.
    ByteCursor c(nullptr, 100);
    EXPECT_EQ(c.size(), 0u);
    EXPECT_EQ(c.i64(), 0);
    ByteCursor d;
    EXPECT_EQ(d.u16(), 0u);
}

TEST(ByteCursor, BigEndianReadsTheSameBytesTheOtherWayRound) {
    const unsigned char bytes[] = {'F', 'O', 'R', 'M', 0x00, 0x00, 0x01, 0x02, 0x3F, 0x80, 0x00, 0x00, 0xFF, 0xFE};
    kestrano::core::BigEndianCursor c(bytes, sizeof bytes);
    EXPECT_EQ(c.u32(), 0x464F524Du);
    EXPECT_EQ(c.u32(), 0x102u);
    EXPECT_EQ(c.f32(), 1.0f);
    EXPECT_EQ(c.i16(), -2);
    ByteCursor little(bytes + 4, 4);
    EXPECT_EQ(little.u32(), 0x02010000u);
}

TEST(ByteCursor, WindowsStayInsideTheirBytesAndTheOuterCursorPassesOver) {
    const unsigned char bytes[] = {1, 2, 3, 4, 5, 6};
    ByteCursor outer(bytes, sizeof bytes);
    outer.skip(1);
    ByteCursor inner = outer.window(3);
    EXPECT_EQ(outer.position(), 4u);
    EXPECT_EQ(inner.size(), 3u);
    EXPECT_EQ(inner.u32(), 0x00040302u);  // the byte after the window reads as zero
    EXPECT_TRUE(inner.shortRead());
    // The overrun stays with the inner cursor; the outer one had all three bytes to give.
    EXPECT_FALSE(outer.shortRead());

    ByteCursor longer = outer.window(10);  // asks past the end: gets what is there
    EXPECT_EQ(longer.size(), 2u);
    // Here the outer cursor itself was short: it stood at 4 of 6 and was asked for 10.
    EXPECT_TRUE(outer.shortRead());
    // Seeking counts from the start and still works after a short read.
    outer.seek(2);
    EXPECT_EQ(outer.u8(), 3u);
    outer.seek(100);
    EXPECT_EQ(outer.position(), sizeof bytes);
}
