/*
 * Lets callers ask a frame handle about its mesh without knowing which kind of frame it holds.
 * Each function hands a small generic lambda to onMeshFrame, which picks the frame pointer and so
 * the overload that answers.
 */
#pragma once
// The mesh frame queries over a frame handle: types 2 (mesh .bin) and 3
// (object file) hold a MeshFrame, type 4 (.md) an MdFrame. Any other handle,
// or none, gives the empty answer.

#include <cstdint>
#include <string>

#include "mesh_format/mesh_frame_queries.h"
#include "sequence/frame_handle.h"

namespace kestrano::mesh {

namespace detail {
// Runs the query on the MdFrame if the handle has one, otherwise on the MeshFrame. With no handle,
// or one holding neither, the query gets a null MeshFrame pointer, so that overload must accept
// null. Both calls are compiled for every query, so their results need a common type.
template <typename Query>
auto onMeshFrame(const sequence::FrameHandle *handle, Query query) {
    const MeshFrame *mesh = handle ? handle->meshFrame() : nullptr;
    const MdFrame *md = handle ? handle->mdFrame() : nullptr;
    return md ? query(md) : query(mesh);
}
}  // namespace detail

inline const std::string *meshFramePath(const sequence::FrameHandle *h) {
    // The call inside the lambda is not recursive: f is a frame pointer, not a handle, so it
    // resolves to the frame overload of the same name.
    return detail::onMeshFrame(h, [](const auto *f) { return meshFramePath(f); });
}
inline std::int32_t meshVertexCount(const sequence::FrameHandle *h) {
    return detail::onMeshFrame(h, [](const auto *f) { return meshVertexCount(f); });
}
inline std::int32_t meshFaceCount(const sequence::FrameHandle *h) {
    return detail::onMeshFrame(h, [](const auto *f) { return meshFaceCount(f); });
}
inline const float *meshVertexPosition(const sequence::FrameHandle *h, std::int32_t i) {
    // The index goes on unchanged to the overload for the frame's type.
    return detail::onMeshFrame(h, [i](const auto *f) { return meshVertexPosition(f, i); });
}
inline const float *meshVertexTexture(const sequence::FrameHandle *h, std::int32_t i) {
    return detail::onMeshFrame(h, [i](const auto *f) { return meshVertexTexture(f, i); });
}
inline const float *meshVertexVelocity(const sequence::FrameHandle *h, std::int32_t i) {
    return detail::onMeshFrame(h, [i](const auto *f) { return meshVertexVelocity(f, i); });
}
inline const std::int32_t *meshFace(const sequence::FrameHandle *h, std::int32_t i) {
    return detail::onMeshFrame(h, [i](const auto *f) { return meshFace(f, i); });
}
inline std::int32_t meshFluidCount(const sequence::FrameHandle *h) {
    return detail::onMeshFrame(h, [](const auto *f) { return meshFluidCount(f); });
}
inline bool meshHasTexture(const sequence::FrameHandle *h) {
    return detail::onMeshFrame(h, [](const auto *f) { return meshHasTexture(f); });
}
inline bool meshHasVelocity(const sequence::FrameHandle *h) {
    return detail::onMeshFrame(h, [](const auto *f) { return meshHasVelocity(f); });
}

}  // namespace kestrano::mesh
