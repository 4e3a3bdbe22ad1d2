// Runs the built kestrano-host program on proxy and cache frames built from
// their file layouts.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/particle_cache_fixture.h"
#include "tests/support/particle_proxy_fixture.h"
#include "tests/support/temp_folder.h"
#include "tests/unit/headless/host_program.h"

namespace kestrano {
namespace {

using testing::TempFolder;

using testing::HostRun;

// The arguments go through as one text, so each caller puts its own quotes round the path.
HostRun runInspect(const std::string &arguments) { return testing::runHostProgram("inspect " + arguments); }

// The view is given its length, so zero bytes inside the binary data do not cut the file short.
// The text returned is what the tests pass to inspect as the path.
std::string writeBytes(const TempFolder &folder, const char *name, const std::vector<unsigned char> &bytes) {
    return folder.write(name, std::string_view(reinterpret_cast<const char *>(bytes.data()), bytes.size()));
}

// Two runs over one file: the first limits how many records are printed, the second also thins the
// frame with --lod.
TEST(InspectParticleFrames, ProxyHeaderAndRecords) {
    TempFolder folder;
    auto particles = testing::proxyFixtureParticles(4);
    // A negative id has to come out with its sign; printed as unsigned it would be a large
    // positive number and the search for the whole record below would miss it.
    particles[0].id = -1;
    const std::string path = writeBytes(folder, "frame.PXY", testing::proxyFixtureFile(2.5f, 4, particles));
    const HostRun run = runInspect("\"" + path + "\" --records 1");
    ASSERT_EQ(run.status, 0);
    EXPECT_NE(run.out.find("\"type\": \"particle-proxy\""), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\"version\": 2.5,"), std::string::npos) << run.out;
    // The line break directly after the 4 requires count to be the last entry of its object. In
    // the cache report a comma follows it instead.
    EXPECT_NE(run.out.find("\"count\": 4\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\"kept\": 4,"), std::string::npos) << run.out;
    // Searching for the whole record pins the order of its fields as well as their values. The
    // numbers are exact in binary, so no rounding can alter the text.
    EXPECT_NE(run.out.find("{\"id\": -1, \"position\": [0.5, 1.5, 2.5], \"velocity\": [-0.25, -1.25, -2.25]}"),
              std::string::npos)
        << run.out;
    EXPECT_EQ(run.out.find("7001"), std::string::npos) << run.out;  // --records 1

