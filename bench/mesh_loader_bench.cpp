// Loading a 1,000,000-triangle mesh .bin frame through VX_MeshLoader into the
// headless host (the host's object-import calls included), against one
// read() of the whole file into a reused, already faulted buffer (the limit,
// "x_limit") and into a fresh one ("x_fresh"), in the same iteration: as one
// load into fresh memory and as a mesh sequence's frame after frame; and one
// rendered frame with motion blur of a 500,000-vertex mesh.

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
#include "mesh_format/mesh_bin.h"

namespace {

using namespace kestrano;

constexpr std::size_t kVertices = 500'000;
constexpr std::size_t kTriangles = 1'000'000;
constexpr std::int32_t kFluids = 3;

// The frames mesh0001.bin and mesh0002.bin, written once per run and removed at exit.
class BenchFiles {
public:
    // Both frames are written from one MeshFrame, so switching between them changes the file but
    // not the amount of work.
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
            // The modulus keeps a + 1001 within the 500,000 vertices. The last triangle, t =
            // 999,999, has t / 2 = 499,999, which wraps to a = 1000.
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
    // Forward slashes on each platform, since the path is pasted into a command and into settings
    // lines. The leaf must agree with the "Name mesh" and "Padding 4" given to the importer
    // further down.
    std::string path(int frame) const {
        char leaf[32];
        std::snprintf(leaf, sizeof leaf, "mesh%04d.bin", frame);
        return (folder_ / leaf).generic_string();
    }
    // folder_ has no separator at its end, so one is added here.
    std::string dir() const { return folder_.generic_string() + "/"; }
    // Measured on frame 1 and used for frame 2 as well, which has the same contents. A failure
    // gives the largest value, so ok() has to be checked first.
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

void BM_LoadThroughMeshLoader(benchmark::State &state) {
    if (!files().ok())
        return state.SkipWithError("could not write the benchmark files");
    // The host is created and the module loaded before the loop, which leaves only the object load
    // to the timed function.
    headless::Host host;
    host.loadModule(KESTRANO_MODULE_PATH);
    bench::ReaderAgainstBaselines timing(state);
    for (auto _ : state) {
        const bool loaded = timing.timeReader(
            [&] {
                // The geometry is a local of the lambda, so each load builds a new one, and
                // freeing it is part of the call.
                headless::ObjectGeometry g = host.objects().loadFile(files().path(1));
                benchmark::DoNotOptimize(g.points.data());
                benchmark::ClobberMemory();
                return g.polygons.size() == kTriangles;
            },
            {{files().path(1), files().size()}});
        if (!loaded)
            return;
    }
}
BENCHMARK(BM_LoadThroughMeshLoader)->UseManualTime()->Unit(benchmark::kMillisecond);

// The load as a mesh sequence makes it: the object replaced by frame after
// frame with "ReplaceWithObject", so that the host builds each frame in the
// room the last one left.
void BM_ReplaceObjectFrameAfterFrame(benchmark::State &state) {
    if (!files().ok())
        return state.SkipWithError("could not write the benchmark files");
    headless::Host host;
    host.loadModule(KESTRANO_MODULE_PATH);
    const KhItemId object = host.scene().addObject("mesh");
    // The replace command names only a file, so the object it is meant for has to be selected
    // beforehand.
    host.scene().select(object);
    int frame = 1;
    bench::ReaderAgainstBaselines timing(state);
    for (auto _ : state) {
        const bool loaded = timing.timeReader(
            [&] {
                if (host.runCommand("ReplaceWithObject " + files().path(frame)) != KH_COMMAND_OK)
                    return false;
                // Looked up again after each command under the id from addObject. A null pointer
                // counts as a failed load.
                const headless::ObjectGeometry *g = host.objects().geometry(object);
                benchmark::DoNotOptimize(g);
                return g && g->polygons.size() == kTriangles;
            },
            {{files().path(frame), files().size()}});
        if (!loaded)
            return;
        // Swaps 1 and 2, as 3 - 1 = 2 and 3 - 2 = 1, so each replacement brings in the other file.
        // It comes after the timing call because the reader and its baselines must use the same
        // frame.
        frame = 3 - frame;
    }
}
BENCHMARK(BM_ReplaceObjectFrameAfterFrame)->UseManualTime()->Unit(benchmark::kMillisecond);

// The same load into a host that only counts what it is handed: the module's
// own part (reading the frame and the import calls) without the host's model.
struct Counts {
    std::size_t points = 0, values = 0, polygons = 0;
};
Counts &countsOf(void *data) { return *static_cast<Counts *>(data); }
void countDone(void *) {}
void countLayer(void *, int, const char *) {}
void countPivot(void *, const float *) {}
KhPointId countPoint(void *data, const float *) { return reinterpret_cast<KhPointId>(++countsOf(data).points); }
void countMap(void *, unsigned int, int, const char *) {}
void countValue(void *data, KhPointId, const float *) { ++countsOf(data).values; }
KhPolygonId countPolygon(void *data, unsigned int, int, int, const KhPointId *) {
    return reinterpret_cast<KhPolygonId>(++countsOf(data).polygons);
}
void countTag(void *, KhPolygonId, unsigned int, const char *) {}
void countSurface(void *, const char *, const char *, int, void *) {}

void BM_LoadThroughMeshLoaderCountingHost(benchmark::State &state) {
    if (!files().ok())
        return state.SkipWithError("could not write the benchmark files");
    headless::Host host;
    host.loadModule(KESTRANO_MODULE_PATH);
    const std::string path = files().path(1);
    char failure[256];
    bench::ReaderAgainstBaselines timing(state);
    for (auto _ : state) {
        Counts counts;
        KhObjectImport record{};
        record.result = KH_OBJECT_NOT_RECOGNISED;
        record.fileName = path.c_str();
        record.failure = failure;
        record.failureLength = sizeof failure;
        record.data = &counts;
        record.done = countDone;
        record.layer = countLayer;
        record.pivot = countPivot;
        record.point = countPoint;
        record.vertexMap = countMap;
        record.vertexMapValue = countValue;
        record.polygon = countPolygon;
        record.polygonTag = countTag;
        record.surface = countSurface;
        const bool loaded = timing.timeReader(
            [&] {
                host.activate(KH_CLASS_OBJECT_LOADER, "VX_MeshLoader", 3, &record);
                benchmark::DoNotOptimize(counts);
                return record.result == KH_OBJECT_LOADED && counts.polygons == kTriangles;
            },
            {{path, files().size()}});
        if (!loaded)
            return;
    }
}
BENCHMARK(BM_LoadThroughMeshLoaderCountingHost)->UseManualTime()->Unit(benchmark::kMillisecond);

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
    importer->funcs.inst->load(importer->instance, block.state());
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
