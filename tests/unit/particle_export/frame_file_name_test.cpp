// Exported frame file names: folder, base name, padded frame number, and the
// names that would not fit a path.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/frame_file_name.h"

namespace kestrano::core {
namespace {

// Padding is a least width: frame 12 at padding 5 becomes 00012, while 1234 at padding 3 keeps its
// four digits. A name that would be too long gives nullopt and is not shortened.
TEST(FrameFileName, PadsTheFrameNumberAndNeverCutsIt) {
    struct Case {
        const char *label;
        std::string folder, name;
        std::int32_t padding, frame;
        std::optional<std::string> expected;
    };
    // Chosen to land on the limit: 500 for the folder, 1 for the separator, 1 for the name, 5
    // digits and 4 for the extension make 511. One more character is refused.
    const std::string longFolder(500, 'd');
    const Case cases[] = {
        {"five digits", "/out", "fluid", 5, 12, "/out/fluid00012.bin"},
        {"more digits than the padding", "/out", "fluid", 3, 1234, "/out/fluid1234.bin"},
        {"a folder ending in a separator gets another", "/out/", "a", 2, 7, "/out//a07.bin"},
        {"padding 0 pads nothing", "d", "n", 0, 7, "d/n7.bin"},
        {"a negative padding pads nothing", "d", "n", -6, 7, "d/n7.bin"},
        {"the largest frame", "d", "n", 1, 2147483647, "d/n2147483647.bin"},
        {"exactly the longest path", longFolder, "n", 5, 1, longFolder + "/n00001.bin"},
        {"one character too long", longFolder + "x", "n", 5, 1, std::nullopt},
        {"a padding past any path", "d", "n", 2147483647, 1, std::nullopt},
        {"a folder past any path", std::string(600, 'd'), "n", 1, 1, std::nullopt},
    };
    for (const Case &c : cases) {
        const std::optional<std::string> made = frameFileName(c.folder, c.name, c.padding, c.frame);
        EXPECT_EQ(made, c.expected) << c.label;
        // Refused names hold no string, so the length is checked only for those that were made.
        if (made) {
            EXPECT_LE(made->size(), kMaxFramePath) << c.label;
        }
    }
}

}  // namespace
}  // namespace kestrano::core
