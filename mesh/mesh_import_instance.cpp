/*
 * Shows the frame files of a mesh sequence as the geometry of a scene object and shifts the points
 * between frames for motion blur. A new frame goes from newTime or renderInit to showFrame, which
 * reads its file, leaves the values in a hand-over and has the host replace the object by command;
 * a frame without a readable file becomes a null. The same frame at a later time loads nothing and
 * only sets the offset that displace applies. lastFrame_ tells the two cases apart, and an
 * instance is found by its item through the mesh ring.
 */
#include "mesh/mesh_import_instance.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "core/file_bytes.h"
#include "core/message_sink.h"
#include "core/path_text.h"
#include "host/content_path.h"
#include "host/host_commands.h"
#include "host/host_messages.h"
#include "host/host_services.h"
#include "host/interface_info.h"
#include "host/item_ids.h"
#include "host/item_info.h"
#include "host/mesh_access.h"
#include "host/nodes.h"
#include "host/objects.h"
#include "host/ring.h"
#include "host/scene_info.h"
#include "host/selection_memory.h"
#include "host/surfaces.h"
#include "host/time_info.h"
#include "hostapi/object_import.h"
#include "hostapi/services.h"
#include "mesh/frame_hand_over.h"
#include "mesh/mesh_import_block.h"
#include "mesh/mesh_import_panel.h"
#include "mesh/mesh_replacement.h"
#include "mesh/mesh_ring.h"
#include "mesh/pending_mesh.h"
#include "mesh/surface_hand_over.h"
#include "mesh/surface_save.h"
#include "sequence/frame_file_type.h"
#include "sequence/frame_mapping.h"
#include "sequence/frame_range.h"
#include "sequence/sequence_path.h"
#include "sequence/sequence_type.h"

