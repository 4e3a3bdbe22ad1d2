/*
 * Covers reading and writing particle .bin frames against fixture bytes built separately from the
 * reader and writer. A read goes from the identifier and version to the record count, caps that
 * count by what the file holds, thins the rest by the level of detail and fills the records.
 * Missing bytes read as zero, while a wrong identifier or an old version is a fault with its
 * offset and field. The writer checks the header count against the particles before it makes a
 * file, and its bytes must equal the fixture's. Reading into a spare frame has to give the same as
 * a fresh read.
 */
#include "sequence/particle_bin.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "core/file_bytes.h"
#include "core/level_of_detail.h"
#include "tests/support/particle_bin_fixture.h"
#include "tests/support/temp_folder.h"

using namespace kestrano::sequence;
using kestrano::core::LevelOfDetailSelection;
using kestrano::core::ReadResult;
using kestrano::core::ReadStatus;
using kestrano::core::readWholeFile;
using kestrano::core::selectLevelOfDetail;
using kestrano::core::writeWholeFile;
using kestrano::testing::BinFixtureHeader;
using kestrano::testing::fixtureFile;
using kestrano::testing::fixtureParticle;
using kestrano::testing::TempFolder;

namespace {

// Compares field by field so that padding bytes in the record do not count. The triples are
// compared as raw bytes, 12 for three floats, which tells 0 from -0; the single values use
// ordinary equality.
bool sameRecord(const ParticleRecord &a, const ParticleRecord &b) {
    const auto eq3 = [](const float *x, const float *y) { return std::memcmp(x, y, 12) == 0; };
    return eq3(a.position, b.position) && eq3(a.velocity, b.velocity) && eq3(a.force, b.force) &&
           eq3(a.vorticity, b.vorticity) && eq3(a.normal, b.normal) && a.neighbors == b.neighbors &&
           eq3(a.texture, b.texture) && a.info == b.info && a.age == b.age && a.isolation == b.isolation &&
           a.viscosity == b.viscosity && a.density == b.density && a.pressure == b.pressure && a.mass == b.mass &&
           a.temperature == b.temperature && a.id == b.id;
}

ReadResult<ParticleBinFrame> readFile(const std::string &path, std::int32_t lod = 100) {
    return readParticleBin(path, lod);
}

// Fixture records carry the id 5000 plus their index, so the list of ids shows which records a
// read kept and in what order.
std::vector<std::int64_t> ids(const ParticleBinFrame &frame) {
    std::vector<std::int64_t> out;
    for (const ParticleRecord &r : frame.particles)
        out.push_back(r.id);
    return out;
}

}  // namespace

TEST(ParticleBinRead, ReadsHeaderAndRecordsAtTheirOffsets) {
    // Ids grow from four to eight bytes at version 12, so the versions lie on both sides of that
    // change. A reader with the wrong width would go astray from the second record on, which is
    // why there are three.
    for (const std::int16_t version : {std::int16_t{9}, std::int16_t{11}, std::int16_t{12}, std::int16_t{15}}) {
        TempFolder tmp;
        BinFixtureHeader h;
        h.version = version;
        h.count = 3;
        const std::string path = tmp.file("fluid0001.bin");
        ASSERT_TRUE(writeWholeFile(path, fixtureFile(h, 3)));

        const auto frame = readFile(path);
        ASSERT_TRUE(frame) << version;
        const ParticleBinHeader &r = frame->header;
        EXPECT_EQ(r.identifier, kParticleBinMagic);
        EXPECT_EQ(fluidNameText(r), "water");
        EXPECT_EQ(r.version, version);
        EXPECT_EQ(r.scale, 1.5f);
        EXPECT_EQ(r.fluidType, 8);
        EXPECT_EQ(r.time, 0.4f);
        EXPECT_EQ(r.frame, 12);
        EXPECT_EQ(r.fps, 30);
        EXPECT_EQ(r.count, 3);
        EXPECT_EQ(r.radius, 0.1f);
        // The order is that of the triples in the file and in the fixture header: the first three
        // are in every header read here, the last three describe the emitter.
        const float *triples[] = {r.pressure,        r.speed,           r.temperature,
                                  r.emitterPosition, r.emitterRotation, r.emitterScale};
        for (int t = 0; t < 6; ++t)
            for (int k = 0; k < 3; ++k)
                EXPECT_EQ(triples[t][k], h.triples[t][k]) << "version " << version << " triple " << t;
        ASSERT_EQ(frame->particles.size(), 3u) << version;
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(sameRecord(frame->particles[static_cast<std::size_t>(i)], fixtureParticle(i, version)))
                << "version " << version << " record " << i;
    }
}

