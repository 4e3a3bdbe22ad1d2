// Writes the fuzz targets' seed corpora from the unit tests' fixtures: a few
// small, valid inputs per target and one or two damaged ones, so that the
// fuzzers start inside every format instead of guessing its magic numbers.
//   kestrano_fuzz_seeds <folder>    (writes <folder>/<target>/<name>)

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/byte_writer.h"
#include "core/file_bytes.h"
#include "mesh_format/lwo_writer.h"
#include "mesh_format/mesh_bin.h"
#include "tests/support/iff_builder.h"
#include "tests/support/particle_bin_fixture.h"
#include "tests/support/particle_cache_fixture.h"
#include "tests/support/particle_proxy_fixture.h"
#include "tests/support/sd_fixture.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<unsigned char>;
using namespace kestrano::testing;

// Stores one seed as folder/target/name, replacing a file of that name. False means that the file
// could not be opened, written in full or closed.
bool write(const fs::path &folder, const std::string &target, const std::string &name, const Bytes &bytes) {
    // Creates missing parents too and accepts folders that exist already; this overload reports an
    // error by throwing, not through the return value.
    fs::create_directories(folder / target);
    const fs::path path = folder / target / name;
    std::FILE *file = std::fopen(path.string().c_str(), "wb");
    if (!file)
        return false;
    // An empty seed counts as written without calling fwrite, as the data pointer of an empty
    // vector may be null.
    const bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // Closing flushes buffered bytes and can fail, so its result counts too. It stands first in
    // the expression so that the file is closed even after a short write.
    return std::fclose(file) == 0 && ok;
}

// Copies by the string's length, so zero bytes inside it are kept.
Bytes text(const std::string &s) { return Bytes(s.begin(), s.end()); }
using namespace std::string_literals;  // the first byte of a block input may be zero

// Sequence-path input: type byte, digit count, file frame, then the path.
Bytes pathInput(std::uint8_t type, std::int32_t padding, std::int32_t frame, const std::string &path) {
    // The braces make one byte holding `type`; parentheses would make that many zero bytes. The
    // path added last has neither length nor terminator and runs to the end of the input.
    Bytes out{type};
    appendCacheValue(out, padding);
    appendCacheValue(out, frame);
    out.insert(out.end(), path.begin(), path.end());
    return out;
}

// The count in the header and the number of records are separate, so a seed can promise more
// particles than it holds.
Bytes binFile(std::int16_t version, std::int32_t count, int records) {
    BinFixtureHeader h;
    h.version = version;
    h.count = count;
    return fixtureFile(h, records);
}

// Builds a mesh whose optional sections are switched on by their markers. The fluid count takes
// effect only together with `texture`.
kestrano::mesh::MeshFrame meshFrame(std::size_t vertices, bool texture, std::int32_t fluids, bool velocity) {
    kestrano::mesh::MeshFrame f;
    f.vertices.resize(vertices);
    for (std::size_t i = 0; i < vertices; ++i)
        for (int k = 0; k < 3; ++k) {
            // The positions count upwards, vertex 2 getting 6, 7 and 8, so no two components are
            // equal and a swap would show.
            f.vertices[i].position[k] = static_cast<float>(i * 3 + static_cast<std::size_t>(k));
            f.vertices[i].texture[k] = texture ? 0.1f * static_cast<float>(k) : 0.0f;
            f.vertices[i].velocity[k] = velocity ? -1.0f : 0.0f;
        }
    // Consecutive triples form the faces: 5 vertices give (0,1,2), (1,2,3) and (2,3,4). Adding to
    // i, not subtracting from the unsigned count, keeps meshes of fewer than 2 vertices from
    // wrapping.
    for (std::size_t i = 0; i + 2 < vertices; ++i) {
        const auto a = static_cast<std::int32_t>(i);
        f.faces.push_back(kestrano::mesh::MeshFace{{a, a + 1, a + 2}});
    }
    if (texture) {
        f.textureMarker = kestrano::mesh::kTextureMarker;
        f.fluidCount = fluids;
        f.weightsPerVertex = fluids;
        // One weight per vertex and fluid: 4 vertices with 3 fluids give 12 values. With no fluids
        // the list stays empty although the texture marker is set.
        f.weights.assign(vertices * static_cast<std::size_t>(fluids), 0.25f);
    }
    if (velocity)
        f.velocityMarker = kestrano::mesh::kVelocityMarker;
    return f;
}

