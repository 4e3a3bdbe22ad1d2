#pragma once
// The host's "Particle Services": the module's one way to its particle
// systems. Every call is safe without the service (nothing happens, reads give
// nothing) and with a null system or buffer.

#include <vector>

#include "host/host_services.h"
#include "hostapi/particles.h"

namespace kestrano::host {

/// Whether the host offers particle systems at all.
bool particlesOffered();

/// A new system with the standard buffers of `bufferFlags`; null without the
/// service. The caller destroys it.
KhParticleSystem *createParticleSystem(int bufferFlags, int particleType);
void destroyParticleSystem(KhParticleSystem *system);
void attachParticleSystem(KhParticleSystem *system, KhItemId item);

/// The standard buffer of one flag; null when the system has none.
KhParticleBuffer *standardParticleBuffer(KhParticleSystem *system, int flag);
/// A new buffer of `components` values of a KH_BUFFER_ type per particle.
KhParticleBuffer *addParticleBuffer(KhParticleSystem *system, const char *name, int dataType, int components);

int particleCount(KhParticleSystem *system);
/// Appends a particle; its index, or -1.
int addParticle(KhParticleSystem *system);
/// Removes particles from the last one down until `keep` are left. The host
/// has no call that empties a system, and removing from the end leaves every
/// kept particle at its index whatever the host does to close a gap.
void keepParticles(KhParticleSystem *system, int keep);

/// The systems attached to an item, in the host's order (a copy of its list).
std::vector<KhParticleSystem *> particleSystemsOf(KhItemId item);

/// One particle's values in a buffer. These run once per particle and value,
/// so they are inline: one call of the host each, nothing more.
inline void setParticleValue(KhParticleBuffer *buffer, int index, const void *value) {
    const KhParticleService *ps = hostServices().particles;
    if (ps != nullptr && ps->setParticle != nullptr && buffer != nullptr && index >= 0)
        ps->setParticle(buffer, index, const_cast<void *>(value));
}

/// Reads into `value`, which must have room for four values (the most a
/// buffer of the module holds); left as it was when nothing can be read.
inline void getParticleValue(KhParticleBuffer *buffer, int index, void *value) {
    const KhParticleService *ps = hostServices().particles;
    if (ps != nullptr && ps->getParticle != nullptr && buffer != nullptr && index >= 0)
        ps->getParticle(buffer, index, value);
}

}  // namespace kestrano::host
