// VX_MeshLoader through the headless host and the built module: mesh frames
// loaded as host objects through the object-import record.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/byte_writer.h"
#include "headless/host.h"
#include "headless/object_import_builder.h"
#include "mesh_format/lwo_writer.h"
#include "mesh_format/md_frame.h"
#include "mesh_format/mesh_bin.h"
#include "tests/support/temp_folder.h"

namespace kestrano::headless {
namespace {

using mesh::MeshFace;
using mesh::MeshFrame;
using mesh::MeshVertex;

// 4 vertices, 2 faces; texture and velocity sections as asked; `fluids`
// fluids with weights 0.1 k + 0.01 i for stored fluid k of vertex i.
MeshFrame quad(bool texture, bool velocity, std::int32_t fluids) {
    // The same frame serves as file input and as the expected result, so the values are chosen to
    // expose mix-ups. Position x equals the vertex index, so a swapped or missing point changes a
    // comparison.
    MeshFrame f;
    for (int i = 0; i < 4; ++i) {
        MeshVertex v;
        v.position[0] = static_cast<float>(i);
        v.position[1] = static_cast<float>(i % 2);
        v.position[2] = 0.5f;
        // The first texture value differs per vertex, while the other two are constant but
        // unequal, so taking the wrong one of the three fails a UV comparison.
        v.texture[0] = 0.1f + static_cast<float>(i);
        v.texture[1] = 0.2f;
        v.texture[2] = 0.3f;
        v.velocity[0] = 3.0f;
        // The second velocity component runs 0, -1, -2, -3, which makes it the one that tells the
        // vertices apart.
        v.velocity[1] = static_cast<float>(-i);
        f.vertices.push_back(v);
    }
    // The two triangles share the edge between vertices 1 and 2, and the second starts at 2, so
    // both the corner order and the face order can be checked.
    f.faces = {MeshFace{{0, 1, 2}}, MeshFace{{2, 1, 3}}};
    // The counts are stored apart from the vectors. A test that resizes vertices or faces has to
    // set them again by hand.
    f.vertexCount = 4;
    f.faceCount = 2;
    if (texture) {
        f.textureMarker = mesh::kTextureMarker;
        f.fluidCount = fluids;
        f.weightsPerVertex = fluids;
        for (int i = 0; i < 4; ++i) {
            float sum = 0;
            // The loop fills all fluids but the last, and the last takes the rest so that a
            // vertex's weights sum to 1. With three fluids, vertex 2 gets 0.12, 0.22 and 0.66;
            // with one fluid the loop does not run and the weight is 1. Weights lie vertex by
            // vertex, so fluid k, counted from 0, of vertex i is at i * fluids + k.
            for (int k = 1; k < fluids; ++k) {
                const float w = 0.1f * static_cast<float>(k) + 0.01f * static_cast<float>(i);
                f.weights.push_back(w);
                sum += w;
            }
            if (fluids > 0)
                f.weights.push_back(1.0f - sum);
        }
    }
    // The velocity values above are filled in either way; the marker alone separates a frame with
    // a velocity section from one without.
    if (velocity)
        f.velocityMarker = mesh::kVelocityMarker;
    return f;
}

// A .md frame of the quad with position, velocity and a three-value texture channel.
std::vector<unsigned char> mdQuad() {
    // Only the vertices and faces of this frame are written below. The weight that one fluid gives
    // each vertex is not part of the .md bytes.
    const MeshFrame q = quad(true, true, 1);
    std::vector<unsigned char> b;
    core::ByteWriter out(b);
    out.u32(mesh::kMdMagic);
    out.u16(1);
    out.u32(0);
    // These three numbers equal the count of channels, vertices and faces written below. Changing
    // the quad or the channel table means changing them too.
    out.i32(3);
    out.i32(4);
    out.i32(2);
    const std::pair<const char *, std::uint32_t> channels[] = {{"position", 6}, {"velocity", 6}, {"texture", 6}};
    for (const auto &[name, type] : channels) {
        out.u32(99);
        // The name goes out as its length and then its characters, without a terminating zero.
        out.u32(static_cast<std::uint32_t>(std::strlen(name)));
        out.bytes(name, std::strlen(name));
        out.u32(0);
        out.u32(type);
    }
    // Values are interleaved: each vertex writes all its channels, in the order of the table
    // above, before the next vertex starts. That is nine floats or 36 bytes a vertex, 144 bytes
    // for the quad.
    for (const MeshVertex &v : q.vertices) {
        for (float x : v.position)
            out.f32(x);
        for (float x : v.velocity)
            out.f32(x);
        // The second and third texture values trade places in the file. Vertex 3 is stored as 3.1,
        // 0.3, 0.2, and the test of .md frames expects the UV pair (3.1, 0.2) from it.
        out.f32(v.texture[0]);
        out.f32(v.texture[2]);
        out.f32(v.texture[1]);
    }
    for (const MeshFace &face : q.faces) {
        // Corners are written back to front: face 0, 1, 2 is stored as 2, 1, 0. The tests compare
        // the loaded polygon with the unreversed face, so reading has to turn the order round
        // again.
        out.i32(face.corner[2]);
        out.i32(face.corner[1]);
        out.i32(face.corner[0]);
    }
    return b;
}

std::string writeBytes(const testing::TempFolder &folder, const std::string &name,
                       const std::vector<unsigned char> &b) {
    // The view carries an explicit size because the bytes contain zeros, which would end a plain C
    // string early.
    return folder.write(name, std::string_view(reinterpret_cast<const char *>(b.data()), b.size()));
}

// A snapshot of one load. The geometry is held by value, so it stays usable after the builder that
// collected it is gone.
struct Loaded {
    int activation = kActivateNotFound;
    int result = -1;
    std::string failure;
    int done = 0;
    int rejected = 0;
    ObjectGeometry geometry;
};

Loaded loadThroughLoader(Host &host, const std::string &path) {
    ObjectImportBuilder builder(path);
    Loaded out;
    // Two outcomes are kept apart: activate returns whether the loader could be run at all, and
    // the record's result says how the load itself went. A missing file, for instance, gives a
    // good activation with a bad result.
    out.activation = host.activate(KH_CLASS_OBJECT_LOADER, "VX_MeshLoader", 3, builder.record());
    out.result = builder.record()->result;
    out.failure = builder.failure();
    out.done = builder.doneCalls();
    out.rejected = builder.rejected();
    out.geometry = builder.geometry();
    return out;
}

// `loader`: built by the loader, which makes layer 0 without a name and pivot 0.
void expectQuadGeometry(const ObjectGeometry &g, const MeshFrame &q, bool loader = true) {
    // A failed ASSERT leaves only this helper, not the test that called it. The size checks come
    // first because the loops below index without looking at the size again.
    ASSERT_EQ(g.points.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(g.points[i], (std::array<float, 3>{q.vertices[i].position[0], q.vertices[i].position[1],
                                                     q.vertices[i].position[2]}));
    ASSERT_EQ(g.polygons.size(), 2u);
    // Corners are compared as an ordered list, so a triangle with the right points but another
    // starting corner or the opposite winding fails.
    for (std::size_t f = 0; f < 2; ++f) {
        EXPECT_EQ(g.polygons[f].type, "FACE");
        EXPECT_EQ(g.polygons[f].points, (std::vector<std::uint32_t>{static_cast<std::uint32_t>(q.faces[f].corner[0]),
                                                                    static_cast<std::uint32_t>(q.faces[f].corner[1]),
                                                                    static_cast<std::uint32_t>(q.faces[f].corner[2])}));
    }
    if (!loader)
        return;
    EXPECT_EQ(g.layer, 0);
    EXPECT_EQ(g.layerName, "");
    EXPECT_EQ(g.pivot, (std::array<float, 3>{}));
}

// Each case writes a frame as a mesh .bin, loads it and compares the result with that same frame.
// The table fixes which maps appear and in what order: a texture section gives the UV map, a
// velocity section the speed map, and weight maps come one per fluid when there are several.
TEST(MeshLoader, BuildsPointsMapsTrianglesAndTheDefaultSurface) {
    struct Case {
        const char *label;
        bool texture, velocity;
        std::int32_t fluids;
        std::vector<std::string> maps;  // "TYPE name", in order
    } cases[] = {
        {"texture, velocity, 3 fluids",
         true,
         true,
         3,
         {"TXUV VX_Mesh_UV", "MORF VX_Mesh_Speed", "WGHT VX_Mesh_Weight_1", "WGHT VX_Mesh_Weight_2",
          "WGHT VX_Mesh_Weight_3"}},
        {"1 fluid: no weight map", true, true, 1, {"TXUV VX_Mesh_UV", "MORF VX_Mesh_Speed"}},
        {"velocity only", false, true, 0, {"MORF VX_Mesh_Speed"}},
        {"neither section", false, false, 0, {}},
    };
    testing::TempFolder folder;
    Host host;
    // The module has to be loaded before the first activation, since the loader is looked up by
    // name in the host.
    host.loadModule(KESTRANO_MODULE_PATH);
    int serial = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        const MeshFrame q = quad(c.texture, c.velocity, c.fluids);
        // The serial number gives each case its own file, quad1.bin, quad2.bin and so on, within
        // the one shared folder.
        const std::string path = writeBytes(folder, "quad" + std::to_string(++serial) + ".bin", mesh::meshBinBytes(q));
        const Loaded loaded = loadThroughLoader(host, path);
        EXPECT_EQ(loaded.activation, KH_ACTIVATE_OK);
        EXPECT_EQ(loaded.result, KH_OBJECT_LOADED);
        // The loader must report being done exactly once per load; the tests of failing loads hold
        // it to the same count.
        EXPECT_EQ(loaded.done, 1);
        EXPECT_EQ(loaded.rejected, 0);
        const ObjectGeometry &g = loaded.geometry;
        expectQuadGeometry(g, q);
        std::vector<std::string> maps;
        for (const VertexMapModel &map : g.vmaps)
            maps.push_back(map.type + " " + map.name);
        EXPECT_EQ(maps, c.maps);
        // Values are looked up by point index. Four entries and a hit for each index from 0 to 3
        // together mean that no vertex is left out or doubled.
        for (const VertexMapModel &map : g.vmaps) {
            SCOPED_TRACE(map.name);
            ASSERT_EQ(map.values.size(), 4u);
            for (std::uint32_t i = 0; i < 4; ++i) {
                const MeshVertex &v = q.vertices[i];
                // The expected value is rebuilt from the frame according to the map type. For
                // weights the fluid number is read from the name: the prefix "VX_Mesh_Weight_" has
                // 15 characters, so "VX_Mesh_Weight_2" gives 2, or index 1. With three fluids,
                // vertex 3 then reads weights[3 * 3 + 1], which is 0.23.
                std::vector<float> want;
                if (map.type == "TXUV")
                    want = {v.texture[0], v.texture[1]};
                else if (map.type == "MORF")
                    want = {v.velocity[0], v.velocity[1], v.velocity[2]};
                else
                    want = {q.weights[i * static_cast<std::size_t>(c.fluids) +
                                      static_cast<std::size_t>(std::stoi(map.name.substr(15)) - 1)]};
                EXPECT_EQ(map.values.at(i), want);
            }
        }
        // Even a frame with no maps must bring exactly one surface, and it carries no settings
        // data.
        ASSERT_EQ(g.surfaces.size(), 1u);
        EXPECT_EQ(g.surfaces[0].name, "Default");
        EXPECT_EQ(g.surfaces[0].source, "Default");
        EXPECT_TRUE(g.surfaces[0].data.empty());
    }
}

// A host that names points its own way: each point the builder makes is
// handed to the loader as `rename(place)`, and every identifier the loader
// passes back is turned into the builder's again.
struct RenamingHost {
    // Borrowed from an ObjectImportBuilder, which has to outlive this object.
    KhObjectImport *inner = nullptr;
    // Must give a different, nonzero value for each place: back() takes the first match, and zero
    // would look like a null identifier.
    std::uintptr_t (*rename)(std::size_t place) = nullptr;
    std::vector<KhPointId> builders;  // by place
    // Counts identifiers the loader passed back that it was never given. The test requires this to
    // stay 0.
    int unknown = 0;

