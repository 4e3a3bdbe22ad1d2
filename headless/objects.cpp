/*
 * Holds the geometry of object items in a map keyed by item id, fills it from files and answers C
 * function calls about it. The load and replace commands take loadFile's result to setGeometry,
 * which registers the surfaces and stores the geometry. Service calls carry no context, so they
 * reach the data through theObjects; a mesh access finds its own record through priv. Changes to
 * the geometry map raise generation_, and an access reading an object's own geometry compares that
 * counter before reusing a pointer. Callers get an access from meshInfo, read through its function
 * pointers and end it with destroy, which frees it.
 */
#include "headless/objects.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <utility>

#include "headless/frozen_geometry.h"
#include "headless/host_error.h"
#include "headless/json_schemas.h"
#include "headless/json_text.h"
#include "headless/object_file.h"
#include "headless/object_import_builder.h"
#include "headless/text_scan.h"
#include "headless/vertex_map_ids.h"
#include "hostapi/services.h"

namespace kestrano::headless {

namespace {

// Strips outer blanks, then one pair of enclosing quotes, so a path with spaces works with or
// without them: "my ship.lwo" in quotes and the bare words give the same path. Quotes further
// inside stay in the path.
std::string pathArgument(std::string_view arguments) {
    arguments = trim(arguments);
    // The size test keeps a lone quote character from counting as both the opening and the closing
    // one, which would make the length below wrap around.
    if (arguments.size() >= 2 && arguments.front() == '"' && arguments.back() == '"')
        arguments = arguments.substr(1, arguments.size() - 2);
    return std::string(arguments);
}

// Decides by the last four characters alone, ignoring case: "Ship.LWO" is compared as ".lwo". The
// length test comes first because substr would otherwise start from a wrapped position.
bool isObjectFile(const std::string &path) {
    if (path.size() < 4)
        return false;
    std::string ext = path.substr(path.size() - 4);
    // The lambda takes unsigned char because tolower is undefined for negative values, which plain
    // char can give for bytes of non-ASCII paths.
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext == ".lwo";
}

// The file's base name without folder and extension: how a loaded object is named.
std::string objectName(const std::string &path) {
    // Both separators count on every platform, so "C:\objs\ship.v2.lwo" and "objs/ship.v2.lwo"
    // both become "ship.v2"; only the last extension goes.
    const std::size_t slash = path.find_last_of("/\\");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.find_last_of('.');
    // A dot in first place is kept as part of the name, so a file called ".lwo" does not end up
    // nameless.
    if (dot != std::string::npos && dot > 0)
        name.erase(dot);
    // Only a path that ends in a separator, or an empty one, leaves nothing here.
    return name.empty() ? "Object" : name;
}

}  // namespace

namespace {

// The one set of objects the services answer for; null while there is none.
Objects *theObjects = nullptr;

}  // namespace

// One mesh access: the object's geometry as it is when read.
struct Objects::MeshAccess {
    // The record the caller holds lies inside the access, and its priv points back to the access,
    // so the two share one lifetime.
    KhMeshInfo info{};
    Objects *owner = nullptr;
    KhItemId object = KH_NO_ITEM;
    std::string selectedType, selectedName;
    // Final positions are computed for all points at once, once per scene time.
    std::vector<std::array<double, 3>> finalPositions;
    // The scene time finalPositions was computed for; it means nothing until finalKnown is true.
    double finalTime = 0.0;
    bool finalKnown = false;
    /// The frozen form, made when the access was fetched, of an object with
    /// subdivision polygons; every other access reads the object's own.
    std::unique_ptr<ObjectGeometry> frozen;
    /// The selected map as last found, the geometry it is in, and the
    /// geometry generation they were found in.
    const VertexMapModel *selectedMap = nullptr;
    const ObjectGeometry *selectedIn = nullptr;
    std::uint64_t selectedGeneration = 0;
    // Needed beside the generation: both counters start at 0, so before the first lookup they
    // would match and a null pointer would pass for a result. select() clears it to force a new
    // lookup.
    bool selectedFound = false;

    // The selected map now; found again only after a geometry changed.
    const VertexMapModel *selected() {
        // A geometry change can free the map selectedMap points to, so the counter is checked
        // before the pointer is given out. The lookup goes by type and name, so a selection
        // carries over to a replaced geometry that has a map of the same type and name.
        if (!selectedFound || selectedGeneration != owner->generation_) {
            selectedIn = geometry();
            selectedMap = selectedIn && !selectedType.empty() ? selectedIn->vmap(selectedType, selectedName) : nullptr;
            selectedGeneration = owner->generation_;
            selectedFound = true;
        }
        return selectedMap;
    }
    // Only records what to look for; selected() does the search on the next read. An empty type
    // stands for no selection.
    void select(std::string type, std::string name) {
        selectedType = std::move(type);
        selectedName = std::move(name);
        selectedFound = false;
    }

