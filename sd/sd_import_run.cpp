/*
 * Brings the camera and objects of SD files into the scene by sending text commands to the host.
 * Those commands mostly work on the selection and return no item, so a new item is found as the
 * last of its type and selected before it is keyed or given a handler. runSdImport takes the
 * camera file first and the object file second, each through readSdObjectTable. An object is found
 * in the scene, loaded or built, and then gets SdAnimServer, which receives its file path through
 * a pending value set just before the command.
 */
#include "sd/sd_import_run.h"

#include <memory>
#include <vector>

#include "core/file_bytes.h"
#include "core/path_text.h"
#include "host/command_text.h"
#include "host/content_path.h"
#include "host/host_commands.h"
#include "host/host_messages.h"
#include "host/host_services.h"
#include "host/item_ids.h"
#include "host/item_info.h"
#include "host/time_info.h"
#include "hostapi/commands.h"
#include "hostapi/services.h"
#include "sd/sd_anim_registry.h"
#include "sd/sd_anim_server.h"
#include "sd/sd_texture_setup.h"
#include "sd_format/sd_camera_angles.h"
#include "sd_format/sd_file.h"
#include "sd_format/sd_name.h"
#include "sd_format/sd_object_table.h"
#include "sd_format/sd_sizes.h"
#include "sd_format/sd_stored_object.h"

