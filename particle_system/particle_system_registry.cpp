/*
 * Keeps borrowed pointers to the records in one list that is created on first use, and finds them
 * by system or by position with a walk from the head.
 */
#include "particle_system/particle_system_registry.h"

namespace kestrano::particle_system {

core::ItemList<ParticleSystemRecord> &particleSystemRegistry() {
    static core::ItemList<ParticleSystemRecord> registry;
    return registry;
}

int registerParticleSystem(ParticleSystemRecord &record) { return particleSystemRegistry().append(&record); }

// Accepts the -1 of a failed registration, so callers need not test for it.
void unregisterParticleSystem(int number) {
    if (number >= 0)
        particleSystemRegistry().removeNumber(number);
}

ParticleSystemRecord *findParticleSystem(const KhParticleSystem *system) {
    if (system == nullptr)
        return nullptr;
    for (const auto &entry : particleSystemRegistry())
        if (entry.data->system == system)
            return entry.data;
    return nullptr;
}

ParticleSystemRecord *particleSystemAt(std::size_t position) { return particleSystemRegistry().at(position); }

std::size_t particleSystemCount() { return particleSystemRegistry().count(); }

}  // namespace kestrano::particle_system
