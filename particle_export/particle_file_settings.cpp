/*
 * Builds the header image a new item's record starts from: fixed starting values plus the caller's
 * fluid name, returned by value so each record owns its copy.
 */
#include "particle_export/particle_file_settings.h"

namespace kestrano::particle_export {

sequence::ParticleBinHeader defaultHeaderImage(std::string_view fluidName) {
    sequence::ParticleBinHeader h;
    h.identifier = sequence::kParticleBinMagic;
    sequence::setFluidName(h, fluidName);
    h.version = kExportVersion;
    h.scale = 1.0f;
    h.fluidType = kFluidDumb;
    h.fps = 30;
    h.radius = 0.1f;
    const float pressure[3] = {-100.0f, 100.0f, 0.0f};
    const float temperature[3] = {-1000.0f, 1000.0f, 0.0f};
    for (int k = 0; k < 3; ++k) {
        h.pressure[k] = pressure[k];
        // Speed starts from the same triple as pressure, -100, 100, 0.
        h.speed[k] = pressure[k];
        h.temperature[k] = temperature[k];
        h.emitterScale[k] = 1.0f;
    }
    return h;
}

}  // namespace kestrano::particle_export
