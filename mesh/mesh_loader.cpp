/*
 * Turns a mesh frame file into an object in the host's import record. The path gives the type, the
 * type gives the format, and the frame comes from a hand-over or from the file. Points are built
 * first because maps and faces refer to their identifiers, and the surface comes last because it
 * may tag the finished polygons. The frame and surface hand-overs are shared state that a load
 * uses up. Failures end as a result code, mostly with a text in the record.
 */
#include "mesh/mesh_loader.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "host/built_ids.h"
#include "host/object_import.h"
#include "mesh/frame_hand_over.h"
#include "mesh/surface_hand_over.h"
#include "mesh_format/mesh_frame_queries.h"
#include "mesh_format/surface_file.h"
#include "sequence/frame_file_type.h"
#include "sequence/frame_format.h"
#include "sequence/frame_value.h"
#include "sequence/sequence_type.h"

namespace kestrano::mesh {

namespace {

using PointIds = host::BuiltIds<KhPointId>;
using PolygonIds = host::BuiltIds<KhPolygonId>;

// Forwards what a surface file defines to the record, tagging the polygons
// in `polygons` (none when null).
class ImportSurfaceSink final : public SurfaceFileSink {
public:
    ImportSurfaceSink(host::ObjectImport &record, const PolygonIds *polygons) : record_(record), polygons_(polygons) {}

