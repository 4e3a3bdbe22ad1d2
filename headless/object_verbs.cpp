// Script verbs of objects' geometry.
#include <ostream>
#include <string>

#include "headless/host_error.h"
#include "headless/script.h"
#include "headless/script_verbs.h"
#include "headless/script_words.h"

namespace kestrano::headless {

namespace {

// A missing item and an item of another type get separate errors. A null object passes both
// checks: its geometry pointer is nullptr, which geometryJson prints as an empty file name and
// empty lists beside the displaced points.
void geometry(ScriptRunner &script, std::string_view rest) {
    Host &host = script.host();
    const std::string name(unquote(rest));
    requireText(name, "object name");
    const SceneItem *item = host.scene().findByName(name);
    if (!item)
        throw HostError("no object named \"" + name + "\"");
    if (item->type != KH_ITEM_OBJECT)
        throw HostError("\"" + name + "\" is not an object");
    script.out() << geometryJson(item->name, host.objects().geometry(item->id), host.displacedPoints(item->id)) << "\n";
}

// Each nextWord call takes a word off the front of `rest`, so the reads must stay in this order.
// What remains is the sub-frame count: "0 10" renders with 1 and "0 10 4" with 4.
void render(ScriptRunner &script, std::string_view rest) {
    const int start = number<int>(nextWord(rest), "the first frame");
    const int end = number<int>(nextWord(rest), "the last frame");
    const std::string_view subframes = trim(rest);
    script.host().render(start, end, subframes.empty() ? 1 : number<int>(subframes, "the sub-frames"));
}

// Prints nothing when the host holds no rendered objects; arguments are refused first.
void rendered(ScriptRunner &script, std::string_view rest) {
    noMore(rest);
    for (const RenderedObject &r : script.host().rendered())
        script.out() << renderedJson(r) << "\n";
}

constexpr ScriptVerb kVerbs[] = {
    {"geometry", "OBJECT", "the object's geometry as JSON, points displaced (in the world) at the current time",
     geometry},
    {"render", "START END [SUBFRAMES]", "a render pass over the frames, SUBFRAMES times per frame", render},
    {"rendered", "", "what the last render pass showed: one JSON line per frame, time and object", rendered},
};

}  // namespace

std::span<const ScriptVerb> objectVerbs() { return kVerbs; }

}  // namespace kestrano::headless
