/*
 * Keeps the scene's items in one list, in the order they were added, and answers questions about
 * them both by methods and by C service records. Parents and owners are held as ids, so following
 * a relation means searching the list again. The C functions carry no context and reach the scene
 * through one pointer that the constructor sets. Time, selection and settings that callers read
 * straight from the records are copies, which show a change only after refreshRecords has run.
 * Edits to single items are told to an event callback when one is set.
 */
#include "headless/scene.h"
#include "headless/item_numbers.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <utility>

namespace kestrano::headless {

namespace {

// The type plus one fills the top four bits and leaves 28 for a running number: type value 0 gives
// 0x10000000, type value 2 gives 0x30000000. The added one keeps the top bits from being zero.
std::uint32_t idBase(int type) { return static_cast<std::uint32_t>(type + 1) << 28; }

// A new camera sees 4:3 with a vertical angle of 45 degrees.
std::array<double, 2> newCameraFov() {
    // atan(1) is 45 degrees in radians.
    const double vertical = std::atan(1.0);
    // The aspect ratio scales the tangent of the half angle, not the angle: tan(22.5) is about
    // 0.414, times 4/3 is 0.552, which gives about 57.8 degrees and not 60.
    return {2.0 * std::atan(std::tan(vertical / 2.0) * 4.0 / 3.0), vertical};
}

}  // namespace

const char *itemTypeName(int type) {
    switch (type) {
    case KH_ITEM_OBJECT: return "object";
    case KH_ITEM_LIGHT: return "light";
    case KH_ITEM_CAMERA: return "camera";
    case KH_ITEM_BONE: return "bone";
    }
    return "unknown";
}

namespace {

// The scene the host's item, interface, camera, bone and directory functions
// answer for: the one alive now.
Scene *currentScene = nullptr;

}  // namespace

// The C calls of Scene's service records, each a named function. They take
// no context: they answer for the current scene, and safely (no item, "",
// zeros, nothing written) when there is none or the item is unknown.
struct SceneCalls {
    static const SceneItem *found(KhItemId item) { return currentScene ? currentScene->find(item) : nullptr; }

    static KhItemId itemFirst(int itemType, KhItemId parent) {
        return currentScene ? currentScene->firstOf(itemType, parent) : KH_NO_ITEM;
    }

    static KhItemId itemNext(KhItemId item) { return currentScene ? currentScene->nextOf(item) : KH_NO_ITEM; }

    static KhItemId itemFirstChild(KhItemId parent) { return childAfter(parent, nullptr); }

    static KhItemId itemNextChild(KhItemId parent, KhItemId previous) {
        // The previous item must itself be a child of this parent; otherwise the walk ends instead
        // of going on from an unrelated place.
        const SceneItem *after = found(previous);
        return after && after->parent == parent ? childAfter(parent, after) : KH_NO_ITEM;
    }

    // The first child of `parent` in item order past `after` (from the start for none).
    static KhItemId childAfter(KhItemId parent, const SceneItem *after) {
        // Top-level items hold KH_NO_ITEM as their parent, so without this test asking for the
        // children of nothing would list them.
        if (!currentScene || parent == KH_NO_ITEM)
            return KH_NO_ITEM;
        // With no item to start after, the first match counts at once. Otherwise the match is
        // tested before the flag is set, so `after` is not returned as its own successor.
        bool past = after == nullptr;
        for (const SceneItem &item : currentScene->items()) {
            if (past && item.parent == parent)
                return item.id;
            if (&item == after)
                past = true;
        }
        return KH_NO_ITEM;
    }

    static const char *itemName(KhItemId item) {
        // The returned pointer leads into the item's own string, so a rename or removal may end
        // it.
        const SceneItem *it = found(item);
        return it ? it->name.c_str() : "";
    }

    static int itemType(KhItemId item) {
        const SceneItem *it = found(item);
        return it ? it->type : -1;
    }

    static KhItemId itemParent(KhItemId item) {
        const SceneItem *it = found(item);
        return it ? it->parent : KH_NO_ITEM;
    }

