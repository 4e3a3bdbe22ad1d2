#pragma once
// Small SD files for the animation tests, written through the writer: each
// object's matrix and points per frame come from functions of the frame index.

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "sd/sd_file.h"
#include "sd/sd_sizes.h"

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

/// Writes a version 6 file of `objects` over frames first..first+frames-1; false on failure.
inline bool writeAnimFile(const std::string &path, const std::vector<AnimObject> &objects, int first, int frames,
                          bool camera = false) {
    auto file = sd::SdFile::open(path, true);
    if (!file)
        return false;
    std::vector<sd::SdObjectHeader> headers;
    std::vector<sd::SdObjectInfo> infos;
    for (const AnimObject &o : objects) {
        sd::SdObjectHeader h;
        h.mode = o.vertexMode ? 1 : 0;
        h.setName(o.name);
        h.vertexCount = o.vertexCount;
        headers.push_back(h);
        infos.push_back(sd::sdObjectInfo(6, h));
    }
    file->header.hasCamera = camera ? 1 : 0;
    file->header.objectCount = static_cast<std::int32_t>(objects.size());
    file->header.firstFrame = first;
    file->header.lastFrame = first + frames - 1;
    const auto layout = sd::sdFrameLayout(6, camera, infos);
    if (!layout || !sd::setSdLayoutFields(file->header, *layout) || !file->writeHeader())
        return false;
    for (const sd::SdObjectHeader &h : headers) {
        file->objectHeader = h;
        if (!file->writeObjectHeader())
            return false;
        for (int p = 0; p < h.vertexCount; ++p) {
            file->vertex = {static_cast<float>(p), 0, 0};
            if (!file->writeVertex())
                return false;
        }
    }
    if (camera && !file->writeCameraHeader())
        return false;
    for (int k = 0; k < frames; ++k) {
        file->frameNumber = first + k;
        if (!file->writeFrameNumber())
            return false;
        for (const AnimObject &o : objects) {
            sd::SdObjectFrame r = o.record ? o.record(k) : sd::SdObjectFrame{};
            r.setName(o.name);
            if (!file->writeObjectFrame(r))
                return false;
            if (o.vertexMode) {
                std::vector<sd::SdTriple> points;
                for (int p = 0; p < o.vertexCount; ++p)
                    points.push_back(o.point(k, p));
                if (!file->writePoints(points))
                    return false;
            }
        }
        if (camera && !file->writeCameraFrame())
            return false;
    }
    file->close();
    return true;
}

}  // namespace kestrano::testing