TEST(ParticleBinRead, IdsKeepTheirSign) {
    struct Case {
        std::int16_t version;
        std::int64_t stored;
    };
    // Up to version 11 an id is four bytes and has to be sign-extended: a stored -1 must not
    // become 4294967295. The version 12 value 0x123456789A needs more than 32 bits and shows that
    // the upper half is read too.
    for (const Case c : {Case{9, -1}, Case{11, std::numeric_limits<std::int32_t>::min()}, Case{12, -1},
                         Case{12, 0x123456789ALL}, Case{12, std::numeric_limits<std::int64_t>::min()}}) {
        TempFolder tmp;
        BinFixtureHeader h;
        h.version = c.version;
        h.count = 1;
        std::vector<unsigned char> bytes = kestrano::testing::fixtureHeaderBytes(h);
        ParticleRecord p = fixtureParticle(0, c.version);
        p.id = c.stored;
        kestrano::testing::appendFixtureRecord(bytes, p, c.version);
        const std::string path = tmp.file("id.bin");
        ASSERT_TRUE(writeWholeFile(path, bytes));
        const auto frame = readFile(path);
        ASSERT_TRUE(frame);
        ASSERT_EQ(frame->particles.size(), 1u);
        EXPECT_EQ(frame->particles[0].id, c.stored) << "version " << c.version;
    }
}

TEST(ParticleBinRead, RefusesWrongIdentifierAndOldVersionsWithTheReason) {
    struct Case {
        const char *label;
        std::uint32_t identifier;
        std::int16_t version;
        ReadStatus status;
        std::uint64_t offset;
        const char *field;
    };
    // The version stands at offset 254, after the 4-byte identifier and the 250-byte name. Version
    // 9 is the oldest the reader takes, and there is no upper bound. An accepted file gives a
    // fault with status Ok, offset 0 and no field, so the same comparisons serve both outcomes.
    const Case cases[] = {
        {"version 8, layout otherwise readable", 0x00FABADA, 8, ReadStatus::OldVersion, 254, "version"},
        {"version 0", 0x00FABADA, 0, ReadStatus::OldVersion, 254, "version"},
        {"negative version", 0x00FABADA, -3, ReadStatus::OldVersion, 254, "version"},
        {"mesh identifier", 0xDADADADA, 9, ReadStatus::WrongIdentifier, 0, "identifier"},
        {"cache identifier", 0x70FABADA, 12, ReadStatus::WrongIdentifier, 0, "identifier"},
        {"version 9", 0x00FABADA, 9, ReadStatus::Ok, 0, ""},
        {"largest version", 0x00FABADA, std::numeric_limits<std::int16_t>::max(), ReadStatus::Ok, 0, ""},
    };
    for (const Case &c : cases) {
        TempFolder tmp;
        BinFixtureHeader h;
        h.identifier = c.identifier;
        h.version = c.version;
        h.count = 1;
        const std::string path = tmp.file("v.bin");
        ASSERT_TRUE(writeWholeFile(path, fixtureFile(h, 1)));
        const auto frame = readFile(path, 100);
        EXPECT_EQ(frame.ok(), c.status == ReadStatus::Ok) << c.label;
        EXPECT_EQ(frame.fault().status, c.status) << c.label;
        EXPECT_EQ(frame.fault().offset, c.offset) << c.label;
        EXPECT_EQ(frame.fault().field, c.field) << c.label;
        if (frame) {
            EXPECT_EQ(frame->particles.size(), 1u) << c.label;
        }
    }
}