    static const AppliedServer *server(KhItemId item, const char *className, int index) {
        const SceneItem *it = found(item);
        // Index 1 is the first server. Zero and negative values are refused here, before the
        // subtraction turns them into a huge offset.
        if (!it || !className || index < 1)
            return nullptr;
        auto servers = it->servers.find(className);
        if (servers == it->servers.end() || index > static_cast<int>(servers->second.size()))
            return nullptr;
        return &servers->second[static_cast<size_t>(index - 1)];
    }

    static const char *itemServerName(KhItemId item, const char *className, int index) {
        const AppliedServer *applied = server(item, className, index);
        return applied ? applied->name.c_str() : nullptr;
    }

    // Bit 0: the server is disabled.
    static unsigned int itemServerFlags(KhItemId item, const char *className, int index) {
        const AppliedServer *applied = server(item, className, index);
        // An unknown server answers 0 just like an enabled one; itemServerName tells them apart by
        // returning null.
        return applied && !applied->enabled ? 1u : 0u;
    }

    static void itemParam(KhItemId item, int param, double, double value[3]) {
        if (!value)
            return;
        // Answers for the scene's present time. An unknown item, or no scene, writes three zeros.
        const std::array<double, 3> result = currentScene ? currentScene->param(item, param) : std::array<double, 3>{};
        for (int i = 0; i < 3; ++i)
            value[i] = result[static_cast<size_t>(i)];
    }

    static KhChannelGroup *itemChannelGroup(KhItemId item) {
        const SceneItem *it = found(item);
        return it ? currentScene->envelopes_.itemGroup(item, it->name) : nullptr;
    }

    static unsigned int itemSelected(KhItemId item) {
        const SceneItem *it = found(item);
        return it && it->selected ? 1u : 0u;
    }

    static unsigned int interfaceItemFlags(KhItemId item) {
        const SceneItem *it = found(item);
        return it && it->selected ? KH_ITEM_FLAG_SELECTED : 0u;
    }

    // Every item is shown.
    static int interfaceItemVisibility(KhItemId item) { return found(item) ? 1 : 0; }

    static void interfaceSetItemColorCustom(KhItemId item, double *color) {
        SceneItem *it = currentScene ? currentScene->find(item) : nullptr;
        if (!it || !color)
            return;
        // Only the three colour components are replaced; the fourth, which interfaceItemColorRgba
        // also hands out, keeps its value.
        for (std::size_t k = 0; k < 3; ++k)
            it->color[k] = static_cast<float>(color[k]);
    }

    static void interfaceItemColorRgba(KhItemId item, unsigned int, float rgba[4]) {
        if (!rgba)
            return;
        const SceneItem *it = found(item);
        for (std::size_t k = 0; k < 4; ++k)
            rgba[k] = it ? it->color[k] : 0.0f;
    }

    static float interfaceItemIconScale(KhItemId item) { return found(item) ? 1.0f : 0.0f; }

    static void cameraFovAngles(KhItemId camera, double, double *horizontal, double *vertical) {
        const SceneItem *it = found(camera);
        // Items that are not cameras answer zero angles, and either output may be null when the
        // caller wants just one.
        const bool isCamera = it && it->type == KH_ITEM_CAMERA;
        if (horizontal)
            *horizontal = isCamera ? it->fov[0] : 0.0;
        if (vertical)
            *vertical = isCamera ? it->fov[1] : 0.0;
    }

    static unsigned int boneFlags(KhItemId bone) {
        const SceneItem *it = found(bone);
        return it && it->type == KH_ITEM_BONE ? it->boneFlags : 0u;
    }

    // The first camera renders.
    static KhItemId renderCamera(double) { return itemFirst(KH_ITEM_CAMERA, KH_NO_ITEM); }

