// Runs the built kestrano-host program on mesh frames and surface files.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "core/byte_writer.h"
#include "core/file_bytes.h"
#include "mesh_format/lwo_writer.h"
#include "mesh_format/mesh_bin.h"
#include "sequence/particle_bin.h"
#include "tests/support/iff_builder.h"
#include "tests/support/temp_folder.h"
#include "tests/unit/headless/host_program.h"

namespace kestrano {
namespace {

using testing::HostRun;
using testing::TempFolder;

// The path is quoted so that a folder with spaces stays one argument; the options go after it
// unquoted and may hold several words. Error text is not captured here, so after a failed run the
// output is expected to be empty.
HostRun runInspect(const std::string &path, const std::string &options = "") {
    return testing::runHostProgram("inspect \"" + path + "\" " + options);
}

// A plain substring search: it does not check order or how often a text occurs. The expected texts
// therefore include commas, brackets or line breaks where the end of a value matters, so that a
// count of 2 cannot match 20.
bool has(const HostRun &run, const std::string &text) { return run.out.find(text) != std::string::npos; }

mesh::MeshFrame sampleMeshFrame() {
    mesh::MeshFrame f;
    f.vertices.resize(3);
    for (int i = 0; i < 3; ++i) {
        auto &v = f.vertices[static_cast<std::size_t>(i)];
        v.position[0] = 0.1f * static_cast<float>(i + 1);
        v.texture[1] = 0.25f;
        // For the first vertex this is the negative of 0.0f, which is negative zero, and the
        // report is expected to print it as -0. The other two get -1 and -2.
        v.velocity[2] = -static_cast<float>(i);
    }
    // The second face is the first one reversed, so both use all three vertices and the order of
    // the corners tells them apart.
    f.faces = {mesh::MeshFace{{0, 1, 2}}, mesh::MeshFace{{2, 1, 0}}};
    f.textureMarker = mesh::kTextureMarker;
    f.velocityMarker = mesh::kVelocityMarker;
    f.fluidCount = 3;
    f.weightsPerVertex = 3;
    // Three weights for each of the three vertices, stored one vertex after another: the first has
    // 0.5, 0.25, 0.25 and the last 0, 0, 1. The length must stay vertices times weightsPerVertex,
    // here 9.
    f.weights = {0.5f, 0.25f, 0.25f, 0.1f, 0.2f, 0.7f, 0, 0, 1};
    return f;
}

TEST(InspectMeshFrames, MeshBinHeaderVerticesAndFaces) {
    TempFolder folder;
    const std::string path = folder.file("surface0001.bin");
    ASSERT_TRUE(mesh::writeMeshBin(sampleMeshFrame(), path));
    // The limit of 1 cuts both lists, vertices and faces, but not the header counts, which stay 3
    // and 2. The kept number expected here is 2, which matches the faces and not the vertices.
    const HostRun run = runInspect(path, "--records 1");
    ASSERT_EQ(run.status, 0) << run.out;
    for (const char *text :
         {"\"type\": \"mesh-bin\"", "\"identifier\": 3671775962,", "\"version\": 4,", "\"reserved\": 3435973836,",
          "\"vertexCount\": 3,", "\"faceCount\": 2,", "\"fluidCount\": 3,", "\"textureMarker\": 3435973632,",
          "\"velocityMarker\": 3435973649\n", "\"hasTexture\": true,", "\"hasVelocity\": true,", "\"kept\": 2,",
          "{\"position\": [0.1, 0, 0], \"texture\": [0, 0.25, 0], \"velocity\": [0, 0, -0], \"weights\": [0.5, 0.25, "
          "0.25]}",
          "\"faces\": [\n    [0, 1, 2]\n  ]"})
        EXPECT_TRUE(has(run, text)) << text << "\n" << run.out;
    EXPECT_FALSE(has(run, "[0.2, 0, 0]")) << "only one vertex";

    // Half of two faces leaves one kept, while faceCount still tells what the file holds. Either
    // face uses all three vertices, so the last vertex with its weights 0, 0, 1 has to be listed
    // whichever face remains.
    const HostRun thinned = runInspect(path, "--records all --lod 50");
    ASSERT_EQ(thinned.status, 0);
    EXPECT_TRUE(has(thinned, "\"kept\": 1,")) << thinned.out;
    EXPECT_TRUE(has(thinned, "\"weights\": [0, 0, 1]}")) << thinned.out;
    EXPECT_TRUE(has(thinned, "\"faceCount\": 2,"));
}

TEST(InspectMeshFrames, MdHeaderChannelsAndEveryVertexField) {
    // The file is put together by hand, field by field, so the order of these writes is the layout
    // under test. Moving or resizing one of them shifts everything after it.
    std::vector<unsigned char> b;
    core::ByteWriter out(b);
    out.u32(0xDABAFADA);
    out.u16(7);
    const std::string text = "v1\x01\xE9\"";
    out.u32(static_cast<std::uint32_t>(text.size()));
    out.bytes(text.data(), text.size());
    // The counts in order: two channels, one vertex, one face. They must agree with the channel
    // entries, the floats and the corners written below.
    out.i32(2);
    out.i32(1);
    out.i32(1);
    for (const auto &[id, name, type] :
         {std::tuple{9u, std::string("position"), 6u}, std::tuple{5u, std::string("Mass"), 4u}}) {
        // The ids do not simply follow the names. Position is written with id 9 and reported with
        // id 0, while Mass keeps id 5 and its value is expected in the texture, with the mass
        // field left at 0.
        out.u32(id);
        out.u32(static_cast<std::uint32_t>(name.size()));
        out.bytes(name.data(), name.size());
        out.u32(1);
        out.u8('t');
        out.u32(type);
    }
    // One vertex takes four floats: three for the position channel of type 6, then one for the
    // channel of type 4. So 1.5, 2.5, 3.5 become the position and 0.75 the first texture value.
    for (const float v : {1.5f, 2.5f, 3.5f, 0.75f})
        out.f32(v);
    // With a single vertex, 0 is the one index in range, so all three corners repeat it.
    for (const std::int32_t c : {0, 0, 0})
        out.i32(c);
    TempFolder folder;
    const std::string path = folder.write("mesh0001.md", std::string(b.begin(), b.end()));
    const HostRun run = runInspect(path, "--records all");
    ASSERT_EQ(run.status, 0) << run.out;
    for (const char *text :
         {"\"type\": \"mesh-md\"", "\"identifier\": 3669687002,", "\"formatWord\": 7,",
          "\"headerText\": \"v1\\u0001\\u00E9\\\"\",", "\"channelCount\": 2,",
          "{\"id\": 0, \"name\": \"position\", \"text\": \"t\", \"valueType\": 6}",
          "{\"id\": 5, \"name\": \"Mass\", \"text\": \"t\", \"valueType\": 4}", "\"hasTexture\": true,",
          "\"hasVelocity\": false,", "\"kept\": 1,",
          "{\"position\": [1.5, 2.5, 3.5], \"velocity\": [0, 0, 0], \"force\": [0, 0, 0], \"normal\": [0, 0, 0], "
          "\"neighbors\": 0, \"texture\": [0.75, 0, 0], \"age\": 0, \"isolation\": 0, \"viscosity\": 0, "
          "\"density\": 0, \"pressure\": 0, \"mass\": 0, \"temperature\": 0, \"vorticity\": [0, 0, 0], "
          "\"curvature\": 0, \"identity\": 0}",
          "[0, 0, 0]"})
        EXPECT_TRUE(has(run, text)) << text << "\n" << run.out;
}

TEST(InspectMeshFrames, ObjectFileVerticesAndTriangles) {
    TempFolder folder;
    // This format is known by its extension alone, so the capital letters check that case does not
    // matter in the match.
    const std::string path = folder.file("object0001.LWO");
    // Flat lists: three floats per point and two per texture pair, in the same vertex order. The
    // third vertex takes 1, 1, 0 from here and 0.5, 0.5 from the pairs, and is reported with a
    // third texture value of 0.
    const std::vector<float> points = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
    const std::vector<float> uv = {0, 0, 0.5f, 0, 0.5f, 0.5f, 0, 0.5f};
    ASSERT_TRUE(mesh::writeObjectFile(path, points, "VX UV Mapping", uv,
                                      std::vector<mesh::MeshFace>{{{0, 1, 2}}, {{0, 2, 3}}}));
    // Three records cut the four vertices short but leave room for both faces, so one run shows a
    // list that is limited and one that is whole.
    const HostRun run = runInspect(path, "--records 3");
    ASSERT_EQ(run.status, 0) << run.out;
    for (const char *text :
         {"\"type\": \"mesh-lwo\"", "\"vertexCount\": 4,", "\"faceCount\": 2,", "\"hasTexture\": true,",
          "\"hasVelocity\": false,", "{\"position\": [1, 1, 0], \"texture\": [0.5, 0.5, 0], \"velocity\": [0, 0, 0]}",
          "[0, 1, 2],\n    [0, 2, 3]"})
        EXPECT_TRUE(has(run, text)) << text << "\n" << run.out;
    EXPECT_FALSE(has(run, "[0, 1, 0]")) << "the fourth vertex is not listed";
}

TEST(InspectMeshFrames, SurfaceFileSurfacesAndImages) {
    testing::IffBytes surf, clip, pdat, file;
    // Two strings, the name and an empty source, come before six raw bytes. The report's size of 6
    // thus counts only what follows the strings.
    surf.s0("Water").s0("").raw({1, 2, 3, 4, 5, 6});
    clip.u32(1).chunk("STIL", testing::IffBytes().s0("foam.png").bytes, true);
    pdat.raw(std::vector<unsigned char>(12, 0)).chunk("CLIP", clip.bytes).chunk("SURF", surf.bytes);
    // The FORM size is written as 0 and the file must still be read, so the surfaces and images
    // have to be found without relying on that number.
    file.tag("FORM").u32(0).tag("SURF").chunk("PDAT", pdat.bytes);
    TempFolder folder;
    const std::string path = folder.write("water.srf", std::string(file.bytes.begin(), file.bytes.end()));
    const HostRun run = runInspect(path);
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_TRUE(has(run, "\"type\": \"surface-file\"")) << run.out;
    EXPECT_TRUE(has(run, "{\"name\": \"Water\", \"source\": \"\", \"size\": 6}")) << run.out;
    EXPECT_TRUE(has(run, "\"images\": [\n    \"foam.png\"\n  ]")) << run.out;
}

TEST(InspectMeshFrames, FilesThatCannotBeReadExitWithOne) {
    TempFolder folder;
    auto bytes = mesh::meshBinBytes(sampleMeshFrame());
    // The first 40 bytes still begin with the mesh identifier, so the file is taken for a mesh
    // frame and then fails for the data that is gone.
    bytes.resize(40);
    struct Case {
        const char *label;
        std::string path;
    };
    const Case cases[] = {
        {"mesh .bin cut short", folder.write("cut0001.bin", std::string(bytes.begin(), bytes.end()))},
        {"missing .md", folder.file("none.md")},
        {"older object format", folder.write("old.lwo", "FORM\0\0\0\4LWOB")},
        {"missing surface file", folder.file("none.srf")},
    };
    for (const Case &c : cases) {
        const HostRun run = runInspect(c.path);
        EXPECT_EQ(run.status, 1) << c.label;
        EXPECT_TRUE(run.out.empty()) << c.label << ": " << run.out;
    }
}

// Inspect takes a file for a mesh frame as the frame format table does: a
// format with a content probe is known by its content whatever the name says,
// one without (.md, .lwo) by its extension alone.
TEST(InspectMeshFrames, TheFormatTablePicksMeshFilesByContentWhereItCan) {
    TempFolder folder;
    const auto mesh = mesh::meshBinBytes(sampleMeshFrame());
    const std::string meshBytes(mesh.begin(), mesh.end());
    sequence::ParticleBinFrame particles;
    particles.header.identifier = sequence::kParticleBinMagic;
    particles.header.version = 12;
    particles.header.count = 1;
    particles.particles.resize(1);
    const std::string particlePath = folder.file("fluid0001.bin");
    ASSERT_TRUE(sequence::writeParticleBin(particlePath, particles).ok());
    // The particle frame is written to disk and read back because the writer used here takes a
    // path, whereas the mesh bytes come straight from memory. Both can then be stored under
    // misleading names below.
    const auto particleFile = core::readWholeFile(particlePath);
    ASSERT_TRUE(particleFile.ok());
    const std::string particleBytes(particleFile.value().begin(), particleFile.value().end());
    // The first rows give mesh bytes a foreign extension, none, and one in capitals. The cut file
    // still fails as a mesh .bin, so content picked the format. The last two put particle bytes
    // under .md and .lwo, where the extension decides and the particle content does not rescue
    // them.
    struct Case {
        const char *name;
        std::string bytes;
        int status;
        const char *shows;  // in the output, or in the error when the status is 1
    } cases[] = {
        {"surface0001.dat", meshBytes, 0, "\"type\": \"mesh-bin\""},
        {"surface0001", meshBytes, 0, "\"type\": \"mesh-bin\""},
        {"surface0001.BIN", meshBytes, 0, "\"type\": \"mesh-bin\""},
        {"fluid0002.bin", particleBytes, 0, "\"type\": \"particle-bin\""},
        {"cut0001.dat", meshBytes.substr(0, 40), 1, "is not a readable mesh .bin file"},
        {"fluid0001.md", particleBytes, 1, "is not a readable .md mesh file"},
        {"fluid0001.lwo", particleBytes, 1, "is not a readable object file"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const HostRun run = testing::runHostProgram("inspect \"" + folder.write(c.name, c.bytes) + "\"", true);
        EXPECT_EQ(run.status, c.status) << run.out;
        EXPECT_TRUE(has(run, c.shows)) << run.out;
    }
}

// The first value of every "position" in a report, in the order written.
std::vector<float> reportedPositions(const std::string &json) {
    std::vector<float> xs;
    const std::string key = "\"position\": [";
    for (std::size_t at = json.find(key); at != std::string::npos; at = json.find(key, at + 1))
        xs.push_back(std::stof(json.substr(at + key.size(), 24)));
    return xs;
}

// The middle corner of every face listed after "faces", in order: the one
// that stays in place whichever way round a format stores its corners.
std::vector<int> reportedMiddleCorners(const std::string &json) {
    std::vector<int> corners;
    const std::size_t list = json.find("\"faces\": [");
    if (list == std::string::npos)
        return corners;
    for (std::size_t at = json.find("\n    [", list); at != std::string::npos; at = json.find("\n    [", at + 1))
        corners.push_back(std::stoi(json.substr(json.find(", ", at) + 2, 12)));
    return corners;
}

// Builds an .md file like the one above, but with empty header and channel texts. Vertex i has i
// as its x, which makes the order checkable. vertexCount must be above zero when there are faces,
// since the corners are taken modulo it.
std::vector<unsigned char> mdBytes(int vertexCount, int faceCount) {
    std::vector<unsigned char> b;
    core::ByteWriter out(b);
    out.u32(0xDABAFADA);
    out.u16(7);
    out.u32(0);  // no header text
    out.i32(2);
    out.i32(vertexCount);
    out.i32(faceCount);
    for (const auto &[id, name, type] :
         {std::tuple{9u, std::string("position"), 6u}, std::tuple{5u, std::string("Mass"), 4u}}) {
        out.u32(id);
        out.u32(static_cast<std::uint32_t>(name.size()));
        out.bytes(name.data(), name.size());
        out.u32(0);
        out.u32(type);
    }
    for (int i = 0; i < vertexCount; ++i)
        for (const float v : {static_cast<float>(i), 1.0f, 2.0f, 0.5f})
            out.f32(v);
    for (int f = 0; f < faceCount; ++f)
        for (const int c : {f % vertexCount, (f + 1) % vertexCount, (f + 2) % vertexCount})
            out.i32(c);
    return b;
}

// Reports far longer than the pieces they are written in: every vertex and
// face once, in order, and the text closed.
TEST(InspectMeshFrames, LargeFramesListEveryVertexAndFaceOnceInOrder) {
    // More faces than vertices makes the corners wrap: face 4998 is 4998, 4999, 0 and face 5000 is
    // 0, 1, 2 again. The x values are whole numbers that a float holds exactly, so they can be
    // compared for equality after the trip through text.
    constexpr int kVertices = 5000, kFaces = 7000;
    TempFolder folder;
    mesh::MeshFrame frame;
    frame.vertices.resize(kVertices);
    std::vector<float> points, uv;
    std::vector<float> expectedX;
    for (int i = 0; i < kVertices; ++i) {
        frame.vertices[static_cast<std::size_t>(i)].position[0] = static_cast<float>(i);
        points.insert(points.end(), {static_cast<float>(i), 0.0f, 1.0f});
        uv.insert(uv.end(), {0.25f, 0.75f});
        expectedX.push_back(static_cast<float>(i));
    }
    std::vector<int> expectedCorners;
    for (int f = 0; f < kFaces; ++f) {
        frame.faces.push_back(mesh::MeshFace{{f % kVertices, (f + 1) % kVertices, (f + 2) % kVertices}});
        // The middle corner must follow the same formula as in mdBytes, because one expected list
        // serves all three formats.
        expectedCorners.push_back((f + 1) % kVertices);
    }
    frame.vertexCount = kVertices;
    frame.faceCount = kFaces;
    ASSERT_TRUE(mesh::writeMeshBin(frame, folder.file("large0001.bin")));
    ASSERT_TRUE(mesh::writeObjectFile(folder.file("large0001.lwo"), points, "VX UV Mapping", uv, frame.faces));
    const std::vector<unsigned char> md = mdBytes(kVertices, kFaces);
    folder.write("large0001.md", std::string(md.begin(), md.end()));

    for (const char *name : {"large0001.bin", "large0001.lwo", "large0001.md"}) {
        SCOPED_TRACE(name);
        const HostRun run = runInspect(folder.file(name), "--records all");
        ASSERT_EQ(run.status, 0);
        EXPECT_EQ(reportedPositions(run.out), expectedX);
        EXPECT_EQ(reportedMiddleCorners(run.out), expectedCorners);
        // Without this check a shorter output would make the unsigned subtraction below wrap
        // round, and substr would throw. The eight characters close the last face, the list and
        // the whole object, so a report cut off at the end fails.
        ASSERT_GE(run.out.size(), 8u);
        EXPECT_EQ(run.out.substr(run.out.size() - 8), "]\n  ]\n}\n");
    }
}

}  // namespace
}  // namespace kestrano
