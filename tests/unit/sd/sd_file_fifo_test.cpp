// An SD file is opened only when it is a regular file: a FIFO or a folder
// named like one is refused at once instead of blocking the host.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "headless/fifo.h"
#include "sd_format/sd_file.h"
#include "tests/support/temp_folder.h"

namespace kestrano::sd {
namespace {

TEST(SdFileOpen, RefusesWhatIsNotARegularFile) {
    testing::TempFolder folder;
    std::vector<std::string> refused = {folder.path().string(), folder.file("missing.sd")};
    if (headless::fifosSupported()) {
        const std::string fifo = folder.file("pipe.sd");
        ASSERT_TRUE(headless::makeFifo(fifo));
        refused.push_back(fifo);
    }
    for (const std::string &path : refused)
        EXPECT_EQ(SdFile::open(path, false), nullptr) << path;
    EXPECT_NE(SdFile::open(folder.write("some.sd", "SD"), false), nullptr);
}

}  // namespace
}  // namespace kestrano::sd