    static RenamingHost &of(void *data) { return *static_cast<RenamingHost *>(data); }
    KhPointId back(KhPointId given) {
        // Searches by recomputing the name of each place rather than keeping a second table. Only
        // points made so far can match, so an identifier used before its point exists counts as
        // unknown.
        for (std::size_t place = 0; place < builders.size(); ++place)
            if (reinterpret_cast<std::uintptr_t>(given) == rename(place))
                return builders[place];
        ++unknown;
        return nullptr;
    }
    KhObjectImport record() {
        // Starts from a copy so that the fields not replaced below keep the builder's values. The
        // loader then writes its result into this copy, not into the builder's own record.
        KhObjectImport r = *inner;
        // The callbacks find their state through this pointer, so the object must stay where it is
        // while the record is in use. Each one forwards with the inner record's data, as the
        // builder would not recognise this pointer.
        r.data = this;
        r.done = [](void *d) { of(d).inner->done(of(d).inner->data); };
        r.layer = [](void *d, int index, const char *name) { of(d).inner->layer(of(d).inner->data, index, name); };
        r.pivot = [](void *d, const float pivot[3]) { of(d).inner->pivot(of(d).inner->data, pivot); };
        r.point = [](void *d, const float position[3]) {
            RenamingHost &h = of(d);
            // The point is stored before it is named, so the last index is its place: the first
            // point gets rename(0).
            h.builders.push_back(h.inner->point(h.inner->data, position));
            return reinterpret_cast<KhPointId>(h.rename(h.builders.size() - 1));
        };
        r.vertexMap = [](void *d, unsigned int type, int dimension, const char *name) {
            of(d).inner->vertexMap(of(d).inner->data, type, dimension, name);
        };
        r.vertexMapValue = [](void *d, KhPointId point, const float *values) {
            of(d).inner->vertexMapValue(of(d).inner->data, of(d).back(point), values);
        };
        r.polygon = [](void *d, unsigned int type, int flags, int count, const KhPointId *points) {
            // The corners are translated into a local list that lives until the inner call
            // returns. The polygon identifier is returned as the builder made it, which is why
            // polygonTag can pass it on untouched.
            std::vector<KhPointId> corners;
            for (int i = 0; i < count; ++i)
                corners.push_back(of(d).back(points[i]));
            return of(d).inner->polygon(of(d).inner->data, type, flags, count, corners.data());
        };
        r.polygonTag = [](void *d, KhPolygonId polygon, unsigned int tagType, const char *tag) {
            of(d).inner->polygonTag(of(d).inner->data, polygon, tagType, tag);
        };
        r.surface = [](void *d, const char *name, const char *source, int size, void *bytes) {
            of(d).inner->surface(of(d).inner->data, name, source, size, bytes);
        };
        return r;
    }
};

// A loader that worked out identifiers from the first few, or took them for indices, would attach
// values and corners to the wrong points here.
TEST(MeshLoader, PointsNamedByTheHostsOwnIdentifiersGetTheirValuesAndCorners) {
    // For the quad's four points the cases hand out 1, 2, 3, 4; then 100000, 99960, 99920, 99880;
    // then 64, 72, 5012, 5027, where the first step of 8 does not continue; and last 700, 20,
    // 9000, 333.
    struct Case {
        const char *what;
        std::uintptr_t (*rename)(std::size_t place);
    } const cases[] = {
        {"steps of one", [](std::size_t place) { return std::uintptr_t{place + 1}; }},
        {"steps of 40 downwards", [](std::size_t place) { return std::uintptr_t{100000 - 40 * place}; }},
        {"off the steps from the third",
         [](std::size_t place) { return std::uintptr_t{place < 2 ? 64 + 8 * place : 5000 + 3 * place * place}; }},
        {"in no order",
         [](std::size_t place) {
             static constexpr std::uintptr_t kGiven[] = {700, 20, 9000, 333};
             // Later groups of four are shifted by 10000 to stay distinct: place 5 would give
             // 10020. The quad itself needs only the first group.
             return kGiven[place % 4] + place / 4 * 10000;
         }},
    };
    testing::TempFolder folder;
    const MeshFrame q = quad(true, true, 3);
    const std::string path = writeBytes(folder, "quad.bin", mesh::meshBinBytes(q));
    Host host;
    host.loadModule(KESTRANO_MODULE_PATH);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ObjectImportBuilder builder(path);
        RenamingHost renaming;
        renaming.inner = builder.record();
        renaming.rename = c.rename;
        // The loader gets this record instead of the builder's, so the result is read from here,
        // while points, maps and rejections still collect in the builder.
        KhObjectImport record = renaming.record();
        ASSERT_EQ(host.activate(KH_CLASS_OBJECT_LOADER, "VX_MeshLoader", 3, &record), KH_ACTIVATE_OK);
        EXPECT_EQ(record.result, KH_OBJECT_LOADED);
        EXPECT_EQ(renaming.unknown, 0);
        EXPECT_EQ(builder.rejected(), 0);
        const ObjectGeometry &g = builder.geometry();
        expectQuadGeometry(g, q);
        // The order is UV, speed, then the three weight maps, which is why weights start at index
        // 2 below.
        ASSERT_EQ(g.vmaps.size(), 5u);
        for (std::uint32_t i = 0; i < 4; ++i) {
            EXPECT_EQ(g.vmaps[0].values.at(i),
                      (std::vector<float>{q.vertices[i].texture[0], q.vertices[i].texture[1]}));
            // The second velocity component is the one that differs between vertices, so it is
            // enough to show a value on the wrong point.
            EXPECT_EQ(g.vmaps[1].values.at(i)[1], q.vertices[i].velocity[1]);
            for (std::size_t k = 0; k < 3; ++k)
                EXPECT_EQ(g.vmaps[2 + k].values.at(i), (std::vector<float>{q.weights[i * 3 + k]}));
        }
    }
}

TEST(MeshLoader, TakesTheFirstAndThirdStoredTextureValuesAsUv) {
    // Stored 0.1, 0.3, 0.2: the reader holds (0.1, 0.2, 0.3) and the map (0.1, 0.2).
    MeshFrame q = quad(true, false, 1);
    // All vertices get the same three values, so checking a single vertex of the loaded map is
    // enough.
    for (MeshVertex &v : q.vertices) {
        v.texture[0] = 0.1f;
        v.texture[1] = 0.2f;
        v.texture[2] = 0.3f;
    }
    const std::vector<unsigned char> bytes = mesh::meshBinBytes(q);
    float stored[3];
    // The offset adds up to 100 bytes. In it, 48 is four positions of three floats and 24 is two
    // faces of three corners; a quad of another size would move the texture values. Copying the
    // bytes avoids reading floats at an unaligned address.
    std::memcpy(stored, bytes.data() + 12 + 4 + 48 + 4 + 24 + 4 + 4, 12);
    // Guards the premise of the test: the file really holds the third texture value in second
    // place. Without this, a writer and a reader that both kept the plain order would pass
    // unnoticed.
    ASSERT_EQ(stored[1], 0.3f);
    testing::TempFolder folder;
    Host host;
    host.loadModule(KESTRANO_MODULE_PATH);
    const Loaded loaded = loadThroughLoader(host, writeBytes(folder, "uv.bin", bytes));
    ASSERT_EQ(loaded.result, KH_OBJECT_LOADED);
    // The pointer leads into the loaded geometry, so that object has to stay alive while the map
    // is examined.
    const VertexMapModel *uv = loaded.geometry.vmap("TXUV", "VX_Mesh_UV");
    ASSERT_NE(uv, nullptr);
    EXPECT_EQ(uv->values.at(2), (std::vector<float>{0.1f, 0.2f}));
}

TEST(MeshLoader, MdAndObjectFramesNeverGetWeightMaps) {
    testing::TempFolder folder;
    Host host;
    host.loadModule(KESTRANO_MODULE_PATH);
    // Built with the same arguments as the frame inside mdQuad, so it can serve as the expected
    // geometry.
    const MeshFrame q = quad(true, true, 1);
    const Loaded md = loadThroughLoader(host, writeBytes(folder, "quad.md", mdQuad()));
    ASSERT_EQ(md.result, KH_OBJECT_LOADED) << md.failure;
    expectQuadGeometry(md.geometry, q);
    std::vector<std::string> maps;
    for (const VertexMapModel &map : md.geometry.vmaps)
        maps.push_back(map.type + " " + map.name);
    EXPECT_EQ(maps, (std::vector<std::string>{"TXUV VX_Mesh_UV", "MORF VX_Mesh_Speed"}));
    EXPECT_EQ(md.geometry.vmap("TXUV", "VX_Mesh_UV")->values.at(3), (std::vector<float>{3.1f, 0.2f}));

    // The object writer takes one flat list, x, y, z for each vertex, which makes 12 floats for
    // the quad.
    std::vector<float> points;
    for (const MeshVertex &v : q.vertices)
        points.insert(points.end(), v.position, v.position + 3);
    const std::string lwo = folder.file("quad.lwo");
    ASSERT_TRUE(mesh::writeObjectFile(lwo, points, std::nullopt, {}, q.faces));
    // The loader is activated directly here and does accept an object file. Through the host's own
    // commands such a file takes another way, as a later test shows.
    const Loaded object = loadThroughLoader(host, lwo);
    ASSERT_EQ(object.result, KH_OBJECT_LOADED) << object.failure;
    expectQuadGeometry(object.geometry, q);
    EXPECT_TRUE(object.geometry.vmaps.empty());
}

// Three kinds of failure are told apart: a file the loader does not recognise, a recognised file
// that is damaged, and a file that cannot be opened. None of them may leave points or polygons
// behind.
TEST(MeshLoader, FilesItCannotLoadAreNeverAnEmptyObjectReportedAsLoaded) {
    testing::TempFolder folder;
    const std::vector<unsigned char> meshBin = mesh::meshBinBytes(quad(true, true, 3));
    // Positions start at byte 16 and need 48 bytes, up to byte 64. Cutting at 40 therefore ends
    // the file inside them, and the expected message names the start of that section.
    const std::vector<unsigned char> cut(meshBin.begin(), meshBin.begin() + 40);
    const std::vector<unsigned char> particle = {0x1C, 0x7C, 0xBF, 0xFA, 0, 0, 0, 0};
    const std::vector<unsigned char> md = mdQuad();
    // Eight bytes are two corner indices, so the last face keeps just one of its three corners and
    // everything before it is whole.
    const std::vector<unsigned char> cutMd(md.begin(), md.end() - 8);
    struct Case {
        const char *label;
        std::string path;
        int result;
        const char *failure;
    } cases[] = {
        {"not a mesh name", folder.write("notes.txt", "text"), KH_OBJECT_NOT_RECOGNISED, ""},
        {"a particle .bin", writeBytes(folder, "particles.bin", particle), KH_OBJECT_NOT_RECOGNISED, ""},
        // A damaged frame of the loader's own format is no other loader's file.
        {"a mesh .bin cut short", writeBytes(folder, "cut.bin", cut), KH_OBJECT_FAILED,
         "cut short at byte 16 (vertex positions)"},
        {"a .md that is not one", folder.write("bad.md", "not a frame at all"), KH_OBJECT_NOT_RECOGNISED, ""},
        {"a .md cut short", writeBytes(folder, "cut.md", cutMd), KH_OBJECT_FAILED, "cut short at byte "},
        {"a missing .md", folder.file("missing.md"), KH_OBJECT_BAD_FILE, "Could not open "},
        {"a missing object", folder.file("missing.lwo"), KH_OBJECT_BAD_FILE, "Could not open "},
    };
    Host host;
    host.loadModule(KESTRANO_MODULE_PATH);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        const Loaded loaded = loadThroughLoader(host, c.path);
        EXPECT_EQ(loaded.activation, KH_ACTIVATE_OK);
        EXPECT_EQ(loaded.result, c.result);
        EXPECT_EQ(loaded.done, 1);
        // Only the start of the message is compared, because what follows can depend on where the
        // file lies, such as the path after "Could not open ".
        EXPECT_EQ(loaded.failure.substr(0, std::strlen(c.failure)), c.failure);
        EXPECT_TRUE(loaded.geometry.points.empty());
        EXPECT_TRUE(loaded.geometry.polygons.empty());
        // Through the host's own command the object keeps what it showed.
        host.scene().select(host.scene().addObject(c.label));
        EXPECT_EQ(host.runCommand("ReplaceWithObject " + c.path), KH_COMMAND_FAILED);
        // The object was newly added and never had geometry, so null shows that the failed command
        // did not give it an empty one.
        EXPECT_EQ(host.objects().geometry(host.scene().selection().front()), nullptr);
    }
}

