#pragma once
// Meshes known only by their point and polygon counts, handed out as the
// host's object meshes, for tests of what reads those counts.

#include <functional>
#include <map>
#include <utility>

#include "hostapi/mesh_access.h"
#include "hostapi/scene.h"

namespace kestrano::testing {

class CountedMeshes {
public:
    void set(KhItemId object, int points, int polygons) { counts_[object] = {points, polygons}; }

    /// A mesh source for headless::Surfaces::setMeshSource; `this` must outlive its use.
    std::function<KhMeshInfo *(KhItemId, bool)> source() {
        return [this](KhItemId object, bool) -> KhMeshInfo * {
            auto found = counts_.find(object);
            if (found == counts_.end())
                return nullptr;
            auto *held = new Held{};
            held->counts = found->second;
            held->info.mesh = held;
            held->info.release = [](KhMeshInfo *info) { delete static_cast<Held *>(info->mesh); };
            held->info.pointCount = [](void *mesh) { return static_cast<Held *>(mesh)->counts.first; };
            held->info.polygonCount = [](void *mesh) { return static_cast<Held *>(mesh)->counts.second; };
            return &held->info;
        };
    }

private:
    struct Held {
        KhMeshInfo info;
        std::pair<int, int> counts;
    };
    std::map<KhItemId, std::pair<int, int>> counts_;
};

}  // namespace kestrano::testing