TEST(ParticleBinRead, ThinningKeepsEvenlySpreadRecords) {
    struct Case {
        int count;
        std::int32_t lod;
        std::vector<std::int64_t> kept;  // record indices
    };
    // The level of detail is a whole percentage here, and values outside 0 to 100 act like the
    // nearer end. The number kept is rounded down, so 25% of 10 gives two records.
    const Case cases[] = {
        {10, 100, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {10, 50, {0, 2, 4, 6, 8}},
        {10, 25, {2, 6}},
        {3, 33, {}},
        {3, 34, {0}},
        {10, 0, {}},
        {10, -20, {}},
        {10, 250, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
    };
    for (const Case &c : cases) {
        TempFolder tmp;
        BinFixtureHeader h;
        h.count = c.count;
        const std::string path = tmp.file("lod.bin");
        ASSERT_TRUE(writeWholeFile(path, fixtureFile(h, c.count)));
        const auto frame = readFile(path, c.lod);
        ASSERT_TRUE(frame) << c.lod << "% of " << c.count;
        std::vector<std::int64_t> expected;
        for (const std::int64_t i : c.kept)
            expected.push_back(5000 + i);
        EXPECT_EQ(ids(*frame), expected) << c.lod << "% of " << c.count;
        // The header keeps the count stored in the file even when fewer records are kept. Such a
        // frame needs its count set to the number of particles before writeParticleBin will accept
        // it.
        EXPECT_EQ(frame->header.count, c.count);
        for (std::size_t slot = 0; slot < c.kept.size(); ++slot)
            EXPECT_TRUE(sameRecord(frame->particles[slot], fixtureParticle(static_cast<int>(c.kept[slot]), 9)));
    }
}

TEST(ParticleBinRead, LargeFramesReadAcrossWindowBoundaries) {
    // At 114 bytes a record this makes over a megabyte, so the records cannot all be expected to
    // arrive in one window, and some may lie across the edge between two.
    constexpr int kCount = 10'007;
    TempFolder tmp;
    BinFixtureHeader h;
    h.version = 12;
    h.count = kCount;
    const std::string path = tmp.file("big.bin");
    ASSERT_TRUE(writeWholeFile(path, fixtureFile(h, kCount)));
    for (const std::int32_t lod : {100, 50, 1, 99}) {
        const auto frame = readFile(path, lod);
        ASSERT_TRUE(frame) << lod;
        // The reader must choose the same records as selectLevelOfDetail does for the full count.
        // 1% of 10007 keeps 100 records with wide gaps, 99% keeps 9906 with few.
        const LevelOfDetailSelection selection = selectLevelOfDetail(kCount, static_cast<float>(lod));
        ASSERT_EQ(frame->particles.size(), static_cast<std::size_t>(selection.kept)) << lod;
        for (std::size_t slot = 0; slot < frame->particles.size(); ++slot) {
            // Without thinning the list of positions is empty, so the slot itself is the record
            // index.
            const int index = selection.thinning ? selection.positions[slot] : static_cast<int>(slot);
            ASSERT_TRUE(sameRecord(frame->particles[slot], fixtureParticle(index, 12))) << lod << "% slot " << slot;
        }
    }
}

TEST(ParticleBinRead, EmptyCountsGiveNoParticles) {
    // A count of zero or below means no particles and is not a fault, though the header still
    // reports the stored number. Taken as unsigned, the negative counts would be huge.
    for (const std::int32_t count : {0, -1, std::numeric_limits<std::int32_t>::min()}) {
        TempFolder tmp;
        BinFixtureHeader h;
        h.count = count;
        const std::string path = tmp.file("empty.bin");
        ASSERT_TRUE(writeWholeFile(path, fixtureFile(h, 2)));  // records present but not counted
        const auto frame = readFile(path, 100);
        ASSERT_TRUE(frame) << count;
        EXPECT_TRUE(frame->particles.empty()) << count;
        EXPECT_EQ(frame->header.count, count);
    }
}

TEST(ParticleBinRead, TruncatedRecordsReadMissingBytesAsZero) {
    TempFolder tmp;
    BinFixtureHeader h;
    h.count = 5;
    std::vector<unsigned char> bytes = fixtureFile(h, 3, false);
    // The cut leaves 52 bytes of the third record: 48 for position, velocity, force and vorticity
    // and 4 for the first part of the normal. The header still promises five records, but only
    // three begin within the file.
    bytes.resize(356 + 2 * 110 + 52);  // third record ends after normal[0]
    const std::string path = tmp.file("truncated-records.bin");
    ASSERT_TRUE(writeWholeFile(path, bytes));

    const auto frame = readFile(path);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->header.count, 5);
    ASSERT_EQ(frame->particles.size(), 3u) << "records starting beyond the file do not exist";
    EXPECT_TRUE(sameRecord(frame->particles[1], fixtureParticle(1, 9)));
    // Starts from a default record and copies in only what the file still holds, so the comparison
    // also demands zeros in the fields after the cut.
    ParticleRecord expected;
    const ParticleRecord full = fixtureParticle(2, 9);
    std::memcpy(expected.position, full.position, 12);
    std::memcpy(expected.velocity, full.velocity, 12);
    std::memcpy(expected.force, full.force, 12);
    std::memcpy(expected.vorticity, full.vorticity, 12);
    expected.normal[0] = full.normal[0];
    EXPECT_TRUE(sameRecord(frame->particles[2], expected));
}

TEST(ParticleBinRead, TruncatedHeaderReadsMissingFieldsAsZero) {
    TempFolder tmp;
    BinFixtureHeader h;
    h.count = 4;
    std::vector<unsigned char> bytes = fixtureFile(h, 0, false);
    // The count at offset 276 and the radius at 280 survive, and so do the 4 bytes of pressure at
    // 284. The fields after that read as zero, and with no record in the file the count of 4
    // yields no particles.
    bytes.resize(288);  // ends after the first pressure value
    const std::string path = tmp.file("truncated-header.bin");
    ASSERT_TRUE(writeWholeFile(path, bytes));
    const auto frame = readFile(path);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->header.count, 4);
    EXPECT_EQ(frame->header.radius, 0.1f);
    EXPECT_EQ(frame->header.pressure[0], 1.0f);
    EXPECT_EQ(frame->header.pressure[1], 0.0f);
    EXPECT_EQ(frame->header.emitterScale[2], 0.0f);
    EXPECT_TRUE(frame->particles.empty());

    struct Cut {
        std::size_t size;
        ReadStatus status;  // what the zeros read in place of the missing bytes give
    };
    // An empty file reads an identifier of zero. With three bytes the identifier is still
    // complete, because its fourth byte is zero anyway, and so the missing version is what fails.
    // 250 bytes end inside the name, which again leaves the version zero.
    for (const Cut cut :
         {Cut{0, ReadStatus::WrongIdentifier}, Cut{3, ReadStatus::OldVersion} /* the magic's zero top byte */,
          Cut{250, ReadStatus::OldVersion}}) {
        std::vector<unsigned char> cutBytes = fixtureFile(h, 0, false);
        cutBytes.resize(cut.size);
        ASSERT_TRUE(writeWholeFile(path, cutBytes));
        EXPECT_EQ(readFile(path, 100).fault().status, cut.status)
            << "a file of " << cut.size << " bytes has no valid header";
    }
}

