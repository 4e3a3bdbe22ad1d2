// Times the format table's read of one frame file, into fresh memory each
// round, for bench/python_read_bench.py to set beside the same read from
// Python. Prints one line per round: the milliseconds and the elements kept.
//
// Usage: kestrano_bench_read_frame FILE [ROUNDS]

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <variant>

#include "sequence/frame_format.h"

namespace {

struct Kept {
    std::size_t operator()(const kestrano::sequence::ParticleBinFrame &f) const { return f.particles.size(); }
    std::size_t operator()(const kestrano::sequence::ParticleProxyFrame &f) const { return f.particles.size(); }
    std::size_t operator()(const kestrano::sequence::ParticleCacheFrame &f) const {
        return static_cast<std::size_t>(f.keptCount);
    }
    std::size_t operator()(const kestrano::mesh::MeshFrame &f) const { return f.vertices.size(); }
    std::size_t operator()(const kestrano::mesh::MdFrame &f) const { return f.verticesHeld(); }
};

}  // namespace

int main(int argc, char **argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FILE [ROUNDS]\n", argv[0]);
        return 2;
    }
    const std::string path = argv[1];
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 1;
    const kestrano::sequence::FrameFormat &format = kestrano::sequence::frameFormatOfPath(path);
    if (!format.read) {
        std::fprintf(stderr, "%s: no reader\n", path.c_str());
        return 1;
    }
    for (int r = 0; r < rounds; ++r) {
        const auto start = std::chrono::steady_clock::now();
        const auto frame = format.read(path, 100);
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        if (!frame) {
            std::fprintf(stderr, "%s: %s\n", path.c_str(), frame.fault().describe().c_str());
            return 1;
        }
        std::printf("%.3f %zu\n", ms, std::visit(Kept{}, *frame));
    }
    return 0;
}
