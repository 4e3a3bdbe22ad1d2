// The host's scene: items, time, preview range and the content directory.
#ifndef KESTRANO_HEADLESS_SCENE_H
#define KESTRANO_HEADLESS_SCENE_H

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "headless/envelopes.h"
#include "headless/item_motion.h"
#include "hostapi/handlers.h"
#include "hostapi/master.h"
#include "hostapi/scene.h"

namespace kestrano::headless {

/// A server applied to an item. Servers the host made an instance for carry
/// it with the callback record their activation filled; a name alone is a
/// server listed without an instance.
struct AppliedServer {
    std::string name;
    /// Unique over the host's life, so that a call in progress can tell
    /// whether the instance still exists.
    std::uint64_t serial = 0;
    KhInstance instance = nullptr;
    KhDisplacementHandler funcs{};
    /// The panel the last "EditServer" opened for the instance, or nullptr.
    KhPanel *panel = nullptr;
    /// "EnableServer" turns it off and on: a disabled handler hears of no
    /// time and moves no point.
    bool enabled = true;
};

struct SceneItem {
    KhItemId id = KH_NO_ITEM;
    int type = KH_ITEM_OBJECT;
    std::string name;
    KhItemId parent = KH_NO_ITEM;
    /// Bones only: the object the bone belongs to.
    KhItemId owner = KH_NO_ITEM;
    bool selected = false;
    /// An object shown as particles ("AddPartigon").
    bool partigon = false;
    /// Bones only: KH_BONE_ bits ("LW Bone Info 5"); a new bone is active.
    unsigned int boneFlags = KH_BONE_ACTIVE;
    /// Red, green, blue and alpha as the item is drawn.
    std::array<float, 4> color{0.8f, 0.8f, 0.8f, 1.0f};
    /// Cameras only: horizontal and vertical field of view in radians.
    std::array<double, 2> fov{0.0, 0.0};
    /// Relative to the parent; the same at every time.
    std::array<double, 3> position{};
    /// Heading, pitch and bank in degrees (see Scene::param).
    std::array<double, 3> rotation{};
    std::array<double, 3> scale{1.0, 1.0, 1.0};
    /// In the item's own coordinates.
    std::array<double, 3> pivot{};
    /// Keys that position, rotation, scale and pivot follow when the scene moves.
    ItemMotion motion;
    /// Objects: the points given to the object, in vertex order, in its own coordinates.
    std::vector<std::array<double, 3>> points;
    /// Servers applied to the item, per class, in order.
    std::map<std::string, std::vector<AppliedServer>> servers;
};

/// Items keep their identifiers for the scene's life; identifiers carry the
/// item type in their top nibble (objects 0x1..., lights 0x2..., cameras
/// 0x3..., bones 0x4...), so they are unique across types and never 0.
struct SceneCalls;

class Scene {
public:
    /// The scene made last that is still alive is the one the host's item,
    /// interface, camera, bone and directory functions answer for.
    Scene();
    ~Scene();
    Scene(const Scene &) = delete;
    Scene &operator=(const Scene &) = delete;

    KhItemId addObject(const std::string &name, KhItemId parent = KH_NO_ITEM);
    KhItemId addLight(const std::string &name, KhItemId parent = KH_NO_ITEM);
    KhItemId addCamera(const std::string &name, KhItemId parent = KH_NO_ITEM);
    /// A bone of object `owner`, under `parent` (another bone, or none).
    KhItemId addBone(const std::string &name, KhItemId owner, KhItemId parent = KH_NO_ITEM);
    /// An item with a given identifier (a loaded scene keeps its identifiers);
    /// false when the identifier is taken, 0, or of another type's range.
    bool addWithId(KhItemId id, int type, const std::string &name, KhItemId parent, KhItemId owner);
    /// Removes the item and its channel groups; children lose their parent.
    /// The caller destroys the item's instances first.
    bool remove(KhItemId id);
    /// Removes every item, group and envelope, and resets the time to frame 0.
    void clear();

    const std::vector<SceneItem> &items() const { return items_; }
    /// The item, or nullptr.
    const SceneItem *find(KhItemId id) const;
    SceneItem *find(KhItemId id);
    /// The first item named exactly `name` (any type), or nullptr.
    const SceneItem *findByName(const std::string &name) const;

    /// Makes `id` the only selected item; false for an unknown item.
    bool select(KhItemId id);
    bool addToSelection(KhItemId id);
    void clearSelection();
    std::vector<KhItemId> selection() const;

    /// Appends a server of `className` to the item's list; false for an unknown item.
    bool applyServer(KhItemId id, const std::string &className, const std::string &serverName);
    bool applyServer(KhItemId id, const std::string &className, AppliedServer server);
    /// The item's `index`-th server of the class (counted from 1), or nullptr.
    AppliedServer *server(KhItemId id, const std::string &className, int index);