    // Half of four records is two, and 7002 is the third record. Keeping just the first two would
    // give -1 and 7001, so the kept ones must be spread over the frame.
    const HostRun half = runInspect("\"" + path + "\" --lod 50 --records all");
    ASSERT_EQ(half.status, 0);
    EXPECT_NE(half.out.find("\"kept\": 2,"), std::string::npos) << half.out;
    EXPECT_NE(half.out.find("\"id\": 7002"), std::string::npos) << half.out;
}

// The ids of the records in an inspect report, in the order written.
std::vector<long long> reportedIds(const std::string &json) {
    std::vector<long long> ids;
    const std::string key = "\"id\": ";
    // Each search starts one character past the last match, so no key is read twice. The 24
    // characters cut out are enough for any 64-bit number with its sign, and stoll stops at the
    // first character that is not a digit.
    for (std::size_t at = json.find(key); at != std::string::npos; at = json.find(key, at + 1))
        ids.push_back(std::stoll(json.substr(at + key.size(), 24)));
    return ids;
}

// Reports far longer than the pieces they are written in: every record once,
// in order, and the text closed.
TEST(InspectParticleFrames, LargeFramesReportEveryRecordOnceInOrder) {
    constexpr int kCount = 6000;
    TempFolder folder;
    std::vector<long long> ids;
    // The cache fixture takes 32-bit ids. Both lists hold the same numbers, so one expected list
    // serves both formats.
    std::vector<std::int32_t> cacheIds;
    for (int i = 0; i < kCount; ++i) {
        ids.push_back(7000 + i);
        cacheIds.push_back(7000 + i);
    }
    auto proxies = testing::proxyFixtureParticles(kCount);
    // The ids are set here so that the expected order does not rest on what the fixture would
    // choose.
    for (int i = 0; i < kCount; ++i)
        proxies[static_cast<std::size_t>(i)].id = ids[static_cast<std::size_t>(i)];
    const struct {
        const char *name;
        std::vector<unsigned char> bytes;
    } cases[] = {
        {"large.pxy", testing::proxyFixtureFile(3.0f, kCount, proxies)},
        {"large.vpc", testing::cacheFixtureFile(testing::standardCacheFixture(cacheIds))},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = writeBytes(folder, c.name, c.bytes);
        const HostRun run = runInspect("\"" + path + "\" --records all");
        ASSERT_EQ(run.status, 0);
        // The report is cut at "records" so that nothing in the header is read as a record.
        // Comparing whole lists catches a record that is missing, doubled or out of place.
        EXPECT_EQ(reportedIds(run.out.substr(run.out.find("\"records\""))), ids);
        // With fewer than 8 characters the subtraction below would wrap round to a huge offset and
        // substr would throw.
        ASSERT_GE(run.out.size(), 8u);
        EXPECT_EQ(run.out.substr(run.out.size() - 8), "}\n  ]\n}\n");
    }
}

TEST(InspectParticleFrames, CacheChannelsAndRecords) {
    TempFolder folder;
    auto fixture = testing::standardCacheFixture({10, 11, 12, 13});
    // This becomes the fourth channel, after the three of the standard fixture, which is why the
    // report must say channelCount 4.
    fixture.channels.push_back(
        testing::cacheChannel("age", 10, testing::cacheElements<double>(std::vector<double>{0.5, 1.5, 2.5, 3.5})));
    const std::string path = writeBytes(folder, "frame.vpc", testing::cacheFixtureFile(fixture));
    const HostRun run = runInspect("\"" + path + "\" --lod 50 --records all");
    ASSERT_EQ(run.status, 0);
    // The expected size comes from compressing the id channel again, not from a fixed number, so
    // it follows whatever the compressor produces. The dataSize of 16 is four ids of four bytes.
    const std::string idBlock = std::to_string(testing::compressCacheBlock(fixture.channels[2].elements).size());
    // The last text ties the channels together: id 12 is at index 2, so its age must be 2.5, the
    // third value. A channel read with another row's index would break that.
    for (const std::string &want : {
             std::string("\"type\": \"particle-cache\""),
             std::string("\"version\": 3,"),
             std::string("\"count\": 4,"),
             std::string("\"channelCount\": 4\n"),
             "{\"name\": \"id\", \"elementType\": 7, \"compressedSize\": " + idBlock + ", \"dataSize\": 16}",
             std::string("{\"name\": \"age\", \"elementType\": 10, "),
             std::string("\"kept\": 2,"),
             std::string(
                 "{\"position\": [12, 12.1, 12.2], \"velocity\": [-12, -12.1, -12.2], \"id\": 12, \"age\": 2.5}"),
         })
        EXPECT_NE(run.out.find(want), std::string::npos) << want << "\n" << run.out;
    EXPECT_EQ(run.out.find("\"id\": 11"), std::string::npos) << run.out;
}

TEST(InspectParticleFrames, DamagedCacheFails) {
    TempFolder folder;
    auto fixture = testing::standardCacheFixture({1, 2});
    // Only the type of the second channel changes; its elements stay as they were, so the type and
    // the data no longer belong together.
    fixture.channels[1].type = 12;
    const std::string path = writeBytes(folder, "frame.vpc", testing::cacheFixtureFile(fixture));
    const HostRun run = runInspect("\"" + path + "\"");
    EXPECT_EQ(run.status, 1);
    // No output means the damage is found before any part of the report is written.
    EXPECT_TRUE(run.out.empty()) << run.out;
    EXPECT_EQ(runInspect("\"" + folder.file("missing.pxy") + "\"").status, 1);
}

}  // namespace
}  // namespace kestrano
