// The module's reading of a host mesh: places in scan order for identifiers
// the host chooses, vertex maps of any width, and safe answers where the
// host gives no mesh or lacks a function.
#include "host/mesh_access.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace kestrano::host {
namespace {

// A mesh as a host would hand it out: points and polygons named by
// identifiers of the host's choosing, one map per name.
struct FakeMesh {
    std::vector<std::array<float, 3>> points;
    std::vector<std::vector<int>> polygons;
    // Parallel to `points` and `polygons`: the identifier at index i names the element at index i,
    // and that index is the place the reader should report.
    std::vector<std::uintptr_t> pointIds, polygonIds;
    struct Map {
        int dimension;
        // Keyed by point index and sparse: a point without an entry has no value in this map.
        std::map<int, std::vector<float>> values;
    };
    // Element addresses serve as the map handles given to the reader; `std::map` keeps them valid
    // when other entries are added.
    std::map<std::string, Map> maps;
    // One current map per mesh, as `pointValue` takes no map argument. Looking a map up changes it
    // as well as selecting one.
    const Map *selected = nullptr;
    int destroyed = 0;
    KhMeshInfo info{};

    // `priv` holds the address of the fake itself, so a copied `FakeMesh` would still lead its
    // callbacks back to the original.
    static FakeMesh &of(KhMeshInfo *m) { return *static_cast<FakeMesh *>(m->priv); }
    // Turns an identifier back into its index, or -1 for one that was never handed out, which lets
    // the callbacks catch a reader that makes up identifiers.
    int pointAt(KhPointId id) const {
        for (std::size_t i = 0; i < pointIds.size(); ++i)
            if (pointIds[i] == reinterpret_cast<std::uintptr_t>(id))
                return static_cast<int>(i);
        return -1;
    }
    int polygonAt(KhPolygonId id) const {
        for (std::size_t i = 0; i < polygonIds.size(); ++i)
            if (polygonIds[i] == reinterpret_cast<std::uintptr_t>(id))
                return static_cast<int>(i);
        return -1;
    }

