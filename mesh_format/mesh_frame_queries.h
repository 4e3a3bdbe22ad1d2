#pragma once
// What the mesh loader reads of a frame of any mesh type, with one name per
// question. A missing frame or an index outside its arrays gives the empty
// answer (0, null, false). Pointers are into the frame's own storage: valid
// while the frame lives, never freed by the caller.

#include <cstdint>
#include <string>

#include "mesh_format/md_channel_table.h"
#include "mesh_format/md_frame.h"
#include "mesh_format/mesh_frame.h"

namespace kestrano::mesh {

namespace detail {
template <typename Vector>
const auto *element(const Vector &v, std::int32_t i) {
    return i >= 0 && static_cast<std::size_t>(i) < v.size() ? &v[static_cast<std::size_t>(i)] : nullptr;
}
}  // namespace detail

inline const std::string *meshFramePath(const MeshFrame *f) { return f ? &f->path : nullptr; }
inline const std::string *meshFramePath(const MdFrame *f) { return f ? &f->path : nullptr; }

inline std::int32_t meshVertexCount(const MeshFrame *f) {
    return f ? static_cast<std::int32_t>(f->vertices.size()) : 0;
}
inline std::int32_t meshVertexCount(const MdFrame *f) { return f ? static_cast<std::int32_t>(f->verticesHeld()) : 0; }

/// Faces held (after thinning and dropping).
inline std::int32_t meshFaceCount(const MeshFrame *f) { return f ? static_cast<std::int32_t>(f->faces.size()) : 0; }
inline std::int32_t meshFaceCount(const MdFrame *f) { return f ? static_cast<std::int32_t>(f->faces.size()) : 0; }

/// Three floats, or null.
inline const float *meshVertexPosition(const MeshFrame *f, std::int32_t i) {
    const MeshVertex *v = f ? detail::element(f->vertices, i) : nullptr;
    return v ? v->position : nullptr;
}
inline const float *meshVertexPosition(const MdFrame *f, std::int32_t i) {
    return f && i >= 0 ? f->field(MdPosition, static_cast<std::size_t>(i)) : nullptr;
}

/// The texture triple in memory order, or null.
inline const float *meshVertexTexture(const MeshFrame *f, std::int32_t i) {
    const MeshVertex *v = f ? detail::element(f->vertices, i) : nullptr;
    return v ? v->texture : nullptr;
}
inline const float *meshVertexTexture(const MdFrame *f, std::int32_t i) {
    return f && i >= 0 ? f->field(MdTexture, static_cast<std::size_t>(i)) : nullptr;
}

inline const float *meshVertexVelocity(const MeshFrame *f, std::int32_t i) {
    const MeshVertex *v = f ? detail::element(f->vertices, i) : nullptr;
    return v ? v->velocity : nullptr;
}
inline const float *meshVertexVelocity(const MdFrame *f, std::int32_t i) {
    return f && i >= 0 ? f->field(MdVelocity, static_cast<std::size_t>(i)) : nullptr;
}

/// The three corners of held face `i`, each inside the vertices, or null.
inline const std::int32_t *meshFace(const MeshFrame *f, std::int32_t i) {
    const MeshFace *face = f ? detail::element(f->faces, i) : nullptr;
    return face ? face->corner : nullptr;
}
inline const std::int32_t *meshFace(const MdFrame *f, std::int32_t i) {
    const MeshFace *face = f ? detail::element(f->faces, i) : nullptr;
    return face ? face->corner : nullptr;
}

/// A mesh .bin frame's fluid count; 1 for object files (their header says
/// so) and for .md frames.
inline std::int32_t meshFluidCount(const MeshFrame *f) { return f ? f->fluidCount : 0; }
inline std::int32_t meshFluidCount(const MdFrame *f) { return f ? 1 : 0; }

inline bool meshHasTexture(const MeshFrame *f) { return f && f->hasTexture(); }
inline bool meshHasTexture(const MdFrame *f) { return f && f->hasChannel(MdTexture); }

inline bool meshHasVelocity(const MeshFrame *f) { return f && f->hasVelocity(); }
inline bool meshHasVelocity(const MdFrame *f) { return f && f->hasChannel(MdVelocity); }

}  // namespace kestrano::mesh
