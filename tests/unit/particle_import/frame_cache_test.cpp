/*
 * Checks how a frame cache decides what to read, what to keep and what to drop. A typical test
 * hands the cache a loader that records the frames it is asked for, initialises it with a sequence
 * descriptor and a mode, fetches file frames, and compares the recorded reads and the slots with
 * what that mode should hold. Order matters: the all-frames mode reads during initialise and the
 * other modes on fetch, so budgets and callbacks are set before initialise. The last two tests
 * read real files from a temporary folder, covering file names and the reuse of a dropped frame's
 * memory.
 */
#include "particle_import/frame_cache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "frame_files.h"
#include "sequence/sequence_path.h"
#include "tests/support/temp_folder.h"

namespace kestrano::particle_import {
namespace {

/// A loader over frames that "exist", recording every frame asked for.
struct FakeFrames {
    std::set<std::int32_t> existing;
    // Frame numbers in call order, repeats and failed reads included, so tests can compare the
    // exact sequence of reads.
    std::vector<std::int32_t> asked;
    // The returned function keeps a pointer to this object, so the object must stay in place and
    // outlive the cache that holds the loader. Call it on the final variable, not on a temporary.
    FrameLoader loader() {
        return [this](const sequence::SequenceDescriptor &, std::int32_t f) -> LoadedFrame {
            asked.push_back(f);
            if (!existing.count(f))
                return core::ReadFault{core::ReadStatus::DidNotOpen, 0, {}};
            // The frame carries no particles; tests tell frames apart by the file frame number the
            // cache attaches to them.
            return std::make_unique<sequence::FrameHandle>(0, sequence::ParticleBinFrame{});
        };
    }
    // Both ends are included: range(0, 20) makes 21 frames exist.
    static FakeFrames range(int first, int last) {
        FakeFrames frames;
        for (int f = first; f <= last; ++f)
            frames.existing.insert(f);
        return frames;
    }
};

// Consecutive frame numbers with both ends included, the form in which whole windows are compared:
// run(0, 10) has eleven entries, as many as a window with Core 5.
std::vector<std::int32_t> run(int first, int last) {
    std::vector<std::int32_t> out;
    for (int f = first; f <= last; ++f)
        out.push_back(f);
    return out;
}

sequence::SequenceDescriptor sequenceWith(std::int32_t start, std::int32_t end, std::int32_t offset,
                                          std::int32_t core) {
    sequence::SequenceDescriptor d;
    d.StartFrame = start;
    d.EndFrame = end;
    d.Offset = offset;
    d.Core = core;
    return d;
}

// Two fetches of frame 3 cost one read, because the cache compares the request with the last one.
// Once that memory is forgotten, the same frame is read again although nothing else changed.
TEST(FrameCache, CurrentFrameLoadsOnlyWhenTheRequestChanges) {
    FakeFrames frames = FakeFrames::range(0, 20);
    FrameCache cache(frames.loader());
    const auto d = sequenceWith(0, 20, 0, 5);
    cache.initialise(d, kCacheCurrentFrame);
    EXPECT_EQ(cache.slotCount(), 1u);
    ASSERT_NE(cache.fetch(d, 3), nullptr);
    EXPECT_EQ(cache.fetch(d, 3)->fileFrame(), 3);
    EXPECT_EQ(frames.asked, std::vector<std::int32_t>{3});
    cache.forgetLastRequested();
    EXPECT_NE(cache.fetch(d, 3), nullptr);
    EXPECT_EQ(frames.asked, (std::vector<std::int32_t>{3, 3}));
    EXPECT_EQ(cache.fetch(d, -1), nullptr);
    EXPECT_EQ(cache.fetch(d, 30), nullptr);  // missing: empty slot
    // A request that found no file is still remembered as the last one.
    EXPECT_EQ(cache.lastRequested(), 30);
}

// Core 5 gives 2 * 5 + 1 = 11 slots. The window starts at the requested frame and runs forward
// instead of being centred on it, so fetching 0 reads 0 to 10.
TEST(FrameCache, CoreFramesReadAForwardWindowAndReloadOutsideIt) {
    FakeFrames frames = FakeFrames::range(0, 100);
    FrameCache cache(frames.loader());
    const auto d = sequenceWith(0, 100, 0, 5);
    cache.initialise(d, kCacheCoreFrames);
    EXPECT_EQ(cache.slotCount(), 11u);
    const CachedFrame *first = cache.fetch(d, 0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->fileFrame(), 0);
    EXPECT_EQ(frames.asked, run(0, 10));
    EXPECT_EQ(cache.windowFirst(), 0);
    EXPECT_EQ(cache.windowLast(), 10);

    // Emptied so that the checks below see just the reads caused by the fetches that follow.
    frames.asked.clear();
    ASSERT_NE(cache.fetch(d, 7), nullptr);
    EXPECT_EQ(cache.fetch(d, 7)->fileFrame(), 7);
    EXPECT_TRUE(frames.asked.empty());

    // Frame 11 is one past the window's last frame, so a new window of eleven frames starts there.
    ASSERT_NE(cache.fetch(d, 11), nullptr);
    EXPECT_EQ(frames.asked, run(11, 21));
    frames.asked.clear();
    // One step back reloads the whole window.
    ASSERT_NE(cache.fetch(d, 10), nullptr);
    // Frames 11 to 20 were held a moment ago and are read again all the same: a reload does not
    // carry over the overlap of the two windows.
    EXPECT_EQ(frames.asked, run(10, 20));
}

// The offset is subtracted from both ends of the range: 10 - 5 = 5 and 20 - 5 = 15. The loader has
// frames 0 to 100, so the null results for 4 and 16 come from the window's limits and not from a
// file that does not exist.
TEST(FrameCache, AllFramesHoldsTheOffsetRangeAndNeverLoadsOnFetch) {
    FakeFrames frames = FakeFrames::range(0, 100);
    FrameCache cache(frames.loader());
    const auto d = sequenceWith(10, 20, 5, 5);
    cache.initialise(d, kCacheAllFrames);
    EXPECT_EQ(frames.asked, run(5, 15));
    EXPECT_EQ(cache.windowFirst(), 5);
    EXPECT_EQ(cache.windowLast(), 15);
    frames.asked.clear();
    ASSERT_NE(cache.fetch(d, 7), nullptr);
    EXPECT_EQ(cache.fetch(d, 7)->fileFrame(), 7);
    EXPECT_EQ(cache.fetch(d, 16), nullptr);
    EXPECT_EQ(cache.fetch(d, 4), nullptr);
    EXPECT_TRUE(frames.asked.empty());
    EXPECT_FALSE(cache.rangeCapped());
}

// Three ways of letting go differ in what they leave behind. Release drops the frames and resets
// the window but keeps the slots, rebuild sets up slots for the new mode, and free removes the
// slots as well, after which a fetch answers null.
TEST(FrameCache, ReleaseAndRebuildDropEveryFrame) {
    FakeFrames frames = FakeFrames::range(0, 10);
    FrameCache cache(frames.loader());
    const auto d = sequenceWith(0, 10, 0, 2);
    cache.initialise(d, kCacheCoreFrames);
    // Used after the release only as an address to compare; the frame behind it is no longer the
    // cache's.
    const sequence::FrameHandle *held = cache.fetch(d, 1)->frame();
    EXPECT_TRUE(cache.holds(held));
    cache.release();
    EXPECT_FALSE(cache.holds(held));
    EXPECT_EQ(cache.windowFirst(), -1);
    EXPECT_EQ(cache.windowLast(), -1);
    EXPECT_EQ(cache.lastRequested(), -1);
    EXPECT_EQ(cache.slotCount(), 5u);

    // No new initialise is needed after a release: the five empty slots are filled by the next
    // fetch.
    held = cache.fetch(d, 1)->frame();
    cache.rebuild(d, kCacheCurrentFrame);
    EXPECT_FALSE(cache.holds(held));
    EXPECT_EQ(cache.slotCount(), 1u);
    cache.free();
    EXPECT_EQ(cache.slotCount(), 0u);
    EXPECT_EQ(cache.fetch(d, 1), nullptr);
}

// After a change of settings the first reads take the memory of the frames
// the cache held, in every mode; with every frame read, none is kept over.
TEST(FrameCache, RebuildLendsTheOldFramesMemoryToTheFirstReads) {
    struct Case {
        const char *label;
        std::int32_t before, after;
        std::size_t lentReads;  // reads up to the first fetch that were handed an old frame's memory
    };
    // With frames 0 to 2 and Core 1, both the core and the all-frames mode have three slots, the
    // current-frame mode one. The number of lent reads is the smaller of the old frames held and
    // the new reads made: three old frames and one read lend once, one old frame and three reads
    // also lend once.
    const Case cases[] = {
        {"current frame", kCacheCurrentFrame, kCacheCurrentFrame, 1},
        {"core frames to current frame", kCacheCoreFrames, kCacheCurrentFrame, 1},
        {"current frame to core frames", kCacheCurrentFrame, kCacheCoreFrames, 1},
        {"all frames to core frames", kCacheAllFrames, kCacheCoreFrames, 3},
        {"core frames to all frames", kCacheCoreFrames, kCacheAllFrames, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        // Addresses of the particle arrays given out so far. A spare frame whose array is in this
        // set came from the cache's earlier contents.
        std::set<const sequence::ParticleRecord *> handedOut;
        std::vector<bool> lent;
        // This loader form takes a third argument, the spare frame value whose memory may be taken
        // over.
        FrameCache cache(
            [&](const sequence::SequenceDescriptor &, std::int32_t, sequence::FrameValue &spare) -> LoadedFrame {
                sequence::ParticleBinFrame frame;
                // Null when the spare holds another kind of frame or nothing; the read then starts
                // from a new, empty frame.
                auto *old = std::get_if<sequence::ParticleBinFrame>(&spare);
                lent.push_back(old && handedOut.count(old->particles.data()) > 0);
                if (old)
                    frame = std::move(*old);
                // All frames have 100 records, so resizing a taken-over array neither grows nor
                // moves it, and its address stays recognisable in a later read.
                frame.particles.resize(100);
                handedOut.insert(frame.particles.data());
                return std::make_unique<sequence::FrameHandle>(0, std::move(frame));
            });
        const auto d = sequenceWith(0, 2, 0, 1);
        cache.initialise(d, c.before);
        // The current and core modes read on fetch, so without this fetch there would be no old
        // frames to lend.
        ASSERT_NE(cache.fetch(d, 1), nullptr);
        // Drops the record of the first fill, leaving the reads made by the rebuild and the fetch
        // after it.
        lent.clear();
        cache.rebuild(d, c.after);
        ASSERT_NE(cache.fetch(d, 1), nullptr);
        EXPECT_EQ(static_cast<std::size_t>(std::count(lent.begin(), lent.end(), true)), c.lentReads);
        ASSERT_FALSE(lent.empty());
        // The count alone would also pass if a later read got the memory; this pins it to the
        // first one.
        EXPECT_TRUE(lent.front());
    }
}

// Values a damaged scene or an odd range can hold: none may overflow, loop for
// long or allocate without bound.
TEST(FrameCache, ExtremeSettingsStayBounded) {
    struct Case {
        const char *label;
        std::int32_t mode, start, end, offset, core;
        // The file frame to fetch, followed by the expected slot count, whether the range was cut
        // to the cap, and whether the fetch finds a frame.
        std::int32_t fetch;
        std::size_t slots;
        bool capped;
        bool found;
    };
    // Each row aims at one piece of arithmetic. A negative core counts as 0, giving 2 * 0 + 1 = 1
    // slot. A window from INT_MAX - 2 with eleven slots would end beyond int32. INT_MIN to INT_MAX
    // spans 2^32 frames, more than an int32 can count. Subtracting an offset of INT_MIN from 0
    // gives 2^31, one more than INT_MAX. An end before the start leaves no slots and does not
    // count as capped.
    const Case cases[] = {
        {"huge core", kCacheCoreFrames, 0, 10, 0, INT_MAX, 3, 2 * kMaxCacheCore + 1, false, true},
        {"negative core", kCacheCoreFrames, 0, 10, 0, -7, 3, 1, false, true},
        {"core window past int32", kCacheCoreFrames, 0, 10, 0, 5, INT_MAX - 2, 11, false, false},
        {"range of millions", kCacheAllFrames, 0, 9999999, 0, 5, 3, kMaxAllFramesSlots, true, true},
        {"whole int range", kCacheAllFrames, INT_MIN, INT_MAX, 0, 5, 3, kMaxAllFramesSlots, true, false},
        {"end before start", kCacheAllFrames, 20, 10, 0, 5, 15, 0, false, false},
        {"offset at the int limit", kCacheAllFrames, 0, 10, INT_MIN, 5, 3, 11, false, false},
        {"unknown mode works as current frame", 7, 0, 10, 0, 5, 3, 1, false, true},
    };
    for (const Case &c : cases) {
        // Frames 0 to 20 exist, so a row whose window lies far from them keeps its slots but finds
        // nothing.
        FakeFrames frames = FakeFrames::range(0, 20);
        FrameCache cache(frames.loader());
        const auto d = sequenceWith(c.start, c.end, c.offset, c.core);
        cache.initialise(d, c.mode);
        EXPECT_EQ(cache.slotCount(), c.slots) << c.label;
        EXPECT_EQ(cache.rangeCapped(), c.capped) << c.label;
        EXPECT_EQ(cache.fetch(d, c.fetch) != nullptr, c.found) << c.label;
        // Bounds the work as well as the memory: not even a range of 2^32 frames may cause more
        // loader calls than the slot cap.
        EXPECT_LE(frames.asked.size(), static_cast<std::size_t>(kMaxAllFramesSlots)) << c.label;
        // Negative frame numbers must be dropped by the cache before they reach a loader.
        for (std::int32_t f : frames.asked)
            EXPECT_GE(f, 0) << c.label;
    }
}

/// Frames of `particles` .bin records each, so that every frame takes the same memory.
LoadedFrame sizedFrame(std::size_t particles) {
    sequence::ParticleBinFrame bin;
    bin.particles.resize(particles);
    return std::make_unique<sequence::FrameHandle>(0, std::move(bin));
}

// The cache's second constructor argument names the file of a frame, and slots with equal names
// share one read and one frame. Frames without a name are never taken as equal, so ten unnamed
// frames stay ten reads.
TEST(FrameCache, SlotsNamingTheSameFileShareOneFrame) {
    struct Case {
        const char *label;
        std::int32_t mode;
        std::function<std::string(std::int32_t)> path;
        std::size_t reads;     // loader calls for the window
        std::size_t distinct;  // distinct frames the slots hold
    };
    // Frames 0 to 9 fill ten slots. Dividing the frame number by 2 maps 0 and 1 to one name, 2 and
    // 3 to the next, up to 8 and 9, which makes five files. The core row has 2 * 2 + 1 = 5 slots.
    const Case cases[] = {
        {"all frames, one file", kCacheAllFrames, [](std::int32_t) { return std::string("fluid.bin"); }, 1, 1},
        {"all frames, a file per frame", kCacheAllFrames,
         [](std::int32_t f) { return "fluid" + std::to_string(f) + ".bin"; }, 10, 10},
        {"all frames, files in pairs", kCacheAllFrames,
         [](std::int32_t f) { return "fluid" + std::to_string(f / 2) + ".bin"; }, 5, 5},
        {"all frames, no names", kCacheAllFrames, [](std::int32_t) { return std::string(); }, 10, 10},
        {"core frames, one file", kCacheCoreFrames, [](std::int32_t) { return std::string("fluid.bin"); }, 1, 1},
    };
    for (const Case &c : cases) {
        FakeFrames frames = FakeFrames::range(0, 20);
        FrameCache cache(frames.loader(),
                         [&c](const sequence::SequenceDescriptor &, std::int32_t f) { return c.path(f); });
        const auto d = sequenceWith(0, 9, 0, 2);
        cache.initialise(d, c.mode);
        // The all-frames rows were filled by initialise; the core window needs a fetch before
        // there is anything to count.
        if (c.mode == kCacheCoreFrames) {
            ASSERT_NE(cache.fetch(d, 0), nullptr) << c.label;
        }
        EXPECT_EQ(frames.asked.size(), c.reads) << c.label;
        // Collecting the slots' pointers in a set leaves one entry per distinct frame, however
        // many slots point at it.
        std::set<const CachedFrame *> held;
        for (std::size_t i = 0; i < cache.slotCount(); ++i) {
            ASSERT_NE(cache.slot(i), nullptr) << c.label << " slot " << i;
            held.insert(cache.slot(i));
        }
        EXPECT_EQ(held.size(), c.distinct) << c.label;
        // Each shared frame is counted once.
        EXPECT_EQ(cache.heldBytes(), c.distinct * cache.slot(0)->frame()->memoryBytes()) << c.label;
    }
}

// When the next frame would take the held bytes over the budget, filling stops and the remaining
// slots stay empty. Frames beyond that point can still be fetched, one at a time.
TEST(FrameCache, FramesPastTheBudgetLoadOnDemand) {
    constexpr std::size_t kParticles = 1000;
    const std::uint64_t frameBytes = (*sizedFrame(kParticles))->memoryBytes();
    struct Case {
        const char *label;
        std::int32_t mode;
        std::uint64_t budget;
        std::size_t held;  // slots filled before the budget stops the load
    };
    // Budgets are multiples of one frame's size: 7 / 2 gives room for 3 whole frames and leaves
    // half a frame unused, while exactly 2 frames' worth holds 2, so the limit itself is allowed.
    const Case cases[] = {
        {"all frames within the budget", kCacheAllFrames, 100 * frameBytes, 10},
        {"all frames, room for three and a half", kCacheAllFrames, frameBytes * 7 / 2, 3},
        {"all frames, room for none", kCacheAllFrames, frameBytes / 2, 0},
        {"core frames, room for two", kCacheCoreFrames, 2 * frameBytes, 2},
        {"current frame ignores the budget", kCacheCurrentFrame, frameBytes / 2, 1},
    };
    for (const Case &c : cases) {
        std::vector<std::int32_t> asked;
        FrameCache cache([&](const sequence::SequenceDescriptor &, std::int32_t f) -> LoadedFrame {
            asked.push_back(f);
            return sizedFrame(kParticles);
        });
        int told = 0;
        // Installed before initialise, since the all-frames mode reaches its budget in there.
        cache.onBudgetReached = [&](std::uint64_t budget) {
            ++told;
            EXPECT_EQ(budget, c.budget) << c.label;
        };
        cache.setMemoryBudget(c.budget);
        const auto d = sequenceWith(0, 9, 0, 2);  // Core 2: five slots
        cache.initialise(d, c.mode);
        // Succeeds even with room for none: frame 0 is then read on demand and kept outside the
        // slots.
        ASSERT_NE(cache.fetch(d, 0), nullptr) << c.label;
        const bool over = c.mode != kCacheCurrentFrame && c.held < cache.slotCount();
        EXPECT_EQ(cache.overBudget(), over) << c.label;
        // One report per fill, not one for each slot left empty.
        EXPECT_EQ(told, over ? 1 : 0) << c.label;
        // In the row with room for none, the fetch above has just read a frame on demand, yet the
        // held bytes must stay within half a frame. The on-demand frame is therefore not part of
        // the sum.
        EXPECT_LE(cache.heldBytes(), c.budget > 0 && c.mode != kCacheCurrentFrame ? c.budget : frameBytes) << c.label;
        std::size_t filled = 0;
        for (std::size_t i = 0; i < cache.slotCount(); ++i)
            filled += cache.slot(i) != nullptr;
        EXPECT_EQ(filled, c.held) << c.label;
        if (!over)
            continue;

        // A frame past the budget is read when asked for, once per change of frame.
        const std::int32_t past = static_cast<std::int32_t>(c.held) + 1;
        asked.clear();
        const CachedFrame *onDemand = cache.fetch(d, past);
        ASSERT_NE(onDemand, nullptr) << c.label;
        EXPECT_EQ(onDemand->fileFrame(), past) << c.label;
        EXPECT_TRUE(cache.holds(onDemand->frame())) << c.label;
        // The second fetch returns the same frame with no further read, which the check on the
        // recorded reads confirms.
        EXPECT_EQ(cache.fetch(d, past), onDemand) << c.label;
        EXPECT_EQ(asked, std::vector<std::int32_t>{past}) << c.label;
        // With no slot filled, frame 0 would have to be read again, so this check applies only
        // where frame 0 is held.
        if (c.held > 0) {
            EXPECT_NE(cache.fetch(d, 0), nullptr) << c.label;
            EXPECT_EQ(asked.size(), 1u) << c.label << ": held frames are not read again";
        }
    }
}

// Of the ten frames, 3 is cut short, 4 is not a regular file, 5 reads well and the rest do not
// open. Only the first two are reported, in frame order, with the path taken from the naming
// function; a file that does not open is an ordinary gap in a sequence.
TEST(FrameCache, DamagedFramesAreReportedMissingOnesAreNot) {
    FrameCache cache(
        [](const sequence::SequenceDescriptor &, std::int32_t f) -> LoadedFrame {
            if (f == 3)
                return core::ReadFault{core::ReadStatus::CutShort, 40, "particle count"};
            if (f == 4)
                return core::ReadFault{core::ReadStatus::NotRegularFile, 0, {}};
            if (f == 5)
                return sizedFrame(1);
            return core::ReadFault{core::ReadStatus::DidNotOpen, 0, {}};
        },
        [](const sequence::SequenceDescriptor &, std::int32_t f) { return "frame" + std::to_string(f); });
    std::vector<DamagedFrame> damaged;
    cache.onDamaged = [&](const DamagedFrame &frame) { damaged.push_back(frame); };
    const auto d = sequenceWith(0, 9, 0, 0);
    cache.initialise(d, kCacheAllFrames);
    ASSERT_EQ(damaged.size(), 2u);
    EXPECT_EQ(damaged[0].fileFrame, 3);
    EXPECT_EQ(damaged[0].path, "frame3");
    EXPECT_EQ(damaged[0].fault.describe(), "cut short at byte 40 (particle count)");
    EXPECT_EQ(damaged[1].path, "frame4");
    EXPECT_EQ(damaged[1].fault.status, core::ReadStatus::NotRegularFile);
    // A reported frame leaves its slot empty, as a file that does not exist does.
    EXPECT_EQ(cache.fetch(d, 3), nullptr);
    EXPECT_NE(cache.fetch(d, 5), nullptr);
}

TEST(FrameCache, SequenceLoaderReadsExistingFramesOnly) {
    testing::TempFolder folder;
    ASSERT_TRUE(testing::writeBinFrame(folder.file("fluid0001.bin"), {testing::binParticle(1, 0, 0, 0)}));
    // Opens but does not start like a particle file, so it must give a different status from a
    // file that is not there.
    folder.write("fluid0002.bin", "not a particle frame");
    sequence::SequenceDescriptor d;
    d.Type = 0;
    d.LevelOfDetail = 100;
    d.Padding = 4;
    EXPECT_EQ(loadSequenceFrame(d, 1).fault().status, core::ReadStatus::DidNotOpen);  // File unset
    d.File.assign(folder.file("fluid0001.bin"));
    // Has to follow the assignment of File: it splits that path into the parts from which the
    // names of other frames are built, such as 0002 with a padding of 4.
    sequence::splitSequencePath(d);
    const auto one = loadSequenceFrame(d, 1);
    ASSERT_TRUE(one);
    EXPECT_EQ(sequence::keptParticleCount(one->get()), 1);
    EXPECT_EQ(loadSequenceFrame(d, 2).fault().status, core::ReadStatus::WrongIdentifier);  // unreadable
    EXPECT_EQ(loadSequenceFrame(d, 3).fault().status, core::ReadStatus::DidNotOpen);       // missing
}

// The particles of `frame` are those a fresh read of `path` gives, field by field.
void expectSameAsFreshRead(const CachedFrame *frame, const std::string &path) {
    ASSERT_NE(frame, nullptr);
    const auto fresh = sequence::loadFrameHandle(0, path, 100);
    ASSERT_TRUE(fresh);
    const auto &want = (*fresh)->particleBin()->particles;
    const auto &got = frame->frame()->particleBin()->particles;
    // Catches records left at the end when a shorter frame was read into a longer one's memory.
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(got[i].id, want[i].id) << i;
        EXPECT_EQ(got[i].position[0], want[i].position[0]) << i;
        EXPECT_EQ(got[i].temperature, want[i].temperature) << i;
        EXPECT_EQ(got[i].info, want[i].info) << i;
    }
}

TEST(FrameCache, ScrubbingReadsIntoTheMemoryOfTheFramesItLetsGo) {
    testing::TempFolder folder;
    // Chosen for the reuse of memory: frame 2 fits frame 1's 30 records exactly, frame 3 needs
    // fewer, and frame 4 needs more than any before it.
    const int sizes[] = {30, 30, 10, 50};
    for (int f = 1; f <= 4; ++f) {
        std::vector<sequence::ParticleRecord> particles;
        for (int j = 0; j < sizes[f - 1]; ++j)
            particles.push_back(testing::binParticle(100 * f + j, static_cast<float>(f), static_cast<float>(j), 0));
        ASSERT_TRUE(testing::writeBinFrame(folder.file("fluid000" + std::to_string(f) + ".bin"), particles));
    }
    sequence::SequenceDescriptor d;
    d.Type = 0;
    d.LevelOfDetail = 100;
    d.Padding = 4;
    d.File.assign(folder.file("fluid0001.bin"));
    sequence::splitSequencePath(d);
    const auto path = [&](int f) { return folder.file("fluid000" + std::to_string(f) + ".bin"); };

    for (const std::int32_t mode : {kCacheCurrentFrame, kCacheCoreFrames}) {
        SCOPED_TRACE(mode);
        // Core 0 gives the core mode a window of one slot, so in both modes a fetch of another
        // frame lets go of the one held.
        d.Core = 0;
        // Built without a loader, the cache reads the files the descriptor names.
        FrameCache cache;
        cache.initialise(d, mode);
        const CachedFrame *one = cache.fetch(d, 1);
        expectSameAsFreshRead(one, path(1));
        // Kept as an address to compare with frame 2's array, not to read through.
        const sequence::ParticleRecord *memory = one->frame()->particleBin()->particles.data();
        const CachedFrame *two = cache.fetch(d, 2);
        expectSameAsFreshRead(two, path(2));
        EXPECT_EQ(two->frame()->particleBin()->particles.data(), memory) << "frame 1's memory is read into";
        expectSameAsFreshRead(cache.fetch(d, 3), path(3));  // fewer particles than the memory holds
        expectSameAsFreshRead(cache.fetch(d, 4), path(4));  // more than it holds
        expectSameAsFreshRead(cache.fetch(d, 1), path(1));
        // Five fetches, each for a frame other than the one held, make five reads; the return to
        // frame 1 is one of them.
        EXPECT_EQ(cache.loadCount(), 5u);
    }
}

}  // namespace
}  // namespace kestrano::particle_import