    static const char *directoryPath(const char *kind) {
        if (currentScene && kind && std::string_view(kind) == "Content")
            return currentScene->contentDirectory().c_str();
        return nullptr;
    }
};

Scene::Scene() {
    // Slots for what this host keeps no data of (targets, IK, tags, lens
    // settings, bone rest values) stay empty.
    itemService_.first = SceneCalls::itemFirst;
    itemService_.next = SceneCalls::itemNext;
    itemService_.firstChild = SceneCalls::itemFirstChild;
    itemService_.nextChild = SceneCalls::itemNextChild;
    itemService_.parent = SceneCalls::itemParent;
    itemService_.type = SceneCalls::itemType;
    itemService_.name = SceneCalls::itemName;
    itemService_.param = SceneCalls::itemParam;
    itemService_.channelGroup = SceneCalls::itemChannelGroup;
    itemService_.serverName = SceneCalls::itemServerName;
    itemService_.serverFlags = SceneCalls::itemServerFlags;
    itemService_.selected = SceneCalls::itemSelected;

    interfaceService_.itemFlags = SceneCalls::interfaceItemFlags;
    interfaceService_.itemVisibility = SceneCalls::interfaceItemVisibility;
    interfaceService_.setItemColorCustom = SceneCalls::interfaceSetItemColorCustom;
    interfaceService_.itemColorRgba = SceneCalls::interfaceItemColorRgba;
    interfaceService_.itemIconScale = SceneCalls::interfaceItemIconScale;

    cameraService_.fovAngles = SceneCalls::cameraFovAngles;
    boneService_.flags = SceneCalls::boneFlags;

    // What the scene record holds that this host keeps no setting for.
    sceneInfo_.renderCamera = SceneCalls::renderCamera;
    sceneInfo_.frameWidth = 640;
    sceneInfo_.frameHeight = 480;
    sceneInfo_.pixelAspect = 1.0;
    sceneInfo_.minSamplesPerPixel = sceneInfo_.maxSamplesPerPixel = 1;
    sceneInfo_.numThreads = 1;

    currentScene = this;
    // Fills the name pointers and the closed selection list, so the records can be read before
    // anything has changed.
    refreshRecords();
}

Scene::~Scene() {
    // A scene made later may own the pointer by now and must keep it.
    if (currentScene == this)
        currentScene = nullptr;
}

KhDirectoryFunc Scene::directoryFunction() { return SceneCalls::directoryPath; }

// Brings the records up to date with the members. Methods that change the time, the selection or a
// setting call it last, and before they tell an event, so that a handler reading a record sees the
// new state.
void Scene::refreshRecords() {
    // Taken anew on each call, because giving the name a new value may move its characters.
    sceneInfo_.name = sceneName_.c_str();
    sceneInfo_.filename = sceneName_.c_str();
    sceneInfo_.frameStart = previewStart_;
    sceneInfo_.frameEnd = previewEnd_;
    sceneInfo_.frameStep = 1;
    sceneInfo_.framesPerSecond = fps_;
    sceneInfo_.renderMode = rendering_ ? KH_RENDERING_SCENE : KH_RENDERING_NONE;

    timeInfo_.time = time_;
    timeInfo_.frame = frame_;

    selected_ = selection();
    // KH_NO_ITEM closes the list for readers that get no count, so an empty selection is one entry
    // and not a null pointer.
    selected_.push_back(KH_NO_ITEM);
    interfaceService_.currentTime = time_;
    interfaceService_.selectedItems = selected_.data();
    interfaceService_.previewStart = previewStart_;
    interfaceService_.previewEnd = previewEnd_;
    interfaceService_.previewStep = 1;
}

KhItemId Scene::add(int type, const std::string &name, KhItemId parent, KhItemId owner) {
    // Each type counts on its own from 1. Removal does not lower the count, so a deleted item's id
    // is not handed out again until clear restarts the numbers.
    std::uint32_t &next = nextId_[type];
    ++next;
    SceneItem item;
    item.id = itemWithNumber(idBase(type) | next);
    item.type = type;
    item.name = name;
    item.parent = parent;
    item.owner = owner;
    if (type == KH_ITEM_CAMERA)
        item.fov = newCameraFov();
    items_.push_back(std::move(item));
    KhItemId id = items_.back().id;
    // Told once the item is in the list, so a handler can already look it up.
    tell(KH_MASTER_EVENT_ITEM_ADDED, id);
    return id;
}

bool Scene::addWithId(KhItemId id, int type, const std::string &name, KhItemId parent, KhItemId owner) {
    // The id must carry the bits of its own type, have a running number other than zero and be
    // free. Anything else is refused before the scene is touched. Unlike add, this tells no event.
    const std::uint32_t number = itemNumber(id);
    if (type < KH_ITEM_OBJECT || type > KH_ITEM_BONE || (number & 0xF0000000u) != idBase(type) ||
        (number & 0x0FFFFFFFu) == 0 || find(id))
        return false;
    SceneItem item;
    item.id = id;
    item.type = type;
    item.name = name;
    item.parent = parent;
    item.owner = owner;
    if (type == KH_ITEM_CAMERA)
        item.fov = newCameraFov();
    items_.push_back(std::move(item));
    std::uint32_t &next = nextId_[type];
    // Raises the counter so that add cannot give the same id out later: after 0x10000005 for type
    // value 0, the next added item is 0x10000006. A number below the counter leaves it alone.
    next = std::max(next, number & 0x0FFFFFFFu);
    return true;
}

bool Scene::remove(KhItemId id) {
    if (!find(id))
        return false;
    // Told while the item can still be asked about.
    tell(KH_MASTER_EVENT_ITEM_REMOVED, id);
    envelopes_.removeItem(id);
    std::erase_if(items_, [id](const SceneItem &item) { return item.id == id; });
    // Children and owned bones outlive the removed item. Their links are cut, leaving no id that
    // names nothing.
    for (SceneItem &item : items_) {
        if (item.parent == id)
            item.parent = KH_NO_ITEM;
        if (item.owner == id)
            item.owner = KH_NO_ITEM;
    }
    // Takes the removed id out of the selection list that the interface record points to.
    refreshRecords();
    return true;
}

// Empties the scene without telling an event for each item. The frame rate, the preview range and
// the content directory stay as they are.
void Scene::clear() {
    items_.clear();
    nextId_.clear();
    envelopes_.clear();
    frame_ = 0;
    time_ = 0.0;
    refreshRecords();
}

bool Scene::rename(KhItemId id, const std::string &name) {
    SceneItem *item = find(id);
    if (!item)
        return false;
    item->name = name;
    tell(KH_MASTER_EVENT_ITEM_CHANGED, id);
    return true;
}

KhItemId Scene::addObject(const std::string &name, KhItemId parent) {
    return add(KH_ITEM_OBJECT, name, parent, KH_NO_ITEM);
}
KhItemId Scene::addLight(const std::string &name, KhItemId parent) {
    return add(KH_ITEM_LIGHT, name, parent, KH_NO_ITEM);
}
KhItemId Scene::addCamera(const std::string &name, KhItemId parent) {
    return add(KH_ITEM_CAMERA, name, parent, KH_NO_ITEM);
}
// Takes the owner before the parent, the reverse of add, so the two are swapped when passed on.
// The owner is what firstOf and nextOf go by for bones; the parent is what the bone moves with.
KhItemId Scene::addBone(const std::string &name, KhItemId owner, KhItemId parent) {
    return add(KH_ITEM_BONE, name, parent, owner);
}

const SceneItem *Scene::find(KhItemId id) const {
    // The pointer leads into the item list, so it should not be held across calls that add or
    // remove items.
    for (const SceneItem &item : items_)
        if (item.id == id)
            return &item;
    return nullptr;
}

// Reuses the const search. Casting const away is allowed because this overload runs only on a
// scene that is not const.
SceneItem *Scene::find(KhItemId id) { return const_cast<SceneItem *>(std::as_const(*this).find(id)); }

const SceneItem *Scene::findByName(const std::string &name) const {
    for (const SceneItem &item : items_)
        if (item.name == name)
            return &item;
    return nullptr;
}

bool Scene::select(KhItemId id) {
    // Checked before clearing, so an unknown id leaves the selection as it was. A successful call
    // tells two events: the clearing with KH_NO_ITEM, then the new item.
    if (!find(id))
        return false;
    clearSelection();
    return addToSelection(id);
}

bool Scene::addToSelection(KhItemId id) {
    SceneItem *item = find(id);
    if (!item)
        return false;
    item->selected = true;
    // The records come before the event, so a handler already finds the item in selectedItems.
    refreshRecords();
    tell(KH_MASTER_EVENT_SELECTION_CHANGED, id);
    return true;
}

void Scene::clearSelection() {
    for (SceneItem &item : items_)
        item.selected = false;
    refreshRecords();
    tell(KH_MASTER_EVENT_SELECTION_CHANGED, KH_NO_ITEM);
}

void Scene::tell(int code, KhItemId id) {
    if (events_)
        events_(code, id);
}

std::vector<KhItemId> Scene::selection() const {
    std::vector<KhItemId> ids;
    // Gives the items in list order, not in the order they were picked: choosing the third and
    // then the first yields the first, then the third.
    for (const SceneItem &item : items_)
        if (item.selected)
            ids.push_back(item.id);
    return ids;
}

bool Scene::applyServer(KhItemId id, const std::string &className, const std::string &serverName) {
    SceneItem *item = find(id);
    if (!item)
        return false;
    // The first server of a class creates its list. Later ones go to the end, so the indexes of
    // those already applied do not shift, and the same name may be applied twice.
    item->servers[className].push_back(AppliedServer{serverName});
    return true;
}

bool Scene::applyServer(KhItemId id, const std::string &className, AppliedServer server) {
    SceneItem *item = find(id);
    if (!item)
        return false;
    item->servers[className].push_back(std::move(server));
    return true;
}

AppliedServer *Scene::server(KhItemId id, const std::string &className, int index) {
    SceneItem *item = find(id);
    // Counts from 1 like the C call. The pointer can be used to change the server, but applying
    // another of the same class may move the list and end it.
    if (!item || index < 1)
        return nullptr;
    auto servers = item->servers.find(className);
    if (servers == item->servers.end() || index > static_cast<int>(servers->second.size()))
        return nullptr;
    return &servers->second[static_cast<size_t>(index - 1)];
}

bool Scene::setPosition(KhItemId id, const std::array<double, 3> &position) {
    SceneItem *item = find(id);
    if (!item)
        return false;
    // On an item with keys this lasts until the time next changes, when followKeys may write over
    // it. The same holds for rotation, scale and pivot.
    item->position = position;
    tell(KH_MASTER_EVENT_ITEM_CHANGED, id);
    return true;
}

bool Scene::setRotation(KhItemId id, const std::array<double, 3> &headingPitchBank) {
    SceneItem *item = find(id);
    if (!item)
        return false;
    // Kept in degrees; param turns them into radians on the way out.
    item->rotation = headingPitchBank;
    tell(KH_MASTER_EVENT_ITEM_CHANGED, id);
    return true;
}

bool Scene::setScale(KhItemId id, const std::array<double, 3> &scale) {
    SceneItem *item = find(id);
    if (!item)
        return false;
    item->scale = scale;
    tell(KH_MASTER_EVENT_ITEM_CHANGED, id);
    return true;
}

bool Scene::setPivot(KhItemId id, const std::array<double, 3> &pivot) {
    SceneItem *item = find(id);
    if (!item)
        return false;
    item->pivot = pivot;
    tell(KH_MASTER_EVENT_ITEM_CHANGED, id);
    return true;
}

MotionValues Scene::valuesOf(const SceneItem &item) {
    MotionValues values;
    values.position = item.position;
    values.rotation = item.rotation;
    values.scale = item.scale;
    values.pivot = item.pivot;
    return values;
}

std::array<double, 16> Scene::worldMatrix(KhItemId id) const {
    // Starts from the identity, which is also the answer for an unknown id.
    std::array<double, 16> world{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // A parent chain that loops is cut rather than followed forever.
    const SceneItem *item = find(id);
    for (int depth = 0; item && depth < 1000; ++depth) {
        // Climbs from the item to its top ancestor, with each ancestor's matrix passed as the
        // first factor: an item C under a parent P becomes P * (C * identity).
        world = multiplyMatrices(motionMatrix(valuesOf(*item)), world);
        const SceneItem *parent = find(item->parent);
        // An item that is its own parent ends the climb at once, without running through the depth
        // limit.
        item = parent == item ? nullptr : parent;
    }
    return world;
}

void Scene::followKeys() {
    for (SceneItem &item : items_) {
        // Items without keys keep the values that the setters gave them.
        if (!item.motion.hasKeys())
            continue;
        // Reads time_, so the time must be set before this runs.
        const MotionValues values = item.motion.at(time_, valuesOf(item));
        item.position = values.position;
        item.rotation = values.rotation;
        item.scale = values.scale;
        item.pivot = values.pivot;
    }
}

namespace {

using Axes = std::array<std::array<double, 3>, 3>;  // right, up, forward

constexpr double kDegree = 3.14159265358979323846 / 180.0;

// The columns of Ry(h) Rx(p) Rz(b): the item's right, up and forward axes.
Axes localAxes(const std::array<double, 3> &hpb) {
    double ch = std::cos(hpb[0] * kDegree), sh = std::sin(hpb[0] * kDegree);
    double cp = std::cos(hpb[1] * kDegree), sp = std::sin(hpb[1] * kDegree);
    double cb = std::cos(hpb[2] * kDegree), sb = std::sin(hpb[2] * kDegree);
    // All angles zero give the plain x, y and z axes. A heading of 90 degrees turns forward from
    // +z to +x, and right from +x to -z.
    return {{{ch * cb + sh * sp * sb, cp * sb, -sh * cb + ch * sp * sb},
             {-ch * sb + sh * sp * cb, cp * cb, sh * sb + ch * sp * cb},
             {sh * cp, -sp, ch * cp}}};
}

std::array<double, 3> rotate(const Axes &axes, const std::array<double, 3> &v) {
    std::array<double, 3> out{};
    // Each component of v is a distance along one axis: with a heading of 90, (0, 0, 2) is two
    // steps forward and gives (2, 0, 0).
    for (int i = 0; i < 3; ++i)
        out[static_cast<size_t>(i)] = axes[0][static_cast<size_t>(i)] * v[0] + axes[1][static_cast<size_t>(i)] * v[1] +
                                      axes[2][static_cast<size_t>(i)] * v[2];
    return out;
}

}  // namespace

void Scene::world(const SceneItem &item, int depth, std::array<double, 3> &position, Axes &axes) const {
    // Begins with the item's values relative to its parent, then the steps below carry them into
    // the world through the parent's own result. An item without a parent is finished here.
    position = item.position;
    axes = localAxes(item.rotation);
    // A parent chain that loops is cut rather than followed forever.
    const SceneItem *parent = depth < 1000 ? find(item.parent) : nullptr;
    if (!parent || parent == &item)
        return;
    std::array<double, 3> parentPosition;
    Axes parentAxes;
    world(*parent, depth + 1, parentPosition, parentAxes);
    // For a parent at (5, 0, 0) with heading 90 and an item at (0, 0, 2), the offset is (2, 0, 0)
    // and the world position (7, 0, 0). It is worked out in full before position is overwritten.
    std::array<double, 3> offset = rotate(parentAxes, position);
    for (size_t i = 0; i < 3; ++i)
        position[i] = parentPosition[i] + offset[i];
    // The item's axes are turned by the parent as well, since the children's results are built on
    // them.
    for (auto &axis : axes)
        axis = rotate(parentAxes, axis);
}

std::array<double, 3> Scene::param(KhItemId id, int param) const {
    const SceneItem *item = find(id);
    if (!item)
        return {};
    std::array<double, 3> position;
    Axes axes;
    // Position, rotation, scale and pivot are relative to the parent; the world position and the
    // three axes follow the whole parent chain. Any other parameter gives zeros.
    switch (param) {
    case KH_ITEM_PARAM_POSITION: return item->position;
    case KH_ITEM_PARAM_ROTATION:
        return {item->rotation[0] * kDegree, item->rotation[1] * kDegree, item->rotation[2] * kDegree};
    case KH_ITEM_PARAM_SCALE: return item->scale;
    case KH_ITEM_PARAM_PIVOT: return item->pivot;
    case KH_ITEM_PARAM_WORLD_POSITION:
    case KH_ITEM_PARAM_RIGHT:
    case KH_ITEM_PARAM_UP:
    case KH_ITEM_PARAM_FORWARD:
        world(*item, 0, position, axes);
        if (param == KH_ITEM_PARAM_WORLD_POSITION)
            return position;
        // Relies on the constants for right, up and forward following one another in that order,
        // as the axes do in the array.
        return axes[static_cast<size_t>(param - KH_ITEM_PARAM_RIGHT)];
    }
    return {};
}

void Scene::setFramesPerSecond(double fps) {
    // Written as a negation so that NaN, which fails every comparison, is refused too.
    if (!(fps > 0.0))
        throw std::invalid_argument("frames per second must be positive");
    fps_ = fps;
    // The frame stays and the time moves: frame 30 is at 1 second with 30 frames per second and at
    // 1.25 with 24.
    time_ = frame_ / fps_;
    refreshRecords();
}

void Scene::goToFrame(int frame) {
    frame_ = frame;
    // The time comes first, as followKeys evaluates the keys at it; the records are copied last.
    time_ = frame / fps_;
    followKeys();
    refreshRecords();
}

void Scene::goToTime(double seconds) {
    if (!std::isfinite(seconds))
        throw std::invalid_argument("the time must be a finite number of seconds");
    // The small addend makes up for rounding: at 100 frames per second, 0.29 * 100 comes out just
    // below 29, and floor alone would give frame 28.
    double frame = std::floor(seconds * fps_ + 1e-9);
    // Tested before the cast, because converting a double outside the range of int is undefined.
    if (!(frame >= -2147483648.0 && frame <= 2147483647.0))
        throw std::invalid_argument("the time lies outside the frames this host counts");
    frame_ = static_cast<int>(frame);
    // Kept as given, not snapped to the frame: 0.41 seconds at 25 frames per second is frame 10
    // while the time stays 0.41.
    time_ = seconds;
    followKeys();
    refreshRecords();
}

KhItemId Scene::firstOf(int type, KhItemId parent) const {
    for (const SceneItem &item : items_)
        if (item.type == type && (type != KH_ITEM_BONE || item.owner == parent))
            return item.id;
    return KH_NO_ITEM;
}

KhItemId Scene::nextOf(KhItemId id) const {
    const SceneItem *current = find(id);
    if (!current)
        return KH_NO_ITEM;
    bool past = false;
    for (const SceneItem &item : items_) {
        // Goes on in the same series as firstOf: same type and, for bones, the same owner. The
        // test stands before the flag is set, so the current item is passed over.
        if (past && item.type == current->type && (item.type != KH_ITEM_BONE || item.owner == current->owner))
            return item.id;
        if (&item == current)
            past = true;
    }
    return KH_NO_ITEM;
}

std::string Scene::print() const {
    std::string out;
    char line[256];
    for (const SceneItem &item : items_) {
        std::snprintf(line, sizeof line, "%s 0x%x ", itemTypeName(item.type), itemNumber(item.id));
        // The name is joined as a string and does not go through the fixed buffer, so a long one
        // is not cut.
        out += line + item.name;
        if (item.parent != KH_NO_ITEM) {
            std::snprintf(line, sizeof line, " parent 0x%x", itemNumber(item.parent));
            out += line;
        }
        if (item.partigon)
            out += " (partigon)";
        if (item.selected)
            out += " (selected)";
        // Values at zero are left out, which keeps an unmoved item's line short.
        if (item.position != std::array<double, 3>{}) {
            std::snprintf(line, sizeof line, " position %g %g %g", item.position[0], item.position[1],
                          item.position[2]);
            out += line;
        }
        if (item.rotation != std::array<double, 3>{}) {
            std::snprintf(line, sizeof line, " rotation %g %g %g", item.rotation[0], item.rotation[1],
                          item.rotation[2]);
            out += line;
        }
        for (const auto &[className, servers] : item.servers)
            for (const AppliedServer &server : servers)
                out += " [" + className + " " + server.name + "]";
        out += "\n";
    }
    // These settings close the text even when there are no items.
    std::snprintf(line, sizeof line, "preview %d %d\nfps %g\nframe %d time %g\n", previewStart_, previewEnd_, fps_,
                  frame_, time_);
    out += line;
    out += "content " + content_ + "\n";
    return out;
}

}  // namespace kestrano::headless
