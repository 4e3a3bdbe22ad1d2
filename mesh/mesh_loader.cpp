/*
 * Turns one frame file into host geometry through the operations of an object import record. The
 * entry point, loadMeshObject, checks the record, derives the type from the path, reads the frame
 * and picks one of two routes: whole arrays when the host offers the block operations, otherwise
 * one point, value and polygon at a time. Both routes keep the same order: points, texture, speed
 * and weight maps, polygons, then the surface, which comes from a shared hand-over. The outcome is
 * left in the record before its done operation is called.
 */
#include "mesh/mesh_loader.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "mesh/mesh_frame_queries.h"
#include "mesh/surface_file.h"
#include "mesh/surface_hand_over.h"
#include "sequence/frame_file_type.h"
#include "sequence/frame_format.h"
#include "sequence/frame_value.h"
#include "sequence/sequence_type.h"

namespace kestrano::mesh {

namespace {

// The loader always reads every face.
constexpr std::int32_t kAllFaces = 100;

// Forwards what a surface file defines to the record. The polygons to tag
// are the ones named in `polygons`, or, with the block operations, the
// first `polygonCount` of the layer.
class ImportSurfaceSink final : public SurfaceFileSink {
public:
    ImportSurfaceSink(KhObjectImport &record, const std::vector<KhPolygonId> &polygons)
        : record_(record), polygons_(&polygons) {}
    ImportSurfaceSink(KhObjectImport &record, std::int32_t polygonCount)
        : record_(record), polygonCount_(polygonCount) {}

