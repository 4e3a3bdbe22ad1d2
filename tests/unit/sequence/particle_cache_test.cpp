/*
 * Tests the reading of particle frames stored as compressed, named channels. A CacheFixture is
 * turned into bytes by cacheFixtureFile, stored by writeFile and read by readParticleCache at a
 * level of detail. Below full detail a particle's id, not its place in the file, decides whether
 * it stays, so the "id" channel governs the others and all must thin alike. The failure tests
 * damage a valid fixture, before or after it becomes bytes, and require the status, the field and,
 * where it is fixed, the byte offset of the fault.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "sequence/particle_cache.h"
#include "tests/support/particle_cache_fixture.h"
#include "tests/support/temp_folder.h"

namespace kestrano::sequence {
namespace {

using testing::cacheElements;
using testing::CacheFixture;
using testing::cacheFixtureFile;
using testing::compressCacheBlock;
using testing::sequentialIds;
using testing::standardCacheFixture;
using testing::TempFolder;

// The file name is fixed, so a second frame written to the same folder takes the place of the
// first.
std::string writeFile(const TempFolder &folder, const std::vector<unsigned char> &bytes) {
    return folder.write("frame.vpc", std::string_view(reinterpret_cast<const char *>(bytes.data()), bytes.size()));
}

// The check on ok() does not stop the test, so a caller must still assert the result before using
// the frame. Callers that expect a fault pass false and examine it themselves.
core::ReadResult<ParticleCacheFrame> readFixture(const TempFolder &folder, const CacheFixture &fixture,
                                                 std::int32_t lod, bool expectSuccess = true) {
    auto frame = readParticleCache(writeFile(folder, cacheFixtureFile(fixture)), lod);
    EXPECT_EQ(frame.ok(), expectSuccess) << frame.fault().describe();
    return frame;
}

// The ids the "id" channel holds, in kept order.
std::vector<std::int32_t> keptIds(const ParticleCacheFrame &frame) {
    std::vector<std::int32_t> ids;
    // Without such a channel the search gives null and the list stays empty.
    if (const CacheChannel *id = findCacheChannel(frame, "id"))
        for (std::size_t j = 0; j < id->elementCount; ++j)
            ids.push_back(id->integer(j));
    return ids;
}

// Every channel of a standard fixture still describes the particle whose id it holds.
void expectChannelsAgree(const ParticleCacheFrame &frame) {
    // Both vectors are derived from the id: particle 7 has position (7, 7.1, 7.2) and the negative
    // of that as velocity. A channel thinned by another choice or in another order would pair an
    // id with a different particle's values. A failed ASSERT here leaves only this helper, and the
    // calling test goes on.
    const CacheChannel *position = findCacheChannel(frame, "position");
    const CacheChannel *velocity = findCacheChannel(frame, "velocity");
    ASSERT_TRUE(position && velocity);
    const auto ids = keptIds(frame);
    ASSERT_EQ(position->elementCount, ids.size());
    ASSERT_EQ(velocity->elementCount, ids.size());
    for (std::size_t j = 0; j < ids.size(); ++j) {
        const float id = static_cast<float>(ids[j]);
        EXPECT_EQ(position->vector(j), (std::array<float, 3>{id, id + 0.1f, id + 0.2f})) << j;
        EXPECT_EQ(velocity->vector(j), (std::array<float, 3>{-id, -id - 0.1f, -id - 0.2f})) << j;
    }
}

// An element takes 12 bytes for three floats and 4 for an id, so 1000 particles give 12000 and
// 4000 bytes. Beside its data, each channel carries three values of element size and two of
// component size.
TEST(ParticleCache, ReadsHeaderTableAndEveryChannel) {
    TempFolder folder;
    auto frame = readFixture(folder, standardCacheFixture(sequentialIds(1000)), 100);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->identifier, kParticleCacheMagic);
    EXPECT_EQ(frame->version, 3u);
    EXPECT_EQ(frame->count, 1000u);
    EXPECT_EQ(frame->channelCount, 3u);
    EXPECT_EQ(frame->firstTriple[0], 0.5f);
    EXPECT_EQ(frame->secondTriple[2], 5.5f);
    EXPECT_EQ(frame->keptCount, 1000);
    ASSERT_EQ(frame->channels.size(), 3u);
    const std::uint64_t dataSizes[] = {12000, 12000, 4000};
    const char *names[] = {"position", "velocity", "id"};
    for (std::size_t i = 0; i < 3; ++i) {
        const CacheChannel &c = frame->channels[i];
        EXPECT_EQ(c.name, names[i]);
        EXPECT_EQ(c.dataSize, dataSizes[i]);
        EXPECT_EQ(c.elementCount, 1000u);
        EXPECT_EQ(c.elementValues.size(), 3u * c.elementSize);
        EXPECT_EQ(c.componentValues.size(), 2u * 4u);
    }
    EXPECT_EQ(keptIds(*frame), sequentialIds(1000));
    expectChannelsAgree(*frame);
    // Index 1000 is one past the end: element() answers with null and vector() with zeros.
    EXPECT_EQ(frame->channels[2].element(1000), nullptr);
    EXPECT_EQ(frame->channels[0].vector(1000), (std::array<float, 3>{}));
}

// A vector has three floats whatever the element type: doubles are narrowed, a two-float element
// gets 0 as its third value and a four-float element loses its fourth. The chosen doubles are
// exact in float, so plain equality holds. The component values follow the component type, hence 2
// * 8 bytes for doubles.
TEST(ParticleCache, WideElementTypesReadThroughTheFile) {
    TempFolder folder;
    CacheFixture f;
    f.count = 2;
    f.channels.push_back(testing::cacheChannel(
        "double3", 2, cacheElements<double>(std::vector<double>{1.5, 2.5, 3.5, -1.0, -2.0, -3.0})));
    f.channels.push_back(testing::cacheChannel("float2", 3, cacheElements<float>(std::vector<float>{4, 5, 6, 7})));
    f.channels.push_back(
        testing::cacheChannel("float4", 11, cacheElements<float>(std::vector<float>{1, 2, 3, 4, 5, 6, 7, 8})));
    f.channels.push_back(testing::cacheChannel("age", 10, cacheElements<double>(std::vector<double>{0.25, 8.5})));
    auto frame = readFixture(folder, f, 100);
    ASSERT_TRUE(frame);
    ASSERT_EQ(frame->channels.size(), 4u);
    EXPECT_EQ(frame->channels[0].vector(0), (std::array<float, 3>{1.5f, 2.5f, 3.5f}));
    EXPECT_EQ(frame->channels[0].vector(1), (std::array<float, 3>{-1.0f, -2.0f, -3.0f}));
    EXPECT_EQ(frame->channels[1].vector(1), (std::array<float, 3>{6.0f, 7.0f, 0.0f}));
    EXPECT_EQ(frame->channels[2].vector(1), (std::array<float, 3>{5.0f, 6.0f, 7.0f}));
    EXPECT_EQ(frame->channels[3].number(1), 8.5f);
    EXPECT_EQ(frame->channels[3].componentValues.size(), 2u * 8u);
}

TEST(ParticleCache, LevelOfDetailThinsByIdentifier) {
    // Ids out of file order, with the "id" channel between the others, so that
    // keeping by place or by the wrong channel would show.
    std::vector<std::int32_t> ids = sequentialIds(40, 100);
    // Libraries may shuffle differently even with this fixed seed. That does no harm, as the
    // expected list is made from the shuffled ids.
    std::shuffle(ids.begin(), ids.end(), std::mt19937(7));
    struct Case {
        std::int32_t lod;
        int multiple;  // kept ids are the multiples of this; 0: none
    };
    // An id stays at 50 percent when it divides by 2 and at 25 percent when it divides by 4: 104
    // stays in both, 102 only at 50. Values above 100 act as full detail, those below 0 as none.
    for (const Case c : {Case{100, 1}, Case{150, 1}, Case{50, 2}, Case{25, 4}, Case{0, 0}, Case{-10, 0}}) {
        SCOPED_TRACE(c.lod);
        TempFolder folder;
        CacheFixture f = standardCacheFixture(ids);
        std::swap(f.channels[1], f.channels[2]);
        auto frame = readFixture(folder, f, c.lod);
        ASSERT_TRUE(frame);
        std::vector<std::int32_t> want;
        // The expected order is that of the file, not ascending ids. Testing multiple first also
        // keeps the rows with 0 from dividing by zero.
        for (std::int32_t id : ids)
            if (c.multiple && id % c.multiple == 0)
                want.push_back(id);
        EXPECT_EQ(keptIds(*frame), want);
        EXPECT_EQ(frame->keptCount, static_cast<std::int32_t>(want.size()));
        expectChannelsAgree(*frame);
    }
}

// Thinning goes by each particle's id, so without ids it can choose none: even 99 percent keeps 0,
// and the read still succeeds. Full detail needs no ids and keeps all 10.
TEST(ParticleCache, WithoutIdChannelOnlyFullDetailKeepsParticles) {
    CacheFixture f = standardCacheFixture(sequentialIds(10));
    // Drops the "id" channel, which the standard fixture has last.
    f.channels.pop_back();
    for (const std::int32_t lod : {99, 50, 1}) {
        SCOPED_TRACE(lod);
        TempFolder folder;
        auto frame = readFixture(folder, f, lod);
        ASSERT_TRUE(frame);
        EXPECT_EQ(frame->keptCount, 0);
        ASSERT_EQ(frame->channels.size(), 2u);  // the table is there, the data not
        EXPECT_EQ(frame->channels[0].elementCount, 0u);
        EXPECT_EQ(frame->channels[0].data, nullptr);
    }
    TempFolder folder;
    auto frame = readFixture(folder, f, 100);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->keptCount, 10);
    EXPECT_EQ(frame->channels[1].elementCount, 10u);
}

// Zero particles make a valid frame both with three channels and with none.
TEST(ParticleCache, EmptyFramesReadSuccessfully) {
    TempFolder folder;
    auto noParticles = readFixture(folder, standardCacheFixture({}), 100);
    ASSERT_TRUE(noParticles);
    EXPECT_EQ(noParticles->keptCount, 0);
    EXPECT_EQ(noParticles->channels.size(), 3u);

    CacheFixture noChannels;
    noChannels.count = 0;
    auto frame = readFixture(folder, noChannels, 100);
    ASSERT_TRUE(frame);
    EXPECT_TRUE(frame->channels.empty());
    EXPECT_EQ(frame->keptCount, 0);

    // Particles live only in channels: a count that none holds is backed by
    // nothing and never becomes particles, however large it claims to be.
    for (const std::uint32_t count : {5u, 20000000u, 2147483647u}) {
        noChannels.count = count;
        const auto claimed = readFixture(folder, noChannels, 100, false);
        EXPECT_EQ(claimed.fault().status, core::ReadStatus::ImpossibleCount) << count;
        EXPECT_EQ(claimed.fault().offset, 8u) << count;
    }
}

// The noise takes 150000 * 12 = 1.8 million bytes before compression. At 50 percent slot j holds
// particle 2j, because the ids are sequential: slot 40000 is compared with the noise from index
// 240000 on.
TEST(ParticleCache, BlocksLargerThanOneInputChunk) {
    // Random floats barely compress, so the block spans several 1 MiB chunks.
    const int n = 150000;
    std::mt19937 random(3);
    std::uniform_real_distribution<float> any(-1000.0f, 1000.0f);
    std::vector<float> noise(static_cast<std::size_t>(n) * 3);
    for (float &v : noise)
        v = any(random);
    CacheFixture f;
    f.count = n;
    f.channels.push_back(testing::cacheChannel("noise", 1, cacheElements<float>(noise)));
    f.channels.push_back(testing::cacheChannel("id", 7, cacheElements<std::int32_t>(sequentialIds(n))));
    // Guards the premise of the test: if the block fitted into one chunk, the reads below would
    // say nothing about crossing into the next.
    ASSERT_GT(compressCacheBlock(f.channels[0].elements).size(), std::size_t{1} << 20);

    TempFolder folder;
    for (const std::int32_t lod : {100, 50}) {
        SCOPED_TRACE(lod);
        auto frame = readFixture(folder, f, lod);
        ASSERT_TRUE(frame);
        const std::size_t step = lod == 100 ? 1 : 2;
        ASSERT_EQ(frame->channels[0].elementCount, static_cast<std::size_t>(n) / step);
        for (const std::size_t j : {std::size_t{0}, std::size_t{40000}, frame->channels[0].elementCount - 1})
            EXPECT_EQ(frame->channels[0].vector(j),
                      (std::array<float, 3>{noise[j * step * 3], noise[j * step * 3 + 1], noise[j * step * 3 + 2]}));
    }

    // One damaged byte deep in the second chunk fails the read.
    CacheFixture damaged = f;
    auto block = compressCacheBlock(f.channels[0].elements);
    // XOR with a nonzero value is sure to change the byte, here the one at 1049576. Setting the
    // block then stores these bytes in place of the compressed elements.
    block[(std::size_t{1} << 20) + 1000] ^= 0x5A;
    damaged.channels[0].block = block;
    const auto read = readFixture(folder, damaged, 100, false);
    EXPECT_EQ(read.fault().status, core::ReadStatus::DamagedBlock);
    EXPECT_EQ(read.fault().field, "channel data");
}

using core::ReadStatus;

// Each row damages a valid three-channel frame in one way, and names the
// reason the read must give: status, field and (when not kAnyOffset) offset.
constexpr std::uint64_t kAnyOffset = ~std::uint64_t{0};
struct Fault {
    const char *label;
    // Runs on the fixture before it is turned into bytes, to set a wrong field or replace a block.
    std::function<void(CacheFixture &)> damage;
    // Runs on the finished bytes, to cut the file. Rows that do not need it leave it empty, so it
    // has to be tested before the call.
    std::function<void(std::vector<unsigned char> &)> damageBytes;
    ReadStatus status;
    const char *field;
    // Rows for damaged blocks leave this out and so check only status and field.
    std::uint64_t offset = kAnyOffset;
};

// Byte offsets in the standard fixture: the table starts at 40; entries of
// "position" and "velocity" take 77 bytes, the "id" entry 47.
constexpr std::uint64_t kVelocityEntry = 40 + 77;
// In an entry the element type follows the four-byte name length, the name and one more byte: 4 +
// 8 + 1 = 13 for "velocity", 4 + 2 + 1 = 7 for "id". The compressed size begins 12 bytes after the
// start of the type, and the element values 20 bytes after it.
constexpr std::uint64_t kIdEntry = kVelocityEntry + 77;

// Each row is read at 100 and at 50 percent and must give the same reason, so a fault may not
// depend on whether particles are thinned.
TEST(ParticleCache, DamagedFramesFailWithTheirReason) {
    // Compresses a channel's valid elements so that a row can spoil the stream itself. The row
    // lambdas hold this one by reference, which works because both live until the test ends.
    const auto blockOf = [](const CacheFixture &f, std::size_t i) {
        return compressCacheBlock(f.channels[i].elements);
    };
    // The particle count is judged by what the blocks could hold. 200000000 positions would need
    // 2.4 billion bytes, while deflate expands at most about 1032 to 1, and an empty block yields
    // nothing; both are reported against the count, not the block. The compressed size near the
    // top of the 64-bit range must be caught even though adding it to other sizes would wrap round
    // to a small sum.
    const Fault faults[] = {
        {"wrong identifier",
         [](CacheFixture &f) { f.identifier = 0x00FABADA; },
         {},
         ReadStatus::WrongIdentifier,
         "identifier",
         0},
        {"version 2", [](CacheFixture &f) { f.version = 2; }, {}, ReadStatus::OldVersion, "version", 4},
        {"element type 0",
         [](CacheFixture &f) { f.channels[1].type = 0; },
         {},
         ReadStatus::Unsupported,
         "element type",
         kVelocityEntry + 13},
        {"element type 12",
         [](CacheFixture &f) { f.channels[2].type = 12; },
         {},
         ReadStatus::Unsupported,
         "element type",
         kIdEntry + 7},
        {"channel count the file cannot hold",
         [](CacheFixture &f) { f.channelCount = 0x7FFFFFFF; },
         {},
         ReadStatus::ImpossibleCount,
         "channel count",
         12},
        {"one channel more than the table has",
         [](CacheFixture &f) { f.channelCount = 4; },
         {},
         ReadStatus::CutShort,
         "channel name"},
        {"name length past the end",
         [](CacheFixture &f) { f.channels[0].nameLength = 0xFFFFFFF0u; },
         {},
         ReadStatus::CutShort,
         "channel name",
         44},
        {"compressed size past the end",
         [](CacheFixture &f) { f.channels[2].compressedSize = 1u << 30; },
         {},
         ReadStatus::CutShort,
         "compressed size",
         kIdEntry + 19},
        {"compressed size wrapping the sum",
         [](CacheFixture &f) { f.channels[1].compressedSize = ~std::uint64_t{0} - 10; },
         {},
         ReadStatus::CutShort,
         "compressed size",
         kVelocityEntry + 25},
        {"particle count above the int range",
         [](CacheFixture &f) { f.count = 0x80000000u; },
         {},
         ReadStatus::ImpossibleCount,
         "particle count",
         8},
        {"particle count no block can inflate to",
         [](CacheFixture &f) { f.count = 200000000; },
         {},
         ReadStatus::ImpossibleCount,
         "particle count",
         8},
        {"particle count and no channel",
         [](CacheFixture &f) { f.channels.clear(); },
         {},
         ReadStatus::ImpossibleCount,
         "particle count",
         8},
        {"stream ends before its compressed size",
         [&](CacheFixture &f) {
             auto b = blockOf(f, 0);
             // The stream itself is whole, but the block takes in 16 bytes more than it uses.
             // Bytes left over after the end count as damage.
             b.insert(b.end(), 16, 0x00);
             f.channels[0].block = b;
         },
         {},
         ReadStatus::DamagedBlock,
         "channel data"},
        {"compressed size ends before the stream",
         [&](CacheFixture &f) {
             auto b = blockOf(f, 1);
             // A zlib stream ends in a four-byte checksum. Dropping three bytes still lets all the
             // data inflate, so the reader has to insist on reaching the end of the stream to
             // notice.
             b.resize(b.size() - 3);
             f.channels[1].block = b;
         },
         {},
         ReadStatus::DamagedBlock,
         "channel data"},
        {"damaged stream",
         [&](CacheFixture &f) {
             auto b = blockOf(f, 2);
             // Starts at 2 to leave the two-byte zlib header whole, so the fault has to be found
             // in the compressed data.
             for (std::size_t i = 2; i < b.size(); i += 7)
                 b[i] ^= 0xFF;
             f.channels[2].block = b;
         },
         {},
         ReadStatus::DamagedBlock,
         "channel data"},
        {"stream inflates to fewer bytes",
         [&](CacheFixture &f) {
             auto e = f.channels[2].elements;
             // One four-byte id fewer, 499 for 500 particles, in a stream that is valid in itself.
             // Only the inflated size gives it away.
             e.resize(e.size() - 4);
             f.channels[2].block = compressCacheBlock(e);
         },
         {},
         ReadStatus::DamagedBlock,
         "channel data"},
        {"stream inflates to more bytes",
         [&](CacheFixture &f) {
             auto e = f.channels[0].elements;
             // One 12-byte vector more than the count allows; the surplus is a fault and is not
             // silently dropped.
             e.insert(e.end(), 12, 0x01);
             f.channels[0].block = compressCacheBlock(e);
         },
         {},
         ReadStatus::DamagedBlock,
         "channel data"},
        {"empty block",
         [](CacheFixture &f) { f.channels[0].block = std::vector<unsigned char>{}; },
         {},
         ReadStatus::ImpossibleCount,
         "particle count",
         8},
        {"not a zlib stream",
         [](CacheFixture &f) { f.channels[1].block = std::vector<unsigned char>(64, 0x42); },
         {},
         ReadStatus::DamagedBlock,
         "channel data"},
        {"header cut short", [](CacheFixture &) {}, [](std::vector<unsigned char> &b) { b.resize(30); },
         ReadStatus::CutShort, "header", 0},
        {"table cut short", [](CacheFixture &) {}, [](std::vector<unsigned char> &b) { b.resize(40 + 20); },
         ReadStatus::ImpossibleCount, "channel count", 12},
        {"second entry cut short", [](CacheFixture &) {},
         [](std::vector<unsigned char> &b) { b.resize(kVelocityEntry + 40); }, ReadStatus::CutShort, "element values",
         kVelocityEntry + 33},
        {"last block cut short", [](CacheFixture &) {}, [](std::vector<unsigned char> &b) { b.resize(b.size() - 1); },
         ReadStatus::CutShort, "compressed size", kIdEntry + 19},
    };
    for (const std::int32_t lod : {100, 50}) {
        for (const Fault &fault : faults) {
            SCOPED_TRACE(::testing::Message() << fault.label << ", lod " << lod);
            TempFolder folder;
            // Built anew for each row, because the damage changes it.
            CacheFixture f = standardCacheFixture(sequentialIds(500));
            fault.damage(f);
            auto bytes = cacheFixtureFile(f);
            if (fault.damageBytes)
                fault.damageBytes(bytes);
            const auto frame = readParticleCache(writeFile(folder, bytes), lod);
            ASSERT_FALSE(frame);
            EXPECT_EQ(frame.fault().status, fault.status) << frame.fault().describe();
            EXPECT_EQ(frame.fault().field, fault.field) << frame.fault().describe();
            if (fault.offset != kAnyOffset) {
                EXPECT_EQ(frame.fault().offset, fault.offset) << frame.fault().describe();
            }
        }
    }
}

// The first channel of a name wins: here the integer ids at index 2, ahead of the float channel
// added last under the same name. An unknown name gives null, which keptIds relies on.
TEST(ParticleCache, FindChannel) {
    TempFolder folder;
    EXPECT_EQ(readParticleCache(folder.file("missing.vpc"), 100).fault().status, ReadStatus::DidNotOpen);
    EXPECT_EQ(readParticleCache(folder.path().string(), 100).fault().status, ReadStatus::NotRegularFile);
    CacheFixture f = standardCacheFixture(sequentialIds(4));
    f.channels.push_back(testing::cacheChannel("id", 9, cacheElements<float>(std::vector<float>{1, 2, 3, 4})));
    auto frame = readFixture(folder, f, 100);
    ASSERT_TRUE(frame);
    EXPECT_EQ(findCacheChannel(*frame, "id"), &frame->channels[2]);  // the first of that name
    EXPECT_EQ(findCacheChannel(*frame, "curvature"), nullptr);
    EXPECT_EQ(frame->channels[0].elementCount, 4u);
}

}  // namespace
}  // namespace kestrano::sequence
