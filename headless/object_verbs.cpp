// Script verbs of objects' geometry.
#include <ostream>
#include <string>

#include "headless/host_error.h"
#include "headless/script.h"
#include "headless/script_verbs.h"
#include "headless/script_words.h"

namespace kestrano::headless {

namespace {

void geometry(ScriptRunner &script, std::string_view rest) {
    Host &host = script.host();
    const std::string name(unquote(rest));
    requireText(name, "object name");
    const SceneItem *item = host.scene().findByName(name);
    if (!item || item->type != KH_ITEM_OBJECT)
        throw HostError("no object named \"" + name + "\"");
    const ObjectGeometry *g = host.objects().geometry(item->id);
    const std::vector<std::array<float, 3>> none;
    script.out() << geometryJson(item->name, g, host.instances().displace(item->id, g ? g->points : none)) << "\n";
}

constexpr ScriptVerb kVerbs[] = {
    {"geometry", "OBJECT", "the object's geometry as JSON, points displaced at the current time", geometry},
};

}  // namespace

std::span<const ScriptVerb> objectVerbs() { return kVerbs; }

}  // namespace kestrano::headless