TEST(ParticleBinRead, HugeCountIsCappedByTheFileSize) {
    struct Case {
        std::int16_t version;
        std::int32_t lod;
        std::size_t kept;
    };
    // 400 bytes: one record starts at 356 and is cut after 44 bytes.
    for (const Case c : {Case{9, 100, 1}, Case{12, 100, 1}, Case{9, 99, 0}, Case{9, 50, 0}}) {
        TempFolder tmp;
        BinFixtureHeader h;
        h.version = c.version;
        h.count = std::numeric_limits<std::int32_t>::max();
        std::vector<unsigned char> bytes = fixtureFile(h, 1, false);
        bytes.resize(400);
        const std::string path = tmp.file("huge-count.bin");
        ASSERT_TRUE(writeWholeFile(path, bytes));
        const auto frame = readFile(path, c.lod);
        ASSERT_TRUE(frame);
        EXPECT_EQ(frame->header.count, std::numeric_limits<std::int32_t>::max());
        EXPECT_EQ(frame->particles.size(), c.kept) << c.lod;
        // Looks at the capacity as well as the size, because reserving room for the stored count
        // would take an enormous amount of memory for a 400-byte file.
        EXPECT_LE(frame->particles.capacity(), 1u);
        if (c.kept) {
            EXPECT_EQ(frame->particles[0].position[0], fixtureParticle(0, c.version).position[0]);
            // The id lies at the end of the record, past the 44 bytes that are there, so it reads
            // as 0 where the fixture had 5000.
            EXPECT_EQ(frame->particles[0].id, 0);
        }
    }
}

