// The format writers against the plain write() of the bytes they make (see
// write_baselines.h), in the same iteration: a particle .bin frame of
// 1,000,000 particles (version 9, as the particle export writes it), a mesh
// .bin frame of 500,000 vertices and 1,000,000 triangles with texture, three
// fluids and velocities, and an object file of the same mesh with its UV map.
// The bench uses only the writers' public functions, so that the same file
// measures an earlier build beside this one.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "bench/write_baselines.h"
#include "mesh_format/lwo_writer.h"
#include "mesh_format/mesh_bin.h"
#include "sequence/particle_bin.h"

namespace {

using namespace kestrano;
using bench::WriterAgainstBaseline;

constexpr int kParticles = 1'000'000;
constexpr std::size_t kVertices = 500'000;
constexpr std::size_t kTriangles = 1'000'000;
// Sets the fluid count, the weights per vertex and the length of the weight array together; they
// must agree. With 500,000 vertices that makes 1,500,000 weights of one third each.
constexpr int kFluids = 3;

// The writer's file and the plain one ("plain_" before the leaf) both get their path here, so they
// lie in the same directory under different names.
std::string benchPath(const std::string &leaf) {
    std::error_code ignored;
    return (std::filesystem::temp_directory_path(ignored) / ("kestrano_bench_write_" + leaf)).string();
}

// The frame is built on the first call and kept until the program ends. That first call comes from
// particleBytes(), before the timing loop starts, so building it is not measured.
const sequence::ParticleBinFrame &particleFrame() {
    static const auto frame = [] {
        auto made = std::make_unique<sequence::ParticleBinFrame>();
        sequence::ParticleBinHeader &h = made->header;
        h.identifier = sequence::kParticleBinMagic;
        sequence::setFluidName(h, "bench");
        h.version = 9;
        h.scale = 1.0f;
        h.fluidType = 8;
        h.fps = 30;
        // Must equal the size of the particles vector set on the next line.
        h.count = kParticles;
        h.radius = 0.1f;
        made->particles.resize(kParticles);
        // The values differ from particle to particle: number 4 has position (4, 2, 0), a vertical
        // velocity of -1, density 1004 and id 4. Every index up to 1,000,000 is exact as a float.
        for (int i = 0; i < kParticles; ++i) {
            sequence::ParticleRecord &r = made->particles[static_cast<std::size_t>(i)];
            const float f = static_cast<float>(i);
            r.position[0] = f;
            r.position[1] = 0.5f * f;
            r.velocity[1] = -0.25f * f;
            r.density = 1000.0f + f;
            r.mass = 0.01f;
            r.id = i;
        }
        return made;
    }();
    return *frame;
}

// One mesh in two layouts: the frame for the .bin writer, and flat x, y, z and u, v arrays for the
// object writer. Entry i must be the same vertex in all of them, since the frame's faces index
// both.
struct BenchMesh {
    mesh::MeshFrame frame;
    std::vector<float> points;
    std::vector<float> uv;
};

const BenchMesh &benchMesh() {
    static const auto made = [] {
        auto m = std::make_unique<BenchMesh>();
        mesh::MeshFrame &f = m->frame;
        f.vertices.resize(kVertices);
        m->points.reserve(3 * kVertices);
        m->uv.reserve(2 * kVertices);
        for (std::size_t i = 0; i < kVertices; ++i) {
            mesh::MeshVertex &v = f.vertices[i];
            // Vertex 2,003 gets x = 3 and z = 2, so its height is 0.06 and its texture place
            // (0.003, 0.004). Both texture values stay below 1.
            const float x = static_cast<float>(i % 1000), z = static_cast<float>(i / 1000);
            v.position[0] = x;
            v.position[1] = 0.01f * x * z;
            v.position[2] = z;
            v.texture[0] = x / 1000.0f;
            v.texture[1] = z / 500.0f;
            v.velocity[1] = -0.5f * x;
            m->points.insert(m->points.end(), v.position, v.position + 3);
            m->uv.insert(m->uv.end(), v.texture, v.texture + 2);
        }
        for (std::size_t t = 0; t < kTriangles; ++t) {
            // Two triangles share each a: t = 0 and 1 give (0, 1, 1001) and (0, 1001, 1000). The
            // remainder keeps a at 498,998 or less, so a + 1001 reaches at most 499,999, the last
            // vertex. From t = 997,998 on, a starts again at 0.
            const auto a = static_cast<std::int32_t>((t / 2) % (kVertices - 1001));
            f.faces.push_back(t % 2 ? mesh::MeshFace{{a, a + 1001, a + 1000}} : mesh::MeshFace{{a, a + 1, a + 1001}});
        }
        f.textureMarker = mesh::kTextureMarker;
        f.velocityMarker = mesh::kVelocityMarker;
        f.fluidCount = kFluids;
        f.weightsPerVertex = kFluids;
        f.weights.assign(kVertices * kFluids, 1.0f / 3.0f);
        return m;
    }();
    return *made;
}

// An empty result means the bytes could not be made; run() tests for that and skips the benchmark.
std::vector<unsigned char> particleBytes() {
    std::vector<unsigned char> bytes;
    return sequence::appendParticleBin(particleFrame(), bytes).ok() ? bytes : std::vector<unsigned char>{};
}

std::vector<unsigned char> objectBytes() {
    const BenchMesh &m = benchMesh();
    return mesh::objectFileBytes(m.points, "VX UV Mapping", m.uv, m.frame.faces).value_or(std::vector<unsigned char>{});
}

// The bytes are made by the caller, before the loop, and serve as the content of the plain write;
// write() does its own formatting in each iteration.
void run(benchmark::State &state, const std::string &leaf, std::vector<unsigned char> bytes,
         const std::function<bool(const std::string &)> &write) {
    if (bytes.empty())
        return state.SkipWithError("could not make the file's bytes");
    const std::string path = benchPath(leaf);
    {
        // The bytes are moved in, so they must not be used here afterwards. The inner block
        // destroys the timing object before the writer's file is removed.
        WriterAgainstBaseline timing(state, benchPath("plain_" + leaf), std::move(bytes));
        for (auto _ : state)
            if (!timing.time([&] { return write(path); }))
                break;
    }
    std::remove(path.c_str());
}

void BM_WriteParticleBin(benchmark::State &state) {
    run(state, "particles.bin", particleBytes(),
        [](const std::string &path) { return sequence::writeParticleBin(path, particleFrame()).ok(); });
}

void BM_WriteMeshBin(benchmark::State &state) {
    run(state, "mesh.bin", mesh::meshBinBytes(benchMesh().frame),
        [](const std::string &path) { return mesh::writeMeshBin(benchMesh().frame, path); });
}

void BM_WriteObjectFile(benchmark::State &state) {
    // The map name must be the one objectBytes() uses, or the plain write would not carry the same
    // bytes as this writer's file.
    run(state, "object.lwo", objectBytes(), [](const std::string &path) {
        const BenchMesh &m = benchMesh();
        return mesh::writeObjectFile(path, m.points, "VX UV Mapping", m.uv, m.frame.faces);
    });
}

}  // namespace

// With manual time the library takes each iteration's time from what is set by hand, not from its
// own clock around the loop body, in which the writer and the plain write both run.
BENCHMARK(BM_WriteParticleBin)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteMeshBin)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteObjectFile)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
