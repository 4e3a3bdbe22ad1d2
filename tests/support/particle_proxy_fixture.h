#pragma once
// Proxy frame bytes built from the file layout, independently of the reader:
// f32 version, i32 count, then per record an id (4 bytes below version 3.0,
// else 8), three position floats and three velocity floats.

#include <cstdint>
#include <cstring>
#include <vector>

#include "sequence/particle_proxy.h"

namespace kestrano::testing {

template <typename T>
void appendProxyValue(std::vector<unsigned char> &out, T value) {
    const std::size_t at = out.size();
    out.resize(at + sizeof(T));
    std::memcpy(out.data() + at, &value, sizeof(T));  // the test machines are little-endian
}

/// A particle whose every field differs from every other field and particle.
inline sequence::ProxyParticle proxyFixtureParticle(int i) {
    sequence::ProxyParticle p;
    p.id = 7000 + i;
    for (int k = 0; k < 3; ++k) {
        p.position[k] = static_cast<float>(i) * 10.0f + static_cast<float>(k) + 0.5f;
        p.velocity[k] = -static_cast<float>(i) * 10.0f - static_cast<float>(k) - 0.25f;
    }
    return p;
}

/// Header with `count`, then `records` in the record layout of `version`.
inline std::vector<unsigned char> proxyFixtureFile(float version, std::int32_t count,
                                                   const std::vector<sequence::ProxyParticle> &records) {
    std::vector<unsigned char> out;
    appendProxyValue(out, version);
    appendProxyValue(out, count);
    for (const sequence::ProxyParticle &p : records) {
        if (version < 3.0f)
            appendProxyValue(out, static_cast<std::int32_t>(p.id));
        else
            appendProxyValue(out, p.id);
        for (float v : p.position)
            appendProxyValue(out, v);
        for (float v : p.velocity)
            appendProxyValue(out, v);
    }
    return out;
}

/// `n` fixture particles 0 ... n-1.
inline std::vector<sequence::ProxyParticle> proxyFixtureParticles(int n) {
    std::vector<sequence::ProxyParticle> out;
    for (int i = 0; i < n; ++i)
        out.push_back(proxyFixtureParticle(i));
    return out;
}

}  // namespace kestrano::testing
