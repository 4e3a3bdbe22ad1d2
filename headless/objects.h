// The geometry of the scene's objects, and how the host loads it: ".lwo"
// files with its own reader, every other file through the object loader
// servers of the loaded modules.
#ifndef KESTRANO_HEADLESS_OBJECTS_H
#define KESTRANO_HEADLESS_OBJECTS_H

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "headless/command_runner.h"
#include "headless/module_servers.h"
#include "headless/object_geometry.h"
#include "headless/scene.h"
#include "headless/surfaces.h"
#include "hostapi/objects.h"

namespace kestrano::headless {

/// An object item without geometry is a null. Everything passed to the
/// constructor is borrowed and outlives this.
class Objects {
public:
    Objects(Scene &scene, ModuleServers &servers, Surfaces &surfaces, CommandRunner &commands);
    ~Objects();
    Objects(const Objects &) = delete;
    Objects &operator=(const Objects &) = delete;

    /// "LoadObject", "ReplaceWithObject", "ReplaceWithNull" and "SaveObject":
    /// paths are the whole argument, without one pair of enclosing quotes.
    /// "Surf_SetSurf NAME OWNER" chooses a surface of an object file: OWNER
    /// names the file or an object item loaded from it, each argument a word
    /// or quoted; "Surf_SetInt PARAMETER VALUE" sets an integer of the chosen
    /// surface; "Surf_Save \"PATH\"" writes it as a surface file (with the
    /// surface's data and the images of an object loaded from that file).
    void defineCommands(CommandRunner &commands);

    /// The geometry of `path`: ".lwo" (any case) through the host's reader,
    /// anything else through the loaders, each offered the file in turn until
    /// one does not answer "not recognised". Throws HostError with the reason
    /// (the loader's failure text when it gave one).
    ObjectGeometry loadFile(const std::string &path);

    /// Gives the object the geometry; its file name becomes the geometry's,
    /// polygons without a surface are put on "Default", and the surfaces its
    /// polygons name are the file's surfaces.
    void setGeometry(KhItemId object, ObjectGeometry geometry);
    /// Makes the object a null: no geometry, no file name.
    void setNull(KhItemId object);
    /// nullptr for a null or an unknown item.
    const ObjectGeometry *geometry(KhItemId object) const;
    void removeItem(KhItemId object);
    void clear() {
        ++generation_;
        geometry_.clear();
        spare_ = {};
    }

    /// Mesh accesses handed out by "LW Object Info 9" and not destroyed yet,
    /// and all handed out.
    std::size_t openMeshAccesses() const { return accesses_.size(); }
    std::size_t meshAccessesMade() const { return accessesMade_; }
    /// The object's mesh as "LW Object Info 9" hands it out; nullptr for a
    /// null or an unknown item. Points and polygons are named by pointId()
    /// and polygonId() of their index; the caller destroys it.
    KhMeshInfo *meshInfo(KhItemId object, bool frozen);
    /// "LW Object Info 9": file names, counts and meshes of object items.
    KhObjectService *objectService() { return &objectInfo_; }
    /// "Scene Objects 7": the vertex maps over every object's geometry.
    KhSceneObjectsService *sceneObjectsService() { return &sceneObjects_; }
    struct MapName {
        std::string type, name;
        int dimension = 0;
    };
    /// The maps of a four-character type ("" for every type), one for each
    /// distinct type and name, in object order; and just their names.
    std::vector<MapName> vertexMaps(const std::string &type) const;
    std::vector<std::string> vertexMapNames(const std::string &type) const;
    /// Where a mesh access finds its points' final positions: every point
    /// of the object in the world, deformed, at the current time.
    void setFinalPositions(std::function<std::vector<std::array<double, 3>>(KhItemId)> source) {
        finalPositions_ = std::move(source);
    }

    /// The surface "Surf_SetSurf" chose: its object file and name.
    const std::pair<std::string, std::string> &currentSurface() const { return currentSurface_; }

    /// The loader activations made, in order: file name and result.
    const std::vector<std::pair<std::string, int>> &loaderCalls() const { return loaderCalls_; }

private:
    int loadCommand(std::string_view arguments);
    int replaceCommand(std::string_view arguments);
    int nullCommand(std::string_view arguments);
    int saveCommand(std::string_view arguments);
    int setSurfaceCommand(std::string_view arguments);
    int setSurfaceIntegerCommand(std::string_view arguments);
    int saveSurfaceCommand(std::string_view arguments);
    friend struct MeshAccessCalls;
    friend struct ObjectInfoCalls;
    friend struct SceneObjectsCalls;
    struct MeshAccess;
    void release(KhMeshInfo *info);
    KhItemId selectedObject();

    Scene &scene_;
    ModuleServers &servers_;
    Surfaces &surfaces_;
    CommandRunner &commands_;
    std::map<KhItemId, ObjectGeometry> geometry_;
    /// Counts every change of any object's geometry, so that what a mesh
    /// access found in one is known to be still there.
    std::uint64_t generation_ = 0;
    /// The last geometry an object gave up, kept for the room of its arrays:
    /// a mesh sequence replaces a large object frame after frame, and
    /// building each frame in fresh memory costs more than filling it.
    ObjectGeometry spare_;
    std::vector<std::pair<std::string, int>> loaderCalls_;
    std::map<KhMeshInfo *, std::unique_ptr<MeshAccess>> accesses_;
    std::size_t accessesMade_ = 0;
    std::pair<std::string, std::string> currentSurface_;
    KhObjectService objectInfo_{};
    KhSceneObjectsService sceneObjects_{};
    /// The maps the service listed last, and their type.
    std::vector<MapName> mapNames_;
    std::string mapNamesType_ = "-";
    std::function<std::vector<std::array<double, 3>>(KhItemId)> finalPositions_;
};

/// `{"name", "file", "points", "polygons", "surfaces", "vmaps"}` on one line;
/// `points` are the positions to print (after displacement); a null has its
/// points (those a script gave it) and no polygons or maps.
std::string geometryJson(const std::string &name, const ObjectGeometry *geometry,
                         const std::vector<std::array<double, 3>> &points);

}  // namespace kestrano::headless

#endif
