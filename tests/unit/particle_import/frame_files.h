#pragma once
// Small frame files for the importer's tests, written into a test folder and
// read back through the frame handles.

#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "particle_import/frame_cache.h"
#include "sequence/frame_handle.h"
#include "sequence/particle_bin.h"
#include "sequence/particle_record.h"

namespace kestrano::testing {

/// A particle with id `id` at (x, y, z) moving by `v` per second; every other
/// field is derived from the id so that blends can be checked.
inline sequence::ParticleRecord binParticle(std::int64_t id, float x, float y, float z, float v = 1.0f) {
    sequence::ParticleRecord r;
    r.position[0] = x, r.position[1] = y, r.position[2] = z;
    r.velocity[0] = v, r.velocity[1] = 2 * v, r.velocity[2] = 3 * v;
    for (int k = 0; k < 3; ++k) {
        r.force[k] = static_cast<float>(id) + 10.0f * static_cast<float>(k);
        r.vorticity[k] = r.force[k] + 1;
        r.normal[k] = r.force[k] + 2;
        r.texture[k] = r.force[k] + 3;
    }
    r.neighbors = static_cast<std::int32_t>(id) + 100;
    r.info = static_cast<std::uint16_t>(id + 200);
    r.age = static_cast<float>(id) + 0.5f;
    r.isolation = r.age + 1, r.viscosity = r.age + 2, r.density = r.age + 3;
    r.pressure = r.age + 4, r.mass = r.age + 5, r.temperature = r.age + 6;
    r.id = id;
    return r;
}

inline bool writeBinFrame(const std::string &path, const std::vector<sequence::ParticleRecord> &particles,
                          const std::string &fluid = "Wave", std::int32_t fluidType = 8) {
    const std::string framePath = path;
    auto frame = std::make_unique<sequence::ParticleBinFrame>();
    if (!frame)
        return false;
    frame->header.identifier = sequence::kParticleBinMagic;
    frame->header.version = 12;
    frame->header.fluidType = fluidType;
    sequence::setFluidName(frame->header, fluid);
    frame->header.count = static_cast<std::int32_t>(particles.size());
    frame->particles = particles;
    return sequence::writeParticleBin(framePath, *frame).ok();
}

inline void writeBytes(const std::string &path, const std::vector<unsigned char> &bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

/// A frame read as `type` and held as a cache would hold it; none when it does not read.
inline std::unique_ptr<particle_import::CachedFrame> cachedFrame(std::int32_t type, const std::string &path,
                                                                 std::int32_t fileFrame = 0) {
    auto handle = sequence::loadFrameHandle(type, path, 100);
    if (!handle)
        return nullptr;
    return std::make_unique<particle_import::CachedFrame>(fileFrame, std::move(handle).value());
}

}  // namespace kestrano::testing
