// Reading a large mesh .bin frame and the same mesh as an object file, each
// timed beside the plain reads of the same file in the same iteration (the
// limit and the kinder reads of bench/read_baselines.h), and the plain reads
// alone in a tight loop.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "bench/read_baselines.h"
#include "core/file_bytes.h"
#include "mesh_format/lwo_frame.h"
#include "mesh_format/lwo_writer.h"
#include "mesh_format/mesh_bin.h"

namespace {

using namespace kestrano::mesh;

constexpr std::size_t kVertices = 500'000;
constexpr std::size_t kTriangles = 1'000'000;
constexpr std::int32_t kFluids = 3;

// The benchmark files, written once per run and removed at exit.
class BenchFiles {
public:
    // Nothing here throws on a failed write: the result is kept in ok_, and each benchmark asks
    // for it before it uses a path or a size.
    BenchFiles() {
        std::error_code ignored;
        const auto folder = std::filesystem::temp_directory_path(ignored);
        binPath_ = (folder / "kestrano_bench_mesh0001.bin").string();
        lwoPath_ = (folder / "kestrano_bench_mesh0001.lwo").string();

        MeshFrame f;
        f.vertices.resize(kVertices);
        std::vector<float> points, uv;
        points.reserve(3 * kVertices);
        uv.reserve(2 * kVertices);
        for (std::size_t i = 0; i < kVertices; ++i) {
            MeshVertex &v = f.vertices[i];
            // Vertex 1,234 gets x = 234 and z = 1, so its height is 2.34 and its texture place
            // (0.234, 0.002).
            const float x = static_cast<float>(i % 1000), z = static_cast<float>(i / 1000);
            v.position[0] = x;
            v.position[1] = 0.01f * x * z;
            v.position[2] = z;
            v.texture[0] = x / 1000.0f;
            v.texture[1] = z / 500.0f;
            v.velocity[1] = -0.5f * x;
            // The flat arrays are filled in vertex order, because the object file is written with
            // the same face indices as the .bin frame.
            points.insert(points.end(), v.position, v.position + 3);
            uv.insert(uv.end(), v.texture, v.texture + 2);
        }
        for (std::size_t t = 0; t < kTriangles; ++t) {
            // Triangles come in pairs that share a: t = 2,000 and 2,001 give (1000, 1001, 2001)
            // and (1000, 2001, 2000). The remainder limits a to 498,998, so that a + 1001 stays
            // within the 500,000 vertices.
            const auto a = static_cast<std::int32_t>((t / 2) % (kVertices - 1001));
            f.faces.push_back(t % 2 ? MeshFace{{a, a + 1001, a + 1000}} : MeshFace{{a, a + 1, a + 1001}});
        }
        f.textureMarker = kTextureMarker;
        f.velocityMarker = kVelocityMarker;
        f.fluidCount = kFluids;
        f.weightsPerVertex = kFluids;
        // One weight for each vertex and fluid, so the length has to follow fluidCount and
        // weightsPerVertex above.
        f.weights.assign(kVertices * kFluids, 1.0f / 3.0f);
        // The object file is written only when the .bin file was; one failure is enough to leave
        // ok_ false and skip all the benchmarks.
        ok_ = writeMeshBin(f, binPath_) && writeObjectFile(lwoPath_, points, "VX UV Mapping", uv, f.faces);
    }
    // Runs at program exit, as the one object is a static in files(). Removing a file that was
    // never written is no error here.
    ~BenchFiles() {
        std::error_code ignored;
        std::filesystem::remove(binPath_, ignored);
        std::filesystem::remove(lwoPath_, ignored);
    }
    // 0 picks the .bin file and any other number the object file, matching the benchmarks'
    // arguments.
    const std::string &path(int which) const { return which == 0 ? binPath_ : lwoPath_; }
    // Ask only after ok(): for a missing file file_size returns the largest value its type holds,
    // and the raw reads allocate a buffer of this size.
    std::size_t size(int which) const {
        std::error_code ignored;
        return static_cast<std::size_t>(std::filesystem::file_size(path(which), ignored));
    }
    bool ok() const { return ok_; }

private:
    std::string binPath_, lwoPath_;
    bool ok_ = false;
};

// The first call writes both files. Each benchmark makes it through ok(), ahead of its loop, so
// the writing is not timed.
const BenchFiles &files() {
    static const BenchFiles f;
    return f;
}

// Bytes are totalled over all iterations: 5 reads of a 40,000,000-byte file count as 200,000,000.
void setBytes(benchmark::State &state, std::size_t size) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(size));
}

