// Script verbs of the scene: items, time, scene files, particle systems and
// envelopes.
#include <array>
#include <ostream>
#include <string>
#include <vector>

#include "headless/host_error.h"
#include "headless/script.h"
#include "headless/script_verbs.h"
#include "headless/script_words.h"

namespace kestrano::headless {

namespace {

// The name goes to requireText after unquote has run, so the check sees the text that will really
// become the item's name. The four whole-line add verbs share this; add-bone parses its own line.
std::string itemName(std::string_view rest) {
    std::string name(unquote(rest));
    requireText(name, "item name");
    return name;
}

// Throws rather than returning null, so callers can chain .id straight onto the result. The
// reference points at the scene's own item, not at a copy.
const SceneItem &itemNamed(ScriptRunner &script, const std::string &name) {
    const SceneItem *item = script.host().scene().findByName(name);
    // runLine puts the script, line number and verb in front of this text, so it only has to name
    // the item.
    if (!item)
        throw HostError("no item named \"" + name + "\"");
    return *item;
}

void addObject(ScriptRunner &script, std::string_view rest) { script.host().scene().addObject(itemName(rest)); }

void addPartigon(ScriptRunner &script, std::string_view rest) {
    Scene &scene = script.host().scene();
    // The partigon flag is set in a second step: the value addObject returns is handed to find,
    // which must give back the item just added, as the pointer is used without a test.
    scene.find(scene.addObject(itemName(rest)))->partigon = true;
}

void addCamera(ScriptRunner &script, std::string_view rest) { script.host().scene().addCamera(itemName(rest)); }

void addLight(ScriptRunner &script, std::string_view rest) { script.host().scene().addLight(itemName(rest)); }

void addBone(ScriptRunner &script, std::string_view rest) {
    // nextWord takes the bone's name off the front of rest, so the name is a single word and all
    // that remains names the object. In "add-bone Hip Left Leg" the bone is Hip and the object is
    // Left Leg.
    std::string name(nextWord(rest));
    const SceneItem *owner = script.host().scene().findByName(std::string(unquote(rest)));
    // One message covers a missing bone name, an unknown item and an item that is not an object,
    // such as a camera. The null test must stay ahead of the read of owner->type.
    if (name.empty() || !owner || owner->type != KH_ITEM_OBJECT)
        throw HostError("expected add-bone NAME OBJECT with an existing object");
    script.host().scene().addBone(name, owner->id);
}

// The item named by the whole rest, reported with the rest as written.
const SceneItem &itemOfRest(ScriptRunner &script, std::string_view rest) {
    const SceneItem *item = script.host().scene().findByName(std::string(unquote(rest)));
    if (!item)
        throw HostError("no item named \"" + std::string(rest) + "\"");
    return *item;
}

void select(ScriptRunner &script, std::string_view rest) { script.host().scene().select(itemOfRest(script, rest).id); }

// Removal goes through the Host, while select acts on the Scene directly.
void removeItem(ScriptRunner &script, std::string_view rest) { script.host().removeItem(itemOfRest(script, rest).id); }

void position(ScriptRunner &script, std::string_view rest) {
    std::array<double, 3> vector{};
    // The name and the numbers are parsed before the item is looked up, and the scene changes only
    // when both steps have succeeded.
    std::string name(nameAndVector(rest, vector, "position"));
    script.host().scene().setPosition(itemNamed(script, name).id, vector);
}

void rotation(ScriptRunner &script, std::string_view rest) {
    std::array<double, 3> vector{};
    std::string name(nameAndVector(rest, vector, "rotation"));
    script.host().scene().setRotation(itemNamed(script, name).id, vector);
}

void preview(ScriptRunner &script, std::string_view rest) {
    // The start is read in its own statement because nextWord shortens rest; C++ leaves the order
    // of call arguments open, so folding both reads into one call could swap them. "preview 10 50"
    // gives start 10, then end 50.
    int start = number<int>(nextWord(rest), "the start frame");
    int end = number<int>(rest, "the end frame");
    script.host().scene().setPreviewRange(start, end);
}

void fps(ScriptRunner &script, std::string_view rest) {
    // Without an argument the verb is a query: it prints the rate and leaves the scene unchanged.
    if (trim(rest).empty()) {
        script.out() << "fps " << script.host().scene().framesPerSecond() << "\n";
        return;
    }
    double fps = number<double>(rest, "frames per second");
    // Written as a negated comparison so that NaN is refused along with 0 and -24; a test for fps
    // <= 0.0 would let NaN through.
    if (!(fps > 0.0))
        throw HostError("frames per second must be positive");
    script.host().scene().setFramesPerSecond(fps);
}

void content(ScriptRunner &script, std::string_view rest) {
    script.host().scene().setContentDirectory(std::string(unquote(rest)));
}

void rendering(ScriptRunner &script, std::string_view rest) {
    std::string_view value = trim(rest);
    // The match is exact and case-sensitive, so "On" or an empty argument throws. Past this check,
    // a value other than "on" can only be "off".
    if (value != "on" && value != "off")
        throw HostError("rendering on or rendering off");
    script.host().scene().setRendering(value == "on");
}

void goTo(ScriptRunner &script, std::string_view rest) { script.host().goToFrame(number<int>(rest, "the frame")); }

void time(ScriptRunner &script, std::string_view rest) { script.host().goToTime(number<double>(rest, "the time")); }

void save(ScriptRunner &script, std::string_view rest) {
    requireText(rest, "scene file");
    script.host().saveScene(std::string(unquote(rest)));
}

void load(ScriptRunner &script, std::string_view rest) {
    requireText(rest, "scene file");
    script.host().loadScene(std::string(unquote(rest)));
}

void particles(ScriptRunner &script, std::string_view rest) {
    script.out() << script.host().particles().printSystemsOf(itemNamed(script, std::string(unquote(rest))).id);
}

void particle(ScriptRunner &script, std::string_view rest) {
    // The item comes through itemWord, not from the whole rest as in particles, because an index
    // and buffer names follow it. A name with spaces therefore has to be quoted.
    const SceneItem &item = itemNamed(script, std::string(itemWord(rest)));
    int index = number<int>(nextWord(rest), "the particle index");
    std::vector<std::string> buffers;
    // Each nextWord call must shorten rest, or this loop would not end. After an index of 3, "size
    // age" gives two buffers in that order; with nothing after the index, the list is passed on
    // empty.
    while (!rest.empty())
        buffers.emplace_back(nextWord(rest));
    script.out() << script.host().particles().printParticleOf(item.id, index, buffers);
}

void describe(ScriptRunner &script, std::string_view rest) {
    script.out() << script.host().instances().describe(itemNamed(script, std::string(unquote(rest))).id);
}

// The unnamed parameter keeps the signature that ScriptVerb::run needs; text after the verb is
// ignored.
void envelopes(ScriptRunner &script, std::string_view) { script.out() << script.host().envelopes().print(); }

// Row order is the order --help prints. findScriptVerb returns the first match across the groups,
// so a name must not repeat one used in another row or group, or the later row is never reached.
// add-null and add-object share a handler and so do the same thing.
constexpr ScriptVerb kVerbs[] = {
    {"add-object", "NAME", "add an object", addObject},
    {"add-null", "NAME", "add a null object", addObject},
    {"add-partigon", "NAME", "add a partigon object", addPartigon},
    {"add-camera", "NAME", "add a camera", addCamera},
    {"add-light", "NAME", "add a light", addLight},
    {"add-bone", "NAME OBJECT", "a bone of an object", addBone},
    {"select", "NAME", "select only that item", select},
    {"remove-item", "NAME", "remove an item", removeItem},
    {"position", "NAME X Y Z", "the item's position (relative to its parent)", position},
    {"rotation", "NAME H P B", "heading about y, pitch about x, bank about z,\ndegrees, applied bank first", rotation},
    {"preview", "START END", "the preview range", preview},
    {"fps", "[N]", "print the frames per second, or set them", fps},
    {"content", "DIR", "the content directory", content},
    {"rendering", "on|off", "whether the host is rendering", rendering},
    {"goto", "FRAME", "move the scene and run every new-time callback", goTo},
    {"time", "SECONDS", "the same at a time in seconds", time},
    {"save", "FILE", "write the scene", save},
    {"load", "FILE", "replace the scene with a saved one", load},
    {"particles", "ITEM", "count and buffers of each particle system on ITEM", particles},
    {"particle", "ITEM INDEX [BUFFER...]", "one particle's values (ITEM may be \"quoted\")", particle},
    {"describe", "ITEM", "each instance's description line", describe},
    {"envelopes", "", "envelopes, keys and envelope editor openings", envelopes},
};

}  // namespace

// The span views a constant table that lives as long as the program, so row pointers from
// findScriptVerb stay valid.
std::span<const ScriptVerb> sceneVerbs() { return kVerbs; }

}  // namespace kestrano::headless
