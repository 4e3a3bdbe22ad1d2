// Writes a small mesh .bin sequence for the demo: a sphere that wobbles over
// the frames, with texture coordinates, two fluids' weights and velocities
// (which the mesh loader turns into the speed map).

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "mesh_format/mesh_bin.h"

namespace {

using namespace kestrano::mesh;

constexpr int kRings = 16;
constexpr int kSegments = 32;
constexpr double kFps = 30.0;
constexpr double kPi = 3.14159265358979323846;

// The point of ring r, segment s at time t: a unit sphere whose radius wobbles.
void spherePoint(int r, int s, double t, double out[3]) {
    // Rings stop short of the poles, so that no two points coincide.
    const double theta = kPi * (r + 0.5) / (kRings + 1), phi = 2.0 * kPi * s / kSegments;
    const double wobble = 1.0 + 0.15 * std::sin(3.0 * phi + 4.0 * t) * std::sin(2.0 * theta);
    out[0] = wobble * std::sin(theta) * std::cos(phi);
    out[1] = wobble * std::cos(theta) + 1.5;
    out[2] = wobble * std::sin(theta) * std::sin(phi);
}

MeshFrame sphereFrame(int frame) {
    MeshFrame f;
    const double t = frame / kFps, dt = 1.0 / kFps;
    for (int r = 0; r <= kRings; ++r)
        for (int s = 0; s < kSegments; ++s) {
            double p[3], q[3];
            spherePoint(r, s, t, p);
            spherePoint(r, s, t + dt, q);
            MeshVertex v;
            for (int k = 0; k < 3; ++k) {
                v.position[k] = static_cast<float>(p[k]);
                v.velocity[k] = static_cast<float>((q[k] - p[k]) / dt);
            }
            v.texture[0] = static_cast<float>(s) / kSegments;
            v.texture[1] = static_cast<float>(r) / kRings;
            f.vertices.push_back(v);
            f.weights.push_back(static_cast<float>(r) / kRings);
            f.weights.push_back(1.0f - static_cast<float>(r) / kRings);
        }
    for (int r = 0; r < kRings; ++r)
        for (int s = 0; s < kSegments; ++s) {
            const int a = r * kSegments + s, b = r * kSegments + (s + 1) % kSegments;
            const int c = a + kSegments, d = b + kSegments;
            f.faces.push_back(MeshFace{{a, b, d}});
            f.faces.push_back(MeshFace{{a, d, c}});
        }
    f.textureMarker = kTextureMarker;
    f.velocityMarker = kVelocityMarker;
    f.fluidCount = 2;
    f.weightsPerVertex = 2;
    return f;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FOLDER [FRAMES]\n", argv[0]);
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    const int frames = argc > 2 ? std::atoi(argv[2]) : 20;
    std::filesystem::create_directories(folder);
    for (int frame = 1; frame <= frames; ++frame) {
        char name[32];
        std::snprintf(name, sizeof name, "sphere%04d.bin", frame);
        const std::string path = (folder / name).string();
        if (!writeMeshBin(sphereFrame(frame), path)) {
            std::fprintf(stderr, "could not write %s\n", path.c_str());
            return 1;
        }
    }
    std::printf("wrote %d mesh frames sphere0001.bin ... into %s\n", frames, folder.string().c_str());
    return 0;
}