    // `step` 0: identifiers at uneven steps, in no order; otherwise `step` apart.
    FakeMesh(std::uintptr_t step) {
        // Polygons 0 and 1 split a unit square; polygon 2 reaches out to point 4. Points 0 and 3
        // share x = 0, as do 1 and 2 with x = 1.
        points = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 0}};
        polygons = {{0, 1, 2}, {0, 2, 3}, {1, 4, 2}};
        const std::uintptr_t scattered[] = {0x9000, 0x1000, 0x5008, 0x2010, 0x7000};
        // A step of 24 gives 0x40000, 0x40018, 0x40030 and so on.
        for (std::size_t i = 0; i < points.size(); ++i)
            pointIds.push_back(step == 0 ? scattered[i] : 0x40000 + i * step);
        // Step 0 gives 0x8000, 0x7F00, 0x7C00: falling, with growing gaps, so neither sorted order
        // nor even spacing can be assumed.
        for (std::size_t i = 0; i < polygons.size(); ++i)
            polygonIds.push_back(step == 0 ? 0x8000 - 0x100 * (i * i) : 0x80000 + i * step);
        // UV has values for points 0 and 2 only, and Wide for point 1 only, so a read from the
        // wrong map shows up as a hit or a miss.
        maps["UV"] = {2, {{0, {0.0f, 0.5f}}, {2, {1.0f, 1.0f}}}};
        maps["Wide"] = {6, {{1, {1, 2, 3, 4, 5, 6}}}};
        info.priv = this;
        // Only counts; the fake belongs to the test, so nothing is freed.
        info.destroy = [](KhMeshInfo *m) { ++of(m).destroyed; };
        info.numPoints = [](KhMeshInfo *m) { return static_cast<int>(of(m).points.size()); };
        info.numPolygons = [](KhMeshInfo *m) { return static_cast<int>(of(m).polygons.size()); };
        // Visits identifiers in place order and stops at the first nonzero result of the callback,
        // handing that result back.
        info.scanPoints = [](KhMeshInfo *m, KhPointScan *scan, void *data) -> std::size_t {
            for (std::uintptr_t id : of(m).pointIds)
                if (const std::size_t stop = scan(data, reinterpret_cast<KhPointId>(id)))
                    return stop;
            return 0;
        };
        info.scanPolygons = [](KhMeshInfo *m, KhPolygonScan *scan, void *data) -> std::size_t {
            for (std::uintptr_t id : of(m).polygonIds)
                if (const std::size_t stop = scan(data, reinterpret_cast<KhPolygonId>(id)))
                    return stop;
            return 0;
        };
        info.basePosition = [](KhMeshInfo *m, KhPointId p, float out[3]) {
            const int i = of(m).pointAt(p);
            // A failed `ASSERT_GE` returns from this lambda, so -1 is never used as an index.
            ASSERT_GE(i, 0) << "a point the host never gave";
            std::memcpy(out, of(m).points[static_cast<std::size_t>(i)].data(), sizeof(float[3]));
        };
        // The offset of 10 tells a final position from a base one.
        info.otherPosition = [](KhMeshInfo *m, KhPointId p, float out[3]) {
            const int i = of(m).pointAt(p);
            ASSERT_GE(i, 0) << "a point the host never gave";
            for (std::size_t k = 0; k < 3; ++k)
                out[k] = of(m).points[static_cast<std::size_t>(i)][k] + 10.0f;
        };
        info.lookUpMap = [](KhMeshInfo *m, unsigned int, const char *name) -> KhVertexMap * {
            auto found = of(m).maps.find(name);
            if (found == of(m).maps.end())
                return nullptr;
            // A successful look-up also changes the selection, so a reader that was using another
            // map has to select it again. A failed look-up leaves the selection as it was.
            of(m).selected = &found->second;
            return reinterpret_cast<KhVertexMap *>(&found->second);
        };
        // Null clears the selection and reports a dimension of 0.
        info.selectMap = [](KhMeshInfo *m, KhVertexMap *map) {
            of(m).selected = reinterpret_cast<const Map *>(map);
            return of(m).selected ? of(m).selected->dimension : 0;
        };
        info.pointValue = [](KhMeshInfo *m, KhPointId p, float *values) {
            const Map *map = of(m).selected;
            // With no map selected, the iterator is only a placeholder; the `!map` test below
            // comes first, so it is never compared.
            auto found = map ? map->values.find(of(m).pointAt(p)) : decltype(map->values.end()){};
            if (!map || found == map->values.end())
                return 0;
            // Takes no account of the caller's room: Wide writes six floats, so the reader must
            // supply a buffer that large.
            std::memcpy(values, found->second.data(), found->second.size() * sizeof(float));  // the whole dimension
            return 1;
        };
        info.polygonType = [](KhMeshInfo *m, KhPolygonId q) {
            return of(m).polygonAt(q) == 2 ? KH_POLYGON_PATCH : KH_POLYGON_FACE;
        };
        info.polygonSize = [](KhMeshInfo *m, KhPolygonId q) {
            const int i = of(m).polygonAt(q);
            return i < 0 ? 0 : static_cast<int>(of(m).polygons[static_cast<std::size_t>(i)].size());
        };
        info.polygonVertex = [](KhMeshInfo *m, KhPolygonId q, int corner) {
            const int i = of(m).polygonAt(q);
            EXPECT_GE(i, 0) << "a polygon the host never gave";
            const int point = of(m).polygons[static_cast<std::size_t>(i)][static_cast<std::size_t>(corner)];
            // Corners come back as host identifiers, so the reader must translate them into places
            // again.
            return reinterpret_cast<KhPointId>(of(m).pointIds[static_cast<std::size_t>(point)]);
        };
    }
};

TEST(MeshAccess, PlacesFollowTheScansWhateverIdentifiersTheHostChooses) {
    for (const std::uintptr_t step : {std::uintptr_t{0}, std::uintptr_t{24}, std::uintptr_t{1}}) {
        SCOPED_TRACE(step == 0 ? "uneven identifiers" : "identifiers " + std::to_string(step) + " apart");
        // Declared outside the inner block so that the `destroyed` count can be read after the
        // `MeshAccess` has gone.
        FakeMesh fake(step);
        {
            const MeshAccess mesh(&fake.info);
            ASSERT_EQ(mesh.pointCount(), 5);
            ASSERT_EQ(mesh.polygonCount(), 3);
            for (int p = 0; p < 5; ++p) {
                float at[3];
                mesh.position(p, at);
                EXPECT_EQ(at[0], fake.points[static_cast<std::size_t>(p)][0]) << p;
                mesh.finalPosition(p, at);
                EXPECT_EQ(at[0], fake.points[static_cast<std::size_t>(p)][0] + 10.0f) << p;
                // The round trip separates points that the x comparison cannot, such as 0 and 3.
                EXPECT_EQ(mesh.pointIndex(mesh.pointId(p)), p);
            }
            for (int q = 0; q < 3; ++q) {
                ASSERT_EQ(mesh.polygonSize(q), 3);
                for (int c = 0; c < 3; ++c)
                    EXPECT_EQ(mesh.polygonPoint(q, c),
                              fake.polygons[static_cast<std::size_t>(q)][static_cast<std::size_t>(c)]);
            }
            EXPECT_EQ(mesh.polygonType(2), KH_POLYGON_PATCH);
            // Outside the mesh, or an identifier the scan never met: nothing.
            float zero[3] = {7, 7, 7};
            mesh.position(5, zero);
            EXPECT_EQ(zero[0], 0.0f);
            EXPECT_EQ(mesh.pointId(-1), nullptr);
            EXPECT_EQ(mesh.polygonPoint(0, 3), -1);
            EXPECT_EQ(mesh.polygonPoint(3, 0), -1);
            EXPECT_EQ(mesh.polygonType(-1), 0u);
            // With step 1, 0x40000 + 3 is the identifier of point 3. With step 24 it falls between
            // 0x40000 and 0x40018, and 0x9003 is not among the uneven ones, so both must give -1
            // rather than a nearby place.
            EXPECT_EQ(mesh.pointIndex(reinterpret_cast<KhPointId>(fake.pointIds[0] + 3)), step == 1 ? 3 : -1);
            EXPECT_EQ(mesh.pointIndex(reinterpret_cast<KhPointId>(std::uintptr_t{0x123})), -1);
            EXPECT_EQ(mesh.pointIndex(nullptr), -1);
        }
        EXPECT_EQ(fake.destroyed, 1);
    }
}

