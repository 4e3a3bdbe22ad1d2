/*
 * Checks how surface files are read, by building them chunk by chunk in memory and comparing what
 * the reader passes to a sink. The helpers nest as the format does: surfaces and clips go inside a
 * PDAT chunk, and still images go inside clips. RecordingSink turns each call into a line of text,
 * so one vector comparison covers the values, the number of calls and their order. Damaged files
 * are checked for both the fault and the calls made before it.
 */
#include "mesh_format/surface_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/file_bytes.h"
#include "tests/support/iff_builder.h"
#include "tests/support/temp_folder.h"

using namespace kestrano::mesh;
using kestrano::core::ReadStatus;
using kestrano::testing::Bytes;
using kestrano::testing::IffBytes;
using kestrano::testing::iffChunk;

namespace {

// Everything the reader hands over, as one line per call, in order.
class RecordingSink : public SurfaceFileSink {
public:
    // The name is copied into a string, since a string_view does not keep the text it points to
    // alive.
    void image(std::string_view fileName) override { calls.push_back("image " + std::string(fileName)); }
    void tagPolygons(std::string_view surfaceName) override { calls.push_back("tag " + std::string(surfaceName)); }
    // Records the size beside the data because they differ: the size also covers both names with
    // their terminators and padding. For Water, Base and COLR0123 it is 6 + 6 + 8 = 20.
    void surface(std::string_view name, std::string_view source, std::uint32_t size,
                 std::span<const unsigned char> data) override {
        calls.push_back("surface " + std::string(name) + "/" + std::string(source) + " " + std::to_string(size) + " " +
                        std::string(data.begin(), data.end()));
    }
    std::vector<std::string> calls;
};

Bytes surf(const std::string &name, const std::string &source, const std::string &data) {
    IffBytes b;
    b.s0(name).s0(source).raw(Bytes(data.begin(), data.end()));
    return iffChunk("SURF", b.bytes);
}

// A clip starts with a four-byte number, here 1, which the reader must step over to reach the
// sub-chunks.
Bytes clip(std::initializer_list<Bytes> subChunks) {
    IffBytes b;
    b.u32(1);
    for (const Bytes &s : subChunks)
        b.raw(s);
    return iffChunk("CLIP", b.bytes);
}

// Passing true asks for the short size field that sub-chunks of a clip use, which the broken clip
// further down writes by hand as a u16.
Bytes still(const std::string &file) { return iffChunk("STIL", IffBytes().s0(file).bytes, true); }

// Twelve bytes come before the first sub-chunk. They are filled with a non-zero value, so a reader
// that started too early would not find a chunk there.
Bytes pdat(std::initializer_list<Bytes> subChunks) {
    IffBytes b;
    b.raw(Bytes(12, 0xAB));
    for (const Bytes &s : subChunks)
        b.raw(s);
    return iffChunk("PDAT", b.bytes);
}

// A surface file: a 12-byte header the reader does not look at, then chunks.
Bytes surfaceFile(std::initializer_list<Bytes> chunks) {
    IffBytes b;
    b.tag("XXXX").u32(0).tag("YYYY");
    for (const Bytes &c : chunks)
        b.raw(c);
    return b.bytes;
}

}  // namespace