TEST(ParticleBinRead, RereadingStartsFromTheBeginning) {
    TempFolder tmp;
    BinFixtureHeader h;
    h.count = 4;
    const std::string path = tmp.file("again.bin");
    ASSERT_TRUE(writeWholeFile(path, fixtureFile(h, 4)));
    // A full read goes first, so that any position or selection carried over to the next read of
    // the same path would show in the ids.
    ASSERT_TRUE(readParticleBin(path, 100));
    const auto frame = readParticleBin(path, 50);
    ASSERT_TRUE(frame);
    EXPECT_EQ(ids(*frame), (std::vector<std::int64_t>{5000, 5002}));
}

TEST(ParticleBinFrame, MissingFilesAndFoldersFailWithTheReason) {
    TempFolder tmp;
    EXPECT_EQ(readParticleBin(tmp.file("absent.bin"), 100).fault().status, ReadStatus::DidNotOpen);
    EXPECT_EQ(readParticleBin(tmp.path().string(), 100).fault().status, ReadStatus::NotRegularFile) << "a folder";
    // Apart from the folder the frame is writable: a known identifier and version, and no
    // particles. The fault can then only come from the file that cannot be made.
    ParticleBinFrame empty;
    empty.header.identifier = kParticleBinMagic;
    empty.header.version = 9;
    EXPECT_EQ(writeParticleBin(tmp.file("no/folder/out.bin"), empty).status, ReadStatus::WriteFailed);
}

TEST(ParticleBinFrame, FindsTheFirstRecordOfAnId) {
    TempFolder tmp;

    BinFixtureHeader h;
    h.count = 3;
    std::vector<unsigned char> bytes = kestrano::testing::fixtureHeaderBytes(h);
    for (const std::int64_t id : {7, 9, 7}) {
        // The growing byte count serves as the index, 356, 466 and 576, which gives the two
        // records with id 7 different contents.
        ParticleRecord p = fixtureParticle(static_cast<int>(bytes.size()), 9);
        p.id = id;
        kestrano::testing::appendFixtureRecord(bytes, p, 9);
    }
    const std::string path = tmp.file("dupes.bin");
    ASSERT_TRUE(writeWholeFile(path, bytes));
    const auto frame = readParticleBin(path, 100);
    ASSERT_TRUE(frame);
    ASSERT_EQ(frame->particles.size(), 3u);

    // The result points into the frame's own particles, so it holds only as long as the frame
    // lives and its vector is not resized.
    EXPECT_EQ(findParticleById(*frame, 7), &frame->particles[0]);
    EXPECT_EQ(findParticleById(*frame, 9), &frame->particles[1]);
    EXPECT_EQ(findParticleById(*frame, 8), nullptr);
}

