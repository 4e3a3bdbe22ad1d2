// Writes a small particle .bin sequence for the demo: a column of fluid that
// falls and spreads, with every attribute varying from particle to particle.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "sequence/particle_bin.h"

namespace {

using kestrano::sequence::ParticleRecord;

// The result depends on the arguments alone, so every run gives the same sequence. u runs from 0
// up to, but not including, 1, and count must not be 0 because it is the divisor.
ParticleRecord demoParticle(int index, int count, int frame) {
    const float t = static_cast<float>(frame) / 24.0f;
    const float u = static_cast<float>(index) / static_cast<float>(count);
    const float angle = u * 40.0f;
    // The particles lie on a spiral: 40 radians is about 6.4 turns, while the radius grows from
    // 0.2 towards 1.0 at time 0 and widens by 0.3 a second.
    const float radius = 0.2f + 0.8f * u + 0.3f * t;
    // Zeroed first, so components not set below, such as force[0], are written as 0.
    ParticleRecord p{};
    p.position[0] = radius * std::cos(angle);
    p.position[1] = 2.0f - 4.9f * t * t + 0.5f * u;
    p.position[2] = radius * std::sin(angle);
    p.velocity[0] = -radius * std::sin(angle) * 0.5f;
    // The derivative of the height above, whose falling term is 4.9 t squared; change the two
    // together.
    p.velocity[1] = -9.8f * t;
    p.velocity[2] = radius * std::cos(angle) * 0.5f;
    p.force[1] = -9.8f * (1.0f + 0.1f * u);
    p.vorticity[0] = std::sin(u * 12.0f);
    p.vorticity[2] = std::cos(u * 7.0f);
    p.normal[1] = 1.0f;
    // Stays within 8 to 32: index 3 in frame 5 gives 8 + 26 % 25 = 9.
    p.neighbors = 8 + (index * 7 + frame) % 25;
    p.texture[0] = u;
    p.texture[1] = t;
    p.info = static_cast<std::uint16_t>(index % 4);
    p.age = t + u;
    p.isolation = 0.01f * static_cast<float>(index % 10);
    p.viscosity = 0.5f + 0.25f * u;
    p.density = 998.0f + 4.0f * std::sin(u * 3.0f + t);
    p.pressure = 100.0f * u * (1.0f + t);
    p.mass = 0.001f * (1.0f + u);
    p.temperature = 20.0f + 5.0f * u - t;
    p.id = index;
    return p;
}

// The header's minimum, maximum and average of speed, pressure and temperature,
// as the simulator declares them; the viewport colours particles along them.
void fillValueRanges(kestrano::sequence::ParticleBinHeader &h, const std::vector<ParticleRecord> &particles) {
    // front() below needs a particle, and the average divides by their number. A frame can be
    // empty: with a count of 1, frame 1 of 20 holds 0 + 1 * 1 / 20 = 0 particles.
    if (particles.empty())
        return;
    const auto range = [&](float out[3], auto valueOf) {
        // Starting from the first particle's value needs no artificial limits, and works for
        // ranges that are wholly negative. The sum is a double so that many float values add up
        // with little rounding error.
        float low = valueOf(particles.front()), high = low;
        double sum = 0;
        for (const ParticleRecord &p : particles) {
            const float v = valueOf(p);
            low = std::min(low, v);
            high = std::max(high, v);
            sum += v;
        }
        out[0] = low;
        out[1] = high;
        out[2] = static_cast<float>(sum / static_cast<double>(particles.size()));
    };
    range(h.speed, [](const ParticleRecord &p) {
        return std::sqrt(p.velocity[0] * p.velocity[0] + p.velocity[1] * p.velocity[1] + p.velocity[2] * p.velocity[2]);
    });
    range(h.pressure, [](const ParticleRecord &p) { return p.pressure; });
    range(h.temperature, [](const ParticleRecord &p) { return p.temperature; });
}

}  // namespace

int main(int argc, char **argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FOLDER [FRAMES] [PARTICLES]\n", argv[0]);
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    const int frames = argc > 2 ? std::atoi(argv[2]) : 20;
    const int count = argc > 3 ? std::atoi(argv[3]) : 400;
    // atoi gives 0 for text that is not a number, so that is refused here too, before either value
    // is used as a divisor.
    if (frames < 1 || count < 1) {
        std::fprintf(stderr, "frames and particles must be positive\n");
        return 2;
    }
    std::error_code error;
    // With an error code the call does not throw; a folder that could not be made shows up when
    // the first frame fails to write.
    std::filesystem::create_directories(folder, error);
    for (int f = 1; f <= frames; ++f) {
        char name[32];
        std::snprintf(name, sizeof name, "fluid%04d.bin", f);
        const std::string path = (folder / name).string();
        auto frame = std::make_unique<kestrano::sequence::ParticleBinFrame>();
        auto &h = frame->header;
        h.identifier = kestrano::sequence::kParticleBinMagic;
        kestrano::sequence::setFluidName(h, "demo fluid");
        h.version = 12;
        h.scale = 1.0f;
        h.fluidType = 8;
        h.frame = f;
        h.fps = 24;
        // The same frame / 24 that demoParticle uses for its time, matching the fps above.
        h.time = static_cast<float>(f) / 24.0f;
        h.radius = 0.05f;
        h.emitterScale[0] = h.emitterScale[1] = h.emitterScale[2] = 1.0f;
        // The emitter is still filling: half the particles at first, all at the end.
        const int present = count / 2 + (count - count / 2) * f / frames;
        // With 400 particles and 20 frames, frame 1 has 200 + 200 * 1 / 20 = 210. Multiplying
        // before the integer division keeps the steps even, and count - count / 2 makes the last
        // frame exact for odd counts.
        h.count = present;
        frame->particles.reserve(static_cast<std::size_t>(present));
        // demoParticle gets the final count, not present, so a particle keeps its place on the
        // spiral as others join.
        for (int i = 0; i < present; ++i)
            frame->particles.push_back(demoParticle(i, count, f));
        fillValueRanges(h, frame->particles);
        if (!kestrano::sequence::writeParticleBin(path, *frame).ok()) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
    }
    std::printf("wrote %d frames of up to %d particles to %s\n", frames, count, folder.string().c_str());
    return 0;
}