    // The object's geometry, looked up again only after some geometry changed:
    // the per-element calls would otherwise each search the objects.
    mutable const ObjectGeometry *current = nullptr;
    mutable std::uint64_t currentGeneration = 0;
    mutable bool currentKnown = false;
    const ObjectGeometry *geometry() const {
        // The frozen form belongs to this access alone, so later changes to the object neither
        // reach it nor make it invalid.
        if (frozen)
            return frozen.get();
        // Found at generation 7, the pointer is reused until a change makes the counter 8; the
        // next call then searches again and gets null if the object has become a null. A null
        // result is remembered the same way.
        if (!currentKnown || currentGeneration != owner->generation_) {
            current = owner->geometry(object);
            currentGeneration = owner->generation_;
            currentKnown = true;
        }
        return current;
    }
    // Vertex map identifiers are the process-wide ones, so that one kept
    // past this access (a texture layer's UV map) reads in the next.
    static const VertexMapKey *handle(KhVertexMap *map) { return vertexMapKey(map); }
};

// The C calls of a mesh access. Each takes the record it was handed with;
// identifiers it never gave read as nothing.
struct MeshAccessCalls {
    using Access = Objects::MeshAccess;
    // Relies on meshInfo() having stored the access itself in priv. The calls below turn a null
    // from here into zero, null or no action.
    static Access *self(KhMeshInfo *mesh) { return mesh ? static_cast<Access *>(mesh->priv) : nullptr; }
    static const ObjectGeometry *geometryOf(KhMeshInfo *mesh) {
        const Access *a = self(mesh);
        return a ? a->geometry() : nullptr;
    }
    // Turns an identifier into an index checked against the point count of this geometry; index
    // may be used only when the result is true. A null geometry is refused first, so callers can
    // pass geometryOf() straight in.
    static bool pointIndex(const ObjectGeometry *g, KhPointId point, std::size_t &index) {
        return g && indexOfId(point, g->points.size(), index);
    }
    static bool polygonIndex(const ObjectGeometry *g, KhPolygonId polygon, std::size_t &index) {
        return g && indexOfId(polygon, g->polygons.size(), index);
    }

