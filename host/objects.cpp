/*
 * Answers questions about objects from two host services, one for single objects and one for the
 * vertex maps of the scene. Missing services or slots give null, 0 or an empty list.
 */
#include "host/objects.h"

#include <algorithm>

#include "host/host_services.h"

namespace kestrano::host {

const char *objectFileName(KhItemId object) {
    const KhObjectService *objects = hostServices().objects;
    return objects != nullptr && objects->fileName != nullptr ? objects->fileName(object) : nullptr;
}

int objectPointCount(KhItemId object) {
    const KhObjectService *objects = hostServices().objects;
    // A negative count from the host becomes 0, so callers can use the result as a size.
    return objects != nullptr && objects->pointCount != nullptr ? std::max(objects->pointCount(object), 0) : 0;
}

int objectPolygonCount(KhItemId object) {
    const KhObjectService *objects = hostServices().objects;
    return objects != nullptr && objects->polygonCount != nullptr ? std::max(objects->polygonCount(object), 0) : 0;
}

std::vector<std::string> sceneVertexMapNames(unsigned int type) {
    std::vector<std::string> names;
    const KhSceneObjectsService *scene = hostServices().sceneObjects;
    if (scene == nullptr || scene->vertexMapCount == nullptr || scene->vertexMapName == nullptr)
        return names;
    const int count = scene->vertexMapCount(type);
    // A null name is skipped, so a place in the result need not be the host's index: of three maps
    // with the second unnamed, the third lands at place 1. The texts are copied, so the list does
    // not depend on the host's strings.
    for (int i = 0; i < count; ++i)
        if (const char *name = scene->vertexMapName(type, i))
            names.emplace_back(name);
    return names;
}

}  // namespace kestrano::host
