#pragma once
// Particle .bin bytes built field by field at the offsets of the file layout,
// independently of the module's writer, so that the reader is checked against
// the layout itself.

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "sequence/particle_record.h"

namespace kestrano::testing {

// Values are laid down in host order, which the layout requires to be little-endian.
static_assert(std::endian::native == std::endian::little);

struct BinFixtureHeader {
    std::uint32_t identifier = 0x00FABADA;
    std::string fluidName = "water";
    std::int16_t version = 9;
    float scale = 1.5f;
    std::int32_t fluidType = 8;
    float time = 0.4f;
    std::int32_t frame = 12;
    std::int32_t fps = 30;
    std::int32_t count = 0;
    float radius = 0.1f;
    float triples[6][3] = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12}, {13, 14, 15}, {16, 17, 18}};
};

inline void putBytes(std::vector<unsigned char> &out, std::size_t offset, const void *data, std::size_t n) {
    if (out.size() < offset + n)
        out.resize(offset + n);
    std::memcpy(out.data() + offset, data, n);
}

template <typename T>
void put(std::vector<unsigned char> &out, std::size_t offset, T value) {
    putBytes(out, offset, &value, sizeof value);
}

inline std::size_t fixtureRecordSize(std::int16_t version) { return version >= 12 ? 114 : 110; }

/// A particle whose every field differs from every other field and particle.
inline sequence::ParticleRecord fixtureParticle(int i, std::int16_t version) {
    sequence::ParticleRecord r;
    float *floats[] = {r.position, r.velocity, r.force, r.vorticity, r.normal, r.texture};
    float v = static_cast<float>(i) * 1000.0f + 0.25f;
    for (float *triple : floats)
        for (int k = 0; k < 3; ++k)
            triple[k] = (v += 1.0f);
    r.neighbors = 7 + i;
    r.info = static_cast<std::uint16_t>(0x8000u | static_cast<unsigned>(i));
    for (float *f : {&r.age, &r.isolation, &r.viscosity, &r.density, &r.pressure, &r.mass, &r.temperature})
        *f = (v += 1.0f);
    r.id = version >= 12 ? (std::int64_t{1} << 40) + i : 5000 + i;
    return r;
}

/// Header bytes at their layout offsets.
inline std::vector<unsigned char> fixtureHeaderBytes(const BinFixtureHeader &h) {
    std::vector<unsigned char> out(356, 0);
    put(out, 0, h.identifier);
    putBytes(out, 4, h.fluidName.data(), h.fluidName.size());
    put(out, 254, h.version);
    put(out, 256, h.scale);
    put(out, 260, h.fluidType);
    put(out, 264, h.time);
    put(out, 268, h.frame);
    put(out, 272, h.fps);
    put(out, 276, h.count);
    put(out, 280, h.radius);
    for (int t = 0; t < 6; ++t)
        putBytes(out, 284 + 12 * static_cast<std::size_t>(t), h.triples[t], 12);
    return out;
}

/// Appends one record at the layout's record offsets.
inline void appendFixtureRecord(std::vector<unsigned char> &out, const sequence::ParticleRecord &r,
                                std::int16_t version) {
    const std::size_t at = out.size();
    out.resize(at + fixtureRecordSize(version), 0);
    putBytes(out, at + 0, r.position, 12);
    putBytes(out, at + 12, r.velocity, 12);
    putBytes(out, at + 24, r.force, 12);
    putBytes(out, at + 36, r.vorticity, 12);
    putBytes(out, at + 48, r.normal, 12);
    put(out, at + 60, r.neighbors);
    putBytes(out, at + 64, r.texture, 12);
    put(out, at + 76, r.info);
    const float tail[] = {r.age, r.isolation, r.viscosity, r.density, r.pressure, r.mass, r.temperature};
    putBytes(out, at + 78, tail, sizeof tail);
    if (version >= 12)
        put(out, at + 106, r.id);
    else
        put(out, at + 106, static_cast<std::int32_t>(r.id));
}

/// A whole file: header, `records` fixture particles, and the writer's trailer.
inline std::vector<unsigned char> fixtureFile(const BinFixtureHeader &h, int records, bool trailer = true) {
    std::vector<unsigned char> out = fixtureHeaderBytes(h);
    for (int i = 0; i < records; ++i)
        appendFixtureRecord(out, fixtureParticle(i, h.version), h.version);
    if (trailer) {
        out.insert(out.end(), 5, 0);
        if (h.version > 10)
            out.push_back(0);
    }
    return out;
}

}  // namespace kestrano::testing