TEST(ParticleBinFrame, FluidNameStaysWithinItsField) {
    ParticleBinHeader h;
    // Fills the field without a terminator. Reading it as text has to stop after 250 characters
    // instead of running on into the version.
    std::memset(h.fluidName, 'w', sizeof h.fluidName);
    EXPECT_EQ(fluidNameText(h), std::string(250, 'w'));
    // Setting a name keeps the last byte for the terminator, so 300 characters are cut to 249.
    setFluidName(h, std::string(300, 'n'));
    EXPECT_EQ(fluidNameText(h), std::string(249, 'n'));
    EXPECT_EQ(h.fluidName[249], '\0');
    setFluidName(h, "gas");
    EXPECT_EQ(fluidNameText(h), "gas");
    // The terminator of "gas" is at index 3. Index 4 shows that the rest of the field is cleared
    // too, as it would otherwise still hold an n from the longer name and go into the file.
    EXPECT_EQ(h.fluidName[4], '\0');
}

namespace {

// Builds the frame that the fixture bytes describe, value by value, so that writing it can be
// compared with fixtureFile. The version decides which fields the records carry, and the count is
// kept equal to the number of particles as the writer demands.
std::unique_ptr<ParticleBinFrame> fixtureFrameForWriting(std::int16_t version, int count) {
    auto frame = std::make_unique<ParticleBinFrame>();
    ParticleBinHeader &h = frame->header;
    const BinFixtureHeader f;
    h.identifier = f.identifier;
    setFluidName(h, f.fluidName);
    h.version = version;
    h.scale = f.scale;
    h.fluidType = f.fluidType;
    h.time = f.time;
    h.frame = f.frame;
    h.fps = f.fps;
    h.count = count;
    h.radius = f.radius;
    // Must follow the order of the fixture's triples, since they are copied by index.
    float *triples[] = {h.pressure, h.speed, h.temperature, h.emitterPosition, h.emitterRotation, h.emitterScale};
    for (int t = 0; t < 6; ++t)
        std::memcpy(triples[t], f.triples[t], 12);
    for (int i = 0; i < count; ++i)
        frame->particles.push_back(fixtureParticle(i, version));
    return frame;
}

}  // namespace

TEST(ParticleBinWrite, WritesTheLayoutAndReadsBackExactly) {
    struct Case {
        std::int16_t version;
        int count;
        std::size_t size;
    };
    // Version 9 has a 356-byte header, 110-byte records and a 5-byte trailer: 356 + 220 + 5 = 581.
    // Version 11 ends in 6 bytes, and from version 12 the longer id makes a record 114 bytes. A
    // frame without particles still gets its trailer, hence 361.
    for (const Case c : {Case{9, 2, 581}, Case{9, 0, 361}, Case{11, 3, 356 + 330 + 6}, Case{12, 3, 356 + 342 + 6}}) {
        TempFolder tmp;
        const std::string path = tmp.file("out.bin");
        auto frame = fixtureFrameForWriting(c.version, c.count);
        ASSERT_TRUE(frame);
        ASSERT_TRUE(writeParticleBin(path, *frame).ok()) << c.version;

        const auto bytes = readWholeFile(path);
        ASSERT_TRUE(bytes);
        EXPECT_EQ(bytes->size(), c.size) << c.version;
        BinFixtureHeader expectedHeader;
        expectedHeader.version = c.version;
        expectedHeader.count = c.count;
        // Comparing with bytes made outside the writer catches a mistake that reader and writer
        // share, which the read back below could not.
        EXPECT_EQ(*bytes, fixtureFile(expectedHeader, c.count)) << "version " << c.version;

        const auto back = readFile(path);
        ASSERT_TRUE(back);
        ASSERT_EQ(back->particles.size(), static_cast<std::size_t>(c.count));
        // Compares the header as raw memory, so the bytes after the end of the fluid name have to
        // come back as well.
        EXPECT_EQ(std::memcmp(&back->header, &frame->header, sizeof back->header), 0);
        for (int i = 0; i < c.count; ++i)
            EXPECT_TRUE(sameRecord(back->particles[static_cast<std::size_t>(i)],
                                   frame->particles[static_cast<std::size_t>(i)]));
    }
}

