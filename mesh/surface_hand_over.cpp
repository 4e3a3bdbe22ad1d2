/*
 * Keeps one surface path with its object in a function-local static. A new offer replaces the old
 * one, and an overlong path drops that too.
 */
#include "mesh/surface_hand_over.h"

namespace kestrano::mesh {

bool SurfaceHandOver::offer(KhItemId object, const std::string &surfacePath) {
    if (surfacePath.size() > kMaxPath) {
        consume();
        return false;
    }
    pending = true;
    item = object;
    path = surfacePath;
    return true;
}

void SurfaceHandOver::consume() {
    pending = false;
    item = KH_NO_ITEM;
    path.clear();
}

SurfaceHandOver &surfaceHandOver() {
    static SurfaceHandOver handOver;
    return handOver;
}

}  // namespace kestrano::mesh
