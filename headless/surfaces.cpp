#include "headless/surfaces.h"

#include <algorithm>
#include <cstdio>

#include "headless/host_error.h"
#include "headless/item_numbers.h"

namespace kestrano::headless {

namespace {

Surfaces &self(void *host) { return *static_cast<Surfaces *>(host); }

}  // namespace

// The C calls of Surfaces's service records, each a named function.
struct SurfacesCalls {
    static int surfacesOfObject(void *host, const char *objectFile, KhSurface **surfaces, int max) {
        if (!objectFile)
            return 0;
        std::vector<SurfaceModel *> found = self(host).surfacesOf(objectFile);
        int count = static_cast<int>(std::min<std::size_t>(found.size(), 1 << 30));
        if (surfaces)
            for (int i = 0; i < std::min(count, max); ++i)
                surfaces[i] = Surfaces::handle(*found[static_cast<std::size_t>(i)]);
        return count;
    }

    static const char *surfaceName(void *host, KhSurface *handle) {
        SurfaceModel *surface = self(host).surface(handle);
        return surface ? surface->name.c_str() : "";
    }

    static KhChannelGroup *surfaceChannelGroup(void *host, KhSurface *handle) {
        SurfaceModel *surface = self(host).surface(handle);
        return surface ? self(host).channelGroup(*surface) : nullptr;
    }

    static void nodeEditorNewTime(void *host, KhSurface *handle, int frame, double time) {
        SurfaceModel *surface = self(host).surface(handle);
        if (surface)
            self(host).nodeTimes_.push_back({surface->objectFile, surface->name, frame, time});
    }
};

Surfaces::Surfaces(Envelopes &envelopes) : envelopes_(envelopes) {
    service_.host = this;
    service_.surfacesOfObject = SurfacesCalls::surfacesOfObject;
    service_.name = SurfacesCalls::surfaceName;
    service_.channelGroup = SurfacesCalls::surfaceChannelGroup;

    nodeEditor_.host = this;
    nodeEditor_.newTime = SurfacesCalls::nodeEditorNewTime;
}

void Surfaces::setObjectFile(KhItemId object, const std::string &path) {
    if (path.empty())
        objectFiles_.erase(object);
    else
        objectFiles_[object] = path;
}

const std::string *Surfaces::objectFile(KhItemId object) const {
    auto found = objectFiles_.find(object);
    return found == objectFiles_.end() ? nullptr : &found->second;
}

void Surfaces::removeItem(KhItemId object) { objectFiles_.erase(object); }

SurfaceModel &Surfaces::addSurface(const std::string &objectFile, const std::string &name) {
    if (objectFile.empty() || name.empty())
        throw HostError("a surface needs an object file name and a surface name.");
    if (SurfaceModel *existing = find(objectFile, name))
        return *existing;
    auto surface = std::make_unique<SurfaceModel>();
    surface->objectFile = objectFile;
    surface->name = name;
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
    KhChannelGroup *&group = groups_[handle(surface)];
    // A group freed and another made at its address must not pass for it.
    ChannelGroupModel *model = group ? envelopes_.group(group) : nullptr;
    if (!model || model->parent || model->item != KH_NO_ITEM || model->name != surface.name) {
        KhEnvelopeService *envelopes = envelopes_.service();
        group = envelopes->createGroup(envelopes->host, nullptr, surface.name.c_str());
    }
    return group;
}

std::string Surfaces::print() const {
    std::string out;
    for (const auto &[item, path] : objectFiles_) {
        char id[16];
        std::snprintf(id, sizeof id, "0x%x", static_cast<unsigned>(itemNumber(item)));
        out += std::string("object file ") + id + " " + path + "\n";
    }
    for (const auto &surface : surfaces_)
        out += "surface " + surface->objectFile + " " + surface->name + "\n";
    return out;
}

}  // namespace kestrano::headless