    // Frees the access and the record with it, so the caller's pointer must not be used
    // afterwards, not even for a second destroy.
    static void destroy(KhMeshInfo *mesh) {
        if (Access *a = self(mesh))
            a->owner->release(mesh);
    }
    static int numPoints(KhMeshInfo *mesh) {
        const ObjectGeometry *g = geometryOf(mesh);
        return g ? static_cast<int>(g->points.size()) : 0;
    }
    static int numPolygons(KhMeshInfo *mesh) {
        const ObjectGeometry *g = geometryOf(mesh);
        return g ? static_cast<int>(g->polygons.size()) : 0;
    }
    // Hands the callback one point identifier at a time in index order. The first nonzero answer
    // ends the scan and is returned, so 0 means the scan ran through or had nothing to do.
    static std::size_t scanPoints(KhMeshInfo *mesh, KhPointScan *scan, void *data) {
        const ObjectGeometry *g = geometryOf(mesh);
        if (!g || !scan)
            return 0;
        // The geometry was fetched once before the loop, so the callback must not take it away
        // from the object while the scan runs.
        for (std::size_t i = 0; i < g->points.size(); ++i)
            if (const std::size_t stop = scan(data, pointId(i)))
                return stop;
        return 0;
    }
    // Works as scanPoints does, with polygon identifiers.
    static std::size_t scanPolygons(KhMeshInfo *mesh, KhPolygonScan *scan, void *data) {
        const ObjectGeometry *g = geometryOf(mesh);
        if (!g || !scan)
            return 0;
        for (std::size_t i = 0; i < g->polygons.size(); ++i)
            if (const std::size_t stop = scan(data, polygonId(i)))
                return stop;
        return 0;
    }
    // Reads the position stored in the geometry, before any displacement. An unknown point writes
    // zeros, so the caller's array is filled whenever there is one.
    static void basePosition(KhMeshInfo *mesh, KhPointId point, float position[3]) {
        if (!position)
            return;
        const ObjectGeometry *g = geometryOf(mesh);
        std::size_t i = 0;
        const bool inside = pointIndex(g, point, i);
        for (std::size_t k = 0; k < 3; ++k)
            position[k] = inside ? g->points[i][k] : 0.0f;
    }
    // Reads the position from the source given to setFinalPositions. The first call at a scene
    // time fetches the positions of the whole object, and later calls at that time only index into
    // them.
    static void otherPosition(KhMeshInfo *mesh, KhPointId point, float position[3]) {
        if (!position)
            return;
        Access *a = self(mesh);
        std::size_t i = 0;
        // The identifier is checked before the positions are brought up to date, so an unknown
        // point costs no computation.
        if (!a || !indexOfId(point, a->geometry() ? a->geometry()->points.size() : 0, i)) {
            position[0] = position[1] = position[2] = 0.0f;
            return;
        }
        const double now = a->owner->scene_.time();
        if (!a->finalKnown || a->finalTime != now) {
            // Without a source the list stays empty, and the range check at the end then gives
            // zeros for every point.
            a->finalPositions =
                a->owner->finalPositions_ ? a->owner->finalPositions_(a->object) : std::vector<std::array<double, 3>>();
            // The frozen form's own points sit where their cage corners went.
            if (a->frozen)
                if (const ObjectGeometry *plain = a->owner->geometry(a->object))
                    a->finalPositions = frozenPositions(*plain, std::move(a->finalPositions));
            // Stored after the computation, so that an exception from the source leaves the old
            // time in place and the next call tries again.
            a->finalTime = now;
            a->finalKnown = true;
        }
        // The list comes from outside the geometry and may be shorter than its points, so the
        // index is checked a second time against the list itself.
        const bool inside = i < a->finalPositions.size();
        for (std::size_t k = 0; k < 3; ++k)
            position[k] = inside ? static_cast<float>(a->finalPositions[i][k]) : 0.0f;
    }
    // Finds a map by type code and name, and also selects it, so pointValue can follow without a
    // selectMap. When there is no such map the earlier selection stays as it was.
    static KhVertexMap *lookUpMap(KhMeshInfo *mesh, unsigned int type, const char *name) {
        Access *a = self(mesh);
        const ObjectGeometry *g = a ? a->geometry() : nullptr;
        if (!g || !name)
            return nullptr;
        const std::string typeText = fourccText(type);
        if (!g->vmap(typeText, name))
            return nullptr;
        a->select(typeText, name);
        return vertexMapId(typeText, name);
    }
    // Selects a map by identifier and returns how many floats pointValue will write for a point.
    // An identifier that vertexMapKey does not know clears the selection and gives 0, as does a
    // map this geometry lacks.
    static int selectMap(KhMeshInfo *mesh, KhVertexMap *map) {
        Access *a = self(mesh);
        if (!a)
            return 0;
        const VertexMapKey *found = a->handle(map);
        a->select(found ? found->type : std::string(), found ? found->name : std::string());
        const VertexMapModel *m = a->selected();
        return m ? m->dimension : 0;
    }
    // Returns 1 and fills values when the selected map has an entry for the point, otherwise 0
    // with values untouched. Maps may cover only some of the points, so 0 is an ordinary answer.
    static int pointValue(KhMeshInfo *mesh, KhPointId point, float *values) {
        Access *a = self(mesh);
        const VertexMapModel *m = a ? a->selected() : nullptr;
        // Read after selected(), which sets selectedIn; the point must be checked against the
        // geometry the map was found in.
        const ObjectGeometry *g = m ? a->selectedIn : nullptr;
        std::size_t i = 0;
        if (!m || !g || !values || !indexOfId(point, g->points.size(), i))
            return 0;
        const float *found = m->values.find(static_cast<std::uint32_t>(i));
        if (!found)
            return 0;
        // Writes as many floats as the map's dimension, so the caller's array must have room for
        // the count selectMap returned.
        std::copy(found, found + m->dimension, values);
        return 1;
    }
    // The polygon is ignored: a point gives the same value in every polygon that uses it.
    static int pointPolygonValue(KhMeshInfo *mesh, KhPointId point, KhPolygonId, float *values) {
        return pointValue(mesh, point, values);
    }
    static unsigned int polygonType(KhMeshInfo *mesh, KhPolygonId polygon) {
        const ObjectGeometry *g = geometryOf(mesh);
        std::size_t i = 0;
        return polygonIndex(g, polygon, i) ? g->polygons.typeCode(i) : 0u;
    }
    static int polygonSize(KhMeshInfo *mesh, KhPolygonId polygon) {
        const ObjectGeometry *g = geometryOf(mesh);
        std::size_t i = 0;
        return polygonIndex(g, polygon, i) ? static_cast<int>(g->polygons.corners(i).size()) : 0;
    }
    // Corners count from 0 in the polygon's own order: a triangle answers 0 to 2 and gives null
    // for 3 or for a negative corner.
    static KhPointId polygonVertex(KhMeshInfo *mesh, KhPolygonId polygon, int corner) {
        const ObjectGeometry *g = geometryOf(mesh);
        std::size_t i = 0;
        if (!polygonIndex(g, polygon, i) || corner < 0)
            return nullptr;
        const CornerSpan corners = g->polygons.corners(i);
        return static_cast<std::size_t>(corner) < corners.size() ? pointId(corners[static_cast<std::size_t>(corner)])
                                                                 : nullptr;
    }
    static const char *polygonTag(KhMeshInfo *mesh, KhPolygonId polygon, unsigned int tagType) {
        const ObjectGeometry *g = geometryOf(mesh);
        std::size_t i = 0;
        // Surface names are the one kind of tag answered; other kinds give null, like an unknown
        // polygon.
        if (tagType != KH_POLYGON_TAG_SURFACE || !polygonIndex(g, polygon, i))
            return nullptr;
        const std::string &surface = g->polygons.surface(i);
        // An unnamed surface reads as null rather than as an empty text, so callers have one test
        // for "no surface".
        return surface.empty() ? nullptr : surface.c_str();
    }
    static unsigned int polygonFlags(KhMeshInfo *, KhPolygonId) { return 0; }
};

// "LW Object Info 9", for the objects of this host.
struct ObjectInfoCalls {
    // These functions are called without a context pointer, hence the test of theObjects in each:
    // once the Objects is gone they answer null or 0.
    static const char *fileName(KhItemId object) {
        const std::string *path = theObjects ? theObjects->surfaces_.objectFile(object) : nullptr;
        return path ? path->c_str() : nullptr;
    }
    static int numPoints(KhItemId object) {
        const ObjectGeometry *g = theObjects ? theObjects->geometry(object) : nullptr;
        return g ? static_cast<int>(g->points.size()) : 0;
    }
    static int numPolygons(KhItemId object) {
        const ObjectGeometry *g = theObjects ? theObjects->geometry(object) : nullptr;
        return g ? static_cast<int>(g->polygons.size()) : 0;
    }
    static KhMeshInfo *meshInfo(KhItemId object, int frozen) {
        return theObjects ? theObjects->meshInfo(object, frozen != 0) : nullptr;
    }
};

// "Scene Objects 7": the object files loaded and the vertex maps over every
// object of this host.
struct SceneObjectsCalls {
    // The distinct files the objects were loaded from, in object order.
    static std::vector<const std::string *> files() {
        // Holds pointers to the file names inside geometry_, so the list is good only until an
        // object's geometry changes. It is rebuilt for each call instead of being kept.
        std::vector<const std::string *> out;
        if (theObjects)
            for (const auto &entry : theObjects->geometry_) {
                const std::string &file = entry.second.file;
                // Geometry without a file name is left out, and a file shared by several objects
                // counts once: objects from a.lwo, b.lwo and a.lwo give two files.
                if (!file.empty() &&
                    std::none_of(out.begin(), out.end(), [&](const std::string *f) { return *f == file; }))
                    out.push_back(&file);
            }
        return out;
    }
    static int objectCount() { return static_cast<int>(files().size()); }
    // The index runs over the distinct files, not over object items, and goes with objectCount();
    // a change of geometry between the two calls can shift it.
    static const char *fileName(int object) {
        const std::vector<const std::string *> all = files();
        return object >= 0 && static_cast<std::size_t>(object) < all.size()
                   ? all[static_cast<std::size_t>(object)]->c_str()
                   : nullptr;
    }

