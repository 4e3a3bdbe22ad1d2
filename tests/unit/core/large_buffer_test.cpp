#include "core/large_buffer.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

using namespace kestrano::core;

namespace {

unsigned char pattern(std::size_t i) { return static_cast<unsigned char>(i * 131 + (i >> 12)); }

}  // namespace

// The hints may back or reshape pages, but never change a byte: neither in the
// buffer (a reused one is already filled) nor in the memory around it.
TEST(LargeBuffer, HintsKeepEveryByteInAndAroundTheBuffer) {
    constexpr std::size_t kMiB = std::size_t{1} << 20;
    struct Case {
        const char *name;
        std::size_t offset, bytes;
    };
    const Case cases[] = {
        {"empty", 100, 0},
        {"one byte", 7, 1},
        {"under a page", 1, 4095},
        {"unaligned, several huge pages", 12'345, 9 * kMiB + 77},
        {"to the end of the memory", 3 * kMiB + 5, 13 * kMiB - 5},
    };
    std::vector<unsigned char> memory(16 * kMiB);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (std::size_t i = 0; i < memory.size(); ++i)
            memory[i] = pattern(i);
        adviseLargeBuffer(memory.data() + c.offset, c.bytes);
        prepareLargeOutput(memory.data() + c.offset, c.bytes);
        std::size_t changed = 0;
        for (std::size_t i = 0; i < memory.size(); ++i)
            changed += memory[i] != pattern(i);
        EXPECT_EQ(changed, 0u);
    }
    prepareLargeOutput(nullptr, 8 * kMiB);  // nothing to do, and no fault
}
