#pragma once
// What goes into every file header of one exported item: the fluid name,
// type, rate, scale, radius and emitter transform, kept per item so that
// switching items brings back each item's own values.

#include <string_view>
#include <vector>

#include "core/string_setting.h"
#include "hostapi/scene.h"
#include "sequence/particle_bin.h"

namespace kestrano::particle_export {

/// Fluid types the panel offers, with their header codes.
inline constexpr std::int32_t kFluidGas = 1;
inline constexpr std::int32_t kFluidDumb = 5;
inline constexpr std::int32_t kFluidElastic = 7;
inline constexpr std::int32_t kFluidLiquid = 8;

/// The version every exported frame carries.
inline constexpr std::int16_t kExportVersion = 9;

struct ParticleFileSettings {
    KhItemId Item = KH_NO_ITEM;
    /// Kept and saved with the record; the export does not use it.
    core::StringSetting Name;
    /// The header image: copied into every written file's header. The
    /// statistics triples are the last export's.
    sequence::ParticleBinHeader header;
    /// Points of subdivision patches, gathered during a vertex export only.
    std::vector<int> patchPoints;
};

/// The header image a new record starts from, named `fluidName` (cut to the
/// field's 249 characters).
sequence::ParticleBinHeader defaultHeaderImage(std::string_view fluidName);

}  // namespace kestrano::particle_export