    // The type's maps: listed afresh by a count, and by a name or dimension
    // only when they were listed for another type.
    static const std::vector<Objects::MapName> *listed(unsigned int type, bool afresh) {
        if (!theObjects)
            return nullptr;
        // Type 0 asks for maps of every type, which vertexMaps() takes as the empty text.
        const std::string text = type == 0 ? std::string() : fourccText(type);
        // The remembered type starts as "-", which differs from the empty text, so even a first
        // request for type 0 builds the list. Keeping the list between calls lets the indexes
        // after a count refer to what was counted.
        if (afresh || theObjects->mapNamesType_ != text) {
            theObjects->mapNamesType_ = text;
            theObjects->mapNames_ = theObjects->vertexMaps(text);
        }
        return &theObjects->mapNames_;
    }
    // The pointer goes into the kept list and holds until the next count or a request for another
    // type rebuilds it. An index outside the list gives null.
    static const Objects::MapName *at(unsigned int type, int index) {
        const std::vector<Objects::MapName> *maps = listed(type, false);
        if (!maps || index < 0 || static_cast<std::size_t>(index) >= maps->size())
            return nullptr;
        return &(*maps)[static_cast<std::size_t>(index)];
    }
    static int vertexMapCount(unsigned int type) {
        const std::vector<Objects::MapName> *maps = listed(type, true);
        return maps ? static_cast<int>(maps->size()) : 0;
    }
    // The text belongs to the kept list, so a caller who needs it past the next count must copy
    // it.
    static const char *vertexMapName(unsigned int type, int index) {
        const Objects::MapName *map = at(type, index);
        return map ? map->name.c_str() : nullptr;
    }
    static int vertexMapDimension(unsigned int type, int index) {
        const Objects::MapName *map = at(type, index);
        return map ? map->dimension : 0;
    }
    // Takes its index from the list of every type, so it matches a count made with type 0, not one
    // made for a single type.
    static unsigned int vertexMapType(int index) {
        const Objects::MapName *map = at(0, index);
        return map ? fourccCode(map->type) : 0u;
    }
};

std::vector<Objects::MapName> Objects::vertexMaps(const std::string &type) const {
    std::vector<MapName> maps;
    // Walks the objects in order of item id. When two objects have a map of the same type and
    // name, the first one is listed and its dimension stands for both.
    for (const auto &[item, geometry] : geometry_)
        for (const VertexMapModel &map : geometry.vmaps)
            if ((type.empty() || map.type == type) && std::none_of(maps.begin(), maps.end(), [&](const MapName &m) {
                    return m.type == map.type && m.name == map.name;
                }))
                maps.push_back({map.type, map.name, map.dimension});
    return maps;
}

std::vector<std::string> Objects::vertexMapNames(const std::string &type) const {
    std::vector<std::string> names;
    for (const MapName &map : vertexMaps(type))
        names.push_back(map.name);
    return names;
}

// Fills both service records and then makes this the set they answer for. The functions are
// static, so with two sets alive the records of both lead to the one constructed last.
Objects::Objects(Scene &scene, ModuleServers &servers, Surfaces &surfaces, CommandRunner &commands)
    : scene_(scene), servers_(servers), surfaces_(surfaces), commands_(commands) {
    objectInfo_.fileName = ObjectInfoCalls::fileName;
    objectInfo_.pointCount = ObjectInfoCalls::numPoints;
    objectInfo_.polygonCount = ObjectInfoCalls::numPolygons;
    objectInfo_.meshInfo = ObjectInfoCalls::meshInfo;

    sceneObjects_.objectCount = SceneObjectsCalls::objectCount;
    sceneObjects_.fileName = SceneObjectsCalls::fileName;
    sceneObjects_.vertexMapCount = SceneObjectsCalls::vertexMapCount;
    sceneObjects_.vertexMapName = SceneObjectsCalls::vertexMapName;
    sceneObjects_.vertexMapDimension = SceneObjectsCalls::vertexMapDimension;
    sceneObjects_.vertexMapType = SceneObjectsCalls::vertexMapType;
    sceneObjects_.maxPointsPerPolygon = 1023;
    theObjects = this;
}

Objects::~Objects() {
    // Another set may have taken over since; clearing the pointer regardless would cut off its
    // services.
    if (theObjects == this)
        theObjects = nullptr;
}

// Builds an access, fills its function table and keeps it in accesses_ until the caller destroys
// it or this set goes. Each call makes a separate access with its own selection and cached
// positions.
KhMeshInfo *Objects::meshInfo(KhItemId object, bool frozen) {
    const ObjectGeometry *g = geometry(object);
    if (!g)
        return nullptr;
    auto access = std::make_unique<MeshAccess>();
    access->owner = this;
    access->object = object;
    // Freezing copies the geometry, so it is done only on request and only when there are
    // subdivision polygons to convert; otherwise the access reads the object's live geometry.
    if (frozen && hasSubdivisionPolygons(*g))
        access->frozen = std::make_unique<ObjectGeometry>(frozenGeometry(*g));
    KhMeshInfo &info = access->info;
    info.priv = access.get();
    info.destroy = MeshAccessCalls::destroy;
    info.numPoints = MeshAccessCalls::numPoints;
    info.numPolygons = MeshAccessCalls::numPolygons;
    info.scanPoints = MeshAccessCalls::scanPoints;
    info.scanPolygons = MeshAccessCalls::scanPolygons;
    info.basePosition = MeshAccessCalls::basePosition;
    info.otherPosition = MeshAccessCalls::otherPosition;
    info.lookUpMap = MeshAccessCalls::lookUpMap;
    info.selectMap = MeshAccessCalls::selectMap;
    info.pointValue = MeshAccessCalls::pointValue;
    info.polygonType = MeshAccessCalls::polygonType;
    info.polygonSize = MeshAccessCalls::polygonSize;
    info.polygonVertex = MeshAccessCalls::polygonVertex;
    info.polygonTag = MeshAccessCalls::polygonTag;
    info.pointPolygonValue = MeshAccessCalls::pointPolygonValue;
    info.polygonFlags = MeshAccessCalls::polygonFlags;
    // Taken before the move below empties access. Moving the unique_ptr leaves the record where it
    // is, so the pointer stays good as key and as result.
    KhMeshInfo *handle = &access->info;
    accesses_[handle] = std::move(access);
    ++accessesMade_;
    return handle;
}

// Erasing the entry destroys the access with its frozen geometry and positions; a pointer that is
// not in the map changes nothing.
void Objects::release(KhMeshInfo *info) { accesses_.erase(info); }

// The handlers keep a pointer to this set, so it must still exist whenever one of these commands
// runs.
void Objects::defineCommands(CommandRunner &commands) {
    commands.define("LoadObject", [this](std::string_view a) { return loadCommand(a); });
    commands.define("ReplaceWithObject", [this](std::string_view a) { return replaceCommand(a); });
    commands.define("ReplaceWithNull", [this](std::string_view a) { return nullCommand(a); });
    commands.define("SaveObject", [this](std::string_view a) { return saveCommand(a); });
    commands.define("Surf_SetSurf", [this](std::string_view a) { return setSurfaceCommand(a); });
    commands.define("Surf_Save", [this](std::string_view a) { return saveSurfaceCommand(a); });
    commands.define("Surf_SetInt", [this](std::string_view a) { return setSurfaceIntegerCommand(a); });
}

ObjectGeometry Objects::loadFile(const std::string &path) {
    if (isObjectFile(path))
        return readObjectFile(path);
    for (const auto &module : servers_.modules())
        for (const ServerEntry &server : module->servers()) {
            if (server.className != KH_CLASS_OBJECT_LOADER)
                continue;
            // The loader fills the spare geometry's arrays instead of new ones. The exchange
            // leaves spare_ empty, so the builder is the sole holder while the loader runs.
            ObjectImportBuilder builder(path, std::exchange(spare_, {}));
            const int activated = servers_.activate(server.className, server.name,
                                                    ModuleServers::offeredVersion(server.className), builder.record());
            const int result = builder.record()->result;
            // Logged before any outcome is acted on, so attempts that end in an exception are in
            // the list too; -1 marks a server that could not be activated.
            loaderCalls_.emplace_back(path, activated == KH_ACTIVATE_OK ? result : -1);
            // On each outcome but success the arrays go back to spare_, so the next loader or the
            // next load can use them.
            if (activated != KH_ACTIVATE_OK || result != KH_OBJECT_LOADED || builder.rejected() > 0)
                spare_ = std::move(builder.geometry());
            // Only these two outcomes pass the file on to the next loader. Once a loader
            // recognises the file, its failure is final and no other is asked.
            if (activated != KH_ACTIVATE_OK || result == KH_OBJECT_NOT_RECOGNISED)
                continue;
            if (result != KH_OBJECT_LOADED) {
                const std::string why = builder.failure();
                throw HostError("The object loader " + server.name + " failed to load \"" + path + "\"" +
                                (why.empty() ? "." : ": " + why));
            }
            // A loader may report success and still have named elements the builder did not know;
            // such a geometry is refused rather than taken in part.
            if (builder.rejected() > 0)
                throw HostError("The object loader " + server.name + " passed " + std::to_string(builder.rejected()) +
                                " unknown points, polygons or maps for \"" + path + "\".");
            return std::move(builder.geometry());
        }
    throw HostError("No object loader recognises \"" + path + "\".");
}

void Objects::setGeometry(KhItemId object, ObjectGeometry geometry) {
    // As a host does, polygons that name no surface are on the default one.
    if (!geometry.polygons.empty())
        geometry.polygons.defaultSurface("Default");
    // Runs after the default surface is assigned, so "Default" is registered as well. Geometry
    // without a file name registers nothing, since surfaces are kept by file.
    if (!geometry.file.empty())
        for (const std::string &name : geometry.polygons.usedSurfaces())
            surfaces_.addSurface(geometry.file, name);
    // Adds surfaces the file defines though no polygon uses them. A name both used and defined
    // reaches addSurface twice.
    for (const SurfaceDefinition &surface : geometry.surfaces)
        if (!surface.name.empty() && !geometry.file.empty())
            surfaces_.addSurface(geometry.file, surface.name);
    // The file name is read here, before the geometry is moved into the map below.
    surfaces_.setObjectFile(object, geometry.file);
    ++generation_;
    if (auto held = geometry_.find(object); held != geometry_.end()) {
        // The old geometry becomes the spare for the next loadFile. With a sequence, frame 3 is
        // thus built in the arrays frame 1 left when frame 2 replaced it.
        spare_ = std::move(held->second);
        held->second = std::move(geometry);
    } else {
        geometry_.emplace(object, std::move(geometry));
    }
}

void Objects::setNull(KhItemId object) {
    // Raised along with the erase, so that open accesses look the object up again instead of
    // following a pointer to the erased entry.
    ++generation_;
    geometry_.erase(object);
    surfaces_.setObjectFile(object, "");
}

const ObjectGeometry *Objects::geometry(KhItemId object) const {
    auto found = geometry_.find(object);
    return found == geometry_.end() ? nullptr : &found->second;
}

void Objects::removeItem(KhItemId object) {
    ++generation_;
    geometry_.erase(object);
}

// Gives the first object item in the selection, passing over items of other types. It leaves the
// note itself when there is none, so callers just return failure.
KhItemId Objects::selectedObject() {
    for (KhItemId id : scene_.selection())
        if (const SceneItem *item = scene_.find(id); item && item->type == KH_ITEM_OBJECT)
            return id;
    commands_.note("no object is selected");
    return KH_NO_ITEM;
}

int Objects::loadCommand(std::string_view arguments) {
    const std::string path = pathArgument(arguments);
    if (path.empty())
        return KH_COMMAND_BAD_ARGUMENTS;
    try {
        // Loading comes before addObject, so a file that fails to load leaves no empty item in the
        // scene.
        ObjectGeometry geometry = loadFile(path);
        const KhItemId object = scene_.addObject(objectName(path));
        setGeometry(object, std::move(geometry));
        scene_.select(object);
        return KH_COMMAND_OK;
    } catch (const HostError &error) {
        commands_.note(error.what());
        return KH_COMMAND_FAILED;
    }
}

int Objects::replaceCommand(std::string_view arguments) {
    const std::string path = pathArgument(arguments);
    if (path.empty())
        return KH_COMMAND_BAD_ARGUMENTS;
    const KhItemId object = selectedObject();
    if (object == KH_NO_ITEM)
        return KH_COMMAND_FAILED;
    try {
        // loadFile finishes or throws before setGeometry is entered, so a failure leaves the
        // object's geometry as it was.
        setGeometry(object, loadFile(path));
        return KH_COMMAND_OK;
    } catch (const HostError &error) {
        // A host keeps what the object showed when the new file does not load.
        commands_.note(error.what());
        return KH_COMMAND_FAILED;
    }
}

int Objects::nullCommand(std::string_view arguments) {
    const KhItemId object = selectedObject();
    if (object == KH_NO_ITEM)
        return KH_COMMAND_FAILED;
    setNull(object);
    // The name is optional: without one the object becomes a null and keeps its present name.
    const std::string name = pathArgument(arguments);
    if (!name.empty())
        scene_.rename(object, name);
    return KH_COMMAND_OK;
}

int Objects::saveCommand(std::string_view arguments) {
    const std::string path = pathArgument(arguments);
    if (path.empty())
        return KH_COMMAND_BAD_ARGUMENTS;
    const KhItemId object = selectedObject();
    if (object == KH_NO_ITEM)
        return KH_COMMAND_FAILED;
    const ObjectGeometry *g = geometry(object);
    try {
        // A null is written as an empty geometry, so saving one is not an error.
        writeObjectFile(g ? *g : ObjectGeometry{}, path);
        return KH_COMMAND_OK;
    } catch (const HostError &error) {
        commands_.note(error.what());
        return KH_COMMAND_FAILED;
    }
}

namespace {

// One argument: a quoted text (without its quotes; none inside), or a word.
// None when the quotes do not close or hold a quote.
std::optional<std::string> takeArgument(std::string_view &arguments, bool wholeRest) {
    // Takes one argument off the front and moves the view past it, so successive calls read
    // successive arguments. With wholeRest an unquoted argument runs to the end: after Red, the
    // rest Big Ship is one owner name.
    arguments = trim(arguments);
    if (arguments.empty())
        return std::nullopt;
    if (arguments.front() == '"') {
        const std::size_t close = arguments.find('"', 1);
        if (close == std::string_view::npos)
            return std::nullopt;
        std::string text(arguments.substr(1, close - 1));
        arguments.remove_prefix(close + 1);
        // A closing quote must be followed by a blank or the end, so "Red"Ship is refused instead
        // of being split in two.
        if (!arguments.empty() && !isBlank(arguments.front()))
            return std::nullopt;
        return text;
    }
    std::size_t end = 0;
    while (end < arguments.size() && (wholeRest || !isBlank(arguments[end])))
        ++end;
    std::string text(trim(arguments.substr(0, end)));
    // Catches a quote in the middle of a bare word, as in Re"d, which would leave the end of the
    // argument unclear.
    if (text.find('"') != std::string::npos)
        return std::nullopt;
    arguments.remove_prefix(end);
    return text;
}

}  // namespace

int Objects::setSurfaceCommand(std::string_view arguments) {
    const std::optional<std::string> name = takeArgument(arguments, false);
    const std::optional<std::string> owner = takeArgument(arguments, true);
    // Text can remain here only after a quoted owner, and is refused. An empty pair of quotes
    // parses as an argument, hence the separate tests for empty.
    if (!name || !owner || name->empty() || owner->empty() || !trim(arguments).empty())
        return KH_COMMAND_BAD_ARGUMENTS;
    // The surface's object file, or an object item whose file has it.
    std::string objectFile = *owner;
    // The owner is tried as a file name first. Only if that file lacks the surface are object
    // items of that name searched, and the first whose file has it wins.
    if (!surfaces_.find(objectFile, *name))
        for (const SceneItem &item : scene_.items())
            if (item.type == KH_ITEM_OBJECT && item.name == *owner)
                if (const std::string *file = surfaces_.objectFile(item.id); file && surfaces_.find(*file, *name)) {
                    objectFile = *file;
                    break;
                }
    if (!surfaces_.find(objectFile, *name)) {
        commands_.note("no surface " + *name + " of " + *owner);
        return KH_COMMAND_FAILED;
    }
    // Kept as two names, not as a pointer, so the commands that use the choice look the surface up
    // again each time.
    currentSurface_ = {objectFile, *name};
    return KH_COMMAND_OK;
}

int Objects::setSurfaceIntegerCommand(std::string_view arguments) {
    const std::optional<std::string> parameter = takeArgument(arguments, false);
    int value = 0;
    // The arguments are checked before the chosen surface, so a malformed value is reported as
    // such even while no surface is chosen.
    if (!parameter || parameter->empty() || !parseWhole(trim(arguments), value))
        return KH_COMMAND_BAD_ARGUMENTS;
    SurfaceModel *surface = surfaces_.find(currentSurface_.first, currentSurface_.second);
    if (!surface) {
        commands_.note("no surface is chosen");
        return KH_COMMAND_FAILED;
    }
    // A value set earlier for the same parameter is replaced.
    surface->integers[*parameter] = value;
    return KH_COMMAND_OK;
}

int Objects::saveSurfaceCommand(std::string_view arguments) {
    arguments = trim(arguments);
    // Stricter than the other path commands: the quotes are required, and there may be none
    // between them.
    if (arguments.size() < 2 || arguments.front() != '"' || arguments.back() != '"' ||
        arguments.substr(1, arguments.size() - 2).find('"') != std::string_view::npos)
        return KH_COMMAND_BAD_ARGUMENTS;
    const std::string path(arguments.substr(1, arguments.size() - 2));
    const auto &[objectFile, name] = currentSurface_;
    if (name.empty() || !surfaces_.find(objectFile, name)) {
        commands_.note("no surface is chosen");
        return KH_COMMAND_FAILED;
    }
    // The starting value, with the name in its first two fields, is what gets written when no
    // loaded object defines the surface.
    SurfaceDefinition surface{name, name, {}};
    std::vector<std::string> images;
    for (const auto &[item, g] : geometry_) {
        // Only the first object loaded from the chosen file is consulted. Its images go along
        // whether or not it defines the surface.
        if (g.file != objectFile)
            continue;
        for (const SurfaceDefinition &defined : g.surfaces)
            if (defined.name == name)
                surface = defined;
        images = g.images;
        break;
    }
    try {
        writeSurfaceFile(surface, images, path);
        return KH_COMMAND_OK;
    } catch (const HostError &error) {
        commands_.note(error.what());
        return KH_COMMAND_FAILED;
    }
}

// Builds the text piece by piece in a fixed order. Positions come from points alone, never from
// the geometry, so the caller decides which state is printed; a null geometry still gives every
// key, with empty lists.
std::string geometryJson(const std::string &name, const ObjectGeometry *geometry,
                         const std::vector<std::array<double, 3>> &points) {
    std::string out = std::string("{\"schema\": \"") + kGeometrySchema + "\", \"name\": ";
    appendJsonString(out, name);
    out += ", \"file\": ";
    appendJsonString(out, geometry ? geometry->file : std::string());
    out += ", \"points\": [";
    for (std::size_t i = 0; i < points.size(); ++i) {
        out += i ? ", [" : "[";
        for (std::size_t k = 0; k < 3; ++k) {
            if (k)
                out += ", ";
            appendJsonDouble(out, points[i][k]);
        }
        out += "]";
    }
    out += "], \"polygons\": [";
    // An empty list stands in for a null geometry, so the loops below need no test. It must
    // outlive the reference that may be bound to it.
    const PolygonList none;
    const PolygonList &polygons = geometry ? geometry->polygons : none;
    for (std::size_t i = 0; i < polygons.size(); ++i) {
        out += i ? ", [" : "[";
        const CornerSpan corners = polygons.corners(i);
        for (std::size_t k = 0; k < corners.size(); ++k)
            out += (k ? ", " : "") + std::to_string(corners[k]);
        out += "]";
    }
    out += "], \"surfaces\": [";
    // Written as a list parallel to "polygons": entry 4 here is the surface of polygon 4, so both
    // loops must run over the same polygons in the same order.
    for (std::size_t i = 0; i < polygons.size(); ++i) {
        if (i)
            out += ", ";
        appendJsonString(out, polygons.surface(i));
    }
    out += "], \"vmaps\": [";
    if (geometry)
        for (std::size_t m = 0; m < geometry->vmaps.size(); ++m) {
            const VertexMapModel &map = geometry->vmaps[m];
            out += m ? ", {\"type\": " : "{\"type\": ";
            appendJsonString(out, map.type);
            out += ", \"name\": ";
            appendJsonString(out, map.name);
            out += ", \"dimension\": " + std::to_string(map.dimension) + ", \"values\": {";
            bool first = true;
            for (const auto &[point, values] : map.values) {
                // JSON keys must be strings, so the point index is quoted: a two-value entry for
                // point 5 prints as "5": [0.25, 1]. Points without a value in the map do not
                // appear.
                out += first ? "\"" : ", \"";
                first = false;
                out += std::to_string(point) + "\": [";
                for (std::size_t k = 0; k < values.size(); ++k) {
                    if (k)
                        out += ", ";
                    appendJsonFloat(out, values[k]);
                }
                out += "]";
            }
            out += "}}";
        }
    out += "]}";
    return out;
}

}  // namespace kestrano::headless
