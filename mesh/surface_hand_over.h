#pragma once
// The surface a mesh frame is to carry, handed from the importer (and the
// replacement handler) to the loader right before the host loads the frame.
// Module-wide, from first use to unloading; only the host's thread touches it.

#include <string>

#include "hostapi/scene.h"

namespace kestrano::mesh {

struct SurfaceHandOver {
    /// The longest path the hand-over holds, as a 512-byte buffer would.
    static constexpr std::size_t kMaxPath = 511;

    bool pending = false;
    KhItemId item = KH_NO_ITEM;
    std::string path;

    /// Leaves the surface file `path` for the next load of `object`. False,
    /// and nothing pending, for a path longer than kMaxPath: a cut path would
    /// name another file.
    bool offer(KhItemId object, const std::string &surfacePath);
    /// Forgets it once used, flag included, so that a frame loaded later
    /// without preparation gets the default surface.
    void consume();
};

SurfaceHandOver &surfaceHandOver();

}  // namespace kestrano::mesh
