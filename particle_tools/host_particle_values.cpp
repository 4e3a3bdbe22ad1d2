#include "particle_tools/host_particle_values.h"

#include "host/particles.h"

namespace kestrano::particle_tools {

int HostParticleValues::count() { return host::particleCount(system_); }

// The host copies as many values as the buffer holds: room for four, the most
// any buffer has, whatever this buffer turns out to be.
void HostParticleValues::vector(KhParticleBuffer *buffer, int index, float out[3]) {
    float values[4] = {};
    host::getParticleValue(buffer, index, values);
    out[0] = values[0], out[1] = values[1], out[2] = values[2];
}

float HostParticleValues::scalar(KhParticleBuffer *buffer, int index) {
    float values[4] = {};
    host::getParticleValue(buffer, index, values);
    return values[0];
}

}  // namespace kestrano::particle_tools
