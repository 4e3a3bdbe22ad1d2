#pragma once
// The importer's saved block, in the tagged form it writes and the older
// positional form it still reads.

#include <functional>

#include "host/setting_rows.h"
#include "hostapi/states.h"
#include "particle_import/particle_import_settings.h"

namespace kestrano::particle_import {

inline constexpr const char *kParticleImportBlockName = "VX_ParticleImport";

/// The frame number's digits: saved in the block, shown on the panel.
inline constexpr host::SettingRow<ParticleImportSettings> kPaddingSetting{
    "Padding", host::member<&ParticleImportSettings::sequence, &sequence::SequenceDescriptor::Padding>,
    "Padding", {1, 10, 1},
    {},        3};

/// Writes the block. Without a file only the tag and "End". `saveEnvelope`
/// writes the playback envelope's lines right after a set "Playback" line.
void saveParticleImportBlock(const ParticleImportSettings &settings, const KhSaveState &state,
                             const std::function<void()> &saveEnvelope);

/// Reads a block in either form into `settings`; values that are absent or do
/// not parse stay as they were. `loadEnvelope` reads the playback envelope's
/// lines when a "Playback" line with a non-zero value is met. Reading ends at
/// "End" or when the host has nothing more to give.
void loadParticleImportBlock(ParticleImportSettings &settings, const KhLoadState &state,
                             const std::function<void()> &loadEnvelope);

}  // namespace kestrano::particle_import
