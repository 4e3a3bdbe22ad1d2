#pragma once
// SD files of whole objects (rest geometry with faces and UVs, texture
// names) and of a camera, written through the module's SD writer, for the
// import tests.

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "sd_format/sd_file.h"
#include "sd_format/sd_sizes.h"

namespace kestrano::testing {

struct SdSceneObject {
    std::string name;
    bool vertexMode = false;
    std::string texture;
    std::vector<sd::SdTriple> rest;
    std::vector<sd::SdFace> faces;
    /// The record of frame index k (its name is filled in).
    std::function<sd::SdObjectFrame(int k)> record;
    /// Vertex mode: point p of frame index k.
    std::function<sd::SdTriple(int k, int p)> point;
};

/// A unit cube around the origin: 8 points, 12 triangles, each corner's UV
/// a function of its point, so that a vertex gets the same UV from every corner.
inline void makeCube(SdSceneObject &o) {
    o.rest.clear();
    for (int i = 0; i < 8; ++i)
        o.rest.push_back({(i & 1) ? 0.5f : -0.5f, (i & 2) ? 0.5f : -0.5f, (i & 4) ? 0.5f : -0.5f});
    const int quads[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
    o.faces.clear();
    for (const auto &q : quads) {
        const int tris[2][3] = {{q[0], q[1], q[2]}, {q[0], q[2], q[3]}};
        for (const auto &t : tris) {
            sd::SdFace f;
            for (int c = 0; c < 3; ++c) {
                f.corners[c] = t[c];
                f.uvw[c] = {static_cast<float>(t[c]) / 8.0f, static_cast<float>(7 - t[c]) / 8.0f, 0.0f};
            }
            o.faces.push_back(f);
        }
    }
}

/// Writes a version 6 file of `objects` (and the camera's records, when
/// given) over frames first .. first + frames - 1; false on failure.
inline bool writeSdSceneFile(const std::string &path, const std::vector<SdSceneObject> &objects, int first, int frames,
                             const std::function<sd::SdCameraFrame(int k)> &camera = {},
                             std::int32_t layoutCode = sd::kSdWrittenLayoutCode) {
    auto file = sd::SdFile::open(path, true);
    if (!file)
        return false;
    std::vector<sd::SdObjectHeader> headers;
    std::vector<sd::SdObjectInfo> infos;
    for (const SdSceneObject &o : objects) {
        sd::SdObjectHeader h;
        h.mode = o.vertexMode ? 1 : 0;
        h.setName(o.name);
        h.setTexture(o.texture);
        h.vertexCount = static_cast<std::int32_t>(o.rest.size());
        h.faceCount = static_cast<std::int32_t>(o.faces.size());
        headers.push_back(h);
        infos.push_back(sd::sdObjectInfo(6, h));
    }
    const bool withCamera = static_cast<bool>(camera);
    file->header.hasCamera = withCamera ? 1 : 0;
    file->header.layoutCode = layoutCode;
    file->header.objectCount = static_cast<std::int32_t>(objects.size());
    file->header.firstFrame = first;
    file->header.lastFrame = first + frames - 1;
    const auto layout = sd::sdFrameLayout(6, withCamera, infos);
    if (!layout || !sd::setSdLayoutFields(file->header, *layout) || !file->writeHeader())
        return false;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        file->objectHeader = headers[i];
        if (!file->writeObjectHeader())
            return false;
        for (const sd::SdTriple &v : objects[i].rest) {
            file->vertex = v;
            if (!file->writeVertex())
                return false;
        }
        for (const sd::SdFace &f : objects[i].faces) {
            file->face = f;
            if (!file->writeFace())
                return false;
        }
    }
    if (withCamera && !file->writeCameraHeader())
        return false;
    for (int k = 0; k < frames; ++k) {
        file->frameNumber = first + k;
        if (!file->writeFrameNumber())
            return false;
        for (const SdSceneObject &o : objects) {
            sd::SdObjectFrame r = o.record ? o.record(k) : sd::SdObjectFrame{};
            r.setName(o.name);
            if (!file->writeObjectFrame(r))
                return false;
            if (o.vertexMode) {
                std::vector<sd::SdTriple> points;
                for (int p = 0; p < static_cast<int>(o.rest.size()); ++p)
                    points.push_back(o.point(k, p));
                if (!file->writePoints(points))
                    return false;
            }
        }
        if (withCamera) {
            file->cameraFrame = camera(k);
            if (!file->writeCameraFrame())
                return false;
        }
    }
    file->close();
    return true;
}

}  // namespace kestrano::testing