TEST(SurfaceFile, HandsOverSurfacesAndImagesInFileOrder) {
    struct Case {
        const char *label;
        Bytes file;
        std::vector<std::string> calls;
    };
    // Each tagPolygons call comes just before the surface call of the same name. Images are
    // reported where their clip stands, before or after a surface.
    const Case cases[] = {
        {"one surface",
         surfaceFile({pdat({surf("Water", "Base", "COLR0123")})}),
         {"tag Water", "surface Water/Base 20 COLR0123"}},
        {"several surfaces: the last tag stays",
         surfaceFile({pdat({surf("A", "", "12"), surf("Bb", "src", "3456")})}),
         {"tag A", "surface A/ 6 12", "tag Bb", "surface Bb/src 12 3456"}},
        {"clip with a still image and another sub-chunk",
         surfaceFile(
             {pdat({clip({iffChunk("FLAG", Bytes{0, 1, 2, 3}, true), still("C:tex/foam.png")}), surf("S", "", "")})}),
         {"image C:tex/foam.png", "tag S", "surface S/ 4 "}},
        {"chunks outside PDAT and other sub-chunks are passed over",
         surfaceFile({iffChunk("SURF", Bytes{'N', 0}), pdat({iffChunk("ABCD", Bytes{1, 2}), surf("In", "", "xy")}),
                      iffChunk("PDAT", Bytes(12, 0))}),
         {"tag In", "surface In/ 8 xy"}},
        {"odd sizes with their pad bytes",
         surfaceFile({iffChunk("ODD1", Bytes{1, 2, 3}),
                      pdat({surf("Odd", "", "abc"), clip({iffChunk("ODD2", Bytes{1}, true), still("a.png")})})}),
         {"tag Odd", "surface Odd/ 9 abc", "image a.png"}},
        {"header only", surfaceFile({}), {}},
    };
    for (const Case &c : cases) {
        // A new sink for each case keeps the calls of one file out of the next comparison.
        RecordingSink sink;
        const auto fault = parseSurfaceFile(c.file, sink);
        EXPECT_TRUE(fault.ok()) << c.label << ": " << fault.describe();
        EXPECT_EQ(sink.calls, c.calls) << c.label;
    }
}

TEST(SurfaceFile, ChunksRunningPastTheirContainerStopTheReading) {
    Bytes cutFile = surfaceFile({pdat({surf("Kept", "", "ok"), surf("Lost", "", "0123456789")})});
    // With four bytes gone, the PDAT size reaches past the end of the file. The whole chunk is
    // refused before its contents are read, so even the intact surface Kept is not handed over.
    cutFile.resize(cutFile.size() - 4);
    // A CLIP sub-chunk whose U2 size runs past the clip.
    IffBytes badClip;
    // The sub-chunk claims 200 bytes, but only the 6 of the padded file name follow.
    badClip.u32(1).tag("STIL").u16(200).s0("x.png");
    struct Case {
        const char *label;
        Bytes file;
        std::vector<std::string> calls;
        std::string_view field;
    };
    const Case cases[] = {
        {"file cut inside the PDAT chunk", cutFile, {}, "chunk size"},
        {"surface beyond its PDAT",
         surfaceFile(
             {iffChunk("PDAT",
                       [] {
                           IffBytes b;
                           // The PDAT size is right here and only the second SURF lies, claiming
                           // 1000 bytes with 6 left. The fault is thus found after Kept was handed
                           // over, and that call stands.
                           b.raw(Bytes(12, 0)).raw(surf("Kept", "", "ok")).tag("SURF").u32(1000).raw(Bytes(6, 0));
                           return b.bytes;
                       }())}),
         {"tag Kept", "surface Kept/ 10 ok"},
         "sub-chunk size"},
        {"clip sub-chunk beyond its clip",
         surfaceFile({pdat({iffChunk("CLIP", badClip.bytes)})}),
         {},
         "clip sub-chunk size"},
    };
    for (const Case &c : cases) {
        RecordingSink sink;
        const auto fault = parseSurfaceFile(c.file, sink);
        EXPECT_EQ(fault.status, ReadStatus::CutShort) << c.label;
        // The field tells which of the three nested sizes was wrong, as the status is the same for
        // all.
        EXPECT_EQ(fault.field, c.field) << c.label;
        EXPECT_EQ(sink.calls, c.calls) << c.label;
    }
}

TEST(SurfaceFile, AFileThatDoesNotOpenHandsOverNothing) {
    kestrano::testing::TempFolder tmp;
    RecordingSink sink;
    EXPECT_EQ(readSurfaceFile(tmp.file("none.srf"), sink).status, ReadStatus::DidNotOpen);
    EXPECT_TRUE(sink.calls.empty());

    const std::string path = tmp.file("water.srf");
    ASSERT_TRUE(kestrano::core::writeWholeFile(path, surfaceFile({pdat({surf("Water", "", "D")})})));
    // The sink is used again without clearing, so the exact comparison below also proves that the
    // failed read added nothing. The size 9 is 6 for Water, 2 for the empty source and 1 for the
    // data.
    EXPECT_TRUE(readSurfaceFile(path, sink).ok());
    EXPECT_EQ(sink.calls, (std::vector<std::string>{"tag Water", "surface Water/ 9 D"}));
}
