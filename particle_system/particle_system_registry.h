#pragma once
// The module-wide list of every live importer's particle-system record, in
// creation order, through which the display, node, exporter and manager find
// an importer's particles.

#include <cstddef>

#include "core/item_list.h"
#include "hostapi/particles.h"
#include "particle_system/particle_system_record.h"

namespace kestrano::particle_system {

/// The registry, created empty at first use and kept until unloading. Its
/// records are borrowed from their importers.
core::ItemList<ParticleSystemRecord> &particleSystemRegistry();

/// Appends a record; returns its number (-1 when none could be given).
int registerParticleSystem(ParticleSystemRecord &record);
/// Removes the record with that number; nothing when absent.
void unregisterParticleSystem(int number);
/// The first record whose system is `system`; null for none (and for a null system).
ParticleSystemRecord *findParticleSystem(const KhParticleSystem *system);
/// The record at `position` from the head; null past the end.
ParticleSystemRecord *particleSystemAt(std::size_t position);
std::size_t particleSystemCount();

}  // namespace kestrano::particle_system
