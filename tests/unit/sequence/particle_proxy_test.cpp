/*
 * Writes particle proxy files from fixture bytes into a temporary folder, reads them back and
 * compares the result with the particles they were built from. A read gives a result that has to
 * be tested before use; behind it is a frame with the header's count and the particles kept, and
 * the two can differ when records are thinned or the file ends early. The error and reuse tests
 * call the reader directly, since they need the raw result. The reuse test reads one file twice,
 * into new memory and into a spare frame, and demands equal particles.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "sequence/particle_proxy.h"
#include "tests/support/particle_proxy_fixture.h"
#include "tests/support/temp_folder.h"

namespace kestrano::sequence {
namespace {

using testing::proxyFixtureFile;
using testing::proxyFixtureParticle;
using testing::proxyFixtureParticles;
using testing::TempFolder;

// The view is built from pointer and size, so zero bytes inside a header or record do not end the
// data early.
std::string writeFile(const TempFolder &folder, const std::vector<unsigned char> &bytes,
                      const char *name = "frame.pxy") {
    return folder.write(name, std::string_view(reinterpret_cast<const char *>(bytes.data()), bytes.size()));
}

// A failed read is reported here but does not stop the test, because the fatal gtest macros cannot
// be used in a function that returns a value. Callers therefore assert on the result before they
// dereference it.
core::ReadResult<ParticleProxyFrame> readFile(const std::string &path, std::int32_t lod) {
    auto frame = readParticleProxy(path, lod);
    EXPECT_TRUE(frame) << frame.fault().describe();
    return frame;
}

// Compares floats exactly: the values are stored and loaded as bits, so no rounding is tolerated.
void expectParticle(const ProxyParticle &got, const ProxyParticle &want) {
    EXPECT_EQ(got.id, want.id);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(got.position[k], want.position[k]);
        EXPECT_EQ(got.velocity[k], want.velocity[k]);
    }
}

TEST(ParticleProxy, RecordLayoutFollowsTheVersion) {
    struct Case {
        float version;
        std::size_t recordSize;
    };
    // A record is an id and six floats: 4 + 24 = 28 bytes below version 3, 8 + 24 = 32 from
    // version 3 on. 2.99 and 3.0 pin both sides of the switch.
    for (const Case c : {Case{2.0f, 28}, Case{2.5f, 28}, Case{2.99f, 28}, Case{3.0f, 32}, Case{4.5f, 32}}) {
        SCOPED_TRACE(c.version);
        TempFolder folder;
        auto particles = proxyFixtureParticles(4);
        if (c.version >= 3.0f)
            particles[2].id = (std::int64_t{3} << 40) | 17;  // needs all eight bytes
        const auto bytes = proxyFixtureFile(c.version, 4, particles);
        // Eight header bytes come before the records, so four of them make 120 bytes in the short
        // layout and 136 in the long one.
        ASSERT_EQ(bytes.size(), 8 + 4 * c.recordSize);
        EXPECT_EQ(particleProxyRecordSize(c.version), c.recordSize);
        auto frame = readFile(writeFile(folder, bytes), 100);
        ASSERT_TRUE(frame);
        EXPECT_EQ(frame->version, c.version);
        EXPECT_EQ(frame->count, 4);
        ASSERT_EQ(frame->keptCount(), 4);
        for (int i = 0; i < 4; ++i)
            expectParticle(frame->particles[static_cast<std::size_t>(i)], particles[static_cast<std::size_t>(i)]);
    }
}

TEST(ParticleProxy, ShortIdIsSignExtended) {
    TempFolder folder;
    auto particles = proxyFixtureParticles(1);
    // All four id bytes are 0xFF. Widened with its sign this is -1; widened with zeros it would be
    // 4294967295.
    particles[0].id = static_cast<std::int32_t>(0xFFFFFFFFu);
    auto frame = readFile(writeFile(folder, proxyFixtureFile(2.5f, 1, particles)), 100);
    ASSERT_TRUE(frame);
    ASSERT_EQ(frame->keptCount(), 1);
    EXPECT_EQ(frame->particles[0].id, -1);
}

TEST(ParticleProxy, HeadersThatHoldNoParticlesReadEmpty) {
    struct Case {
        const char *label;
        float version;
        std::int32_t count;
    };
    // Three full records follow the header in each case, so an empty result has to come from the
    // version or count and not from lack of data. The header's count is still reported unchanged,
    // even when it is -5.
    const Case cases[] = {
        {"version 1.0", 1.0f, 3},
        {"version 1.99", 1.99f, 3},
        {"version not a number", std::numeric_limits<float>::quiet_NaN(), 3},
        {"count 0", 3.0f, 0},
        {"negative count", 3.0f, -5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        TempFolder folder;
        auto frame = readFile(writeFile(folder, proxyFixtureFile(c.version, c.count, proxyFixtureParticles(3))), 100);
        ASSERT_TRUE(frame);
        EXPECT_EQ(frame->count, c.count);
        EXPECT_EQ(frame->keptCount(), 0);
    }
}

TEST(ParticleProxy, LevelOfDetailKeepsRecordsSpreadOverTheFrame) {
    struct Case {
        std::int32_t lod;
        int count;
        std::vector<int> kept;
    };
    // The number kept is count * lod / 100 rounded down: 25 of 10 gives 2.5 and keeps two, 33 of 3
    // gives 0.99 and keeps none, 34 of 3 gives 1.02 and keeps one. The index lists pin which
    // records survive, in file order.
    const Case cases[] = {
        {100, 10, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {50, 10, {0, 2, 4, 6, 8}},
        {25, 10, {2, 6}},
        {0, 10, {}},
        {33, 3, {}},
        {34, 3, {0}},
    };
    // Both record sizes are run because skipping records depends on the stride, 28 or 32 bytes.
    for (const float version : {2.5f, 3.0f}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(::testing::Message() << "version " << version << ", lod " << c.lod << " of " << c.count);
            TempFolder folder;
            const auto particles = proxyFixtureParticles(c.count);
            auto frame = readFile(writeFile(folder, proxyFixtureFile(version, c.count, particles)), c.lod);
            ASSERT_TRUE(frame);
            ASSERT_EQ(frame->keptCount(), static_cast<std::int32_t>(c.kept.size()));
            for (std::size_t i = 0; i < c.kept.size(); ++i)
                expectParticle(frame->particles[i], particles[static_cast<std::size_t>(c.kept[i])]);
        }
    }
}

TEST(ParticleProxy, LargeFramesReadAcrossWindows) {
    // More records than one read window holds, thinned and whole.
    TempFolder folder;
    const int n = 100002;
    const auto particles = proxyFixtureParticles(n);
    const std::string path = writeFile(folder, proxyFixtureFile(3.0f, n, particles));
    auto whole = readFile(path, 100);
    ASSERT_TRUE(whole);
    ASSERT_EQ(whole->keptCount(), n);
    expectParticle(whole->particles[40000], particles[40000]);
    expectParticle(whole->particles[n - 1], particles[n - 1]);
    auto half = readFile(path, 50);
    ASSERT_TRUE(half);
    ASSERT_EQ(half->keptCount(), n / 2);
    // At half detail, kept particle i is record 2 * i, so 20000 maps to 40000. The last one,
    // 50000, maps to record 100000, which is n - 2.
    expectParticle(half->particles[20000], particles[40000]);
    expectParticle(half->particles[static_cast<std::size_t>(n / 2 - 1)], particles[static_cast<std::size_t>(n - 2)]);
}

TEST(ParticleProxy, ShortFileKeepsWhatIsThere) {
    TempFolder folder;
    const auto particles = proxyFixtureParticles(3);
    auto bytes = proxyFixtureFile(3.0f, 5, particles);
    // Of the last 32 bytes 12 remain: the eight-byte id and one float. The header claims five
    // records, yet three are kept, the cut one included, with its missing floats read as zero.
    bytes.resize(bytes.size() - 32 + 12);  // the last record stops after its first position float
    auto frame = readFile(writeFile(folder, bytes), 100);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->count, 5);
    ASSERT_EQ(frame->keptCount(), 3);
    expectParticle(frame->particles[1], particles[1]);
    EXPECT_EQ(frame->particles[2].id, particles[2].id);
    EXPECT_EQ(frame->particles[2].position[0], particles[2].position[0]);
    EXPECT_EQ(frame->particles[2].position[1], 0.0f);
    EXPECT_EQ(frame->particles[2].velocity[2], 0.0f);
}

// At 32 bytes a record, this count would stand for about 64 GiB. The result has to follow the
// bytes present, while the count is still reported as the header gives it.
TEST(ParticleProxy, HugeCountInATinyFileTakesNoMemoryForIt) {
    TempFolder folder;
    const auto particles = proxyFixtureParticles(2);
    auto frame =
        readFile(writeFile(folder, proxyFixtureFile(3.0f, std::numeric_limits<std::int32_t>::max(), particles)), 100);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->count, std::numeric_limits<std::int32_t>::max());
    ASSERT_EQ(frame->keptCount(), 2);
    expectParticle(frame->particles[1], particles[1]);
}

TEST(ParticleProxy, FindByIdReturnsTheFirstMatch) {
    TempFolder folder;
    auto particles = proxyFixtureParticles(4);
    // Records 1 and 3 now share an id. The lookup has to return the address of the earlier one
    // inside the frame's own vector, so the pointer depends on that vector staying in place.
    particles[3].id = particles[1].id;
    auto frame = readFile(writeFile(folder, proxyFixtureFile(3.0f, 4, particles)), 100);
    ASSERT_TRUE(frame);
    EXPECT_EQ(findProxyParticleById(*frame, particles[1].id), &frame->particles[1]);
    EXPECT_EQ(findProxyParticleById(*frame, particles[2].id), &frame->particles[2]);
    EXPECT_EQ(findProxyParticleById(*frame, 123456789), nullptr);
}

TEST(ParticleProxy, FilesThatCannotBeReadGiveTheReason) {
    TempFolder folder;
    const std::string path = writeFile(folder, proxyFixtureFile(3.0f, 2, proxyFixtureParticles(2)));
    struct Case {
        const char *label;
        std::string path;
        core::ReadStatus status;
    };
    // The readable file is a control: a successful result also has a fault to query, and its
    // status is Ok.
    const Case cases[] = {
        {"missing", folder.file("missing.pxy"), core::ReadStatus::DidNotOpen},
        {"in a missing folder", folder.file("no/such/folder/in.pxy"), core::ReadStatus::DidNotOpen},
        {"a folder", folder.path().string(), core::ReadStatus::NotRegularFile},
        {"readable", path, core::ReadStatus::Ok},
    };
    for (const Case &c : cases) {
        const auto frame = readParticleProxy(c.path, 100);
        EXPECT_EQ(frame.ok(), c.status == core::ReadStatus::Ok) << c.label;
        EXPECT_EQ(frame.fault().status, c.status) << c.label;
        if (frame) {
            EXPECT_EQ(frame->keptCount(), 2) << c.label;
        }
    }
}

TEST(ParticleProxyRead, ReadingIntoASpareFrameGivesWhatAFreshReadGives) {
    struct Case {
        const char *name;
        float version;
        int records;
        std::size_t cutBytes;  // taken off the end of the file
        std::int32_t lod;
        std::size_t spareRecords;
        std::size_t spareRoom;  // capacity beyond the records
    };
    // The cuts end inside a float. Taking 13 bytes from a 32-byte record leaves 19: the id, two
    // floats and three stray bytes. Taking 5 from a 28-byte record leaves 23: the id, four floats
    // and three stray bytes.
    const Case cases[] = {
        {"no spare", 3.0f, 50, 0, 100, 0, 0},
        {"spare of the same size", 3.0f, 50, 0, 100, 50, 0},
        {"larger spare", 3.0f, 50, 0, 100, 80, 0},
        {"smaller spare with room", 3.0f, 50, 0, 100, 20, 40},
        {"smaller spare without room", 3.0f, 50, 0, 100, 20, 0},
        {"four-byte ids into a spare", 2.5f, 50, 0, 100, 50, 0},
        {"thinned into a spare", 3.0f, 50, 0, 50, 50, 0},
        {"cut record into a spare", 3.0f, 50, 13, 100, 50, 0},
        {"cut four-byte record into a smaller spare", 2.5f, 50, 5, 100, 30, 30},
    };
    TempFolder tmp;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<unsigned char> bytes = proxyFixtureFile(c.version, c.records, proxyFixtureParticles(c.records));
        bytes.resize(bytes.size() - c.cutBytes);
        const std::string path = writeFile(tmp, bytes, "spare.pxy");

        ParticleProxyFrame spare;
        // Reserving first lets the assignment fill the block without moving it, so the address
        // taken below stays the one handed over.
        spare.particles.reserve(c.spareRecords + c.spareRoom);
        // The filler is nonzero everywhere, so an old value left behind in a cut record shows up
        // as a difference from the fresh read.
        spare.particles.assign(c.spareRecords, ProxyParticle{-9, {-1, -2, -3}, {-4, -5, -6}});
        const ProxyParticle *spareMemory = spare.particles.data();
        const auto fresh = readParticleProxy(path, c.lod);
        const auto reused = readParticleProxyReusing(path, c.lod, std::move(spare));
        ASSERT_TRUE(fresh);
        ASSERT_TRUE(reused);
        EXPECT_EQ(reused->count, fresh->count);
        // The sizes must agree before the loop, which indexes both vectors by the fresh one's
        // length.
        ASSERT_EQ(reused->particles.size(), fresh->particles.size());
        for (std::size_t i = 0; i < fresh->particles.size(); ++i) {
            const ProxyParticle &a = reused->particles[i], &b = fresh->particles[i];
            ASSERT_EQ(a.id, b.id) << "particle " << i;
            for (int k = 0; k < 3; ++k) {
                ASSERT_EQ(a.position[k], b.position[k]) << "particle " << i;
                ASSERT_EQ(a.velocity[k], b.velocity[k]) << "particle " << i;
            }
        }
        // Reuse is demanded when the spare's room covers the result: 20 + 40 places hold 50
        // particles, 20 + 0 do not. In the latter case the address is left open.
        if (c.spareRecords + c.spareRoom >= fresh->particles.size()) {
            EXPECT_EQ(reused->particles.data(), spareMemory) << "the spare's memory is read into";
        }
    }
}

}  // namespace
}  // namespace kestrano::sequence