namespace kestrano::sd {

namespace {

// The same name serves to look up, remove and apply the handler, so the three cannot drift apart.
constexpr const char *kAnimServer = SdAnimServer::kName;
// The camera's name unless the first object of a file without camera records supplies a better
// one.
constexpr const char *kImportCamera = "VX_Camera";

core::MessageSink &messages() { return host::hostMessages(); }

// Returns nothing, so that void callers can report and leave in one statement.
void reportDamage(const core::ReadFault &fault, const std::string &path) {
    messages().error("Could not read SD file: " + fault.describe(), path);
}

/// The last item of a type: the one the host added last.
KhItemId lastItem(int type) {
    // Stays KH_NO_ITEM when the scene has no item of the type.
    KhItemId last = KH_NO_ITEM;
    for (KhItemId id = host::firstItem(type); id != KH_NO_ITEM; id = host::nextItem(id))
        last = id;
    return last;
}

KhItemId objectNamed(std::string_view name) { return host::findItemByName(KH_ITEM_OBJECT, name); }

std::string itemName(KhItemId item) { return host::itemName(item); }

int currentFrame() { return host::currentFrame(); }

double currentTime() { return host::currentTime(); }

// The position, rotation, key and server commands here name no item, so this has to come before
// them.
void selectItem(KhItemId item) { host::issueCommand("SelectItem 0x%s", host::itemHex(item).c_str()); }

/// The command that loads the object file at `path`; none when it cannot be
/// formed, and the artist is told: such a file could never be loaded.
std::optional<host::CommandText> loadCommandFor(const std::string &path) {
    // The text is formed once and later sent unchanged by loadObject, so what was checked here is
    // exactly what the host receives.
    host::CommandText command = host::formCommand("LoadObject \"%s\"", path.c_str());
    if (command.ok())
        return command;
    messages().error(command.fault == host::CommandFault::TooLong
                         ? "The object file path is too long to send to the host:"
                         : "The object file path cannot be sent to the host:",
                     path);
    return std::nullopt;
}

bool loadObject(const host::CommandText &command) { return host::sendFormedCommand(command) == KH_COMMAND_OK; }

/// Keys the selected camera at every frame the file holds whole, from the
/// camera records or, without them, from the first object's records.
void keyCamera(SdFile &file, const SdObjectTable &table) {
    // Without camera records the first object is read, so the table must then hold at least one;
    // importCamera makes sure of it.
    const bool fromCameraRecords = table.header.hasCamera != 0;
    // Kept outside the loop so that each frame reuses them. The points are filled by the record
    // reader but play no part in the keys.
    std::vector<SdTriple> points;
    SdObjectFrame record;
    for (std::int64_t k = 0; k < table.framesInFile; ++k) {
        // The frame number is the first frame plus k: with a first frame of 10, k = 2 asks for
        // frame 12. A frame that has no position or cannot be reached ends the work, and the keys
        // made so far stay.
        const std::optional<std::uint64_t> at = table.framePosition(table.header.firstFrame + k);
        if (!at || !file.seek(*at))
            return;
        if (core::ReadFault f = file.readFrameNumber(); !f.ok())
            return reportDamage(f, file.path());
        // The host goes to the number stored in the frame itself, and does so before the key is
        // made, because the key takes its time from the current frame.
        host::issueCommand("GoToFrame %d", static_cast<int>(file.frameNumber));
        SdTriple position;
        SdCameraAngles angles;
        // Only object records carry a scale; with camera records it stays empty and no Scale
        // command is sent.
        std::optional<SdTriple> scale;
        if (fromCameraRecords) {
            // Camera data lies at a fixed offset from the start of the frame, so the seek counts
            // from there and not from where the last read stopped.
            if (!file.seek(*at + table.layout.cameraOffset))
                return;
            if (core::ReadFault f = file.readCameraFrame(); !f.ok())
                return reportDamage(f, file.path());
            position = file.cameraFrame.eye;
            angles = sdCameraAnglesFromMatrix(file.cameraFrame.matrix, table.header.layoutCode);
        } else {
            // No seek is needed: the first object's record is read straight after the frame
            // number.
            if (core::ReadFault f = file.readObjectRecord(table.objects.front(), record, points); !f.ok())
                return reportDamage(f, file.path());
            position = record.origin;
            angles = sdCameraAnglesFromRotation(record.rotation);
            scale = record.scale;
        }
        host::issueCommand("Position %f %f %f", position.x, position.y, position.z);
        host::issueCommand("Rotation %f %f %f", angles.heading, angles.pitch, angles.bank);
        if (scale)
            host::issueCommand("Scale %f %f %f", scale->x, scale->y, scale->z);
        // currentTime is asked for after GoToFrame, so the host itself turns the frame into
        // seconds.
        host::issueCommand("CreateKey %f", currentTime());
    }
}

void importCamera(SdFile &file) {
    // keyCamera moves the scene from frame to frame. Every way out of it leads back to the
    // GoToFrame at the end, which restores this frame.
    const int remembered = currentFrame();
    core::ReadResult<SdObjectTable> table = readSdObjectTable(file);
    if (!table) {
        reportDamage(table.fault(), file.path());
        return;
    }
    // A file with neither a camera nor an object has no motion to key, so no camera is added.
    if (table->header.hasCamera || !table->objects.empty()) {
        std::string name = kImportCamera;
        // For example, a file without camera records whose first object has the safe name "Hull"
        // gives a camera called "Hull"; an empty safe name keeps the default.
        if (!table->header.hasCamera) {
            const std::string safe = sdSafeObjectName(table->names.front());
            if (!safe.empty())
                name = safe;
        }
        if (host::issueCommand("AddCamera %s", name.c_str()) == KH_COMMAND_OK) {
            // The keys name no item: they go to the selection, made the new camera here.
            if (const KhItemId camera = lastItem(KH_ITEM_CAMERA); camera != KH_NO_ITEM)
                selectItem(camera);
            keyCamera(file, *table);
        } else {
            messages().error("Could not add the camera of the SD file.", file.path());
        }
    }
    host::issueCommand("GoToFrame %d", remembered);
}

// What the steps for one object share. The file's read position is part of it: buildObject goes on
// from where the header ended.
struct ObjectImport {
    const SdImportSettings &settings;
    SdFile &file;
};

/// Builds the object at `filePath` from the geometry after its header; the
/// loaded item, or none. False when the file is damaged (the import stops).
bool buildObject(const ObjectImport &run, const std::string &filePath, const host::CommandText &load,
                 const std::string &safeName, KhItemId &object) {
    // A reference to the file's own header, not a copy, so it describes this object only until the
    // next header is read.
    const SdObjectHeader &header = run.file.objectHeader;
    const bool withTexture = run.settings.addTexture && !header.texture.empty();
    core::ReadResult<SdStoredObject> stored = readSdStoredObject(run.file, run.settings.invertNormals, withTexture);
    if (!stored) {
        reportDamage(stored.fault(), run.file.path());
        return false;
    }
    // One name goes both into the written object and into its texture setup; if they differed, the
    // texture would look for a map the object does not have.
    const std::string uvMap = sdTextureUvMapName(safeName);
    core::WriteStatus why = core::WriteStatus::Written;
    // A failed write concerns this object alone and says nothing against the SD file, so the
    // result is true and the import goes on to the next object.
    if (!writeSdStoredObject(filePath, *stored, uvMap, &why)) {
        messages().error("Could not write object to ", filePath + " (" + std::string(core::writeStatusText(why)) + ")");
        return true;
    }
    if (!loadObject(load))
        return true;
    object = lastItem(KH_ITEM_OBJECT);
    if (object != KH_NO_ITEM && withTexture)
        setUpSdTexture(object, header.texture.view(), uvMap);
    return true;
}

/// One object, the stream right after its header. False when the file is damaged.
bool importObject(const ObjectImport &run) {
    const SdImportSettings &settings = run.settings;
    const SdObjectHeader &header = run.file.objectHeader;
    const std::string sceneName = sdSceneObjectName(header.name.view());
    const std::string safeName = sdSafeObjectName(header.name.view());
    // The scene name is tried first. The safe name comes second because object files are named
    // after it, so an item loaded from one may carry that name.
    KhItemId object = objectNamed(sceneName);
    if (object == KH_NO_ITEM && safeName != sceneName)
        object = objectNamed(safeName);
    if (object != KH_NO_ITEM && settings.addTexture)
        setUpSdTexture(object, header.texture.view(), sdTextureUvMapName(itemName(object)));
    if (object == KH_NO_ITEM && settings.missingObjects != SkipMissing) {
        // There is no path when nothing usable is left of the stored name.
        const std::optional<std::string> path = sdObjectFilePath(settings.objectFolder.view(), header.name.view());
        if (!path) {
            messages().warning("An object of the SD file has no name; it was not imported.", run.file.path());
            return true;
        }
        const std::string resolved = host::resolveContentPath(*path);
        // Checked before anything is written: a file the host is never told to load helps no one.
        const std::optional<host::CommandText> load = loadCommandFor(resolved);
        if (!load)
            return true;
        // Only LoadOrCreateMissing looks for an existing file. In the other creating mode, or when
        // the file does not open, `object` stays empty and buildObject writes the file.
        if (settings.missingObjects == LoadOrCreateMissing && core::fileOpensForReading(resolved)) {
            if (!loadObject(*load)) {
                // The file is the artist's: building over it would lose it.
                messages().error("Could not load object from ", resolved);
                return true;
            }
            object = lastItem(KH_ITEM_OBJECT);
        }
        if (object == KH_NO_ITEM && !buildObject(run, resolved, *load, safeName, object))
            return false;
    }
    // Still empty when missing objects are skipped, or when building or loading gave no item. The
    // file itself is sound, so the next object gets its turn.
    if (object == KH_NO_ITEM)
        return true;
    // An index above 0 means the item already has this handler. It is removed first, so the item
    // ends up with one instance, which takes the new path, and not two.
    const int index = host::serverIndexOnItem(object, KH_CLASS_DISPLACEMENT_HANDLER, kAnimServer);
    selectItem(object);
    if (index > 0)
        host::issueCommand("RemoveServer %s %d", KH_CLASS_DISPLACEMENT_HANDLER, index);
    // The path must be waiting before ApplyServer, since the new instance picks it up while the
    // command runs.
    setPendingSdPath(settings.objectsPath.view());
    if (host::issueCommand("ApplyServer %s %s", KH_CLASS_DISPLACEMENT_HANDLER, kAnimServer) != KH_COMMAND_OK) {
        // A path no instance took must not reach the next one the artist applies.
        takePendingSdPath();
        messages().error("The SD animation could not be applied to the object", itemName(object));
        return true;
    }
    // Only noted here; the keys are made in importObjects, in one walk through the frames for all
    // noted objects.
    if (settings.createKeys)
        addPendingKeyItem(object);
    return true;
}

void importObjects(const SdImportSettings &settings, SdFile &file) {
    core::ReadResult<SdObjectTable> table = readSdObjectTable(file);
    if (!table) {
        // Nothing is imported from a file whose object table does not read.
        reportDamage(table.fault(), file.path());
        return;
    }
    const ObjectImport run{settings, file};
    // Object blocks start right after the file header, whose size depends on the version.
    std::uint64_t offset = sdHeaderSize(table->header.version);
    for (const SdObjectInfo &info : table->objects) {
        if (!file.seek(offset))
            break;
        if (core::ReadFault f = file.readObjectHeader(); !f.ok()) {
            reportDamage(f, file.path());
            break;
        }
        // Leaving the loop, not the function, lets the objects imported before the damage still
        // get their keys below.
        if (!importObject(run))
            break;
        // The next block is found from the table's sizes, because importObject may leave the
        // stream anywhere, such as before geometry it skipped. From offset 200, a header of 64 and
        // geometry of 1000 lead to 1264.
        offset += info.headerSize + info.geometrySize;
    }
    // A first frame of 5 and three frames send the host to 5, 6 and 7. The list is cleared
    // afterwards, so that later frame changes make no more keys.
    if (pendingKeyItemsExist()) {
        // Each keyed object's handler makes its keys as the frame changes.
        for (std::int64_t k = 0; k < table->framesInFile; ++k)
            host::issueCommand("GoToFrame %d", static_cast<int>(table->header.firstFrame + k));
        clearPendingKeyItems();
    }
}

}  // namespace

// An empty folder and the safe name "Hull" give "Hull.lwo". A name with nothing usable in it gives
// none, since the path would end in a bare ".lwo".
std::optional<std::string> sdObjectFilePath(std::string_view folder, std::string_view storedName) {
    const std::string name = sdSafeObjectName(storedName);
    if (name.empty())
        return std::nullopt;
    return (folder.empty() ? std::string() : core::joinDirectory(folder)) + name + ".lwo";
}

// Reads no further than the header and changes nothing in the scene. A file without a camera
// passes if it has objects, because importCamera can key from the first of them.
void checkSdCameraFile(const std::string &path) {
    std::unique_ptr<SdFile> file = SdFile::open(host::resolveContentPath(path), false);
    if (!file) {
        messages().error("Could not open camera SD file.");
        return;
    }
    if (core::ReadFault f = file->readHeader(); !f.ok()) {
        reportDamage(f, path);
        return;
    }
    if (!file->header.hasCamera && file->header.objectCount == 0)
        messages().warning("The file does not contain camera information.");
}

// None comes back after a message has already been shown, so the caller need not report the
// failure again.
std::optional<std::string> sdObjectsSummary(const std::string &path) {
    std::unique_ptr<SdFile> file = SdFile::open(host::resolveContentPath(path), false);
    if (!file) {
        messages().error("Could not open SD file.");
        return std::nullopt;
    }
    core::ReadResult<SdObjectTable> table = readSdObjectTable(*file);
    if (!table) {
        reportDamage(table.fault(), path);
        return std::nullopt;
    }
    const std::size_t count = table->names.size();
    if (count == 0) {
        messages().warning("The file does not contain any objects.");
        return std::nullopt;
    }
    // One object reads "1 object: A"; five read "5 objects: A, B, C...", as at most three names
    // are listed.
    std::string info = count == 1 ? std::string("1 object: ") : std::to_string(count) + " objects: ";
    for (std::size_t i = 0; i < count && i < 3; ++i)
        info += (i ? ", " : "") + table->names[i];
    if (count > 3)
        info += "...";
    return info;
}

// An empty path skips its part. A camera file that does not open ends the whole import before the
// objects, while one that opens but proves damaged is reported in importCamera and the objects
// still follow. Each file is released at the end of its own block, so both paths may name the same
// one.
void runSdImport(const SdImportSettings &settings) {
    if (settings.cameraPath.nonEmpty()) {
        const std::string path(settings.cameraPath.view());
        std::unique_ptr<SdFile> file = SdFile::open(host::resolveContentPath(path), false);
        if (!file) {
            messages().error("Could not read camera SD file: ", path);
            return;
        }
        importCamera(*file);
    }
    if (settings.objectsPath.nonEmpty()) {
        const std::string path(settings.objectsPath.view());
        std::unique_ptr<SdFile> file = SdFile::open(host::resolveContentPath(path), false);
        if (!file) {
            messages().error("Could not read object SD file: ", path);
            return;
        }
        importObjects(settings, *file);
    }
}

}  // namespace kestrano::sd