TEST(ParticleBinWrite, ExporterFrameOfTwoEndsWithZeroCountAndZeroByte) {
    TempFolder tmp;
    const std::string path = tmp.file("export0001.bin");
    auto frame = fixtureFrameForWriting(9, 2);
    ASSERT_TRUE(frame);
    ASSERT_TRUE(writeParticleBin(path, *frame).ok());
    const auto bytes = readWholeFile(path);
    ASSERT_TRUE(bytes);
    ASSERT_EQ(bytes->size(), 581u);
    // The five bytes after the last record are the trailer: four for a count of zero and one more
    // zero byte.
    EXPECT_EQ(std::vector<unsigned char>(bytes->end() - 5, bytes->end()), std::vector<unsigned char>(5, 0));
}

TEST(ParticleBinWrite, EightByteIdsOnlyFromVersion12) {
    TempFolder tmp;
    const std::string path = tmp.file("ids.bin");
    auto frame = fixtureFrameForWriting(11, 1);
    ASSERT_TRUE(frame);
    // The upper half of this id is nonzero, so it shows whether the writer cuts the id or refuses
    // it. Cutting is silent: the write succeeds and different ids can become equal in older
    // versions.
    frame->particles[0].id = 0x7FFFFFFF00000005LL;
    ASSERT_TRUE(writeParticleBin(path, *frame).ok());
    const auto back = readFile(path);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->particles.at(0).id, 5) << "version 11 keeps the low four bytes";
}

TEST(ParticleBinWrite, InconsistentCountsWriteNothing) {
    // With two particles in the frame, one count is too large and the other is negative.
    for (const std::int32_t count : {3, -1}) {
        TempFolder tmp;
        const std::string path = tmp.file("bad.bin");
        auto frame = fixtureFrameForWriting(9, 2);
        ASSERT_TRUE(frame);
        frame->header.count = count;
        const auto fault = writeParticleBin(path, *frame);
        EXPECT_EQ(fault.status, ReadStatus::ImpossibleCount) << count;
        // The fault names the place of the count in the header, 276, although no file exists yet.
        EXPECT_EQ(fault.offset, 276u) << count;
        // The check has to come before the file is created, or an empty or partial file would be
        // found here.
        EXPECT_EQ(readWholeFile(path).fault().status, ReadStatus::DidNotOpen) << "nothing written for " << count;
    }
}

TEST(ParticleBinWrite, OlderVersionsLeaveOutAbsentFields) {
    struct Case {
        std::int16_t version;
        std::size_t size;
    };
    // version 8: no vorticity (98-byte records); version 6: no emitter; version 5: no trailer.
    for (const Case c : {Case{8, 356 + 98 + 5}, Case{6, 320 + 98 + 5}, Case{5, 320 + 98}}) {
        TempFolder tmp;
        const std::string path = tmp.file("old.bin");
        auto frame = fixtureFrameForWriting(c.version, 1);
        ASSERT_TRUE(frame);
        ASSERT_TRUE(writeParticleBin(path, *frame).ok());
        const auto bytes = readWholeFile(path);
        ASSERT_TRUE(bytes);
        EXPECT_EQ(bytes->size(), c.size) << c.version;
    }
}

