/*
 * Keeps the surfaces of object files and answers a module's C calls about them. The service
 * functions carry no context pointer, so they start from the static current_, and a handle they
 * are given is compared with the addresses of known surfaces before anything is read through it. A
 * surface handle is the address of its SurfaceModel and an editor handle that of the model's
 * nodeEditor member; both stay put because each model has its own heap allocation. Channel groups
 * belong to the borrowed Envelopes, so a remembered group is checked again at each request.
 */
#include "headless/surfaces.h"

#include <algorithm>
#include <cstdio>

#include "headless/host_error.h"
#include "headless/item_numbers.h"
#include "headless/textures.h"

namespace kestrano::headless {

// The C calls of Surfaces's service records, each a named function.
struct SurfacesCalls {
    static SurfaceModel *find(KhSurface *handle) {
        Surfaces *surfaces = Surfaces::current();
        return surfaces ? surfaces->surface(handle) : nullptr;
    }

    // A surface of that object file and name, made when new; nullptr for an empty name.
    static KhSurface *create(const char *objectFile, const char *name) {
        Surfaces *surfaces = Surfaces::current();
        // Empty names are turned away here because addSurface throws HostError for them, and an
        // exception should not pass through a C call.
        if (!surfaces || !objectFile || !name || !*objectFile || !*name)
            return nullptr;
        return Surfaces::handle(surfaces->addSurface(objectFile, name));
    }

    static KhSurface *first() {
        Surfaces *surfaces = Surfaces::current();
        return surfaces && !surfaces->surfaces_.empty() ? Surfaces::handle(*surfaces->surfaces_.front()) : nullptr;
    }

    static KhSurface *next(KhSurface *handle) {
        Surfaces *surfaces = Surfaces::current();
        if (!surfaces)
            return nullptr;
        const auto &all = surfaces->surfaces_;
        // Writing i + 1 < size avoids the unsigned wrap that size - 1 would have on an empty list.
        // The last surface and an unknown handle both end in nullptr.
        for (std::size_t i = 0; i + 1 < all.size(); ++i)
            if (Surfaces::handle(*all[i]) == handle)
                return Surfaces::handle(*all[i + 1]);
        return nullptr;
    }

    // The list is the host's until its next call; nullptr when nothing matches.
    static KhSurface **listed(Surfaces &surfaces, const std::vector<SurfaceModel *> &found) {
        if (found.empty())
            return nullptr;
        // byName and byObject share this one buffer, so a list from either is overwritten by the
        // next call of either that finds something. An empty result has returned above and leaves
        // the buffer alone.
        surfaces.listed_.clear();
        for (SurfaceModel *surface : found)
            surfaces.listed_.push_back(Surfaces::handle(*surface));
        // The null entry is the only sign of the list's length the caller gets.
        surfaces.listed_.push_back(nullptr);
        return surfaces.listed_.data();
    }

    // A null objectFile matches any file, so a name used in two object files gives two handles, in
    // the order the surfaces were added.
    static KhSurface **byName(const char *name, const char *objectFile) {
        Surfaces *surfaces = Surfaces::current();
        if (!surfaces || !name)
            return nullptr;
        std::vector<SurfaceModel *> found;
        for (const auto &surface : surfaces->surfaces_)
            if (surface->name == name && (!objectFile || surface->objectFile == objectFile))
                found.push_back(surface.get());
        return listed(*surfaces, found);
    }

    static KhSurface **byObject(const char *objectFile) {
        Surfaces *surfaces = Surfaces::current();
        return surfaces && objectFile ? listed(*surfaces, surfaces->surfacesOf(objectFile)) : nullptr;
    }

    // The text belongs to the model and is not copied for the caller. An unknown handle gives ""
    // here, but nullptr from sceneObject.
    static const char *name(KhSurface *handle) {
        SurfaceModel *surface = find(handle);
        return surface ? surface->name.c_str() : "";
    }

    static const char *sceneObject(KhSurface *handle) {
        SurfaceModel *surface = find(handle);
        return surface ? surface->objectFile.c_str() : nullptr;
    }

    // 0 is returned for an unknown surface, a null or unset channel and a stored 0 alike, so the
    // caller cannot tell them apart.
    static int getInt(KhSurface *handle, const char *channel) {
        SurfaceModel *surface = find(handle);
        if (!surface || !channel)
            return 0;
        auto found = surface->integers.find(channel);
        return found == surface->integers.end() ? 0 : found->second;
    }

    // This can do more than look up: Textures::texture may make the texture when it is asked for
    // the first time.
    static KhTexture *getTexture(KhSurface *handle, const char *channel) {
        SurfaceModel *surface = find(handle);
        Textures *textures = Textures::current();
        TextureModel *texture = surface && channel && textures ? textures->texture(*surface, channel) : nullptr;
        return texture ? Textures::handle(*texture) : nullptr;
    }

    static KhChannelGroup *channelGroup(KhSurface *handle) {
        SurfaceModel *surface = find(handle);
        // current() cannot be null here, since find returns a surface only when there is one.
        return surface ? Surfaces::current()->channelGroup(*surface) : nullptr;
    }

    static KhNodeEditor *getNodeEditor(KhSurface *handle) {
        SurfaceModel *surface = find(handle);
        return surface ? Surfaces::editor(*surface) : nullptr;
    }