// Writes the same table of five channels in both cases; `empty` only sets the vertex and face
// counts to zero and leaves out their data.
Bytes mdFile(bool empty) {
    Bytes b;
    kestrano::core::ByteWriter out(b);
    out.u32(0xDABAFADA);
    out.u16(1);
    // The length goes before the text, which has no terminator; it must match the 3 bytes of
    // "sim".
    out.u32(3);
    out.bytes("sim", 3);
    const char *names[] = {"position", "velocity", "texture", "age", "custom"};
    const std::uint32_t types[] = {6, 6, 6, 4, 6};
    // The number of channels, then of vertices, then of faces. They must agree with the loops
    // below, which write 5 channel entries, 4 vertices and 2 faces.
    out.i32(5);
    out.i32(empty ? 0 : 4);
    out.i32(empty ? 0 : 2);
    for (int c = 0; c < 5; ++c) {
        out.u32(static_cast<std::uint32_t>(20 + c));
        out.u32(static_cast<std::uint32_t>(std::string(names[c]).size()));
        out.bytes(names[c], std::string(names[c]).size());
        out.u32(0);
        out.u32(types[c]);
    }
    // Each vertex holds all its channels in a row: four channels of three numbers and the single
    // "age" make 13. The values run from 0 to 51.
    for (int v = 0; v < (empty ? 0 : 4); ++v)
        for (int k = 0; k < 13; ++k)
            out.f32(static_cast<float>(v * 13 + k));
    // The faces are (0,1,2) and (1,2,3), so every index stays below the 4 vertices.
    for (int f = 0; f < (empty ? 0 : 2); ++f)
        for (int k = 0; k < 3; ++k)
            out.i32(f + k);
    return b;
}

