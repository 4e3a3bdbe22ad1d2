#pragma once
// Where computed particles go: the rows of a particle system's channel table.
// The host particle system implements it; tests and benchmarks keep values in
// memory.

#include <cstdint>
#include <string_view>

#include "particle_system/particle_channels.h"

namespace kestrano::particle_system {

/// The particles of one system, addressed by index and channel-table row.
class ParticleOutput {
public:
    virtual ~ParticleOutput() = default;
    virtual int particleCount() = 0;
    virtual void clearParticles() = 0;
    /// Appends a particle with every value zero; returns its index, or -1
    /// when the system takes no more.
    virtual int addParticle() = 0;
    /// The first row named `name`, adding a buffer of one float (three for a
    /// vector channel) when there is none; -1 when the channel cannot have a row.
    virtual int rowForChannel(std::string_view name, bool vector) = 0;
    virtual void writeVector(int row, int index, const float value[3]) = 0;
    virtual void writeScalar(int row, int index, float value) = 0;
    virtual void writeInteger(int row, int index, std::int32_t value) = 0;
    /// Sets the particle's enable flag to 1.
    virtual void writeEnabled(int index) = 0;
};

}  // namespace kestrano::particle_system
