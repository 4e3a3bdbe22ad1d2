// One frame of the mesh exporter: a 200,000-triangle mesh (a 400 × 250 grid
// of quads, each split in two, 100,651 points) filled into a frame, turned
// into bytes and written whole, with each corner's vertex found through the
// corner index. The plain search of the point table would take minutes over
// the whole mesh, so it is measured on a subset of 2,000 triangles (every
// 100th, so that the corners reach as far into the table as the whole
// mesh's do; every point is still listed), next to the index on the same
// subset; the plain frame is then the indexed frame plus 100 times the
// subset's difference. Items are triangles, so ns per triangle is 1e9 / items_per_second.

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/whole_file_commit.h"
#include "host/mesh_access.h"
#include "hostapi/object_import.h"
#include "mesh/mesh_export_frame.h"
#include "mesh_format/mesh_bin.h"

namespace {

using namespace kestrano::mesh;

constexpr int kColumns = 400;
constexpr int kRows = 250;
constexpr int kTriangles = 2 * kColumns * kRows;
constexpr int kSubset = 2'000;

struct GridMesh {
    std::vector<std::array<float, 3>> points;
    std::vector<std::array<int, 3>> triangles;
    int polygons = 0;  ///< how many of the triangles the mesh shows
    int stride = 1;    ///< every stride-th of them
};

GridMesh &grid() {
    static GridMesh g = [] {
        GridMesh made;
        for (int r = 0; r <= kRows; ++r)
            for (int c = 0; c <= kColumns; ++c)
                made.points.push_back({static_cast<float>(c), static_cast<float>(r), 0.0f});
        const auto at = [](int r, int c) { return r * (kColumns + 1) + c; };
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kColumns; ++c) {
                made.triangles.push_back({at(r, c), at(r, c + 1), at(r + 1, c + 1)});
                made.triangles.push_back({at(r, c), at(r + 1, c + 1), at(r + 1, c)});
            }
        made.polygons = kTriangles;
        return made;
    }();
    return g;
}

// Points and polygons are named as index + 1, as a host's own arrays name them.
GridMesh &self(KhMeshInfo *mesh) { return *static_cast<GridMesh *>(mesh->priv); }
std::size_t indexOf(const void *id) { return reinterpret_cast<std::uintptr_t>(id) - 1; }
template <typename Id>
Id idOf(std::size_t index) {
    return reinterpret_cast<Id>(index + 1);
}

KhMeshInfo meshInfo(GridMesh &mesh) {
    KhMeshInfo info{};
    info.priv = &mesh;
    info.numPoints = [](KhMeshInfo *m) { return static_cast<int>(self(m).points.size()); };
    info.numPolygons = [](KhMeshInfo *m) { return self(m).polygons; };
    info.scanPoints = [](KhMeshInfo *m, KhPointScan *scan, void *data) -> std::size_t {
        for (std::size_t i = 0; i < self(m).points.size(); ++i)
            if (const std::size_t stop = scan(data, idOf<KhPointId>(i)))
                return stop;
        return 0;
    };
    info.scanPolygons = [](KhMeshInfo *m, KhPolygonScan *scan, void *data) -> std::size_t {
        for (std::size_t i = 0; i < static_cast<std::size_t>(self(m).polygons); ++i)
            if (const std::size_t stop = scan(data, idOf<KhPolygonId>(i)))
                return stop;
        return 0;
    };
    info.basePosition = [](KhMeshInfo *m, KhPointId p, float position[3]) {
        const auto &point = self(m).points[indexOf(p)];
        position[0] = point[0];
        position[1] = point[1];
        position[2] = point[2];
    };
    info.polygonSize = [](KhMeshInfo *, KhPolygonId) { return 3; };
    info.polygonVertex = [](KhMeshInfo *m, KhPolygonId q, int corner) {
        const GridMesh &g = self(m);
        return idOf<KhPointId>(static_cast<std::size_t>(
            g.triangles[indexOf(q) * static_cast<std::size_t>(g.stride)][static_cast<std::size_t>(corner)]));
    };
    info.polygonType = [](KhMeshInfo *, KhPolygonId) { return static_cast<unsigned int>(KH_POLYGON_FACE); };
    return info;
}

void exportFrame(benchmark::State &state, CornerSearch search, int triangles) {
    GridMesh &mesh = grid();
    mesh.polygons = triangles;
    mesh.stride = kTriangles / triangles;
    KhMeshInfo info = meshInfo(mesh);
    const std::string path = (std::filesystem::temp_directory_path() / "kestrano_mesh_export_bench.bin").string();
    ExportFrameOptions options;
    options.search = search;
    const ExportShape shape{static_cast<std::int32_t>(mesh.points.size()), triangles, {}};
    for (auto _ : state) {
        // The host's scans are part of each frame's cost.
        const kestrano::host::MeshAccess access(&info);
        const MeshFrame frame = buildExportFrame(
            access, shape, options, [](int) { return true; }, TextureCoordinates{});
        benchmark::DoNotOptimize(kestrano::core::commitWholeFile(path, meshBinBytes(frame)));
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * triangles);
    std::remove(path.c_str());
    mesh.polygons = kTriangles;
    mesh.stride = 1;
}

void BM_ExportFrameIndexed(benchmark::State &state) { exportFrame(state, CornerSearch::Indexed, kTriangles); }
void BM_ExportSubsetIndexed(benchmark::State &state) { exportFrame(state, CornerSearch::Indexed, kSubset); }
void BM_ExportSubsetPlainSearch(benchmark::State &state) { exportFrame(state, CornerSearch::Plain, kSubset); }

}  // namespace

BENCHMARK(BM_ExportFrameIndexed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportSubsetIndexed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportSubsetPlainSearch)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