    // nullptr means success and a text is the error. The entry copies the surface's names, so the
    // log does not depend on the model.
    static const char *nodeEditorNewTime(KhNodeEditor *editor, int frame, double time) {
        Surfaces *surfaces = Surfaces::current();
        SurfaceModel *surface = surfaces ? surfaces->editorSurface(editor) : nullptr;
        if (!surface)
            return "No such node editor.";
        surfaces->nodeTimes_.push_back({surface->objectFile, surface->name, frame, time});
        return nullptr;
    }
};

// previous_ takes the old current_ in the initialiser list, before the body replaces it. Swapping
// the two would make the object its own predecessor.
Surfaces::Surfaces(Envelopes &envelopes) : envelopes_(envelopes), previous_(current_) {
    current_ = this;
    service_.create = SurfacesCalls::create;
    service_.first = SurfacesCalls::first;
    service_.next = SurfacesCalls::next;
    service_.byName = SurfacesCalls::byName;
    service_.byObject = SurfacesCalls::byObject;
    service_.name = SurfacesCalls::name;
    service_.sceneObject = SurfacesCalls::sceneObject;
    service_.getInt = SurfacesCalls::getInt;
    service_.getTexture = SurfacesCalls::getTexture;
    service_.channelGroup = SurfacesCalls::channelGroup;
    service_.getNodeEditor = SurfacesCalls::getNodeEditor;

    nodeEditor_.newTime = SurfacesCalls::nodeEditorNewTime;
}

Surfaces::~Surfaces() {
    // Only the instance now answering hands the role back, and it hands it to the one that was
    // current when it was made, hence the need for nested lifetimes.
    if (current_ == this)
        current_ = previous_;
}

// The editor pointer is only compared, never read through, so a stale or foreign one simply finds
// no surface.
SurfaceModel *Surfaces::editorSurface(KhNodeEditor *editor) const {
    for (const auto &surface : surfaces_)
        if (Surfaces::editor(*surface) == editor)
            return surface.get();
    return nullptr;
}

// An empty path removes the entry instead of storing "", so objectFile answers nullptr for it.
void Surfaces::setObjectFile(KhItemId object, const std::string &path) {
    if (path.empty())
        objectFiles_.erase(object);
    else
        objectFiles_[object] = path;
}

// The pointer leads into the map and holds only until this object's entry is erased; setting a new
// path changes the string it points to.
const std::string *Surfaces::objectFile(KhItemId object) const {
    auto found = objectFiles_.find(object);
    return found == objectFiles_.end() ? nullptr : &found->second;
}

void Surfaces::removeItem(KhItemId object) { objectFiles_.erase(object); }

SurfaceModel &Surfaces::addSurface(const std::string &objectFile, const std::string &name) {
    if (objectFile.empty() || name.empty())
        throw HostError("a surface needs an object file name and a surface name.");
    // Adding the same file and name twice gives the same model, with its integers and handle kept.
    if (SurfaceModel *existing = find(objectFile, name))
        return *existing;
    auto surface = std::make_unique<SurfaceModel>();
    surface->objectFile = objectFile;
    surface->name = name;
    // The vector moves only the owning pointers when it grows, so references and handles given out
    // earlier stay valid.
    surfaces_.push_back(std::move(surface));
    return *surfaces_.back();
}

SurfaceModel *Surfaces::find(const std::string &objectFile, const std::string &name) const {
    for (const auto &surface : surfaces_)
        if (surface->objectFile == objectFile && surface->name == name)
            return surface.get();
    return nullptr;
}

std::vector<SurfaceModel *> Surfaces::surfacesOf(const std::string &objectFile) const {
    std::vector<SurfaceModel *> out;
    for (const auto &surface : surfaces_)
        if (surface->objectFile == objectFile)
            out.push_back(surface.get());
    return out;
}

SurfaceModel *Surfaces::surface(KhSurface *handle) const {
    for (const auto &surface : surfaces_)
        if (Surfaces::handle(*surface) == handle)
            return surface.get();
    return nullptr;
}

KhChannelGroup *Surfaces::channelGroup(SurfaceModel &surface) {
    // The reference creates an empty entry on the first request, and assigning through it below
    // updates the map itself.
    KhChannelGroup *&group = groups_[handle(surface)];
    // A group freed and another made at its address must not pass for it.
    ChannelGroupModel *model = group ? envelopes_.group(group) : nullptr;
    // A remembered group is reused only while it still exists as a root group, tied to no item and
    // bearing the surface's name. After the groups are cleared the lookup fails and a new one is
    // made.
    if (!model || model->parent || model->item != KH_NO_ITEM || model->name != surface.name) {
        group = envelopes_.createGroup(nullptr, surface.name);
    }
    return group;
}

std::string Surfaces::print() const {
    std::string out;
    for (const auto &[item, path] : objectFiles_) {
        // "0x", at most eight hexadecimal digits and the terminator take 11 characters, so 16 are
        // enough.
        char id[16];
        std::snprintf(id, sizeof id, "0x%x", static_cast<unsigned>(itemNumber(item)));
        out += std::string("object file ") + id + " " + path + "\n";
    }
    for (const auto &surface : surfaces_)
        out += "surface " + surface->objectFile + " " + surface->name + "\n";
    return out;
}

}  // namespace kestrano::headless