    // The host call takes a zero-terminated string, which a string_view need not be, so a
    // temporary copy is passed here and in the calls below.
    void image(std::string_view fileName) override { record_.image(std::string(fileName).c_str()); }
    void tagPolygons(std::string_view surfaceName) override {
        if (polygons_ == nullptr)
            return;
        const std::string name(surfaceName);
        const host::ObjectImport::Operations calls = record_.operations();
        polygons_->withLookUp([&](auto polygonAt) {
            // Identifiers are null for faces that were not built; those are skipped.
            for (std::size_t f = 0; f < polygons_->size(); ++f)
                if (const KhPolygonId polygon = polygonAt(f))
                    calls.polygonTag(polygon, KH_POLYGON_TAG_SURFACE, name.c_str());
        });
    }
    void surface(std::string_view name, std::string_view source, std::uint32_t subChunkSize,
                 std::span<const unsigned char> data) override {
        record_.surface(std::string(name).c_str(), std::string(source).c_str(), static_cast<int>(subChunkSize),
                        data.data());
    }

private:
    // Both are borrowed: the record and the identifiers must outlive the sink, which lives only
    // inside defineSurface().
    host::ObjectImport &record_;
    const PolygonIds *polygons_;
};

// The surface of the polygons just built: the handed-over surface file's, once, or "Default".
void defineSurface(host::ObjectImport &record, const PolygonIds *polygons) {
    SurfaceHandOver &handOver = surfaceHandOver();
    if (handOver.pending) {
        // The path is copied before consume() gives up the hand-over. Consuming before reading
        // also means that an exception from the read cannot leave it pending for the next object.
        const std::string path = handOver.path;
        handOver.consume();
        ImportSurfaceSink sink(record, polygons);
        readSurfaceFile(path, sink);
    } else {
        record.surface("Default", "Default", 0, nullptr);
    }
}

template <typename Frame>
bool hasWeightMaps(const Frame &, bool meshBin, std::int32_t fluids) {
    // One fluid needs no weights to tell it from others: a count of 1 gives no maps, 2 gives two.
    return meshBin && fluids > 1;
}

// Builds `frame`; false when a table could not be had (the text is in the record).
template <typename Frame>
bool build(const Frame &frame, bool meshBin, host::ObjectImport &record) {
    const std::int32_t vertices = meshVertexCount(&frame);
    const std::int32_t faces = meshFaceCount(&frame);
    const host::ObjectImport::Operations calls = record.operations();
    PointIds points(static_cast<std::size_t>(vertices));
    // Points are added in vertex order, so identifier i belongs to vertex i; the maps and faces
    // below rely on that.
    for (std::int32_t i = 0; i < vertices; ++i)
        if (!points.add(calls.point(meshVertexPosition(&frame, i)))) {
            record.fail("Could not allocate memory for points!");
            return false;
        }
    // Each map's values for every point, `valuesAt(i)` those of point i.
    const auto giveValues = [&](auto valuesAt) {
        // vertexMapValue() names no map, so the vertexMap() call that defines the map has to come
        // directly before the values.
        points.withLookUp([&](auto pointAt) {
            for (std::size_t i = 0; i < points.size(); ++i)
                calls.vertexMapValue(pointAt(i), valuesAt(i));
        });
    };

    if (vertices > 0 && meshHasTexture(&frame)) {
        record.vertexMap(KH_VMAP_TEXTURE, 2, "VX_Mesh_UV");
        giveValues([&](std::size_t i) { return meshVertexTexture(&frame, static_cast<std::int32_t>(i)); });
    }
    if (vertices > 0 && meshHasVelocity(&frame)) {
        record.vertexMap(KH_VMAP_MORPH, 3, "VX_Mesh_Speed");
        giveValues([&](std::size_t i) { return meshVertexVelocity(&frame, static_cast<std::int32_t>(i)); });
    }
    const std::int32_t fluids = meshFluidCount(&frame);
    // Only MeshFrame has the weight members, so this block must not be compiled for the other
    // frame type.
    if constexpr (std::is_same_v<Frame, MeshFrame>) {
        if (vertices > 0 && hasWeightMaps(frame, meshBin, fluids)) {
            // Vertices beyond the stored weights, and fluids beyond the
            // weights a vertex stores, weigh 0.
            const auto each = static_cast<std::size_t>(std::max(frame.weightsPerVertex, 0));
            // Counts the vertices with a full set of weights: 10 weights at 4 per vertex cover 2.
            // The test for 0 avoids a division by zero.
            const std::size_t stored = each == 0 ? 0 : frame.weights.size() / each;
            static constexpr float kNoWeight = 0.0f;
            // Map names count from 1 and stored weights from 0. With 4 weights per vertex, map 2
            // reads vertex 3 from weights[3 * 4 + 1], which is element 13.
            for (std::int32_t k = 1; k <= fluids; ++k) {
                char name[64];
                std::snprintf(name, sizeof name, "%s_%d", "VX_Mesh_Weight", static_cast<int>(k));
                record.vertexMap(KH_VMAP_WEIGHT, 1, name);
                const auto fluid = static_cast<std::size_t>(k - 1);
                giveValues([&](std::size_t i) {
                    return fluid < each && i < stored ? &frame.weights[i * each + fluid] : &kNoWeight;
                });
            }
        }
    }

    // Only a surface file tags the polygons; without one their identifiers
    // are not kept.
    const bool tagging = surfaceHandOver().pending;
    PolygonIds polygons(tagging ? static_cast<std::size_t>(faces) : 0);
    const bool built = points.withLookUp([&](auto pointAt) {
        for (std::int32_t f = 0; f < faces; ++f) {
            const std::int32_t *corner = meshFace(&frame, f);
            // Stays null for a face with a bad corner. The unsigned casts let one comparison
            // reject both ends: a corner of -1 becomes 4294967295, which is not below the vertex
            // count.
            KhPolygonId polygon = nullptr;
            // The readers hold only faces whose corners are points; check all the same.
            if (corner && static_cast<std::uint32_t>(corner[0]) < static_cast<std::uint32_t>(vertices) &&
                static_cast<std::uint32_t>(corner[1]) < static_cast<std::uint32_t>(vertices) &&
                static_cast<std::uint32_t>(corner[2]) < static_cast<std::uint32_t>(vertices)) {
                const KhPointId triangle[3] = {pointAt(static_cast<std::size_t>(corner[0])),
                                               pointAt(static_cast<std::size_t>(corner[1])),
                                               pointAt(static_cast<std::size_t>(corner[2]))};
                polygon = calls.polygon(KH_POLYGON_FACE, 0, 3, triangle);
            }
            // Null polygons are added as well, so that the position in the list remains the face
            // number.
            if (tagging && !polygons.add(polygon))
                return false;
        }
        return true;
    });
    if (!built) {
        record.fail("Could not allocate memory for polygons!");
        return false;
    }

    defineSurface(record, tagging ? &polygons : nullptr);
    return true;
}

// The frame the importer read for this load, or the file read now.
core::ReadResult<sequence::FrameValue> frameToBuild(const std::string &path, int type) {
    // A frame handed over for this path is moved out, which saves reading the file again.
    if (std::optional<sequence::FrameValue> handed = frameHandOver().take(path))
        return std::move(*handed);
    return readMeshFrameFile(path, type);
}

// Reads the frame through its format's row and builds it; the record's result.
int readAndBuild(const std::string &path, int type, host::ObjectImport &record) {
    // A type without a format row, or whose row has no reader, is left to other loaders.
    const sequence::FrameFormat *format = sequence::frameFormatOfType(type);
    if (format == nullptr || format->read == nullptr)
        return KH_OBJECT_NOT_RECOGNISED;
    const core::ReadResult<sequence::FrameValue> result = frameToBuild(path, type);
    if (!result.ok()) {
        const core::ReadStatus status = result.fault().status;
        // A file that cannot be opened gets its own result code, apart from one that opened but
        // could not be read.
        if (status == core::ReadStatus::DidNotOpen || status == core::ReadStatus::NotRegularFile) {
            record.fail("Could not open " + path);
            return KH_OBJECT_BAD_FILE;
        }
        if (status == core::ReadStatus::OutOfMemory) {
            record.fail("Could not allocate memory");
            return KH_OBJECT_FAILED;
        }
        // Only another format's file is passed on to other loaders; a damaged
        // frame of ours fails with the reason, or it would load as something else.
        if (status == core::ReadStatus::WrongIdentifier)
            return KH_OBJECT_NOT_RECOGNISED;
        record.fail(result.fault().describe());
        return KH_OBJECT_FAILED;
    }
    const bool meshBin = type == sequence::MeshBin;
    // The frame value can hold other kinds of frame too; only the two mesh kinds are built, and
    // the rest are reported as not recognised.
    return std::visit(
        [&](const auto &frame) {
            using Frame = std::decay_t<decltype(frame)>;
            if constexpr (std::is_same_v<Frame, MeshFrame> || std::is_same_v<Frame, MdFrame>) {
                // The layer and its pivot at the origin are set up before build() adds points.
                record.layer(0, "");
                const float pivot[3] = {0.0f, 0.0f, 0.0f};
                record.pivot(pivot);
                return build(frame, meshBin, record) ? KH_OBJECT_LOADED : KH_OBJECT_FAILED;
            } else {
                return KH_OBJECT_NOT_RECOGNISED;
            }
        },
        *result);
}

}  // namespace

void loadMeshObject(KhObjectImport &raw) {
    host::ObjectImport record(raw);
    if (!record.complete()) {
        record.setResult(KH_OBJECT_FAILED);
        record.fail("The host's object import lacks operations.");
        // Any operation may be the missing one, done included, so it is tested and called on the
        // raw record.
        if (raw.done)
            raw.done(raw.data);
        return;
    }
    const std::string path = record.fileName() ? record.fileName() : "";
    // A missing or empty file name gives -1, which is answered as not recognised without touching
    // a file.
    const int type = path.empty() ? -1 : sequence::meshTypeOfPath(path);
    try {
        // If readAndBuild() throws, setResult() has not run yet, so the handler below sets the
        // result. It also keeps a failed allocation from passing into the host as an exception.
        record.setResult(type < 0 ? KH_OBJECT_NOT_RECOGNISED : readAndBuild(path, type, record));
    } catch (const std::bad_alloc &) {
        record.setResult(KH_OBJECT_FAILED);
        record.fail("Could not allocate memory");
    }
    record.done();
}

}  // namespace kestrano::mesh