namespace {

// A record whose every field would show if a reused record were not overwritten whole.
ParticleRecord staleRecord() {
    ParticleRecord r;
    float *floats[] = {r.position, r.velocity, r.force, r.vorticity, r.normal, r.texture};
    for (float *triple : floats)
        for (int k = 0; k < 3; ++k)
            triple[k] = -777.0f;
    // These values differ from the zeros a cut file must give, so a field the reader skips stands
    // out.
    r.neighbors = -7;
    r.info = 0x5555;
    for (float *f : {&r.age, &r.isolation, &r.viscosity, &r.density, &r.pressure, &r.mass, &r.temperature})
        *f = -777.0f;
    r.id = -7;
    return r;
}

}  // namespace

TEST(ParticleBinRead, ReadingIntoASpareFrameGivesWhatAFreshReadGives) {
    struct Case {
        const char *name;
        std::int16_t version;
        int records;
        std::size_t cutBytes;  // taken off the end of the file; 0 keeps it whole
        std::int32_t lod;
        std::size_t spareRecords;
        std::size_t spareRoom;  // capacity beyond the records
    };
    // The cases vary whether the spare has to grow, shrink or stay, and whether its room suffices.
    // The two cut files matter most: the bytes missing from their last record have to become zero
    // and not keep what the spare held there. The 3 bytes cut in version 12 leave an id with only
    // five of its eight bytes.
    const Case cases[] = {
        {"no spare", 9, 40, 0, 100, 0, 0},
        {"spare of the same size", 9, 40, 0, 100, 40, 0},
        {"larger spare", 12, 40, 0, 100, 90, 0},
        {"smaller spare with room", 12, 40, 0, 100, 10, 50},
        {"smaller spare without room", 9, 40, 0, 100, 10, 0},
        {"empty spare with room", 9, 40, 0, 100, 0, 64},
        {"thinned into a larger spare", 12, 40, 0, 50, 40, 0},
        {"cut record into a spare", 9, 40, 60, 100, 40, 0},
        {"cut eight-byte id into a spare", 12, 40, 3, 100, 50, 0},
        {"across windows", 9, 9000, 0, 100, 9000, 0},
    };
    TempFolder tmp;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        BinFixtureHeader h;
        h.version = c.version;
        h.count = c.records;
        std::vector<unsigned char> bytes = fixtureFile(h, c.records, false);
        bytes.resize(bytes.size() - c.cutBytes);
        const std::string path = tmp.file("spare.bin");
        ASSERT_TRUE(writeWholeFile(path, bytes));

        ParticleBinFrame spare;
        // Reserving first fixes the memory, so that filling in the stale records does not move it.
        spare.particles.reserve(c.spareRecords + c.spareRoom);
        spare.particles.assign(c.spareRecords, staleRecord());
        // Noted before the frame is moved away, as the spare cannot be asked for it afterwards.
        const ParticleRecord *spareMemory = spare.particles.data();
        const auto fresh = readParticleBin(path, c.lod);
        const auto reused = readParticleBinReusing(path, c.lod, std::move(spare));
        ASSERT_TRUE(fresh);
        ASSERT_TRUE(reused);
        EXPECT_EQ(reused->header.count, fresh->header.count);
        EXPECT_EQ(reused->header.version, fresh->header.version);
        ASSERT_EQ(reused->particles.size(), fresh->particles.size());
        for (std::size_t i = 0; i < fresh->particles.size(); ++i)
            ASSERT_TRUE(sameRecord(reused->particles[i], fresh->particles[i])) << "record " << i;
        // Growing beyond the capacity has to allocate, so the same memory is expected only where
        // the records fit. With 50% of 40 it is the 20 kept records that count.
        if (c.spareRecords + c.spareRoom >= fresh->particles.size()) {
            EXPECT_EQ(reused->particles.data(), spareMemory) << "the spare's memory is read into";
        }
    }
}
