/*
 * Checks how a numbered frame path is taken apart and put together again. The digit count found in
 * a picked file serves as the padding, the split uses that padding to separate folder and base
 * name, and the file name is rebuilt from those parts, the type's extension and a frame number.
 * The tables pin the results for paths without digits, folder or extension, and the last tests pin
 * number formatting and the length limit.
 */
#include "sequence/sequence_path.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <string>

#include "sequence/frame_file_type.h"

using namespace kestrano::sequence;

TEST(SequencePath, CountFrameDigits) {
    struct Case {
        const char *path;
        int digits;
    };
    // Counting runs left from the last dot and ends at a non-digit, or at a nonzero digit once a
    // zero has been counted. So 0001 gives 4, 1000 gives 3 because the 1 follows three zeros, and
    // 00010 gives 1. Without digits directly before the last dot the result is 0.
    const Case cases[] = {
        {"fluid0001.bin", 4},
        {"fluid1000.bin", 3},
        {"fluid00010.bin", 1},
        {"fluid12.bin", 2},
        {"fluid.bin", 0},
        {"C:\\sim\\fluid0120.bin", 1},
        {"run10001.bin", 4},
        {"0001.bin", 4},
        {".bin", 0},
        {"fluid0001", 0},
        {"", 0},
        {"C:\\a.b\\fluid0001", 0},
        {"fluid0001.tar.gz", 0},
        {"fluid0000.bin", 4},
        {"fluid9.bin", 1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(countFrameDigits(c.path), c.digits) << c.path;
}

TEST(SequencePath, SplitSequencePath) {
    struct Case {
        const char *file;
        int padding;
        const char *dir;
        const char *name;
    };
    // Padding is a plain count of characters dropped before the extension, whether or not they are
    // digits: 1 turns fluid0120 into fluid012. It is limited to the name's length, so 12 leaves an
    // empty name and does not eat into the folder.
    const Case cases[] = {
        {"C:\\sim\\fluid0001.bin", 4, "C:\\sim\\", "fluid"},
        {"/sim/out/fluid0001.bin", 4, "/sim/out/", "fluid"},
        {"C:\\sim\\fluid0120.bin", 1, "C:\\sim\\", "fluid012"},
        {"fluid0001.pxy", 4, "", "fluid"},
        {"C:\\a.b\\fluid0001", 4, "C:\\a.b\\fluid0001", ""},  // the only '.' is in a folder
        {"C:\\sim\\fluid0001", 4, "C:\\sim\\", "fluid"},
        {"C:\\sim\\fluid0001.bin", 12, "C:\\sim\\", ""},  // padding beyond the name
        {"fluid0001.bin", 12, "", ""},
        {"C:\\sim\\fluid.bin", 0, "C:\\sim\\", "fluid"},
        {"C:\\sim\\fluid0001.bin", -3, "C:\\sim\\", "fluid0001"},  // negative: no digits
        {"fluid0001.bin", -100, "", "fluid0001"},
        {"", 4, "", ""},
    };
    for (const Case &c : cases) {
        SequenceDescriptor d;
        d.File.assign(c.file);
        d.Padding = c.padding;
        d.Name.assign("stale");  // the split replaces what was there
        splitSequencePath(d);
        EXPECT_TRUE(d.Dir.isSet()) << c.file;
        EXPECT_TRUE(d.Name.isSet()) << c.file;
        EXPECT_EQ(d.Dir.view(), c.dir) << c.file << " padding " << c.padding;
        EXPECT_EQ(d.Name.view(), c.name) << c.file << " padding " << c.padding;
    }
}

TEST(SequencePath, SequenceBaseName) {
    struct Case {
        const char *path;
        bool present;
        const char *base;
    };
    // No value and an empty value mean different things: a path lacking a folder or an extension
    // has no base name, while 0001.bin in a folder has one that is empty.
    const Case cases[] = {
        {"C:\\sim\\fluid0001.bin", true, "fluid"},
        {"/sim/fluid12.md", true, "fluid"},
        {"/sim/0001.bin", true, ""},
        {"/sim/fluid.bin", true, "fluid"},
        {"fluid0001.bin", false, ""},
        {"/sim/fluid0001", false, ""},
        {"/a.b/fluid0001", false, ""},
        {"", false, ""},
    };
    for (const Case &c : cases) {
        const auto base = sequenceBaseName(c.path);
        ASSERT_EQ(base.has_value(), c.present) << c.path;
        if (base) {
            EXPECT_TRUE(base->isSet()) << c.path;
            EXPECT_EQ(base->view(), c.base) << c.path;
        }
    }
}

TEST(SequencePath, FrameFileName) {
    struct Case {
        std::int32_t type;
        int padding;
        std::int32_t frame;
        const char *expected;
    };
    // Padding of zero or less leaves the number out altogether. An unknown type still yields the
    // dot, with nothing after it.
    const Case cases[] = {
        {ParticleBin, 4, 12, "/sim/fluid0012.bin"},
        {ParticleCache, 4, 7, "/sim/fluid0007.vpc"},
        {ParticleProxy, 2, 3, "/sim/fluid03.pxy"},
        {MeshBin, 4, 1, "/sim/fluid0001.bin"},
        {MeshLwo, 3, 5, "/sim/fluid005.lwo"},
        {MeshMd, 1, 0, "/sim/fluid0.md"},
        {ParticleBin, 2, 12345, "/sim/fluid12345.bin"},  // wider numbers are printed whole
        {ParticleBin, 4, -12, "/sim/fluid-012.bin"},     // the sign takes one of the digits
        {ParticleBin, 4, INT_MIN, "/sim/fluid-2147483648.bin"},
        {ParticleBin, 0, 12, "/sim/fluid.bin"},
        {ParticleBin, -2, 12, "/sim/fluid.bin"},
        {99, 4, 12, "/sim/fluid0012."},
        {-1, 0, 12, "/sim/fluid."},
    };
    for (const Case &c : cases) {
        SequenceDescriptor d;
        d.Type = c.type;
        d.Padding = c.padding;
        d.Dir.assign("/sim/");
        d.Name.assign("fluid");
        EXPECT_EQ(frameFileName(d, c.frame), c.expected) << c.type << " " << c.padding << " " << c.frame;
    }
}

TEST(SequencePath, FrameFileNameMatchesThePrintedPattern) {
    SequenceDescriptor d;
    d.Type = ParticleBin;
    d.Dir.assign("C:\\sim\\");
    d.Name.assign("fluid");
    // Paddings start at 1 because printf would still print the number at width 0, where the
    // function leaves it out.
    for (const int padding : {1, 3, 4, 7, 12, 40})
        for (const std::int32_t frame : {0, 1, 9, 10, 999, 12345678, -1, -99999, INT_MAX}) {
            d.Padding = padding;
            char pattern[64];
            // The doubled percent signs survive this first pass: padding 4 produces the pattern
            // %s%s%04d.bin, which the second call then fills in.
            std::snprintf(pattern, sizeof pattern, "%%s%%s%%0%dd.%s", padding, "bin");
            char expected[512];
            std::snprintf(expected, sizeof expected, pattern, d.Dir.c_str(), d.Name.c_str(), frame);
            EXPECT_EQ(frameFileName(d, frame), expected) << padding << " " << frame;
        }
}

TEST(SequencePath, FrameFileNameIsCutAt511Characters) {
    SequenceDescriptor d;
    d.Type = ParticleBin;
    // Folder and name come to 401 + 200 = 601 characters, so the cut falls inside the name and the
    // number and extension are lost.
    d.Dir.assign(std::string(400, 'd') + "/");
    d.Name.assign(std::string(200, 'n'));  // the setting itself keeps 511
    d.Padding = 4;
    const std::string name = frameFileName(d, 1);
    EXPECT_EQ(name.size(), 511u);
    EXPECT_EQ(name.substr(0, 401), std::string(400, 'd') + "/");

    d.Dir.assign("/sim/");
    d.Name.assign("fluid");
    // The prefix takes 10 of the 511 characters and leaves 501 for the number. At padding 511, 509
    // zeros stand before the 42, so just zeros remain. The largest paddings check that the length
    // stays bounded.
    for (const int padding : {505, 506, 511, 1000, 100000, INT_MAX}) {
        d.Padding = padding;
        const std::string wide = frameFileName(d, 42);
        ASSERT_EQ(wide.size(), 511u) << padding;
        EXPECT_EQ(wide.substr(0, 10), "/sim/fluid");
        const std::string digits = wide.substr(10);
        if (padding >= 511) {
            EXPECT_EQ(digits, std::string(501, '0')) << padding;
        }
    }
    // 10 + 501 = 511, so the digits 42 land on the last two places, 509 and 510.
    d.Padding = 501;  // the number just fits; the extension is cut
    EXPECT_EQ(frameFileName(d, 42).substr(509), "42");
}