    // The view need not end in a zero, so it is copied into a string that lives until the host
    // call returns. The operation is optional, and without it images are skipped.
    void image(std::string_view fileName) override {
        if (record_.image)
            record_.image(record_.host, std::string(fileName).c_str());
    }
    void tagPolygons(std::string_view surfaceName) override {
        const std::string name(surfaceName);
        if (!polygons_) {
            // No check of the operation is needed: this mode is used only after hasBlockOperations
            // has found it present.
            if (polygonCount_ > 0)
                record_.polygonTags(record_.host, 0, polygonCount_, KH_POLYGON_TAG_SURFACE, name.c_str());
            return;
        }
        if (!record_.polygonTag)
            return;
        // Faces that build skipped left a zero id in the list, and those are passed over.
        for (KhPolygonId polygon : *polygons_)
            if (polygon)
                record_.polygonTag(record_.host, polygon, KH_POLYGON_TAG_SURFACE, name.c_str());
    }
    void surface(std::string_view name, std::string_view source, std::uint32_t subChunkSize,
                 std::span<const unsigned char> data) override {
        if (record_.surface)
            record_.surface(record_.host, std::string(name).c_str(), std::string(source).c_str(),
                            static_cast<int>(subChunkSize), data.data(), static_cast<int>(data.size()));
    }

private:
    KhObjectImport &record_;
    // Null selects the block mode, in which polygonCount_ counts. Otherwise this borrows the
    // caller's list, which must outlive the sink.
    const std::vector<KhPolygonId> *polygons_ = nullptr;
    std::int32_t polygonCount_ = 0;
};

// The surface of the polygons just built: the handed-over surface file's, once, or "Default".
template <typename... PolygonsToTag>
void defineSurface(KhObjectImport &record, const PolygonsToTag &...polygons) {
    // The argument picks the sink's constructor: build passes its list of ids, buildInBlocks a
    // count.
    SurfaceHandOver &handOver = surfaceHandOver();
    if (handOver.pending) {
        // The path is copied before consume gives up the hand-over, and consume comes before the
        // reading, so a surface file that fails to read is not offered to the next object.
        const std::string path = handOver.path;
        handOver.consume();
        ImportSurfaceSink sink(record, polygons...);
        readSurfaceFile(path, sink);
    } else {
        record.surface(record.host, "Default", "Default", 0, nullptr, 0);
    }
}

template <typename Frame>
bool hasWeightMaps(const Frame &, bool meshBin, std::int32_t fluids) {
    // One fluid gives no weight map at all; three give VX_Mesh_Weight_1 to VX_Mesh_Weight_3.
    return meshBin && fluids > 1;
}

float weightOf(const MeshFrame &frame, std::int32_t vertex, std::int32_t k) {
    // A vertex may store fewer weights than there are fluids. With two stored, k = 2, the third
    // fluid, yields 0.
    const std::span<const float> weights = frame.weightsOf(static_cast<std::size_t>(vertex));
    return static_cast<std::size_t>(k) < weights.size() ? weights[static_cast<std::size_t>(k)] : 0.0f;
}
// Lets the build template compile for frames of this kind, for which it reports no weight.
float weightOf(const MdFrame &, std::int32_t, std::int32_t) { return 0.0f; }

// Builds `frame`; false when a table could not be had (the text is in the record).
template <typename Frame>
bool build(const Frame &frame, bool meshBin, KhObjectImport &record) {
    const std::int32_t vertices = meshVertexCount(&frame);
    const std::int32_t faces = meshFaceCount(&frame);
    std::vector<KhPointId> points;
    try {
        // This table turns a vertex index of the file into the host's point id, which the maps and
        // polygons below need. The local catch exists to give a more exact text than the one in
        // loadMeshObject.
        points.resize(static_cast<std::size_t>(vertices));
    } catch (const std::bad_alloc &) {
        putFailure(record, "Could not allocate memory for points!");
        return false;
    }
    for (std::int32_t i = 0; i < vertices; ++i)
        points[static_cast<std::size_t>(i)] = record.point(record.host, meshVertexPosition(&frame, i));

    if (vertices > 0 && meshHasTexture(&frame)) {
        // The vertexMapValue calls name no map, so they must follow the vertexMap call they belong
        // to before another map is begun.
        record.vertexMap(record.host, KH_VMAP_TEXTURE, 2, "VX_Mesh_UV");
        for (std::int32_t i = 0; i < vertices; ++i)
            record.vertexMapValue(record.host, points[static_cast<std::size_t>(i)], meshVertexTexture(&frame, i));
    }
    if (vertices > 0 && meshHasVelocity(&frame)) {
        record.vertexMap(record.host, KH_VMAP_MORPH, 3, "VX_Mesh_Speed");
        for (std::int32_t i = 0; i < vertices; ++i)
            record.vertexMapValue(record.host, points[static_cast<std::size_t>(i)], meshVertexVelocity(&frame, i));
    }
    const std::int32_t fluids = meshFluidCount(&frame);
    if (vertices > 0 && hasWeightMaps(frame, meshBin, fluids)) {
        for (std::int32_t k = 1; k <= fluids; ++k) {
            char name[64];
            std::snprintf(name, sizeof name, "%s_%d", "VX_Mesh_Weight", static_cast<int>(k));
            record.vertexMap(record.host, KH_VMAP_WEIGHT, 1, name);
            for (std::int32_t i = 0; i < vertices; ++i) {
                // Map names count fluids from 1, stored weights from 0.
                const float weight = weightOf(frame, i, k - 1);
                record.vertexMapValue(record.host, points[static_cast<std::size_t>(i)], &weight);
            }
        }
    }

    std::vector<KhPolygonId> polygons;
    try {
        // New entries are zero, and the entry of a face skipped below stays zero, which
        // tagPolygons relies on.
        polygons.resize(static_cast<std::size_t>(faces));
    } catch (const std::bad_alloc &) {
        // Points and maps are already with the host at this stage; returning false turns the
        // result into KH_OBJECT_FAILED.
        putFailure(record, "Could not allocate memory for polygons!");
        return false;
    }
    for (std::int32_t f = 0; f < faces; ++f) {
        const std::int32_t *corner = meshFace(&frame, f);
        // The readers hold only faces whose corners are points; check all the same.
        if (!corner || corner[0] < 0 || corner[1] < 0 || corner[2] < 0 || corner[0] >= vertices ||
            corner[1] >= vertices || corner[2] >= vertices)
            continue;
        const KhPointId triangle[3] = {points[static_cast<std::size_t>(corner[0])],
                                       points[static_cast<std::size_t>(corner[1])],
                                       points[static_cast<std::size_t>(corner[2])]};
        polygons[static_cast<std::size_t>(f)] = record.polygon(record.host, KH_POLYGON_FACE, 0, 3, triangle);
    }

    defineSurface(record, polygons);
    return true;
}

// All four are required together: block points return no ids, so maps, polygons and tags must then
// be addressed by place as well.
bool hasBlockOperations(const KhObjectImport &record) {
    return record.points && record.vertexMapValues && record.polygons && record.polygonTags;
}

// Builds `frame` with the record's block operations: each array handed over
// whole, in the frame's own memory; false when the host refused one (the
// text is in the record).
template <typename Frame>
bool buildInBlocks(const Frame &frame, bool meshBin, KhObjectImport &record) {
    // The corners of all faces are read as one run of int, three to a face. Padding in MeshFace or
    // another int width would shift every face after the first.
    static_assert(sizeof(MeshFace) == 3 * sizeof(int) && sizeof(int) == sizeof(std::int32_t),
                  "faces are handed over as the record's point places");
    const auto &vertex = frame.vertices;
    const std::int32_t vertices = meshVertexCount(&frame);
    const std::int32_t faces = meshFaceCount(&frame);
    // The distance in bytes from one vertex to the next, which lets the host pick positions,
    // texture or velocity out of the same array. Taking sizeof does not evaluate vertex[0], so an
    // empty frame is fine here.
    constexpr int stride = static_cast<int>(sizeof vertex[0]);
    const auto refused = [&record](const char *what) {
        putFailure(record, (std::string("The host did not take the ") + what + ".").c_str());
        return false;
    };
    // The count is tested first because vertex[0] must not be touched in an empty frame; the maps
    // and faces below are guarded likewise.
    if (vertices > 0 && record.points(record.host, vertices, vertex[0].position, stride) != 0)
        return refused("points");
    if (vertices > 0 && meshHasTexture(&frame)) {
        record.vertexMap(record.host, KH_VMAP_TEXTURE, 2, "VX_Mesh_UV");
        if (record.vertexMapValues(record.host, 0, vertices, vertex[0].texture, stride) != 0)
            return refused("texture map");
    }
    if (vertices > 0 && meshHasVelocity(&frame)) {
        record.vertexMap(record.host, KH_VMAP_MORPH, 3, "VX_Mesh_Speed");
        if (record.vertexMapValues(record.host, 0, vertices, vertex[0].velocity, stride) != 0)
            return refused("speed map");
    }
    const std::int32_t fluids = meshFluidCount(&frame);
    if (vertices > 0 && hasWeightMaps(frame, meshBin, fluids)) {
        // Drops the block for other frame kinds at compile time, so the weight fields are named
        // for MeshFrame alone.
        if constexpr (std::is_same_v<Frame, MeshFrame>) {
            // Vertices beyond the stored weights, and fluids beyond the
            // weights a vertex stores, weigh 0.
            const auto each = static_cast<std::size_t>(std::max(frame.weightsPerVertex, 0));
            // The number of vertices with a full set of weights. With 2 weights per vertex, 20
            // floats and 12 vertices this is 10; the test for 0 avoids a division by zero.
            const std::size_t stored = each == 0 ? 0 : std::min<std::size_t>(frame.weights.size() / each, vertices);
            static constexpr float kNoWeight = 0.0f;
            for (std::int32_t k = 1; k <= fluids; ++k) {
                char name[64];
                std::snprintf(name, sizeof name, "%s_%d", "VX_Mesh_Weight", static_cast<int>(k));
                record.vertexMap(record.host, KH_VMAP_WEIGHT, 1, name);
                // Continuing that example, fluid 1 starts at weights[0] and steps 8 bytes for 10
                // vertices, leaving 2 to be zeroed. Fluid 3 has no stored column, so held is 0 and
                // all 12 are zeroed.
                const std::size_t held = static_cast<std::size_t>(k - 1) < each ? stored : 0;
                if (held > 0 && record.vertexMapValues(record.host, 0, static_cast<int>(held),
                                                       &frame.weights[static_cast<std::size_t>(k - 1)],
                                                       static_cast<int>(each * sizeof(float))) != 0)
                    return refused("weight maps");
                // The stride of 0 makes the host read the same single zero for each remaining
                // vertex, so no array of zeros is needed.
                if (held < static_cast<std::size_t>(vertices) &&
                    record.vertexMapValues(record.host, static_cast<int>(held), vertices - static_cast<int>(held),
                                           &kNoWeight, 0) != 0)
                    return refused("weight maps");
            }
        }
    }
    // Corners are given as places in the point array, so the points must have gone over first and
    // in the frame's own order.
    if (faces > 0 && record.polygons(record.host, KH_POLYGON_FACE, 0, 3, faces,
                                     reinterpret_cast<const int *>(frame.faces[0].corner)) != 0)
        return refused("triangles");
    defineSurface(record, faces);
    return true;
}

// Reads the frame through its format's row and builds it; the record's result.
int readAndBuild(const std::string &path, int type, KhObjectImport &record) {
    const sequence::FrameFormat *format = sequence::frameFormatOfType(type);
    if (format == nullptr || format->read == nullptr)
        return KH_OBJECT_NOT_RECOGNISED;
    const core::ReadResult<sequence::FrameValue> result = format->read(path, kAllFaces);
    if (!result.ok()) {
        // A file that cannot be opened and a lack of memory are failures with a text. Other read
        // faults report the file as not recognised and leave no text.
        const core::ReadStatus status = result.fault().status;
        if (status == core::ReadStatus::DidNotOpen || status == core::ReadStatus::NotRegularFile) {
            putFailure(record, ("Could not open " + path).c_str());
            return KH_OBJECT_FAILED;
        }
        if (status == core::ReadStatus::OutOfMemory) {
            putFailure(record, "Could not allocate memory");
            return KH_OBJECT_FAILED;
        }
        return KH_OBJECT_NOT_RECOGNISED;
    }
    const bool meshBin = type == sequence::MeshBin;
    return std::visit(
        [&](const auto &frame) {
            using Frame = std::decay_t<decltype(frame)>;
            // The variant can hold frames that are not meshes; those end as not recognised before
            // anything is sent to the host.
            if constexpr (std::is_same_v<Frame, MeshFrame> || std::is_same_v<Frame, MdFrame>) {
                // The geometry goes into a single layer with its pivot at the origin, opened
                // before the first point is added.
                record.layer(record.host, 0, "");
                const float pivot[3] = {0.0f, 0.0f, 0.0f};
                record.pivot(record.host, pivot);
                const bool built =
                    hasBlockOperations(record) ? buildInBlocks(frame, meshBin, record) : build(frame, meshBin, record);
                return built ? KH_OBJECT_LOADED : KH_OBJECT_FAILED;
            } else {
                return KH_OBJECT_NOT_RECOGNISED;
            }
        },
        *result);
}

// Lists what the one-by-one route needs. The image and block operations are left out because they
// are optional and tested where they are used.
bool complete(const KhObjectImport &record) {
    return record.done && record.layer && record.pivot && record.point && record.vertexMap && record.vertexMapValue &&
           record.polygon && record.polygonTag && record.surface;
}

}  // namespace

void putFailure(KhObjectImport &record, const char *text) {
    if (!record.failure || record.failureLength <= 0 || !text)
        return;
    // One byte is kept for the closing zero, so a buffer of 8 takes at most 7 characters and a
    // longer text is cut.
    const std::size_t room = static_cast<std::size_t>(record.failureLength) - 1;
    const std::size_t length = std::min(std::strlen(text), room);
    std::memcpy(record.failure, text, length);
    record.failure[length] = '\0';
}

void loadMeshObject(KhObjectImport &record) {
    if (!complete(record)) {
        record.result = KH_OBJECT_FAILED;
        putFailure(record, "The host's object import lacks operations.");
        // This operation may itself be the missing one, hence the test; on the normal path
        // complete has already vouched for it.
        if (record.done)
            record.done(record.host);
        return;
    }
    const std::string path = record.fileName ? record.fileName : "";
    // A missing or empty file name gets type -1 and ends as not recognised without a read.
    const int type = path.empty() ? -1 : sequence::meshTypeOfPath(path);
    // Catches allocation failures from reading and building, so they become a result in the record
    // and done is still called.
    try {
        record.result = type < 0 ? KH_OBJECT_NOT_RECOGNISED : readAndBuild(path, type, record);
    } catch (const std::bad_alloc &) {
        record.result = KH_OBJECT_FAILED;
        putFailure(record, "Could not allocate memory");
    }
    record.done(record.host);
}

}  // namespace kestrano::mesh
