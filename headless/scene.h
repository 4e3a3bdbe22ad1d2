// The host's scene: items, time, preview range and the content directory.
#ifndef KESTRANO_HEADLESS_SCENE_H
#define KESTRANO_HEADLESS_SCENE_H

#include <map>
#include <string>
#include <vector>

#include "hostapi/scene.h"

namespace kestrano::headless {

struct SceneItem {
    KhItemId id = KH_NO_ITEM;
    int type = KH_ITEM_OBJECT;
    std::string name;
    KhItemId parent = KH_NO_ITEM;
    /// Bones only: the object the bone belongs to.
    KhItemId owner = KH_NO_ITEM;
    bool selected = false;
    /// Server names applied to the item, per class, in order.
    std::map<std::string, std::vector<std::string>> servers;
};

/// Items keep their identifiers for the scene's life; identifiers carry the
/// item type in their top nibble (objects 0x1..., lights 0x2..., cameras
/// 0x3..., bones 0x4...), so they are unique across types and never 0.
class Scene {
public:
    Scene();
    Scene(const Scene &) = delete;
    Scene &operator=(const Scene &) = delete;

    KhItemId addObject(const std::string &name, KhItemId parent = KH_NO_ITEM);
    KhItemId addLight(const std::string &name, KhItemId parent = KH_NO_ITEM);
    KhItemId addCamera(const std::string &name, KhItemId parent = KH_NO_ITEM);
    /// A bone of object `owner`, under `parent` (another bone, or none).
    KhItemId addBone(const std::string &name, KhItemId owner, KhItemId parent = KH_NO_ITEM);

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

    void setPreviewRange(int start, int end) { previewStart_ = start; previewEnd_ = end; }
    int previewStart() const { return previewStart_; }
    int previewEnd() const { return previewEnd_; }
    /// Frames per second; must be positive.
    void setFramesPerSecond(double fps);
    double framesPerSecond() const { return fps_; }
    /// Sets the current frame, and the time to frame / fps.
    void goToFrame(int frame);
    int frame() const { return frame_; }
    double time() const { return time_; }
    void setContentDirectory(const std::string &dir) { content_ = dir; }
    const std::string &contentDirectory() const { return content_; }
    void setSceneName(const std::string &name) { sceneName_ = name; }
    const std::string &sceneName() const { return sceneName_; }
    void setRendering(bool rendering) { rendering_ = rendering; }
    bool rendering() const { return rendering_; }

    /// Every item with its identifier, type, parent, selection and servers; then time.
    std::string print() const;

    /// Service records; the host pointer of each is this scene.
    KhItemService *itemService() { return &itemService_; }
    KhInterfaceService *interfaceService() { return &interfaceService_; }
    KhSceneService *sceneService() { return &sceneService_; }
    KhTimeService *timeService() { return &timeService_; }
    KhDirectoryService *directoryService() { return &directoryService_; }

private:
    KhItemId add(int type, const std::string &name, KhItemId parent, KhItemId owner);
    KhItemId firstOf(int type, KhItemId parent) const;
    KhItemId nextOf(KhItemId id) const;

    std::vector<SceneItem> items_;
    std::map<int, KhItemId> nextId_;
    int previewStart_ = 0;
    int previewEnd_ = 60;
    double fps_ = 30.0;
    int frame_ = 0;
    double time_ = 0.0;
    std::string content_;
    std::string sceneName_ = "Untitled";
    bool rendering_ = false;

    KhItemService itemService_{};
    KhInterfaceService interfaceService_{};
    KhSceneService sceneService_{};
    KhTimeService timeService_{};
    KhDirectoryService directoryService_{};
};

/// "object", "light", "camera", "bone", or "unknown".
const char *itemTypeName(int type);

} // namespace kestrano::headless

#endif
