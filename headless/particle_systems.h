// "Particle Services": host particle systems with standard and named buffers.
#ifndef KESTRANO_HEADLESS_PARTICLE_SYSTEMS_H
#define KESTRANO_HEADLESS_PARTICLE_SYSTEMS_H

#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "hostapi/particles.h"

namespace kestrano::headless {

/// One buffer: `components` values of a KH_BUFFER_ type per particle.
struct ParticleBufferModel {
    /// The standard flag, 0 for an added buffer.
    int flag = 0;
    /// The standard buffer's name ("position", ...) or the name the module gave.
    std::string name;
    int dataType = KH_BUFFER_FLOAT;
    int components = 1;
    std::vector<unsigned char> bytes;

    /// Inline: asked at every value set.
    std::size_t particleSize() const {
        return static_cast<std::size_t>(components) * (dataType == KH_BUFFER_BYTE ? 1u : 4u);
    }
    /// One particle's values as text: numbers separated by blanks.
    std::string print(int index) const;
};

struct ParticleSystemModel {
    int bufferFlags = 0;
    int particleType = KH_PARTICLE_TYPE_POINT;
    int count = 0;
    /// The items the system is attached to, in attach order.
    std::vector<KhItemId> items;
    /// Standard buffers in flag order, then named buffers in the order added.
    std::vector<std::unique_ptr<ParticleBufferModel>> buffers;

    /// The first buffer of that name (standard or named), or nullptr.
    const ParticleBufferModel *buffer(const std::string &name) const;
};

/// Every particle system of the host and the "Particle Services" record.
/// Handles the module passes are checked: an unknown system or buffer, or an
/// index outside the particles, is ignored (reads leave `value` untouched).
/// The record's calls reach the one live ParticleSystems of the process, and
/// do nothing (or answer NULL, 0) when there is none.
struct ParticleSystemsCalls;

class ParticleSystems {
public:
    ParticleSystems();
    ~ParticleSystems();
    ParticleSystems(const ParticleSystems &) = delete;
    ParticleSystems &operator=(const ParticleSystems &) = delete;

    KhParticleService *service() { return &service_; }

    /// Live systems in creation order.
    std::vector<const ParticleSystemModel *> systems() const;
    /// The systems attached to an item, in creation order.
    std::vector<const ParticleSystemModel *> systemsOf(KhItemId item) const;
    /// Detaches every system from the item (the module still owns them).
    void detachItem(KhItemId item);
    void detachAll();

    /// `N particles: name(type x components) ...` for one system.
    static std::string printSummary(const ParticleSystemModel &system);
    /// `name v1 v2 ...` per buffer of `names` (every buffer when empty);
    /// throws std::out_of_range for an index outside the particles or an unknown buffer.
    static std::string printParticle(const ParticleSystemModel &system, int index,
                                     const std::vector<std::string> &names);

    /// Per system attached to the item: `system N: COUNT particles: buffers...`,
    /// or "no particle systems".
    std::string printSystemsOf(KhItemId item) const;
    /// One particle of every system on the item, in the buffers named (all
    /// when none); throws HostError for an index or buffer a system lacks, or
    /// an item without systems.
    std::string printParticleOf(KhItemId item, int index, const std::vector<std::string> &buffers) const;

    /// The standard buffer name of one flag, nullptr for none.
    static const char *standardName(int flag);

private:
    friend struct ParticleSystemsCalls;
    ParticleSystemModel *system(KhParticleSystem *handle) const;
    ParticleBufferModel *buffer(KhParticleBuffer *handle) const;

    std::vector<std::unique_ptr<ParticleSystemModel>> systems_;
    std::unordered_set<const void *> liveBuffers_;
    /// Buffers found live lately, by a few bits of their address: a module
    /// sets values particle after particle in a handful of buffers, and the
    /// set's look-up would cost more than the copy. Emptied when a buffer goes.
    mutable std::array<const void *, 64> recentlyLive_{};
    /// The list the last systems-of call answered, NULL-terminated.
    std::vector<KhParticleSystem *> lastList_;
    KhParticleService service_{};
};

}  // namespace kestrano::headless

#endif
