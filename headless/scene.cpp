#include "headless/scene.h"

#include <cstdio>
#include <stdexcept>
#include <utility>

namespace kestrano::headless {

namespace {

Scene &sceneOf(void *host) { return *static_cast<Scene *>(host); }

KhItemId idBase(int type) { return static_cast<KhItemId>(type + 1) << 28; }

} // namespace

const char *itemTypeName(int type)
{
    switch (type) {
    case KH_ITEM_OBJECT: return "object";
    case KH_ITEM_LIGHT: return "light";
    case KH_ITEM_CAMERA: return "camera";
    case KH_ITEM_BONE: return "bone";
    }
    return "unknown";
}

Scene::Scene()
{
    itemService_.host = this;
    itemService_.first = [](void *host, int itemType, KhItemId parent) { return sceneOf(host).firstOf(itemType, parent); };
    itemService_.next = [](void *host, KhItemId item) { return sceneOf(host).nextOf(item); };
    itemService_.name = [](void *host, KhItemId item) -> const char * {
        const SceneItem *found = sceneOf(host).find(item);
        return found ? found->name.c_str() : "";
    };
    itemService_.type = [](void *host, KhItemId item) {
        const SceneItem *found = sceneOf(host).find(item);
        return found ? found->type : -1;
    };
    itemService_.parent = [](void *host, KhItemId item) {
        const SceneItem *found = sceneOf(host).find(item);
        return found ? found->parent : KH_NO_ITEM;
    };
    itemService_.serverName = [](void *host, KhItemId item, const char *className, int index) -> const char * {
        const SceneItem *found = sceneOf(host).find(item);
        if (!found || !className || index < 1)
            return nullptr;
        auto servers = found->servers.find(className);
        if (servers == found->servers.end() || index > static_cast<int>(servers->second.size()))
            return nullptr;
        return servers->second[static_cast<size_t>(index - 1)].c_str();
    };

    interfaceService_.host = this;
    interfaceService_.previewRange = [](void *host, int *start, int *end) {
        if (start)
            *start = sceneOf(host).previewStart();
        if (end)
            *end = sceneOf(host).previewEnd();
    };
    interfaceService_.itemFlags = [](void *host, KhItemId item) -> unsigned int {
        const SceneItem *found = sceneOf(host).find(item);
        return found && found->selected ? KH_ITEM_FLAG_SELECTED : 0u;
    };

    sceneService_.host = this;
    sceneService_.sceneName = [](void *host) { return sceneOf(host).sceneName().c_str(); };
    sceneService_.framesPerSecond = [](void *host) { return sceneOf(host).framesPerSecond(); };
    sceneService_.rendering = [](void *host) { return sceneOf(host).rendering() ? 1 : 0; };

    timeService_.host = this;
    timeService_.time = [](void *host) { return sceneOf(host).time(); };
    timeService_.frame = [](void *host) { return sceneOf(host).frame(); };

    directoryService_.host = this;
    directoryService_.directory = [](void *host, const char *kind) -> const char * {
        if (kind && std::string_view(kind) == "Content")
            return sceneOf(host).contentDirectory().c_str();
        return nullptr;
    };
}

KhItemId Scene::add(int type, const std::string &name, KhItemId parent, KhItemId owner)
{
    KhItemId &next = nextId_[type];
    ++next;
    SceneItem item;
    item.id = idBase(type) | next;
    item.type = type;
    item.name = name;
    item.parent = parent;
    item.owner = owner;
    items_.push_back(std::move(item));
    return items_.back().id;
}

KhItemId Scene::addObject(const std::string &name, KhItemId parent) { return add(KH_ITEM_OBJECT, name, parent, KH_NO_ITEM); }
KhItemId Scene::addLight(const std::string &name, KhItemId parent) { return add(KH_ITEM_LIGHT, name, parent, KH_NO_ITEM); }
KhItemId Scene::addCamera(const std::string &name, KhItemId parent) { return add(KH_ITEM_CAMERA, name, parent, KH_NO_ITEM); }
KhItemId Scene::addBone(const std::string &name, KhItemId owner, KhItemId parent) { return add(KH_ITEM_BONE, name, parent, owner); }

const SceneItem *Scene::find(KhItemId id) const
{
    for (const SceneItem &item : items_)
        if (item.id == id)
            return &item;
    return nullptr;
}

SceneItem *Scene::find(KhItemId id) { return const_cast<SceneItem *>(std::as_const(*this).find(id)); }

const SceneItem *Scene::findByName(const std::string &name) const
{
    for (const SceneItem &item : items_)
        if (item.name == name)
            return &item;
    return nullptr;
}

bool Scene::select(KhItemId id)
{
    if (!find(id))
        return false;
    clearSelection();
    return addToSelection(id);
}

bool Scene::addToSelection(KhItemId id)
{
    SceneItem *item = find(id);
    if (!item)
        return false;
    item->selected = true;
    return true;
}

void Scene::clearSelection()
{
    for (SceneItem &item : items_)
        item.selected = false;
}

std::vector<KhItemId> Scene::selection() const
{
    std::vector<KhItemId> ids;
    for (const SceneItem &item : items_)
        if (item.selected)
            ids.push_back(item.id);
    return ids;
}

bool Scene::applyServer(KhItemId id, const std::string &className, const std::string &serverName)
{
    SceneItem *item = find(id);
    if (!item)
        return false;
    item->servers[className].push_back(serverName);
    return true;
}

void Scene::setFramesPerSecond(double fps)
{
    if (!(fps > 0.0))
        throw std::invalid_argument("frames per second must be positive");
    fps_ = fps;
    time_ = frame_ / fps_;
}

void Scene::goToFrame(int frame)
{
    frame_ = frame;
    time_ = frame / fps_;
}

KhItemId Scene::firstOf(int type, KhItemId parent) const
{
    for (const SceneItem &item : items_)
        if (item.type == type && (type != KH_ITEM_BONE || item.owner == parent))
            return item.id;
    return KH_NO_ITEM;
}

KhItemId Scene::nextOf(KhItemId id) const
{
    const SceneItem *current = find(id);
    if (!current)
        return KH_NO_ITEM;
    bool past = false;
    for (const SceneItem &item : items_) {
        if (past && item.type == current->type && (item.type != KH_ITEM_BONE || item.owner == current->owner))
            return item.id;
        if (&item == current)
            past = true;
    }
    return KH_NO_ITEM;
}

std::string Scene::print() const
{
    std::string out;
    char line[256];
    for (const SceneItem &item : items_) {
        std::snprintf(line, sizeof line, "%s 0x%x ", itemTypeName(item.type), item.id);
        out += line + item.name;
        if (item.parent != KH_NO_ITEM) {
            std::snprintf(line, sizeof line, " parent 0x%x", item.parent);
            out += line;
        }
        if (item.selected)
            out += " (selected)";
        for (const auto &[className, names] : item.servers)
            for (const std::string &name : names)
                out += " [" + className + " " + name + "]";
        out += "\n";
    }
    std::snprintf(line, sizeof line, "preview %d %d\nfps %g\nframe %d time %g\n", previewStart_, previewEnd_, fps_, frame_, time_);
    out += line;
    out += "content " + content_ + "\n";
    return out;
}

} // namespace kestrano::headless