// A record the loader cannot build through fails the load with its reason
// and is never called where it has no operation; without a record there is
// no load at all.
TEST(MeshLoader, ARecordLackingAnOperationFailsTheLoadWithItsReason) {
    testing::TempFolder folder;
    const std::string path = writeBytes(folder, "quad.bin", mesh::meshBinBytes(quad(true, true, 3)));
    Host host;
    host.loadModule(KESTRANO_MODULE_PATH);
    struct Case {
        const char *what;
        void (*clear)(KhObjectImport &);
    } const cases[] = {
        {"done", [](KhObjectImport &r) { r.done = nullptr; }},
        {"layer", [](KhObjectImport &r) { r.layer = nullptr; }},
        {"pivot", [](KhObjectImport &r) { r.pivot = nullptr; }},
        {"point", [](KhObjectImport &r) { r.point = nullptr; }},
        {"vertex map", [](KhObjectImport &r) { r.vertexMap = nullptr; }},
        {"vertex map value", [](KhObjectImport &r) { r.vertexMapValue = nullptr; }},
        {"polygon", [](KhObjectImport &r) { r.polygon = nullptr; }},
        {"polygon tag", [](KhObjectImport &r) { r.polygonTag = nullptr; }},
        {"surface", [](KhObjectImport &r) { r.surface = nullptr; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a fresh, complete record and clears one pointer, so the failure
        // can be traced to that one operation.
        ObjectImportBuilder builder(path);
        c.clear(*builder.record());
        // Activation still succeeds, since the loader did run; the refusal is reported through the
        // record's result and failure text.
        ASSERT_EQ(host.activate(KH_CLASS_OBJECT_LOADER, "VX_MeshLoader", 3, builder.record()), KH_ACTIVATE_OK);
        EXPECT_EQ(builder.record()->result, KH_OBJECT_FAILED);
        EXPECT_EQ(builder.failure(), "The host's object import lacks operations.");
        // When the record has done, it must still be called once although another operation is
        // missing. In the case that clears done itself, the count stays 0.
        EXPECT_EQ(builder.doneCalls(), builder.record()->done ? 1 : 0);
        EXPECT_TRUE(builder.geometry().points.empty());
    }
    // Images are the one operation a record may lack: the object still loads.
    ObjectImportBuilder noImages(path);
    noImages.record()->loadImage = nullptr;
    ASSERT_EQ(host.activate(KH_CLASS_OBJECT_LOADER, "VX_MeshLoader", 3, noImages.record()), KH_ACTIVATE_OK);
    EXPECT_EQ(noImages.record()->result, KH_OBJECT_LOADED);

    // With no record there is nowhere to put a result, so the refusal shows in the activation code
    // itself.
    EXPECT_EQ(host.activate(KH_CLASS_OBJECT_LOADER, "VX_MeshLoader", 3, nullptr), KH_ACTIVATE_BAD_GLOBAL);
}

TEST(MeshLoader, FillsTheFailureBufferWithinItsLength) {
    testing::TempFolder folder;
    Host host;
    host.loadModule(KESTRANO_MODULE_PATH);
    // Length 1 leaves room for the terminating zero alone. Length 20 holds the 15 characters of
    // "Could not open " and four of the path, so the cut falls inside the path.
    for (int length : {1, 2, 8, 20}) {
        SCOPED_TRACE(length);
        ObjectImportBuilder builder(folder.file("absent.md"));
        char *buffer = builder.record()->failure;
        // The whole buffer is filled with a visible letter first, so that any byte the loader
        // writes past the length it was told can be seen.
        std::memset(buffer, 'Z', ObjectImportBuilder::kFailureLength);
        builder.record()->failureLength = length;
        ASSERT_EQ(host.activate(KH_CLASS_OBJECT_LOADER, "VX_MeshLoader", 3, builder.record()), KH_ACTIVATE_OK);
        EXPECT_EQ(builder.record()->result, KH_OBJECT_BAD_FILE);
        const std::string full = "Could not open " + folder.file("absent.md");
        // The text must be cut, not dropped: with length 8 the buffer holds "Could n" and then the
        // zero in its last allowed byte.
        EXPECT_EQ(std::string(buffer, static_cast<std::size_t>(length - 1)),
                  full.substr(0, static_cast<std::size_t>(length - 1)));
        EXPECT_EQ(buffer[length - 1], '\0');
        for (int i = length; i < ObjectImportBuilder::kFailureLength; ++i)
            ASSERT_EQ(buffer[i], 'Z') << "written at " << i;
    }
}

TEST(MeshLoader, HostLoadsMeshFramesThroughTheLoaderAndObjectsItself) {
    testing::TempFolder folder;
    const MeshFrame q = quad(true, true, 2);
    const std::string bin = writeBytes(folder, "fluid0001.bin", mesh::meshBinBytes(q));
    Host host;
    host.loadModule(KESTRANO_MODULE_PATH);
    ASSERT_EQ(host.runCommand("LoadObject " + bin), KH_COMMAND_OK) << host.commandLog().back().note;
    // The item takes its name from the file name without folder and extension.
    const SceneItem *item = host.scene().findByName("fluid0001");
    ASSERT_NE(item, nullptr);
    const ObjectGeometry *g = host.objects().geometry(item->id);
    ASSERT_NE(g, nullptr);
    expectQuadGeometry(*g, q);
    EXPECT_EQ(g->file, bin);
    // The host keeps a log of loader calls with path and result. One entry shows that the mesh
    // frame went through the loader, and that it was tried once.
    ASSERT_EQ(host.objects().loaderCalls().size(), 1u);
    EXPECT_EQ(host.objects().loaderCalls()[0], std::make_pair(bin, KH_OBJECT_LOADED));
    // Surfaces are looked up by object file and surface name together, so the name "Default" alone
    // does not identify one.
    EXPECT_NE(host.surfaces().find(bin, "Default"), nullptr);
    // .lwo files never reach the loader.
    std::vector<float> points;
    for (const MeshVertex &v : q.vertices)
        points.insert(points.end(), v.position, v.position + 3);
    ASSERT_TRUE(mesh::writeObjectFile(folder.file("f.lwo"), points, std::nullopt, {}, q.faces));
    // No selection is made here: the command works on the item loaded above, whose geometry is
    // then checked under the same id.
    ASSERT_EQ(host.runCommand("ReplaceWithObject " + folder.file("f.lwo")), KH_COMMAND_OK);
    // The log still has its single entry from the .bin, so the replacement was read without the
    // loader. The layer name and pivot are therefore left out of the check that follows.
    EXPECT_EQ(host.objects().loaderCalls().size(), 1u);
    expectQuadGeometry(*host.objects().geometry(item->id), q, false);
}

TEST(MeshLoader, EachReplacingFrameHoldsOnlyWhatItsOwnFileGives) {
    // Frames are built in the room of the frame before: nothing of a larger
    // frame with more maps may show through in a smaller one after it.
    testing::TempFolder folder;
    // The quad's second face uses vertex 3, which is removed here, so the faces are replaced as
    // well and both counts are set to match.
    MeshFrame small = quad(false, false, 0);
    small.vertices.resize(3);
    small.vertexCount = 3;
    small.faces = {MeshFace{{2, 1, 0}}};
    small.faceCount = 1;
    struct Step {
        const char *what;
        MeshFrame frame;
        std::vector<std::string> maps;  // type and name, in order
    };
    // The order matters: the largest frame comes first and the smallest right after it, then maps
    // return in other combinations. Leftover points, faces or maps would show in the step that
    // follows.
    const Step steps[] = {
        {"texture, speed and three fluids",
         quad(true, true, 3),
         {"TXUV VX_Mesh_UV", "MORF VX_Mesh_Speed", "WGHT VX_Mesh_Weight_1", "WGHT VX_Mesh_Weight_2",
          "WGHT VX_Mesh_Weight_3"}},
        {"smaller, without maps", small, {}},
        {"speed only", quad(false, true, 0), {"MORF VX_Mesh_Speed"}},
        {"texture and two fluids",
         quad(true, false, 2),
         {"TXUV VX_Mesh_UV", "WGHT VX_Mesh_Weight_1", "WGHT VX_Mesh_Weight_2"}},
    };
    Host host;
    host.loadModule(KESTRANO_MODULE_PATH);
    // One object is kept through all steps, so each command replaces the geometry of the step
    // before instead of starting on an empty item.
    const KhItemId object = host.scene().addObject("fluid");
    host.scene().select(object);
    int n = 0;
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        const std::string path =
            writeBytes(folder, "fluid000" + std::to_string(++n) + ".bin", mesh::meshBinBytes(step.frame));
        ASSERT_EQ(host.runCommand("ReplaceWithObject " + path), KH_COMMAND_OK);
        // Fetched again after each command, so the checks see the current frame rather than a
        // reference taken before the replacement.
        const ObjectGeometry &g = *host.objects().geometry(object);
        EXPECT_EQ(g.file, path);
        ASSERT_EQ(g.points.size(), step.frame.vertices.size());
        for (std::size_t i = 0; i < g.points.size(); ++i)
            EXPECT_EQ(g.points[i][0], step.frame.vertices[i].position[0]);
        ASSERT_EQ(g.polygons.size(), step.frame.faces.size());
        for (std::size_t f = 0; f < g.polygons.size(); ++f) {
            // The first corner is 2 in the small frame and 0 in the quad's first face, so a face
            // left over from the step before is noticed.
            EXPECT_EQ(g.polygons[f].points[0], static_cast<std::uint32_t>(step.frame.faces[f].corner[0]));
            EXPECT_EQ(g.polygons[f].surface, "Default");
        }
        std::vector<std::string> maps;
        for (const VertexMapModel &map : g.vmaps) {
            maps.push_back(map.type + " " + map.name);
            // A map must cover exactly the points of its own frame. Storage kept from a frame of
            // another size would give the wrong count here.
            EXPECT_EQ(map.values.size(), g.points.size()) << map.name;
            EXPECT_EQ(map.values.dimension(), map.dimension) << map.name;
        }
        EXPECT_EQ(maps, step.maps);
        ASSERT_EQ(g.surfaces.size(), 1u);
        EXPECT_EQ(g.surfaces[0].name, "Default");
    }
}

}  // namespace
}  // namespace kestrano::headless
