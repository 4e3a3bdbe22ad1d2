#pragma once
// The Particle Export tab's run: steps the scene through the chosen frames
// and writes one particle frame file per frame, from the particle systems on
// the selected item or from the selected object's points.

#include "particle_export/particle_export_setup.h"

namespace kestrano::particle_export {

/// Runs the export `setup` describes and returns the scene to the frame it
/// showed. Changes only the statistics triples of the item's record. Each
/// frame is written under a temporary name and renamed once complete, so a
/// frame's name never holds a partial file; frames that could not be written
/// are reported once at the end, and a cancelled run says how many were.
void runParticleExport(ParticleExportSetup &setup);

}  // namespace kestrano::particle_export