    bool setPosition(KhItemId id, const std::array<double, 3> &position);
    bool setRotation(KhItemId id, const std::array<double, 3> &headingPitchBank);
    bool setScale(KhItemId id, const std::array<double, 3> &scale);
    bool setPivot(KhItemId id, const std::array<double, 3> &pivot);
    /// The item's position, rotation, scale and pivot as it shows them now.
    static MotionValues valuesOf(const SceneItem &item);
    /// The row-major transform from the item's own coordinates to the world's
    /// at the current time, its parents' transforms composed; identity for an unknown item.
    std::array<double, 16> worldMatrix(KhItemId id) const;
    /// A KH_ITEM_PARAM_ vector. Rotations compose as R = Ry(heading) Rx(pitch)
    /// Rz(bank) in a left-handed frame with y up and z forward: heading 90
    /// turns forward (+z) onto +x, pitch 90 turns forward onto -y, bank 90
    /// turns right (+x) onto +y. World values compose the parents' positions
    /// and rotations; values are those of the current time. ROTATION gives
    /// heading, pitch and bank in radians; an unknown item or parameter gives
    /// (0, 0, 0).
    std::array<double, 3> param(KhItemId id, int param) const;

    Envelopes &envelopes() { return envelopes_; }
    const Envelopes &envelopes() const { return envelopes_; }

    void setPreviewRange(int start, int end) {
        previewStart_ = start;
        previewEnd_ = end;
        refreshRecords();
    }
    int previewStart() const { return previewStart_; }
    int previewEnd() const { return previewEnd_; }
    /// Frames per second; must be positive.
    void setFramesPerSecond(double fps);
    double framesPerSecond() const { return fps_; }
    /// Sets the current frame, and the time to frame / fps. Items with
    /// motion keys take the values their keys give at the new time.
    void goToFrame(int frame);
    /// Sets the time, and the frame to floor(time x fps + 1e-9); keys as above.
    void goToTime(double seconds);
    int frame() const { return frame_; }
    double time() const { return time_; }
    void setContentDirectory(const std::string &dir) { content_ = dir; }
    const std::string &contentDirectory() const { return content_; }
    void setSceneName(const std::string &name) {
        sceneName_ = name;
        refreshRecords();
    }
    const std::string &sceneName() const { return sceneName_; }
    void setRendering(bool rendering) {
        rendering_ = rendering;
        refreshRecords();
    }
    bool rendering() const { return rendering_; }

    /// Told of every change of items and selection with its KH_MASTER_EVENT_
    /// code and item (none for a selection cleared); an empty function tells no one.
    void setEvents(std::function<void(int code, KhItemId item)> events) { events_ = std::move(events); }

    /// Every item with its identifier, type, parent, selection and servers; then time.
    std::string print() const;
    /// Rename the item; false for an unknown item.
    bool rename(KhItemId id, const std::string &name);

    /// Service records. The scene and time records and the interface
    /// record's data are kept current by every change of the scene made
    /// through its functions; whoever changes an item's selection directly
    /// calls refreshRecords().
    KhItemService *itemService() { return &itemService_; }
    KhInterfaceService *interfaceService() { return &interfaceService_; }
    KhSceneInfo *sceneInfo() { return &sceneInfo_; }
    KhTimeInfo *timeInfo() { return &timeInfo_; }
    KhCameraService *cameraService() { return &cameraService_; }
    KhBoneService *boneService() { return &boneService_; }
    /// "Directory Info": the host's directory function (the "Content" folder
    /// of the current scene; NULL for any other kind or with no scene).
    static KhDirectoryFunc directoryFunction();
    void refreshRecords();

private:
    friend struct SceneCalls;
    KhItemId add(int type, const std::string &name, KhItemId parent, KhItemId owner);
    KhItemId firstOf(int type, KhItemId parent) const;
    void world(const SceneItem &item, int depth, std::array<double, 3> &position,
               std::array<std::array<double, 3>, 3> &axes) const;
    KhItemId nextOf(KhItemId id) const;
    void tell(int code, KhItemId id);
    void followKeys();

    Envelopes envelopes_;
    std::vector<SceneItem> items_;
    std::map<int, std::uint32_t> nextId_;
    int previewStart_ = 0;
    int previewEnd_ = 60;
    double fps_ = 30.0;
    int frame_ = 0;
    double time_ = 0.0;
    std::string content_;
    std::string sceneName_ = "Untitled";
    bool rendering_ = false;
    std::function<void(int, KhItemId)> events_;

    KhItemService itemService_{};
    KhInterfaceService interfaceService_{};
    KhSceneInfo sceneInfo_{};
    KhTimeInfo timeInfo_{};
    KhCameraService cameraService_{};
    KhBoneService boneService_{};
    /// The selection as the interface record shows it, KH_NO_ITEM last.
    std::vector<KhItemId> selected_;
};

/// "object", "light", "camera", "bone", or "unknown".
const char *itemTypeName(int type);

}  // namespace kestrano::headless

#endif
