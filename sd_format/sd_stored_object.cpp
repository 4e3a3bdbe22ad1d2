/*
 * Rebuilds one object from the vertices and faces stored behind its header, and passes the result
 * to the LWO writer. The reader takes its counts from file.objectHeader, so that header must be
 * the last thing read and the file must still stand at the first vertex. Vertices are read before
 * faces, as stored, and a successful read ends just after the last face.
 */
#include "sd_format/sd_stored_object.h"

#include <exception>

#include "mesh_format/lwo_writer.h"

namespace kestrano::sd {

using core::ReadFault;
using core::ReadStatus;

core::ReadResult<SdStoredObject> readSdStoredObject(SdFile &file, bool invertNormals, bool gatherUv) {
    const auto vertexCount = static_cast<std::size_t>(file.objectHeader.vertexCount);
    const auto faceCount = static_cast<std::size_t>(file.objectHeader.faceCount);
    SdStoredObject out;
    // The header read refused counts whose geometry the file cannot hold, so
    // these sizes are backed by bytes on disk.
    // Sizes in 64 bits: three floats a vertex do not fit a 32-bit size for every count.
    const std::uint64_t floats = 3 * static_cast<std::uint64_t>(vertexCount);
    // Passing this test also means that the float count fits std::size_t, so the cast in reserve
    // below loses nothing.
    if (floats > out.points.max_size() || faceCount > out.triangles.max_size())
        return ReadFault{ReadStatus::OutOfMemory, file.position(), "rest geometry"};
    try {
        out.points.reserve(static_cast<std::size_t>(floats));
        out.triangles.reserve(faceCount);
        // Filled with zeros up front because faces name vertices in no set order. Without vertices
        // uv stays empty and hasUv() is false.
        if (gatherUv && vertexCount > 0)
            out.uv.assign(static_cast<std::size_t>(2 * static_cast<std::uint64_t>(vertexCount)), 0.0f);
    } catch (const std::exception &) {
        return ReadFault{ReadStatus::OutOfMemory, file.position(), "rest geometry"};
    }
    for (std::size_t v = 0; v < vertexCount; ++v) {
        if (ReadFault f = file.readVertex(); !f.ok())
            return f;
        out.points.insert(out.points.end(), {file.vertex.x, file.vertex.y, file.vertex.z});
    }
    for (std::size_t n = 0; n < faceCount; ++n) {
        // Taken before the read so that a bad corner is reported at the start of its face, not
        // after it.
        const std::uint64_t at = file.position();
        if (ReadFault f = file.readFace(); !f.ok())
            return f;
        const SdFace &face = file.face;
        // The corners index uv below, so they are checked first; the sign test precedes the cast,
        // which would make a negative corner huge.
        for (std::int32_t corner : face.corners)
            if (corner < 0 || static_cast<std::size_t>(corner) >= vertexCount)
                return ReadFault{ReadStatus::ImpossibleCount, at, "face corner"};
        mesh::MeshFace triangle;
        // Inverting turns corners 5, 7, 9 into 9, 7, 5, which flips the side the triangle faces.
        for (int c = 0; c < 3; ++c)
            triangle.corner[c] = face.corners[invertNormals ? 2 - c : c];
        out.triangles.push_back(triangle);
        if (out.hasUv())
            for (int c = 0; c < 3; ++c) {
                // Uses the corners in file order, because uvw[c] belongs to corners[c] whether or
                // not the triangle was reversed. Vertex 7 fills uv[14] and uv[15], and a later
                // face naming it overwrites them.
                const auto vertex = static_cast<std::size_t>(face.corners[c]);
                out.uv[2 * vertex] = face.uvw[c].x;
                out.uv[2 * vertex + 1] = face.uvw[c].y;
            }
    }
    return out;
}

bool writeSdStoredObject(const std::string &path, const SdStoredObject &object, std::string_view uvName,
                         core::WriteStatus *why) {
    // Stays without a value when no UVs were gathered, and uvName is then ignored.
    std::optional<std::string_view> name;
    if (object.hasUv())
        name = uvName;
    return mesh::writeObjectFile(path, object.points, name, object.uv, object.triangles, why);
}

}  // namespace kestrano::sd