namespace kestrano::mesh {
namespace {

constexpr const char *kReplacementServer = MeshReplacementServer::kName;

// A FIFO or device named like a frame would block the host on its open: only
// a regular file that opens counts.
bool canOpen(const std::string &path) { return !path.empty() && core::fileOpensForReading(path); }

bool rendering() { return host::rendering(); }

std::string itemName(KhItemId item) { return host::itemName(item); }

// An exact byte copy of `from` as `to`; nothing when `from` is no regular file that reads.
void copyFile(const std::string &from, const std::string &to) {
    const core::ReadResult<std::vector<unsigned char>> bytes = core::readWholeFile(from);
    if (bytes.ok())
        core::writeWholeFile(to, *bytes);
}

}  // namespace

std::string meshFramePath(const sequence::SequenceDescriptor &d, std::int32_t sceneFrame) {
    const std::int32_t fileFrame = sequence::mapSceneFrame(d, sceneFrame);
    // A scene frame that maps below zero has no file; canOpen refuses the empty path, so showFrame
    // treats it like a missing one.
    if (fileFrame < 0)
        return {};
    return host::resolveContentPath(sequence::frameFileName(d, fileFrame));
}

void scanMeshSequenceRange(sequence::SequenceDescriptor &d) {
    const std::string file = host::resolveContentPath(d.File.view());
    const std::string_view stored = d.File.view();
    // A path that resolving leaves unchanged, or one that does not start with Dir, is scanned as
    // it stands. Otherwise the resolved Dir is the resolved path less its file part:
    // "seq/f_001.bin" has 13 characters and Dir "seq/" takes 4, so 9 come off the 16 of
    // "/c/seq/f_001.bin" and leave "/c/seq/".
    if (file == stored || !stored.starts_with(d.Dir.view())) {
        sequence::scanFrameRange(d);
        return;
    }
    // Dir is the start of File: both gain the same folder, so the frame
    // number stays where the scan looks for it.
    const std::string dir = file.substr(0, file.size() - (stored.size() - d.Dir.view().size()));
    // A cut path would name other files: the range stays as it was.
    if (file.size() > core::StringSetting::kMaxLength || dir.size() > core::StringSetting::kMaxLength)
        return;
    // The scan runs on a copy, so the descriptor keeps File and Dir as stored and takes back only
    // the two range ends.
    sequence::SequenceDescriptor onDisk = d;
    onDisk.File.assign(file);
    onDisk.Dir.assign(dir);
    sequence::scanFrameRange(onDisk);
    d.StartFrame = onDisk.StartFrame;
    d.EndFrame = onDisk.EndFrame;
}

MeshImportInstance::MeshImportInstance(KhItemId item) : item_(item) {
    sequence::SequenceDescriptor &d = settings_.sequence;
    d.Type = sequence::MeshBin;
    d.Padding = 1;
    d.StartFrame = 0;
    d.EndFrame = 60;
    if (int start = 0, end = 60; host::previewRange(start, end)) {
        d.StartFrame = start;
        d.EndFrame = end;
    }
    d.Core = 5;
    d.Offset = 0;
    d.LevelOfDetail = 100;
}

std::unique_ptr<MeshImportInstance> MeshImportInstance::create(KhItemId item) {
    std::unique_ptr<MeshImportInstance> self(new MeshImportInstance(item));
    // The pending values are taken before the instance joins the ring, so nobody can find it half
    // filled. The ring gets the raw pointer, which the destructor has to detach.
    self->takePendingValues();
    host::ringAttach(kMeshRingTopic, self.get(), ringListener);
    return self;
}

MeshImportInstance::~MeshImportInstance() {
    releaseMeshAccess();
    host::ringDetach(kMeshRingTopic, this);
}

// Follows the steps of a panel pick in the same order: the digit count comes from File, the split
// uses it to find Dir and Name, the range scan needs Dir, and SurfaceFile takes the Name. Without
// pending values the defaults stay.
void MeshImportInstance::takePendingValues() {
    if (const std::optional<std::string> file = takePendingMeshFile()) {
        sequence::SequenceDescriptor &d = settings_.sequence;
        d.File.assign(*file);
        // The tab that set the file has shown what its pick found: once is enough.
        core::RecordingMessageSink told;
        sequence::detectMeshSequenceType(host::resolveContentPath(d.File.view()), d, told);
        d.Padding = sequence::countFrameDigits(d.File.view());
        sequence::splitSequencePath(d);
        scanMeshSequenceRange(d);
        settings_.SurfaceFile.assign(d.Name.view());
    }
    if (const std::optional<std::string> folder = takePendingObjectFolder())
        settings_.ObjDir.assign(*folder);
}

void MeshImportInstance::ringListener(void *data, void *, int eventCode, void *eventData) {
    if (eventCode != kFindImporterEvent || data == nullptr || eventData == nullptr)
        return;
    auto *self = static_cast<MeshImportInstance *>(data);
    auto *message = static_cast<FindImporterMessage *>(eventData);
    if (message->item == self->item_)
        message->reply = self;
}

MeshImportInstance *findImporter(KhItemId item) {
    // The message lives on this stack frame, so the reply must be written before ringSend returns.
    // With no matching instance it keeps the value it was constructed with.
    FindImporterMessage message;
    message.item = item;
    host::ringSend(kMeshRingTopic, kFindImporterEvent, &message);
    return message.reply;
}

void MeshImportInstance::copyFrom(const MeshImportInstance &from) {
    const int n = core::copyNumberOfName(itemName(item_));
    sequence::copySequenceDescriptor(settings_.sequence, from.settings_.sequence);
    settings_.VelocityMode = from.settings_.VelocityMode;
    settings_.TextureMode = from.settings_.TextureMode;
    for (int i = 0; i < 3; ++i) {
        settings_.Velocity[i] = from.settings_.Velocity[i];
        settings_.Texture[i] = from.settings_.Texture[i];
    }
    settings_.ObjDir.assign(from.settings_.ObjDir.view());
    settings_.BlurLength = from.settings_.BlurLength;
    settings_.CustomSurface = from.settings_.CustomSurface;
    settings_.SurfacePath = from.settings_.SurfacePath;
    // The copy's own surface file is named after the source's sequence and the copy number in this
    // item's name: "fluid" and 2 give "fluid_2". A name too long for the buffer is cut.
    char surfaceFile[core::StringSetting::kCapacity];
    std::snprintf(surfaceFile, sizeof surfaceFile, "%s_%d", from.settings_.sequence.Name.c_str(), n);
    settings_.SurfaceFile.clear();
    settings_.SurfaceFile.assign(surfaceFile);
    // The paths can be worked out only now, because ownSurfaceFile reads the settings and ObjDir
    // and SurfaceFile have just been set.
    const std::string source = host::resolveContentPath(ownSurfaceFile(from.settings_));
    const std::string target = host::resolveContentPath(ownSurfaceFile(settings_));
    if (source != target)
        copyFile(source, target);
}

void MeshImportInstance::load(const KhLoadState &state) {
    loadMeshImportBlock(settings_, state);
    forgetDamage();
}
void MeshImportInstance::save(const KhSaveState &state) const { saveMeshImportBlock(settings_, state); }

void MeshImportInstance::changeId(const KhItemId *pairs) {
    // The list holds old and new ids in turn and ends at KH_NO_ITEM. The search stops at the first
    // match: with pairs A to B and B to A, going on would turn the new B back into A.
    for (const KhItemId *pair = pairs; pair[0] != KH_NO_ITEM; pair += 2)
        if (pair[0] == item_) {
            item_ = pair[1];
            return;
        }
}

int MeshImportInstance::renderInit() {
    if (!host::hasTimeInfo())
        return 0;
    const int frame = host::currentFrame();
    if (frame != lastFrame_)
        showFrame(frame);
    return 0;
}

// The first call for a frame shows it without blur; a further call for the same frame measures how
// far the time lies past the frame's start. At 25 frames per second frame 10 starts at 0.4, so
// time 0.41 gives a delta of 0.01, and a BlurLength of 10 makes the offset 0.1. A time before the
// start, or a rate of zero, gives no blur.
void MeshImportInstance::newTime(std::int32_t frame, double time) {
    blurDelta_ = 0.0;
    blurOffset_ = 0.0;
    // One access per blurred sub-frame would pile up over a long render.
    releaseMeshAccess();
    if (frame != lastFrame_) {
        showFrame(frame);
    } else {
        const double fps = host::framesPerSecond();
        if (fps > 0.0)
            blurDelta_ = time - static_cast<double>(frame) / fps;
        if (blurDelta_ > 0.0) {
            blurOffset_ = blurDelta_ * settings_.BlurLength;
            fetchSpeedMap();
        } else {
            blurDelta_ = 0.0;
        }
    }
    if (rendering())
        tellSurfacesOfTime(frame, time);
}

void MeshImportInstance::fetchSpeedMap() {
    meshAccess_ = host::MeshAccess::ofObject(item_, true);
    if (!meshAccess_)
        return;
    // A map named VX_Mesh_Speed goes before a plain Speed map. The one found is selected at once,
    // because displace reads point values from the access without naming a map.
    speedMap_ = meshAccess_.findVertexMap(KH_VMAP_MORPH, "VX_Mesh_Speed");
    if (speedMap_ == nullptr)
        speedMap_ = meshAccess_.findVertexMap(KH_VMAP_MORPH, "Speed");
    if (speedMap_ != nullptr)
        meshAccess_.selectVertexMap(speedMap_);
}

void MeshImportInstance::releaseMeshAccess() {
    // The map was found through the access, so its pointer is dropped along with it; displace then
    // leaves the points where they are.
    speedMap_ = nullptr;
    meshAccess_ = host::MeshAccess();
}

void MeshImportInstance::displace(KhDisplacementAccess &access) const {
    if (!(blurDelta_ > 0.0) || speedMap_ == nullptr || !meshAccess_)
        return;
    float speed[3] = {};
    // A point whose speed cannot be read keeps its position. Otherwise the scaled speed is added:
    // an offset of 0.1 and a speed of 2 along x move it by 0.2.
    if (!meshAccess_.pointValue(static_cast<KhPointId>(access.point), speed, 3))
        return;
    for (int k = 0; k < 3; ++k)
        access.source[k] += blurOffset_ * static_cast<double>(speed[k]);
}

void MeshImportInstance::tellSurfacesOfTime(std::int32_t frame, double time) const {
    const char *file = host::objectFileName(item_);
    if (file == nullptr)
        return;
    for (KhSurface *surface : host::surfacesOfObject(file))
        host::nodeEditorNewTime(host::surfaceNodeEditor(surface), frame, time);
}

void MeshImportInstance::showFrame(std::int32_t frame) {
    // With the frame locked the mesh stays, but the frame still counts as shown, so later times
    // within it can set a blur offset.
    if (settings_.sequence.LockCurrent) {
        lastFrame_ = frame;
        return;
    }
    const int replacement = host::serverIndexOnItem(item_, KH_CLASS_OBJECT_REPLACEMENT, kReplacementServer);
    const std::string path = meshFramePath(settings_.sequence, frame);
    const bool opened = canOpen(path);
    bool shown = false;
    // While rendering, an item that carries the replacement server is not loaded by command. It
    // goes on as not shown, like a frame whose file is missing or damaged.
    if (opened && host::hasInterfaceInfo() && (replacement == 0 || !rendering()))
        shown = applyReadFrame(path);
    // A gap in the sequence asks for the null once: if frames 5 to 9 are missing, the command goes
    // out at 5, and the next applied frame clears nullReplaced_.
    if (!shown && !nullReplaced_) {
        if (host::hasInterfaceInfo()) {
            const std::vector<KhItemId> selection = host::rememberSelection();
            commands_.issue("SelectItem %s", host::itemHex(item_).c_str());
            commands_.issue("ReplaceWithNull %s", itemName(item_).c_str());
            host::restoreSelection(selection);
        }
        nullReplaced_ = true;
    }
    lastFrame_ = frame;
}

// The frame is read before the host is asked to load it: a host keeps the
// object's last mesh when a load fails, which would show a stale mesh.
bool MeshImportInstance::applyReadFrame(const std::string &path) {
    core::ReadResult<sequence::FrameValue> read = readMeshFrameFile(path, settings_.sequence.Type);
    if (!read.ok()) {
        if (read.fault().status != core::ReadStatus::DidNotOpen)
            noteDamaged(path, read.fault());
        return false;
    }
    // The values must be waiting before applyFrame issues its command, since the load that may
    // take them happens inside it.
    frameHandOver().offer(path, std::move(*read));
    applyFrame(path);
    // A frame the host loaded itself (an object file) was not taken.
    frameHandOver().clear();
    return true;
}

void MeshImportInstance::applyFrame(const std::string &path) {
    if (!settings_.ObjDir.isSet())
        settings_.ObjDir.createEmpty();
    if (settings_.ObjDir.nonEmpty())
        settings_.ObjDir.assign(core::joinDirectory(settings_.ObjDir.view()));
    if (item_ == KH_NO_ITEM)
        item_ = host::findItemByName(KH_ITEM_OBJECT, settings_.sequence.Name.view());
    if (item_ != KH_NO_ITEM) {
        const std::vector<KhItemId> selection = host::rememberSelection();
        commands_.issue("SelectItem 0x%s", host::itemHex(item_).c_str());
        std::string surface;
        if (settings_.CustomSurface) {
            surface = std::string(settings_.SurfacePath.view());
        } else {
            surface = ownSurfaceFile(settings_);
            // The first apply leaves the own surface file as it is and only hands it over. Later
            // ones save the object's present surfaces into it before the replacement, so that the
            // next mesh can get them back. A custom surface file is not written here.
            if (firstApply_)
                firstApply_ = false;
            else
                saveObjectSurface(item_, host::resolveContentPath(surface), commands_);
        }
        SurfaceHandOver &handOver = surfaceHandOver();
        handOver.offer(item_, host::resolveContentPath(surface));
        commands_.issue("ReplaceWithObject %s", path.c_str());
        // A frame the host loaded itself (an object file), or one it could not
        // load, leaves the hand-over unused; the next mesh loaded for another
        // reason must not take it.
        handOver.consume();
        host::restoreSelection(selection);
    } else {
        commands_.issue("LoadObject %s", path.c_str());
        for (KhItemId object = host::firstItem(KH_ITEM_OBJECT); object != KH_NO_ITEM; object = host::nextItem(object))
            item_ = object;
    }
    nullReplaced_ = false;
}

const char *MeshImportInstance::describe() {
    description_ = "VX Mesh Importer";
    if (lastDamaged_)
        description_ += " Damaged frame: " + lastDamagedText();
    // The pointer leads into description_, which the next call rewrites, so it must not be kept
    // beyond that.
    return description_.c_str();
}

std::string MeshImportInstance::lastDamagedText() const {
    if (!lastDamaged_)
        return {};
    return core::damagedFrameText(lastDamaged_->path, lastDamaged_->fault);
}

void MeshImportInstance::noteDamaged(const std::string &path, const core::ReadFault &fault) {
    // No box: a scrub or a render must not stop for it.
    lastDamaged_ = DamagedMeshFrame{path, fault};
    // insert reports true only for a path not yet in the set, so scrubbing over the same damaged
    // file again updates the panel but logs nothing.
    if (damagedFilesLogged_.insert(path).second)
        host::logMessage(core::MessageKind::Warning, "VX Mesh Importer: frame file \"" + path + "\" is damaged (" +
                                                         fault.describe() + "); the frame shows no mesh.");
    if (panel_)
        panel_->showDamagedFrame();
}

void MeshImportInstance::forgetDamage() {
    lastDamaged_.reset();
    damagedFilesLogged_.clear();
    if (panel_)
        panel_->showDamagedFrame();
}

void MeshImportInstance::setPanel(std::unique_ptr<MeshImportPanel> panel) { panel_ = std::move(panel); }

}  // namespace kestrano::mesh
