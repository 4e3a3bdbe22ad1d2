#pragma once
// One VX_MeshImport instance: an object that shows, frame by frame, the mesh
// of a sequence by having the host replace its geometry with the frame file,
// and moves its points along the speed map between frames for motion blur.

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "core/read_result.h"
#include "host/frame_commands.h"
#include "host/mesh_access.h"
#include "hostapi/handlers.h"
#include "hostapi/scene.h"
#include "hostapi/states.h"
#include "mesh/mesh_import_settings.h"

namespace kestrano::mesh {

class MeshImportPanel;

/// A frame file that exists but did not read.
struct DamagedMeshFrame {
    std::string path;
    core::ReadFault fault;
};

/// Owned by the host from create to destroy; on "mesh_ring" all that time.
class MeshImportInstance {
public:
    /// The instance for `item` with every default; takes the pending mesh
    /// file and object folder. Throws std::bad_alloc when memory runs out.
    static std::unique_ptr<MeshImportInstance> create(KhItemId item);
    ~MeshImportInstance();
    MeshImportInstance(const MeshImportInstance &) = delete;
    MeshImportInstance &operator=(const MeshImportInstance &) = delete;

    /// Takes `from`'s settings; this instance's own surface file becomes
    /// "NAME_N" (N the copy number of this item's name) and is made a copy
    /// of `from`'s.
    void copyFrom(const MeshImportInstance &from);
    void load(const KhLoadState &state);
    void save(const KhSaveState &state) const;
    void changeId(const KhItemId *pairs);

    /// Shows the host's current frame unless it is shown already.
    int renderInit();
    /// Gives back the mesh access the last blurred time fetched.
    void renderCleanup() { releaseMeshAccess(); }
    /// A new scene frame is shown; the same frame at a later time sets the blur offset.
    void newTime(std::int32_t frame, double time);
    /// Adds the blur offset times the point's speed to its position.
    void displace(KhDisplacementAccess &access) const;

    MeshImportSettings &settings() { return settings_; }
    const MeshImportSettings &settings() const { return settings_; }
    KhItemId item() const { return item_; }
    std::int32_t lastFrame() const { return lastFrame_; }
    /// Makes the next new time show its frame again.
    void forgetShownFrame() { lastFrame_ = -1; }
    double blurOffset() const { return blurOffset_; }
    bool nullReplaced() const { return nullReplaced_; }

    /// "VX Mesh Importer", followed by the last damaged frame when there is one.
    const char *describe();
    /// Remembers that the frame file `path` did not read, for the description
    /// line and the panel, and notes it once per file where the host keeps
    /// notes that need no closing.
    void noteDamaged(const std::string &path, const core::ReadFault &fault);
    /// The last frame file that exists but did not read since the sequence
    /// was last set; none when every frame read.
    const std::optional<DamagedMeshFrame> &lastDamagedFrame() const { return lastDamaged_; }
    /// "fluid0003.bin: cut short at byte 16 (vertex positions)"; "" when none.
    std::string lastDamagedText() const;
    /// Forgets what was damaged: another sequence is told anew.
    void forgetDamage();

    void setPanel(std::unique_ptr<MeshImportPanel> panel);
    MeshImportPanel *panel() const { return panel_.get(); }

    /// "mesh_ring": answers the find-importer message for its item.
    static void ringListener(void *data, void *portData, int eventCode, void *eventData);

private:
    explicit MeshImportInstance(KhItemId item);
    void takePendingValues();
    void showFrame(std::int32_t frame);
    bool applyReadFrame(const std::string &path);
    void applyFrame(const std::string &path);
    void fetchSpeedMap();
    void releaseMeshAccess();
    void tellSurfacesOfTime(std::int32_t frame, double time) const;

    KhItemId item_;
    std::int32_t lastFrame_ = -1;
    MeshImportSettings settings_;
    double blurDelta_ = 0.0;
    host::MeshAccess meshAccess_;
    KhVertexMap *speedMap_ = nullptr;
    double blurOffset_ = 0.0;
    bool firstApply_ = true;
    bool nullReplaced_ = false;
    host::FrameCommands commands_{"VX Mesh Importer"};
    std::unique_ptr<MeshImportPanel> panel_;
    std::optional<DamagedMeshFrame> lastDamaged_;
    std::set<std::string> damagedFilesLogged_;  // each damaged file is noted once
    std::string description_;
};

/// The file the sequence's frame for `sceneFrame` is read from, resolved
/// against the content folder; "" when the scene frame maps to no file frame.
std::string meshFramePath(const sequence::SequenceDescriptor &d, std::int32_t sceneFrame);

/// scanFrameRange on the files as they lie on disk (relative paths against the content folder).
void scanMeshSequenceRange(sequence::SequenceDescriptor &d);

}  // namespace kestrano::mesh
