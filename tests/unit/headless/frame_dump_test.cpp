// Runs the built kestrano-host program on frames written with the format library.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "sequence/particle_bin.h"
#include "tests/unit/headless/host_program.h"

namespace fs = std::filesystem;
namespace seq = kestrano::sequence;

namespace {

using kestrano::testing::HostRun;

HostRun runHost(const std::string &arguments) { return kestrano::testing::runHostProgram(arguments); }

// The folder is shared by these tests and is not removed afterwards, so files from earlier runs
// may still be there. A name meant to be missing, such as missing.bin, must therefore not be
// written by another test.
class InspectTest : public ::testing::Test {
protected:
    fs::path dir;
    void SetUp() override {
        // The environment variable wins when it is set; otherwise the system's temporary folder is
        // used.
        const char *tmp = std::getenv("KESTRANO_TEST_TMP");
        dir = fs::path(tmp ? tmp : fs::temp_directory_path().string()) / "headless_frame_dump";
        fs::create_directories(dir);
    }

    // Writes a frame whose record i has x = 0.1 * i and id 5000000000 + i, so a record can be
    // recognised in the report. The checks are EXPECT because ASSERT cannot be used in a function
    // that returns a value; after a failed write the path is still returned.
    std::string writeFrame(const std::string &name, int count, const std::string &fluidName) {
        std::string path = (dir / name).string();
        const std::string framePath = path;
        auto frame = std::make_unique<seq::ParticleBinFrame>();
        EXPECT_NE(frame, nullptr);
        frame->header.identifier = seq::kParticleBinMagic;
        frame->header.version = 12;
        frame->header.scale = 0.1f;
        frame->header.fps = 30;
        frame->header.frame = 7;
        frame->header.count = count;
        // One third has no exact float, so the report must print enough digits to give the same
        // float back: 0.33333334.
        frame->header.pressure[0] = 1.0f / 3.0f;
        seq::setFluidName(frame->header, fluidName);
        for (int i = 0; i < count; ++i) {
            seq::ParticleRecord record;
            record.position[0] = 0.1f * static_cast<float>(i);
            record.velocity[1] = -2.5f;
            record.neighbors = i;
            // The ids start above 4294967295, the largest unsigned 32-bit number, so an id
            // narrowed to 32 bits on the way would show up as a wrong value.
            record.id = 5000000000LL + i;
            frame->particles.push_back(record);
        }
        EXPECT_TRUE(seq::writeParticleBin(framePath, *frame).ok());
        return path;
    }
};

}  // namespace

TEST_F(InspectTest, PrintsHeaderKeptCountAndFirstRecords) {
    std::string path = writeFrame("fluid0007.bin", 10, "Liquid \"A\"\x01");
    HostRun run = runHost("inspect \"" + path + "\" --records 2");
    ASSERT_EQ(run.status, 0);
    EXPECT_NE(run.out.find("\"type\": \"particle-bin\""), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\"fluidName\": \"Liquid \\\"A\\\"\\u0001\""), std::string::npos);
    EXPECT_NE(run.out.find("\"version\": 12"), std::string::npos);
    EXPECT_NE(run.out.find("\"pressure\": [0.33333334, 0, 0]"), std::string::npos);
    EXPECT_NE(run.out.find("\"kept\": 10"), std::string::npos);
    EXPECT_NE(run.out.find("\"position\": [0.1, 0, 0]"), std::string::npos);
    EXPECT_NE(run.out.find("\"id\": 5000000001}"), std::string::npos);
    EXPECT_EQ(run.out.find("\"id\": 5000000002"), std::string::npos);  // only two records

    // Half of ten records is five. Finding id 5000000008 shows that the thinning reaches through
    // the frame, since keeping just the first five would end at 5000000004.
    HostRun all = runHost("inspect \"" + path + "\" --records all --lod 50");
    ASSERT_EQ(all.status, 0);
    EXPECT_NE(all.out.find("\"kept\": 5"), std::string::npos) << all.out;
    EXPECT_NE(all.out.find("\"id\": 5000000008}"), std::string::npos);
}

TEST_F(InspectTest, FailsCleanlyOnFilesAndArgumentsItCannotUse) {
    std::string notBin = (dir / "text.bin").string();
    FILE *file = std::fopen(notBin.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fputs("not a particle frame", file);
    std::fclose(file);
    // The usage cases name a frame that can be read, so their status 2 can come only from the
    // arguments: a negative count, a --lod of 101, a --lod without its value, and an option that
    // inspect does not take.
    std::string good = writeFrame("good0001.bin", 1, "x");
    // A file it cannot read is a fault (1); arguments it does not take are a usage error (2).
    const std::pair<std::string, int> cases[] = {
        {"inspect \"" + (dir / "missing.bin").string() + "\"", 1},
        {"inspect \"" + notBin + "\"", 1},
        {"inspect \"" + good + "\" --records -1", 2},
        {"inspect \"" + good + "\" --lod 101", 2},
        {"inspect \"" + good + "\" --lod", 2},
        {"inspect \"" + good + "\" --frame 2", 2},
        {"inspect", 2},
    };
    for (const auto &[arguments, status] : cases) {
        HostRun run = runHost(arguments);
        EXPECT_EQ(run.status, status) << arguments;
        EXPECT_TRUE(run.out.empty()) << arguments;
    }
}

// A report far longer than the pieces it is written in: every record once, in
// order, and the text closed.
TEST_F(InspectTest, LargeFrameReportsEveryRecordOnceInOrder) {
    constexpr int kCount = 3000;
    const std::string path = writeFrame("large0001.bin", kCount, "Large");
    HostRun run = runHost("inspect \"" + path + "\" --records all");
    ASSERT_EQ(run.status, 0);
    const std::string key = "\"id\": ";
    long long expected = 5000000000LL;
    // A record that is missing, repeated or out of place stops the test at the first id that
    // differs. The 24 characters are more than an id needs, and the conversion stops at the brace
    // after it.
    for (std::size_t at = run.out.find(key); at != std::string::npos; at = run.out.find(key, at + 1))
        ASSERT_EQ(std::stoll(run.out.substr(at + key.size(), 24)), expected++);
    // The loop above would also pass on a report with no ids or one that ends early. The counter
    // has to reach 5000003000 to show that all 3000 were seen.
    EXPECT_EQ(expected, 5000000000LL + kCount);
    ASSERT_GE(run.out.size(), 8u);
    EXPECT_EQ(run.out.substr(run.out.size() - 8), "}\n  ]\n}\n");
}
