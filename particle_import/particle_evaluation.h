#pragma once
// Turning the particles of one frame into the values of a particle system:
// blended towards or moved between frames, and each attribute kept, replaced
// or zeroed.

#include "particle_import/attribute_settings.h"
#include "particle_import/frame_cache.h"
#include "particle_system/item_matrix.h"
#include "particle_system/particle_output.h"
#include "sequence/frame_handle.h"

namespace kestrano::particle_import {

/// Writes every kept particle of `frame` into `out`: when the frame keeps
/// fewer particles than `out` has, `out` is cleared and refilled; otherwise
/// existing particles are rewritten and the rest added. A missing frame
/// clears `out`. False, with `out` emptied, when `out` takes fewer particles
/// than the frame keeps.
///
/// The particle blends when `x` is not 0 (NaN included). With a `neighbour`
/// that keeps more than j particles, particle j is paired with the first
/// neighbour particle of the same id and lerped by `x` (left as it is when no
/// id matches); without one its position moves by x times its velocity.
/// Positions go through `matrix`; the other vectors do not. A neighbour of
/// another frame type than `frame` counts as none.
bool applyFrame(const sequence::FrameHandle *frame, const CachedFrame *neighbour, float x,
                const AttributeSettings &attributes, const particle_system::ItemMatrix &matrix,
                particle_system::ParticleOutput &out);

}  // namespace kestrano::particle_import
