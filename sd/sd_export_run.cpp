/*
 * Writes the listed objects, and a camera if wanted, to an SD file over a run of frames.
 * runSdExport opens the file, rebuilds each record from the mesh it will write, then puts out the
 * file header, each object's header with its rest geometry, the camera header and the frames. The
 * headers promise counts in advance, so the writers below pad or cut their output to the record's
 * numbers. A single ok flag carries any write failure to the end, and the file takes its name only
 * through commit.
 */
#include "sd/sd_export_run.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "core/export_outcome.h"
#include "core/whole_file_commit.h"
#include "host/camera_info.h"
#include "host/content_path.h"
#include "host/export_frame_run.h"
#include "host/host_commands.h"
#include "host/host_messages.h"
#include "host/interface_info.h"
#include "host/item_info.h"
#include "host/mesh_access.h"
#include "host/objects.h"
#include "host/progress_monitor.h"
#include "host/scene_info.h"
#include "host/surfaces.h"
#include "host/time_info.h"
#include "hostapi/object_import.h"
#include "sd_format/sd_file.h"
#include "sd_format/sd_sizes.h"

namespace kestrano::sd {

namespace {

using Vec = std::array<double, 3>;

// Bank angles are written in degrees with the single-precision pi.
constexpr float kPi = 3.1415927f;
constexpr const char *kBaseColor = "BaseColor";
// A host naming more surfaces than this for one object is taken to be wrong.
constexpr int kMostSurfaces = 1 << 16;

// One listed object while the run lasts.
struct RunObject {
    // Borrowed from the settings' list, which must keep the record alive until the run drops its
    // objects.
    SdExportObject *record = nullptr;
    host::MeshAccess mesh;
    // Stays null when no surface has an image layer; the texture coordinates then keep their
    // defaults.
    KhTextureLayer *textureLayer = nullptr;
    int textureProjection = -1;  ///< the layer's, read once for the run
    int textureAxis = KH_AXIS_X;
    std::string name;
    std::string texture;
};

// Read anew at each call, so item values taken inside the frame run belong to the frame the host
// stands at.
double now() { return host::currentTime(); }

Vec param(KhItemId item, int which) {
    // Starts at zero, so a parameter the host does not fill in comes out as zeros.
    Vec v{0, 0, 0};
    host::itemParam(item, which, now(), v.data());
    return v;
}

KhItemId parentOf(KhItemId item) { return host::itemParent(item); }

std::string nameOf(KhItemId item) { return host::itemName(item); }

// The scaling is done in double precision and only the result is narrowed to float.
SdTriple single(const Vec &v, double scale = 1.0) {
    return {static_cast<float>(v[0] * scale), static_cast<float>(v[1] * scale), static_cast<float>(v[2] * scale)};
}

// The file's matrix axes carry the object's scaling, which the animation
// handler divides out again. A host that gives unit axis vectors would have a
// scaled object come back at its own size with its angles misread, so a unit
// axis takes the item's scaling; an axis that already has it stays as given.
Vec withItemScale(const Vec &axis, double itemScale) {
    // An axis (0, 0, 1) with an item scaling of 2 becomes (0, 0, 2); an axis given as (0, 0, 2)
    // has length 2 and is returned unchanged, so the scaling is not applied twice.
    const double length = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
    const bool unit = std::fabs(length - 1.0) <= 1e-6;
    if (!unit || std::fabs(std::fabs(itemScale) - 1.0) <= 1e-6 || !std::isfinite(itemScale))
        return axis;
    return {axis[0] * itemScale, axis[1] * itemScale, axis[2] * itemScale};
}

// The first image layer of the first surface with one, and its image's file name.
void findTextureLayer(RunObject &object) {
    const char *file = host::objectFileName(object.record->item);
    if (file == nullptr)
        return;
    std::vector<KhSurface *> surfaces = host::surfacesOfObject(file);
    // Bounds the search below to the first 65536 surfaces.
    if (surfaces.size() > static_cast<std::size_t>(kMostSurfaces))
        surfaces.resize(static_cast<std::size_t>(kMostSurfaces));
    for (KhSurface *surface : surfaces) {
        KhTexture *texture = host::surfaceTexture(surface, kBaseColor);
        for (KhTextureLayer *layer = host::firstTextureLayer(texture); layer;
             layer = host::nextTextureLayer(texture, layer)) {
            if (host::textureLayerType(layer) != KH_LAYER_IMAGE)
                continue;
            // The search ends at the first image layer even if its image has no file name; the
            // texture name is then empty while the projection is still used.
            object.textureLayer = layer;
            object.textureProjection = host::textureLayerProjection(layer);
            object.textureAxis = host::textureLayerAxis(layer);
            const char *name = host::imageFileName(host::textureLayerImage(layer));
            object.texture = name ? name : "";
            return;
        }
    }
}

void objectColor(KhItemId item, SdTriple &color) {
    // The colour is changed only if the host gives one; otherwise the header's default stands.
    float rgba[4] = {};
    if (host::itemColor(item, KH_ITEM_COLOR_NORMAL, rgba))
        color = {rgba[0], rgba[1], rgba[2]};
}

// The texture coordinates of one corner from the object's texture layer.
SdTriple cornerUv(const RunObject &object, KhVertexMap *uvMap, int point) {
    SdTriple uvw;
    const host::MeshAccess &mesh = object.mesh;
    if (object.textureLayer == nullptr)
        return uvw;
    if (object.textureProjection == KH_PROJECTION_UV) {
        float uv[2] = {};
        // Reads from the map that selectUvMap selected on this mesh, so that call must come first.
        // A point without a value in the map keeps the default coordinates.
        if (uvMap && mesh.pointValue(point, uv, 2)) {
            uvw.x = uv[0];
            uvw.y = uv[1];
        }
        return uvw;
    }
    // In this function now is the array of the final position and hides the function of that name.
    float base[3] = {}, now[3] = {};
    mesh.position(point, base);
    mesh.finalPosition(point, now);
    const double position[3] = {base[0], base[1], base[2]};
    const double world[3] = {now[0], now[1], now[2]};
    double uv[2] = {};
    // Other projections are worked out by the host from the rest position and the final position
    // of the point together.
    if (host::textureLayerUv(object.textureLayer, object.textureAxis, position, world, uv)) {
        uvw.x = static_cast<float>(uv[0]);
        uvw.y = static_cast<float>(uv[1]);
    }
    return uvw;
}

// The UV map of a UV-projected texture layer, selected on the mesh; null otherwise.
KhVertexMap *selectUvMap(const RunObject &object) {
    const host::MeshAccess &mesh = object.mesh;
    if (object.textureLayer == nullptr || object.textureProjection != KH_PROJECTION_UV)
        return nullptr;
    KhVertexMap *map = host::textureLayerVertexMap(object.textureLayer);
    // The selection is state held by the mesh access, and cornerUv depends on it for each point
    // value it reads.
    mesh.selectVertexMap(map);
    return map;
}

// Vertices then faces; exactly vertexCount and faceCount of them whatever
// the mesh says now, so that the file agrees with its own header.
bool writeRestGeometry(SdFile &file, RunObject &object) {
    const SdExportObject &record = *object.record;
    if (!object.mesh)
        return true;
    const host::MeshAccess &mesh = object.mesh;
    const int points = mesh.pointCount();
    // Maps a mesh point to its vertex number in the file, with -1 for a point that is not written.
    // Five points with patch points 1 and 2 give 0, -1, -1, 1, 2.
    std::vector<std::int32_t> written(static_cast<std::size_t>(points), -1);
    std::int32_t vertices = 0;
    for (int p = 0; p < points && vertices < record.vertexCount; ++p) {
        if (record.isPatchPoint(p))
            continue;
        float position[3] = {};
        mesh.position(p, position);
        file.vertex = {position[0], position[1], position[2]};
        if (!file.writeVertex())
            return false;
        written[static_cast<std::size_t>(p)] = vertices++;
    }
    file.vertex = {};
    // If the mesh has fewer usable points than were counted, default vertices fill up the number
    // promised in the object's header.
    for (; vertices < record.vertexCount; ++vertices)
        if (!file.writeVertex())
            return false;

    KhVertexMap *uvMap = selectUvMap(object);
    // Gives the file's vertex number for a mesh point. A corner outside the mesh, or on a point
    // left out as a patch point, falls back to vertex 0 so that no face refers to a vertex that is
    // absent.
    const auto slot = [&](int point) {
        return point >= 0 && point < points && written[static_cast<std::size_t>(point)] >= 0
                   ? written[static_cast<std::size_t>(point)]
                   : 0;
    };
    std::int32_t faces = 0;
    const int polygons = record.faceCount > 0 ? mesh.polygonCount() : 0;
    for (int poly = 0; poly < polygons && faces < record.faceCount; ++poly) {
        const unsigned int type = mesh.polygonType(poly);
        const int size = mesh.polygonSize(poly);
        if (type != KH_POLYGON_FACE || size < 3)
            continue;
        const int first = mesh.polygonPoint(poly, 0);
        // Splits the polygon into a fan around its first corner: a pentagon 0 to 4 gives (0, 1,
        // 2), (0, 2, 3) and (0, 3, 4). These are the size - 2 triangles that analyseSdExportMesh
        // counted.
        for (int k = 1; k + 1 < size && faces < record.faceCount; ++k) {
            const int corners[3] = {first, mesh.polygonPoint(poly, k), mesh.polygonPoint(poly, k + 1)};
            SdFace face;
            for (int c = 0; c < 3; ++c) {
                face.corners[c] = slot(corners[c]);
                // Takes the mesh's own point number, not the slot, because the layer and the map
                // know nothing of the file's numbering.
                face.uvw[c] = cornerUv(object, uvMap, corners[c]);
            }
            file.face = face;
            if (!file.writeFace())
                return false;
            ++faces;
        }
    }
    // Default faces make up any shortfall, as was done for the vertices.
    file.face = SdFace{};
    for (; faces < record.faceCount; ++faces)
        if (!file.writeFace())
            return false;
    return true;
}

bool writeObjectFrame(SdFile &file, const RunObject &object, double scale) {
    const KhItemId item = object.record->item;
    const SdTriple w = single(param(item, KH_ITEM_PARAM_WORLD_POSITION), scale);
    const Vec itemScale = param(item, KH_ITEM_PARAM_SCALE);
    const SdTriple x = single(withItemScale(param(item, KH_ITEM_PARAM_RIGHT), itemScale[0]), scale);
    const SdTriple y = single(withItemScale(param(item, KH_ITEM_PARAM_UP), itemScale[1]), scale);
    const SdTriple z = single(withItemScale(param(item, KH_ITEM_PARAM_FORWARD), itemScale[2]), scale);
    // The pivot stays unscaled because the axes it is multiplied with already carry both the
    // item's scaling and the export scale.
    const SdTriple p = single(param(item, KH_ITEM_PARAM_PIVOT));
    SdObjectFrame record;
    record.setName(object.name);
    // The origin is the place where mesh point (0, 0, 0) lands. With no rotation, an item scaling
    // of 2, an export scale of 1, world position (5, 0, 0) and pivot (1, 0, 0), it is 5 - 2 * 1 =
    // 3. The pivot point itself then comes out at 3 + 2 * 1 = 5, the world position again.
    record.origin = {w.x - (x.x * p.x + y.x * p.y + z.x * p.z), w.y - (x.y * p.x + y.y * p.y + z.y * p.z),
                     w.z - (x.z * p.x + y.z * p.y + z.z * p.z)};
    const SdTriple columns[4] = {x, y, z, record.origin};
    // Twelve values, column after column: right in 0 to 2, up in 3 to 5, forward in 6 to 8 and the
    // origin in 9 to 11.
    for (int i = 0; i < 4; ++i) {
        record.matrix[3 * i] = columns[i].x;
        record.matrix[3 * i + 1] = columns[i].y;
        record.matrix[3 * i + 2] = columns[i].z;
    }
    record.rotation = single(param(item, KH_ITEM_PARAM_ROTATION));
    record.scale = single(itemScale, scale);
    record.pivot = p;
    if (!file.writeObjectFrame(record))
        return false;
    // Matrix mode ends here; Vertex mode adds the position of each written point to the frame.
    if (object.record->mode != kSdExportVertex)
        return true;
    std::vector<SdTriple> points;
    points.reserve(static_cast<std::size_t>(std::max(object.record->vertexCount, 0)));
    if (object.mesh) {
        const host::MeshAccess &mesh = object.mesh;
        const int count = mesh.pointCount();
        // Skips the same patch points in the same order as writeRestGeometry, so point n of a
        // frame is vertex n of the rest geometry.
        for (int i = 0; i < count && points.size() < points.capacity(); ++i) {
            if (object.record->isPatchPoint(i))
                continue;
            float position[3] = {};
            mesh.finalPosition(i, position);
            points.push_back(single({position[0], position[1], position[2]}, scale));
        }
    }
    // Brings the list to exactly vertexCount: reserve may have given more room than asked for, and
    // a mesh that has lost points leaves a gap to fill.
    points.resize(static_cast<std::size_t>(std::max(object.record->vertexCount, 0)));
    return file.writePoints(points);
}

SdTriple plus(const SdTriple &a, const SdTriple &b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }

bool writeCameraFrame(SdFile &file, KhItemId camera, double scale) {
    SdCameraFrame &frame = file.cameraFrame;
    // The file's camera record is used again for each frame, so it is reset to keep values of the
    // frame before out of it.
    frame = SdCameraFrame{};
    frame.eye = single(param(camera, KH_ITEM_PARAM_WORLD_POSITION), scale);
    const SdTriple forward = single(param(camera, KH_ITEM_PARAM_FORWARD));
    const SdTriple right = single(param(camera, KH_ITEM_PARAM_RIGHT));
    // The forward axis is added unscaled, so the export scale moves the eye but does not change
    // its distance to the target.
    frame.target = plus(frame.eye, forward);
    frame.up = single(param(camera, KH_ITEM_PARAM_UP));
    // The translation is the camera's scaled world position, as `eye`.
    const SdTriple rows[3] = {right, frame.up, forward};
    const float translation[3] = {frame.eye.x, frame.eye.y, frame.eye.z};
    // Each row holds one axis and, as its fourth value, one component of the translation: row 0 is
    // right.x, right.y, right.z, eye.x.
    for (int r = 0; r < 3; ++r) {
        frame.matrix[4 * r] = rows[r].x;
        frame.matrix[4 * r + 1] = rows[r].y;
        frame.matrix[4 * r + 2] = rows[r].z;
        frame.matrix[4 * r + 3] = translation[r];
    }
    frame.matrix[15] = 1.0f;
    float bank = static_cast<float>(param(camera, KH_ITEM_PARAM_ROTATION)[2]);
    if (const KhItemId parent = parentOf(camera); parent != KH_NO_ITEM)
        bank += static_cast<float>(param(parent, KH_ITEM_PARAM_ROTATION)[2]);
    // The host's angles are in radians: a camera bank of 0.5 and a parent's bank of 0.25 give
    // 0.75, about 42.97 degrees.
    frame.bank = bank * 180.0f / kPi;
    return file.writeCameraFrame();
}

void writeCameraHeader(SdFile &file, KhItemId camera) {
    SdCameraHeader &header = file.cameraHeader;
    header = SdCameraHeader{};
    // Without an answer from the host the field of view keeps the header's default.
    if (double horizontal = 0, vertical = 0; host::cameraFovAngles(camera, now(), horizontal, vertical))
        header.fovVertical = static_cast<float>(vertical);
    header.upVector = single(param(camera, KH_ITEM_PARAM_UP));
    if (const KhItemId parent = parentOf(camera); parent != KH_NO_ITEM)
        header.upVector = plus(header.upVector, single(param(parent, KH_ITEM_PARAM_UP)));
}

// The settings keep only an id, so the type is asked again to make sure that it still names a
// camera.
bool cameraExists(KhItemId camera) { return camera != KH_NO_ITEM && host::itemType(camera) == KH_ITEM_CAMERA; }

// The folder a file is written in: up to its last separator; the working
// folder for a bare name.
std::string folderOf(const std::string &path) {
    const std::size_t separator = path.find_last_of("/\\");
    if (separator == std::string::npos)
        return ".";
    // A root ("/", "C:\\") stays a root.
    const bool root = separator == 0 || (separator == 2 && path[1] == ':');
    // "out/a.sd" gives "out", while "/a.sd" gives "/" and "C:/a.sd" gives "C:/"; without its
    // separator the last would mean the drive's current folder, not its root.
    return path.substr(0, root ? separator + 1 : separator);
}

}  // namespace

// Returns the number of frames written, or -1 if no file was finished. The records in the settings
// are rebuilt on the way, so the list shows what was counted for this run.
int runSdExport(SdExportSettings &settings) {
    core::MessageSink &messages = host::hostMessages();
    const std::string path = host::resolveContentPath(settings.File.view());
    if (!path.empty() && !core::exportFolderTakesFiles(folderOf(path), messages))
        return -1;
    core::WriteStatus why = core::WriteStatus::DidNotCreate;
    // An empty path skips the folder check above and ends in the same error as a file that could
    // not be created.
    std::unique_ptr<SdFile> file = path.empty() ? nullptr : SdFile::create(path, &why);
    if (!file) {
        messages.error("Could not open file to write: " + path, core::writeStatusText(why));
        return -1;
    }

    // Records and meshes: the counts come from the mesh that is written.
    std::vector<RunObject> objects;
    objects.reserve(settings.objects.size());
    for (auto &listed : settings.objects) {
        RunObject object;
        const KhItemId item = listed->item;
        // The mesh is held for the whole run, and the record is counted from this very mesh before
        // anything is written.
        object.mesh = host::MeshAccess::ofObject(item, false);
        SdExportObject fresh = buildSdExportObject(item, listed->mode, object.mesh ? &object.mesh : nullptr);
        fresh.alreadyListed = listed->alreadyListed;
        *listed = std::move(fresh);
        // The record was replaced in place, so this address and the list's selection both stay
        // valid.
        object.record = listed.get();
        object.name = nameOf(item);
        findTextureLayer(object);
        objects.push_back(std::move(object));
    }
    const bool withCamera = settings.AddCam != 0 && cameraExists(settings.Camera);
    const double scale = settings.Scale;
    const host::ExportFrames frames(settings.StartFrame, settings.EndFrame, settings.IncFrame);
    const std::int64_t start = frames.first();

    SdHeader &header = file->header;
    header = SdHeader{};
    const char *sceneName = host::sceneName();
    header.setSceneName(sceneName ? sceneName : "");
    header.hasCamera = withCamera ? 1 : 0;
    header.objectCount = static_cast<std::int32_t>(objects.size());
    header.firstFrame = settings.StartFrame;
    // Frames are numbered without gaps: a start of 10 and five frames give 14 as the last number,
    // whatever the step between them.
    header.lastFrame = static_cast<std::int32_t>(start + frames.count() - 1);

    std::vector<SdObjectHeader> objectHeaders(objects.size());
    std::vector<SdObjectInfo> infos;
    // Headers and infos are filled for all objects before any output, because the file header
    // comes first and its layout fields depend on every object.
    for (std::size_t i = 0; i < objects.size(); ++i) {
        SdObjectHeader &h = objectHeaders[i];
        const SdExportObject &r = *objects[i].record;
        h.mode = static_cast<std::uint8_t>(r.mode == kSdExportVertex ? 1 : 0);
        objectColor(r.item, h.color);
        h.setName(objects[i].name);
        h.setTexture(objects[i].texture);
        h.vertexCount = r.vertexCount;
        h.faceCount = r.faceCount;
        infos.push_back(sdObjectInfo(header.version, h));
    }
    // Must come before writeHeader; without a layout these fields keep the values they have.
    if (const auto layout = sdFrameLayout(header.version, withCamera, infos))
        setSdLayoutFields(header, *layout);

    bool ok = file->writeHeader();
    for (std::size_t i = 0; ok && i < objects.size(); ++i) {
        // writeObjectHeader puts out the file's current objectHeader, so it is set anew for each
        // object, and the object's geometry follows its header directly.
        file->objectHeader = objectHeaders[i];
        ok = file->writeObjectHeader() && writeRestGeometry(*file, objects[i]);
    }
    if (ok && withCamera) {
        writeCameraHeader(*file, settings.Camera);
        ok = file->writeCameraHeader();
    }

    // The frames written so far, counted as they become whole.
    core::ExportOutcome outcome(frames.count());
    host::ExportFrameSteps steps;
    // Called for each frame of the run and shares ok with the code around it by reference, so a
    // failed write is still known after the run.
    steps.atFrame = [&](std::int64_t, core::ExportOutcome &counts) {
        // The number comes from the count of whole frames, not from the host's frame: a start of 0
        // with a step of 10 gives 0, 1, 2.
        file->frameNumber = static_cast<std::int32_t>(start + counts.writtenCount());
        ok = file->writeFrameNumber();
        for (std::size_t i = 0; ok && i < objects.size(); ++i)
            ok = writeObjectFrame(*file, objects[i], scale);
        if (ok && withCamera)
            ok = writeCameraFrame(*file, settings.Camera, scale);
        // Counted only when number, objects and camera are all written, so a frame that breaks off
        // does not enter the header's last frame number.
        if (ok)
            counts.written();
        return ok;
    };
    if (ok)
        runExportFrames(frames, "SD Export", outcome, steps);
    const std::int64_t written = outcome.writtenCount();
    const bool cancelled = outcome.wasCancelled();
    // Frames cut short by memory would leave a file shorter than its header.
    if (outcome.ranOutOfMemory())
        ok = false;
    // Lets go of the meshes and the borrowed pointers once the frames are done; the records
    // themselves belong to the settings and stay.
    objects.clear();

    if (ok && cancelled && written > 0) {
        // The header is made to promise only the frames that are there.
        header.lastFrame = static_cast<std::int32_t>(start + written - 1);
        // header refers to the file's own header, so the corrected number goes out when it is
        // written again at the start. With a start of 10 and three whole frames the last number
        // becomes 12.
        ok = file->seek(0) && file->writeHeader();
    }
    // A full disk shows only when the stream hands its last bytes on.
    ok = ok && file->flush();
    // Closing without commit gives up the new output, and -1 tells the caller that there is no
    // result.
    if (!ok) {
        file->close();
        messages.error("Could not write the SD file: " + path, "Nothing was written; a file that was there is kept.");
        return -1;
    }
    // With no whole frame there is nothing worth keeping, so this case is told as a cancellation
    // and not as an error.
    if (cancelled && written == 0) {
        file->close();
        messages.info("SD export cancelled before its first frame: no file was written.");
        return -1;
    }
    // Comes after the flush and the cancel checks, so that only complete output replaces a file
    // already at the path.
    if (!file->commit()) {
        messages.error("Could not write the SD file: " + path, "The whole file could not take its name.");
        return -1;
    }
    outcome.tell("SD export", path, messages);
    return static_cast<int>(written);
}

}  // namespace kestrano::sd