// Arg 0: the mesh .bin file; arg 1: the object file.
void BM_RawReadReusedBuffer(benchmark::State &state) {
    const int which = static_cast<int>(state.range(0));
    if (!files().ok())
        return state.SkipWithError("could not write the benchmark files");
    const std::size_t size = files().size(which);
    std::unique_ptr<char[]> buffer(new char[size]);
    std::memset(buffer.get(), 1, size);  // fault every page in before timing
    for (auto _ : state) {
        if (!kestrano::bench::readWholeFile(files().path(which), buffer.get(), size))
            return state.SkipWithError("raw read failed");
        // Together these two make the compiler treat the buffer's content as used, so the read
        // cannot be dropped as having no effect.
        benchmark::DoNotOptimize(buffer.get());
        benchmark::ClobberMemory();
    }
    setBytes(state, size);
}
BENCHMARK(BM_RawReadReusedBuffer)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_RawReadFreshBuffer(benchmark::State &state) {
    const int which = static_cast<int>(state.range(0));
    if (!files().ok())
        return state.SkipWithError("could not write the benchmark files");
    const std::size_t size = files().size(which);
    for (auto _ : state) {
        // Allocating and freeing belong to the measured time here, unlike in the benchmark above.
        // A plain new char[size] leaves the bytes unset; std::make_unique<char[]> would zero them
        // first and add a pass over the memory that is not part of reading.
        std::unique_ptr<char[]> buffer(new char[size]);
        if (!kestrano::bench::readWholeFile(files().path(which), buffer.get(), size))
            return state.SkipWithError("raw read failed");
        benchmark::DoNotOptimize(buffer.get());
        benchmark::ClobberMemory();
    }
    setBytes(state, size);
}
BENCHMARK(BM_RawReadFreshBuffer)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_ReadMeshBin(benchmark::State &state) {
    if (!files().ok())
        return state.SkipWithError("could not write the benchmark files");
    // Made once outside the loop, so that one object sees all the iterations.
    kestrano::bench::ReaderAgainstBaselines timing(state);
    for (auto _ : state) {
        const bool ok = timing.timeReader(
            [&] {
                auto frame = readMeshBin(files().path(0), 100);
                benchmark::DoNotOptimize(frame);
                // The frame is tested before its faces are read, and a wrong triangle count is a
                // failure, so a partial read cannot pass as a fast one. The frame is destroyed
                // when the lambda returns, which makes its release part of the call.
                return frame && frame->faces.size() == kTriangles;
            },
            {{files().path(0), files().size(0)}});
        if (!ok)
            return;
    }
}
BENCHMARK(BM_ReadMeshBin)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ReadLwoFrame(benchmark::State &state) {
    if (!files().ok())
        return state.SkipWithError("could not write the benchmark files");
    kestrano::bench::ReaderAgainstBaselines timing(state);
    for (auto _ : state) {
        const bool ok = timing.timeReader(
            [&] {
                auto frame = readLwoFrame(files().path(1));
                benchmark::DoNotOptimize(frame);
                // The texture is asked for as well as the faces, so a reader that left out the UV
                // map would fail here instead of showing a shorter time.
                return frame && frame->faces.size() == kTriangles && frame->hasTexture();
            },
            {{files().path(1), files().size(1)}});
        if (!ok)
            return;
    }
}
// Manual time, as for the .bin reader: the baseline reads run in the same loop body, which the
// library's own clock would count as a whole.
BENCHMARK(BM_ReadLwoFrame)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