TEST(MeshAccess, MapsAreReadWithinTheCallersRoomAndLookUpsKeepTheMapBeingRead) {
    FakeMesh fake(0);
    const MeshAccess mesh(&fake.info);
    KhVertexMap *uv = mesh.findVertexMap(KH_VMAP_TEXTURE, "UV");
    ASSERT_NE(uv, nullptr);
    mesh.selectVertexMap(uv);
    // The fake now has Wide selected, so the wrapper must put UV back before the next read.
    KhVertexMap *wide = mesh.findVertexMap(KH_VMAP_WEIGHT, "Wide");
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(mesh.findVertexMap(KH_VMAP_WEIGHT, "None"), nullptr);
    float values[3] = {9, 9, 9};
    ASSERT_TRUE(mesh.pointValue(2, values, 2)) << "still the UV map";
    EXPECT_EQ(values[0], 1.0f);
    EXPECT_EQ(values[2], 9.0f);
    // Point 1 has a value in Wide but none in UV, so a false here also shows that UV is the map
    // being read.
    EXPECT_FALSE(mesh.pointValue(1, values, 2));

    // Six values in the map, room for two: the rest never reach the caller.
    mesh.selectVertexMap(wide);
    // The four slots of -1 stand guard behind the room of two. The fake copies all six values, so
    // they survive only if the wrapper reads into a buffer of its own and passes on two.
    float room[2 + 4] = {0, 0, -1, -1, -1, -1};
    ASSERT_TRUE(mesh.pointValue(mesh.pointId(1), room, 2));
    EXPECT_EQ(room[0], 1.0f);
    EXPECT_EQ(room[1], 2.0f);
    for (int k = 2; k < 6; ++k)
        EXPECT_EQ(room[k], -1.0f) << k;

    mesh.selectVertexMap(nullptr);
    // Point 1 answered a moment ago; it is the cleared selection that makes it fail now.
    EXPECT_FALSE(mesh.pointValue(1, room, 2));
}

TEST(MeshAccess, NoMeshOrMissingFunctionsAnswerNothing) {
    const MeshAccess none;
    EXPECT_FALSE(none);
    EXPECT_EQ(none.pointCount(), 0);
    EXPECT_EQ(none.polygonCount(), 0);
    EXPECT_EQ(none.findVertexMap(KH_VMAP_TEXTURE, "UV"), nullptr);
    float values[3] = {5, 5, 5};
    none.position(0, values);
    // Without a mesh the position is written as zero, not left at 5.
    EXPECT_EQ(values[0], 0.0f);
    EXPECT_FALSE(none.pointValue(0, values, 3));

    KhMeshInfo bare{};  // the host's record with no function at all
    MeshAccess empty(&bare);
    // True because a mesh record is present, even though it can answer nothing.
    EXPECT_TRUE(empty);
    EXPECT_EQ(empty.pointCount(), 0);
    EXPECT_EQ(empty.polygonSize(0), 0);
    // Any non-null address will do as a handle, since the record has no `selectMap` to receive it.
    empty.selectVertexMap(reinterpret_cast<KhVertexMap *>(&bare));
    EXPECT_FALSE(empty.pointValue(0, values, 3));

    // Moved, the mesh is still given back once.
    FakeMesh fake(8);
    {
        MeshAccess first(&fake.info);
        MeshAccess second(std::move(first));
        EXPECT_EQ(second.pointCount(), 5);
        // Assigns back into the object just moved from, which must be able to take a mesh again.
        first = std::move(second);
        // Neither move may give the mesh back; that waits for the end of the block, where two
        // objects are destroyed but only one still holds it.
        EXPECT_EQ(fake.destroyed, 0);
    }
    EXPECT_EQ(fake.destroyed, 1);
}

}  // namespace
}  // namespace kestrano::host
