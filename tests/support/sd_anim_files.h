#pragma once
// Small SD files for the animation tests, written through the writer: each
// object's matrix and points per frame come from functions of the frame index.

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "sd_format/sd_file.h"
#include "tests/support/sd_scene_file.h"

namespace kestrano::testing {

struct AnimObject {
    std::string name;
    bool vertexMode = false;
    int vertexCount = 3;
    /// The frame record of frame index k (name and points are filled in).
    std::function<sd::SdObjectFrame(int k)> record;
    /// Vertex mode: point p of frame index k.
    std::function<sd::SdTriple(int k, int p)> point;
};

/// Scale `s` on every axis, moved to (x, y, z).
inline sd::SdObjectFrame scaledAt(float s, float x, float y, float z) {
    sd::SdObjectFrame r;
    const float m[12] = {s, 0, 0, 0, s, 0, 0, 0, s, x, y, z};
    for (int i = 0; i < 12; ++i)
        r.matrix[i] = m[i];
    r.origin = {x, y, z};
    r.scale = {s, s, s};
    return r;
}

/// Heading `h`, pitch `p`, bank `b` (degrees), axes scaled by `scale`.
inline sd::SdObjectFrame rotated(double h, double p, double b, sd::SdTriple scale = {1, 1, 1}) {
    const double k = 3.14159265358979323846 / 180.0;
    const double ch = std::cos(h * k), sh = std::sin(h * k), cp = std::cos(p * k), sp = std::sin(p * k),
                 cb = std::cos(b * k), sb = std::sin(b * k);
    const double right[3] = {ch * cb + sh * sp * sb, cp * sb, -sh * cb + ch * sp * sb};
    const double up[3] = {-ch * sb + sh * sp * cb, cp * cb, sh * sb + ch * sp * cb};
    const double forward[3] = {sh * cp, -sp, ch * cp};
    sd::SdObjectFrame r;
    for (int i = 0; i < 3; ++i) {
        r.matrix[i] = static_cast<float>(right[i] * scale.x);
        r.matrix[3 + i] = static_cast<float>(up[i] * scale.y);
        r.matrix[6 + i] = static_cast<float>(forward[i] * scale.z);
    }
    r.scale = scale;
    r.rotation = {static_cast<float>(h * k), static_cast<float>(p * k), static_cast<float>(b * k)};
    return r;
}

/// Writes a version 6 file of `objects` over frames first..first+frames-1
/// (with a camera of default records, when asked); false on failure. Each
/// object's rest points lie along x.
inline bool writeAnimFile(const std::string &path, const std::vector<AnimObject> &objects, int first, int frames,
                          bool camera = false) {
    std::vector<SdSceneObject> scene;
    for (const AnimObject &o : objects) {
        SdSceneObject &s = scene.emplace_back();
        s.name = o.name;
        s.vertexMode = o.vertexMode;
        for (int p = 0; p < o.vertexCount; ++p)
            s.rest.push_back({static_cast<float>(p), 0, 0});
        s.record = o.record;
        s.point = o.point;
    }
    std::function<sd::SdCameraFrame(int)> cameraFrames;
    if (camera)
        cameraFrames = [](int) { return sd::SdCameraFrame{}; };
    return writeSdSceneFile(path, scene, first, frames, cameraFrames);
}

}  // namespace kestrano::testing
