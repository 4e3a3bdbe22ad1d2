/*
 * Checks how mapSdSceneFrame turns a scene frame into a file frame, or into nothing when the
 * settings leave that scene frame without one. Each table row fills an SdAnimSettings, maps one
 * scene frame and compares the optional result. Locking extends the range only past its end, not
 * before its start.
 */
#include "sd/sd_frame_mapping.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>

using namespace kestrano::sd;

TEST(SdFrameMapping, SceneFramesToFileFrames) {
    struct Case {
        const char *label;
        std::int32_t start, end, offset, lockLast, invert;
        std::int64_t scene;
        std::optional<std::int64_t> file;
    };
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
    // The result is scene - offset, or start + end - scene - offset when inverted. A locked frame
    // 150 is held at 100 before the inversion, giving 1 + 100 - 100 = 1. The extreme row gives
    // 4294967295, which only a 64-bit result can hold.
    const Case cases[] = {
        {"first frame", 1, 100, 0, 0, 0, 1, 1},
        {"last frame", 1, 100, 0, 0, 0, 100, 100},
        {"past the end", 1, 100, 0, 0, 0, 101, std::nullopt},
        {"past the end, locked", 1, 100, 0, 1, 0, 101, 100},
        {"far past the end, locked", 1, 100, 0, 1, 0, 5000, 100},
        {"before the start, locked", 1, 100, 0, 1, 0, 0, std::nullopt},
        {"inverted first", 1, 100, 0, 0, 1, 1, 100},
        {"inverted last", 1, 100, 0, 0, 1, 100, 1},
        {"inverted and locked past the end", 1, 100, 0, 1, 1, 150, 1},
        {"offset", 11, 110, 10, 0, 0, 11, 1},
        {"offset, before the start", 11, 110, 10, 0, 0, 10, std::nullopt},
        {"negative file frames", -5, 5, 3, 0, 0, -5, -8},
        {"extreme range inverted", kMin, kMax, kMin, 0, 1, kMin, std::int64_t{kMax} - kMin},
        {"empty range", 10, 5, 0, 1, 0, 7, std::nullopt},
    };
    for (const Case &c : cases) {
        SdAnimSettings s;
        s.StartFrame = c.start;
        s.EndFrame = c.end;
        s.Offset = c.offset;
        s.LockLast = c.lockLast;
        s.InvertSeq = c.invert;
        EXPECT_EQ(mapSdSceneFrame(s, c.scene), c.file) << c.label;
    }
}