// The chunks are built from the inside out, since a chunk can be wrapped only when its body is
// complete. The inner surface and clip go into PDAT, which goes into the form.
Bytes surfaceFile() {
    IffBytes surf, clip, pdat, file;
    // This sub-chunk is spelled out by hand: its tag, a two-byte length of 6 with the high byte
    // first, and six zero bytes of data.
    surf.s0("Water").s0("Base").raw(Bytes{'C', 'O', 'L', 'R', 0, 6, 0, 0, 0, 0, 0, 0});
    clip.u32(1).chunk("STIL", IffBytes().s0("foam.png").bytes, true).chunk("FLAG", Bytes{0, 0, 0, 1}, true);
    // ODD1 has a body of three bytes and ABCD below one of a single byte, so both touch the IFF
    // rule that pads odd chunks to an even length.
    pdat.raw(Bytes(12, 0)).chunk("CLIP", clip.bytes).chunk("SURF", surf.bytes).chunk("ODD1", Bytes{1, 2, 3});
    file.tag("FORM").u32(0).tag("SURF").chunk("PDAT", pdat.bytes).chunk("ABCD", Bytes{1});
    return file.bytes;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    const fs::path out = argv[1];
    bool ok = true;

    // The &= operator, unlike &&, evaluates its right side even after a failure, so one seed that
    // cannot be written does not keep the others from being tried.
    ok &= write(out, "particle_bin", "version9-3.bin", binFile(9, 3, 3));
    ok &= write(out, "particle_bin", "version12-2.bin", binFile(12, 2, 2));
    // The header promises four records but the fixture holds only two. The resize then sets the
    // length to 356 + 110 + 50 = 516 bytes.
    Bytes cut = binFile(11, 4, 2);
    cut.resize(356 + 110 + 50);
    ok &= write(out, "particle_bin", "count-beyond-file.bin", cut);
    ok &= write(out, "particle_bin", "version8.bin", binFile(8, 1, 1));

    ok &= write(out, "particle_proxy", "version2.5-3.pxy", proxyFixtureFile(2.5f, 3, proxyFixtureParticles(3)));
    ok &= write(out, "particle_proxy", "version3-4.pxy", proxyFixtureFile(3.0f, 4, proxyFixtureParticles(4)));
    // The header claims 1000 particles with two records behind it, so the reader has to limit the
    // count by the file's size.
    ok &= write(out, "particle_proxy", "count-beyond-file.pxy", proxyFixtureFile(3.0f, 1000, proxyFixtureParticles(2)));
    ok &= write(out, "particle_proxy", "version1.pxy", proxyFixtureFile(1.0f, 2, proxyFixtureParticles(2)));

    ok &= write(out, "particle_cache", "standard-6.vpc", cacheFixtureFile(standardCacheFixture(sequentialIds(6))));
    // Every channel needs count times components values. For two particles that is six numbers in
    // "double3", four in "float2", eight in "float4" and two ids, here stored as doubles.
    CacheFixture wide;
    wide.count = 2;
    wide.channels.push_back(
        cacheChannel("double3", 2, cacheElements<double>(std::vector<double>{1.5, 2.5, 3.5, -1, -2, -3})));
    wide.channels.push_back(cacheChannel("float2", 3, cacheElements<float>(std::vector<float>{4, 5, 6, 7})));
    wide.channels.push_back(
        cacheChannel("float4", 11, cacheElements<float>(std::vector<float>{1, 2, 3, 4, 5, 6, 7, 8})));
    wide.channels.push_back(cacheChannel("id", 10, cacheElements<double>(std::vector<double>{4, 9})));
    ok &= write(out, "particle_cache", "wide-types.vpc", cacheFixtureFile(wide));
    // Three particles with one number each per channel, covering integers of 64, 16 and 8 bits,
    // signed bytes and a float.
    CacheFixture small;
    small.count = 3;
    small.channels.push_back(cacheChannel("id", 4, cacheElements<std::uint64_t>(std::vector<std::uint64_t>{0, 1, 2})));
    small.channels.push_back(cacheChannel("age", 5, cacheElements<std::uint16_t>(std::vector<std::uint16_t>{7, 8, 9})));
    small.channels.push_back(cacheChannel("flag", 6, cacheElements<std::uint8_t>(std::vector<std::uint8_t>{1, 0, 1})));
    small.channels.push_back(cacheChannel("tag", 8, cacheElements<std::int8_t>(std::vector<std::int8_t>{-1, 0, 1})));
    small.channels.push_back(cacheChannel("mass", 9, cacheElements<float>(std::vector<float>{0.5f, 1.5f, 2.5f})));
    ok &= write(out, "particle_cache", "scalar-types.vpc", cacheFixtureFile(small));
    CacheFixture early = standardCacheFixture(sequentialIds(2));
    // The table claims four bytes more than the compressed block has, so the stream ends before
    // its stated size. The block is the fixture's own if it has one, otherwise one compressed from
    // the elements here.
    early.channels[0].compressedSize =
        early.channels[0].block.value_or(compressCacheBlock(early.channels[0].elements)).size() + 4;
    ok &= write(out, "particle_cache", "size-past-stream.vpc", cacheFixtureFile(early));

    // Built-cache input: count, channel count, (name, type, form) per channel, elements.
    Bytes built{6, 3, 1, 1, 0, 2, 1, 0, 0, 7, 0};
    for (int i = 0; i < 6 * 12 * 2; ++i)
        built.push_back(static_cast<unsigned char>(i * 7));
    for (std::int32_t id = 0; id < 6; ++id)
        appendCacheValue(built, id * 3);
    ok &= write(out, "particle_cache_built", "standard-6", built);
    // The form byte 7 of the first channel selects BlockForm::Stored, which compresses at level 0;
    // the second channel's 0 selects a sound block.
    Bytes floatIds{5, 2, 0, 9, 7, 4, 10, 0};
    for (float id : {0.0f, 1.0f, 2.5f, -4.0f, 8.0f})
        appendCacheValue(floatIds, id);
    ok &= write(out, "particle_cache_built", "float-ids-stored", floatIds);
    // Form byte 5 takes the last byte off the first channel's block, while the second stays sound.
    // The second type byte, 11, wraps to type 1, and elements beyond the three given bytes read as
    // zero.
    ok &= write(out, "particle_cache_built", "cut-block", Bytes{3, 2, 0, 6, 5, 3, 11, 0, 1, 2, 3});

    ok &= write(out, "sequence_path", "windows", pathInput(1, 4, 12, "C:\\sim\\fluid0001.bin"));
    ok &= write(out, "sequence_path", "posix", pathInput(6, 3, 7, "/data/run/fluid1000.vpc"));
    // The only dot belongs to the folder and the file has no extension, so taking the text behind
    // the last dot would split the path in the wrong place. The frame is negative as well.
    ok &= write(out, "sequence_path", "dot-in-folder", pathInput(0, 2, -3, "C:\\a.b\\fluid0001"));
    ok &= write(out, "sequence_path", "bare", pathInput(2, 0, 5, "fluid00010.pxy"));

    // The s suffix keeps the literal's full length; built from a plain character pointer, the
    // string would end at its leading zero byte. That byte picks the host that terminates its
    // lines.
    ok &= write(out, "saved_block", "settings",
                text("\0VX_Fuzz\nStartFrame -12\nItem 1000abcd\nRadius 0.100000\n"
                     "Scale 2.500000\nColor 1.000000 0.500000 -0.250000\n"
                     "File C:\\sim dir\\fluid0001.bin\nEnd\n"s));
    // A nested block, an unknown key and a skipped block come before StartFrame, which is reached
    // only if each inner "End" closes its own block and not the outer one.
    ok &= write(out, "saved_block", "nested",
                text("\0VX_Fuzz\nVX_Inner\nCount 4\nName inner name\nEnd\nUnknown 5\n"
                     "VX_Other\nA 1\nEnd\nStartFrame 3\nEnd\n"s));
    // The odd first byte picks the host that may leave lines unterminated. With no "End" the
    // reading must stop at the end of the input, and the lines hold an empty file name, a prefixed
    // hex number and a colour of two numbers.
    ok &= write(out, "saved_block", "no-end", text("\1VX_Fuzz\nFile \nItem 0x1f\nColor 1 2\n"s));

    namespace mesh = kestrano::mesh;
    ok &= write(out, "mesh_bin", "plain-5.bin", mesh::meshBinBytes(meshFrame(5, false, 0, false)));
    ok &= write(out, "mesh_bin", "sections-3-fluids.bin", mesh::meshBinBytes(meshFrame(4, true, 3, true)));
    ok &= write(out, "mesh_bin", "texture-0-fluids.bin", mesh::meshBinBytes(meshFrame(3, true, 0, false)));
    Bytes meshCut = mesh::meshBinBytes(meshFrame(6, true, 2, true));
    // Takes off the last 30 bytes while the counts written in front still describe the whole mesh
    // of six vertices.
    meshCut.resize(meshCut.size() - 30);
    ok &= write(out, "mesh_bin", "velocities-cut.bin", meshCut);

    ok &= write(out, "mesh_bin_round_trip", "sections", Bytes{9, 7, 3, 3, 1, 2, 3, 4, 5, 6, 7, 8});
    ok &= write(out, "mesh_bin_round_trip", "plain", Bytes{4, 2, 0, 0, 0x3F, 0x80, 0, 0});

    ok &= write(out, "md", "five-channels.md", mdFile(false));
    ok &= write(out, "md", "empty.md", mdFile(true));

    // A unit square whose two triangles share the diagonal from point 0 to point 2, with one pair
    // of texture coordinates per point.
    const std::vector<float> points = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
    const std::vector<float> uv = {0, 0, 1, 0, 1, 1, 0, 1};
    const std::vector<mesh::MeshFace> triangles = {{{0, 1, 2}}, {{0, 2, 3}}};
    ok &=
        write(out, "lwo_frame", "written-with-uv.lwo", *mesh::objectFileBytes(points, "VX UV Mapping", uv, triangles));
    for (const char *fixture : {"simple_cube.lwo", "boxuv.lwo", "Subdivision.lwo", "concave_polygon.lwo"}) {
        // The fixtures come from a folder fixed when the program is built. One that cannot be read
        // makes the run fail, and && keeps `bytes` from being dereferenced in that case.
        const auto bytes = kestrano::core::readWholeFile(std::string(KESTRANO_LWO_FIXTURES) + "/" + fixture);
        ok &= bytes && write(out, "lwo_frame", fixture, *bytes);
    }
    IffBytes speed;
    // A map with three values per entry, each entry being a point index and its numbers. Point 1
    // gets 0.04, 0, 0; the second entry names point 9, although the objects using this map have
    // only four points.
    speed.tag("MORF").u16(3).s0("Speed").vx(1).f32(0.04f).f32(0).f32(0).vx(9).f32(1).f32(1).f32(1);
    IffBytes quads;
    // Each polygon is its number of points followed by their indices: a quad over points 0 to 3,
    // then a polygon of only two points, which has no area.
    quads.tag("FACE").u16(4).vx(0).vx(1).vx(2).vx(3).u16(2).vx(0).vx(1);
    ok &= write(
        out, "lwo_frame", "speed-and-quads.lwo",
        iffForm("LWO2", {iffChunk("PNTS", pointsBody({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0})),
                         iffChunk("VMAP", speed.bytes), iffChunk("ODD1", Bytes{7}), iffChunk("POLS", quads.bytes)}));

    // The host's own object reader starts from the same objects, and one with
    // tags, a layer, polygon tags, a surface and an image clip.
    for (const char *fixture : {"simple_cube.lwo", "boxuv.lwo", "Subdivision.lwo", "concave_polygon.lwo"}) {
        const auto bytes = kestrano::core::readWholeFile(std::string(KESTRANO_LWO_FIXTURES) + "/" + fixture);
        ok &= bytes && write(out, "object_file", fixture, *bytes);
    }
    IffBytes tagNames;
    // Tags are referred to by position: "Water" is 0 and "Skin" is 1.
    tagNames.s0("Water").s0("Skin");
    IffBytes layer;
    layer.u16(1).u16(0).f32(0.5f).f32(0).f32(0).s0("fluid");
    IffBytes patches;
    // One patch of four points and one of three, the latter listed in reverse order.
    patches.tag("PTCH").u16(4).vx(0).vx(1).vx(2).vx(3).u16(3).vx(2).vx(1).vx(0);
    IffBytes polygonTags;
    // Pairs of polygon and tag index: polygon 0 gets tag 1, "Skin", and polygon 1 gets tag 0,
    // "Water". Only "Skin" has a surface chunk in this file.
    polygonTags.tag("SURF").vx(0).u16(1).vx(1).u16(0);
    IffBytes surface;
    surface.s0("Skin").s0("Skin").tag("COLR").u16(4).f32(1);
    IffBytes clip;
    // The length of 8 is the seven letters of "wet.png" and the zero byte that ends it; a
    // different name needs a different length.
    clip.u32(1).tag("STIL").u16(8).s0("wet.png");
    ok &= write(out, "object_file", "tags-surface-clip.lwo",
                iffForm("LWO2", {iffChunk("TAGS", tagNames.bytes), iffChunk("LAYR", layer.bytes),
                                 iffChunk("PNTS", pointsBody({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0})),
                                 iffChunk("VMAP", speed.bytes), iffChunk("POLS", patches.bytes),
                                 iffChunk("PTAG", polygonTags.bytes), iffChunk("SURF", surface.bytes),
                                 iffChunk("CLIP", clip.bytes)}));

    ok &= write(out, "lwo_round_trip", "small-uv", Bytes{0, 9, 4, 1, 0x3F, 0x80, 0, 0});
    ok &= write(out, "lwo_round_trip", "long-indices", Bytes{0xFF, 5, 20, 0});

    ok &= write(out, "surface_file", "surface-and-clip.srf", surfaceFile());
    // One fixture is changed step by step, so the order matters. The layout code stays 0 from the
    // version 3 seed on and the camera stays off from the version 4 seed on, also in the cut
    // version 6 file at the end.
    SdFixture sd;
    sd.camera = true;
    sd.objects = {{0, "box", "wood.png", 4, 2}, {1, "cloth:1", "", 3, 1}};
    ok &= write(out, "sd_file", "version6-camera.sd", sdFixtureBytes(sd));
    sd.version = 3.0f;
    sd.layoutCode = 0;
    ok &= write(out, "sd_file", "version3.sd", sdFixtureBytes(sd));
    sd.version = 4.0f;
    sd.camera = false;
    ok &= write(out, "sd_file", "version4-no-camera.sd", sdFixtureBytes(sd));
    sd.version = 6.0f;
    Bytes shortSd = sdFixtureBytes(sd);
    // Cuts 30 bytes off the end, so the header still announces a frame that is no longer complete
    // in the file.
    shortSd.resize(shortSd.size() - 30);
    ok &= write(out, "sd_file", "last-frame-cut.sd", shortSd);

    // Any failed seed or unreadable fixture ends in exit code 1, while a wrong number of arguments
    // gives 2, so a calling script can tell them apart.
    if (!ok) {
        std::fprintf(stderr, "could not write the seeds into %s\n", out.string().c_str());
        return 1;
    }
    return 0;
}
