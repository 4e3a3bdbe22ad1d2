// "Surface Functions 4": the surfaces of object files, each with its channel
// group, and the file name of each object item (which "LW Object Info 9"
// answers with).
#ifndef KESTRANO_HEADLESS_SURFACES_H
#define KESTRANO_HEADLESS_SURFACES_H

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "headless/envelopes.h"
#include "hostapi/nodes.h"
#include "hostapi/scene.h"
#include "hostapi/surfaces.h"

namespace kestrano::headless {

/// A surface's node editor told of a new time.
struct SurfaceTime {
    std::string objectFile;
    std::string surface;
    int frame = 0;
    double time = 0.0;
};

struct SurfaceModel {
    /// The object file the surface belongs to, as objects name it.
    std::string objectFile;
    std::string name;
    /// What "Surf_SetInt" set on the surface, by parameter name.
    std::map<std::string, int> integers;
    /// Its address is the identifier of the surface's node editor.
    char nodeEditor = 0;
};

/// Surfaces by object file, in the order added, and object file names by item.
/// Surface handles from the module are looked up before use: an unknown one
/// gives "" and no group. A surface's channel group is a root group named
/// after the surface in the host's channel groups; it is made again when the
/// channel groups were cleared (a scene load), so it always answers. The
/// surface and node editor services answer for the Surfaces made last of
/// those alive (made and destroyed in nested order), or safely for none; a
/// surface's textures are those of the Textures made last.
struct SurfacesCalls;

class Surfaces {
public:
    /// `envelopes` is borrowed and must outlive this.
    explicit Surfaces(Envelopes &envelopes);
    ~Surfaces();
    Surfaces(const Surfaces &) = delete;
    Surfaces &operator=(const Surfaces &) = delete;

    /// The group the service calls answer for, or nullptr.
    static Surfaces *current() { return current_; }

    KhSurfaceService *service() { return &service_; }
    /// "NodeEditorFuncs 3": every new time a surface's editor is told of is logged.
    KhNodeEditorService *nodeEditorService() { return &nodeEditor_; }
    const std::vector<SurfaceTime> &nodeTimes() const { return nodeTimes_; }
    void clearNodeTimes() { nodeTimes_.clear(); }

    /// The object item's file name ("" clears it).
    void setObjectFile(KhItemId object, const std::string &path);
    /// nullptr when the object has none.
    const std::string *objectFile(KhItemId object) const;
    /// Forgets the item's file name (its file's surfaces stay).
    void removeItem(KhItemId object);
    /// Forgets every object's file name (a new scene).
    void clearObjectFiles() { objectFiles_.clear(); }

    /// The surface of that file and name, added at the end of the file's
    /// surfaces when new. Throws HostError for an empty file or surface name.
    SurfaceModel &addSurface(const std::string &objectFile, const std::string &name);
    SurfaceModel *find(const std::string &objectFile, const std::string &name) const;
    /// The file's surfaces in order.
    std::vector<SurfaceModel *> surfacesOf(const std::string &objectFile) const;
    SurfaceModel *surface(KhSurface *handle) const;
    static KhSurface *handle(SurfaceModel &surface) { return reinterpret_cast<KhSurface *>(&surface); }
    /// The surface whose node editor this is, or nullptr.
    SurfaceModel *editorSurface(KhNodeEditor *editor) const;
    static KhNodeEditor *editor(SurfaceModel &surface) { return reinterpret_cast<KhNodeEditor *>(&surface.nodeEditor); }

    /// The surface's channel group (see the class comment).
    KhChannelGroup *channelGroup(SurfaceModel &surface);

    /// `object file ITEM PATH` per named object, then `surface FILE NAME` per surface.
    std::string print() const;

private:
    friend struct SurfacesCalls;
    Envelopes &envelopes_;
    std::vector<std::unique_ptr<SurfaceModel>> surfaces_;
    std::map<KhSurface *, KhChannelGroup *> groups_;
    std::map<KhItemId, std::string> objectFiles_;
    KhSurfaceService service_{};
    KhNodeEditorService nodeEditor_{};
    std::vector<SurfaceTime> nodeTimes_;
    /// What byObject handed out last, closed by nullptr.
    std::vector<KhSurface *> listed_;
    Surfaces *previous_ = nullptr;
    static inline Surfaces *current_ = nullptr;
};

}  // namespace kestrano::headless

#endif
