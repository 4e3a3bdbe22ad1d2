// Loading a 1,000,000-triangle mesh .bin frame through VX_MeshLoader into the
// headless host (the host's object-import calls included), against one
// read() of the whole file into a reused, already faulted buffer (the limit),
// both as one load and as a mesh sequence's frame after frame;
// and one rendered frame with motion blur of a 500,000-vertex mesh.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "bench/read_baselines.h"
#include "headless/host.h"
#include "headless/states.h"
#include "hostapi/object_import.h"
#include "mesh/mesh_bin.h"

namespace {

using namespace kestrano;

constexpr std::size_t kVertices = 500'000;
constexpr std::size_t kTriangles = 1'000'000;
constexpr std::int32_t kFluids = 3;

// The frames mesh0001.bin and mesh0002.bin, written once per run and removed at exit.
class BenchFiles {
public:
    BenchFiles() {
        std::error_code ignored;
        folder_ = std::filesystem::temp_directory_path(ignored) / "kestrano_bench_mesh_loader";
        std::filesystem::create_directories(folder_, ignored);
        mesh::MeshFrame f;
        f.vertices.resize(kVertices);
        for (std::size_t i = 0; i < kVertices; ++i) {
            mesh::MeshVertex &v = f.vertices[i];
            const float x = static_cast<float>(i % 1000), z = static_cast<float>(i / 1000);
            v.position[0] = x;
            v.position[1] = 0.01f * x * z;
            v.position[2] = z;
            v.texture[0] = x / 1000.0f;
            v.texture[1] = z / 500.0f;
            v.velocity[1] = -0.5f * x;
        }
        for (std::size_t t = 0; t < kTriangles; ++t) {
            const auto a = static_cast<std::int32_t>((t / 2) % (kVertices - 1001));
            f.faces.push_back(t % 2 ? mesh::MeshFace{{a, a + 1001, a + 1000}} : mesh::MeshFace{{a, a + 1, a + 1001}});
        }
        f.textureMarker = mesh::kTextureMarker;
        f.velocityMarker = mesh::kVelocityMarker;
        f.fluidCount = kFluids;
        f.weightsPerVertex = kFluids;
        f.weights.assign(kVertices * kFluids, 1.0f / 3.0f);
        ok_ = mesh::writeMeshBin(f, path(1)) && mesh::writeMeshBin(f, path(2));
    }
    ~BenchFiles() {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    std::string path(int frame) const {
        char leaf[32];
        std::snprintf(leaf, sizeof leaf, "mesh%04d.bin", frame);
        return (folder_ / leaf).generic_string();
    }
    std::string dir() const { return folder_.generic_string() + "/"; }
    std::size_t size() const {
        std::error_code ignored;
        return static_cast<std::size_t>(std::filesystem::file_size(path(1), ignored));
    }
    bool ok() const { return ok_; }

private:
    std::filesystem::path folder_;
    bool ok_ = false;
};

const BenchFiles &files() {
    static const BenchFiles f;
    return f;
}

void BM_RawReadReusedBuffer(benchmark::State &state) {
    if (!files().ok())
        return state.SkipWithError("could not write the benchmark files");
    const std::size_t size = files().size();
    std::unique_ptr<char[]> buffer(new char[size]);
    std::memset(buffer.get(), 1, size);  // fault every page in before timing
    for (auto _ : state) {
        if (!kestrano::bench::readWholeFile(files().path(1), buffer.get(), size))
            return state.SkipWithError("raw read failed");
        benchmark::DoNotOptimize(buffer.get());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(size));
}
BENCHMARK(BM_RawReadReusedBuffer)->Unit(benchmark::kMillisecond);

void BM_LoadThroughMeshLoader(benchmark::State &state) {
    if (!files().ok())
        return state.SkipWithError("could not write the benchmark files");
    headless::Host host;
    host.loadModule(KESTRANO_MODULE_PATH);
    for (auto _ : state) {
        headless::ObjectGeometry g = host.objects().loadFile(files().path(1));
        if (g.polygons.size() != kTriangles)
            return state.SkipWithError("the load failed");
        benchmark::DoNotOptimize(g.points.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(files().size()));
}
BENCHMARK(BM_LoadThroughMeshLoader)->Unit(benchmark::kMillisecond);

// The load as a mesh sequence makes it: the object replaced by frame after
// frame with "ReplaceWithObject", so that the host builds each frame in the
// room the last one left.
void BM_ReplaceObjectFrameAfterFrame(benchmark::State &state) {
    if (!files().ok())
        return state.SkipWithError("could not write the benchmark files");
    headless::Host host;
    host.loadModule(KESTRANO_MODULE_PATH);
    const KhItemId object = host.scene().addObject("mesh");
    host.scene().select(object);
    int frame = 1;
    for (auto _ : state) {
        if (host.runCommand("ReplaceWithObject " + files().path(frame)) != KH_COMMAND_OK)
            return state.SkipWithError("the load failed");
        const headless::ObjectGeometry *g = host.objects().geometry(object);
        if (!g || g->polygons.size() != kTriangles)
            return state.SkipWithError("the load failed");
        benchmark::DoNotOptimize(g->points.data());
        frame = 3 - frame;
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(files().size()));
}
BENCHMARK(BM_ReplaceObjectFrameAfterFrame)->Unit(benchmark::kMillisecond);

// The same load into a host that only counts what it is handed: the module's
// own part (reading the frame and the import calls) without the host's model.
struct Counts {
    std::size_t points = 0, values = 0, polygons = 0;
};
void countDone(void *) {}
void countLayer(void *, int, const char *) {}
void countPivot(void *, const float *) {}
KhPointId countPoint(void *host, const float *) {
    Counts &c = *static_cast<Counts *>(host);
    return reinterpret_cast<KhPointId>(++c.points);
}
void countMap(void *, unsigned int, int, const char *) {}
void countValue(void *host, KhPointId, const float *) { ++static_cast<Counts *>(host)->values; }
KhPolygonId countPolygon(void *host, unsigned int, int, int, const KhPointId *) {
    Counts &c = *static_cast<Counts *>(host);
    return reinterpret_cast<KhPolygonId>(++c.polygons);
}
void countTag(void *, KhPolygonId, unsigned int, const char *) {}
void countSurface(void *, const char *, const char *, int, const void *, int) {}
int countImage(void *, const char *) { return 0; }

void BM_LoadThroughMeshLoaderCountingHost(benchmark::State &state) {
    if (!files().ok())
        return state.SkipWithError("could not write the benchmark files");
    headless::Host host;
    host.loadModule(KESTRANO_MODULE_PATH);
    const std::string path = files().path(1);
    char failure[256];
    for (auto _ : state) {
        Counts counts;
        KhObjectImport record{KH_OBJECT_NOT_RECOGNISED,
                              path.c_str(),
                              failure,
                              sizeof failure,
                              &counts,
                              countDone,
                              countLayer,
                              countPivot,
                              countPoint,
                              countMap,
                              countValue,
                              countPolygon,
                              countTag,
                              countSurface,
                              countImage};
        host.activate(KH_CLASS_OBJECT_LOADER, "VX_MeshLoader", 3, &record);
        if (record.result != KH_OBJECT_LOADED || counts.polygons != kTriangles)
            return state.SkipWithError("the load failed");
        benchmark::DoNotOptimize(counts);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(files().size()));
}
BENCHMARK(BM_LoadThroughMeshLoaderCountingHost)->Unit(benchmark::kMillisecond);

// One frame rendered with 3 blurred times: the replacement loads the frame,
// the importer blurs each point along its speed map.
void BM_RenderFrameWithMotionBlur(benchmark::State &state) {
    if (!files().ok())
        return state.SkipWithError("could not write the benchmark files");
    headless::Host host;
    host.loadModule(KESTRANO_MODULE_PATH);
    const KhItemId object = host.scene().addObject("mesh");
    host.scene().select(object);
    host.runCommand("ApplyServer DisplacementHandler VX_MeshImport");
    host.runCommand("ApplyServer ObjReplacementHandler VX_MeshReplacement");
    headless::LineLoadState block({"VX_MeshImport", "File " + files().path(1), "Dir " + files().dir(), "Name mesh",
                                   "Padding 4", "StartFrame 1", "EndFrame 2", "ObjDir " + files().dir(), "End"});
    headless::AppliedServer *importer = host.scene().server(object, "DisplacementHandler", 1);
    if (!importer)
        return state.SkipWithError("no importer");
    importer->funcs.instance.load(importer->instance, block.state());
    int frame = 1;
    for (auto _ : state) {
        host.render(frame, frame, 4);
        if (host.rendered().size() != 4 || host.rendered().back().points.size() != kVertices)
            return state.SkipWithError("the render failed");
        frame = 3 - frame;
    }
}
BENCHMARK(BM_RenderFrameWithMotionBlur)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
