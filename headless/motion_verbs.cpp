// Script verbs of motion: an item's keys and transform, and an object's
// points given in a script (the `geometry` verb prints them displaced).
#include <array>
#include <charconv>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "headless/host.h"
#include "headless/host_error.h"
#include "headless/json_schemas.h"
#include "headless/json_text.h"
#include "headless/script.h"
#include "headless/script_verbs.h"
#include "headless/script_words.h"

namespace kestrano::headless {

namespace {

using Triple = std::array<double, 3>;

// Throws rather than returning null, so the verbs can use the item without a check.
const SceneItem &itemOfRest(ScriptRunner &script, std::string_view rest) {
    const std::string name(unquote(rest));
    requireText(name, "item name");
    const SceneItem *item = script.host().scene().findByName(name);
    if (!item)
        throw HostError("no item named \"" + name + "\"");
    return *item;
}

// The shortest text that reads back to the same double; null for what JSON cannot hold.
void appendNumber(std::string &out, double value) {
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    char text[32];
    // The shortest form of a double needs at most 24 characters, as in -2.2250738585072014e-308,
    // so the buffer suffices. to_chars writes no terminator; the end pointer marks the length.
    const auto [end, error] = std::to_chars(text, text + sizeof text, value);
    out.append(text, error == std::errc() ? end : text);
}

void appendNumbers(std::string &out, const double *values, std::size_t count) {
    out += '[';
    for (std::size_t i = 0; i < count; ++i) {
        // The separator goes before every element but the first, so a count of 0 gives "[]".
        if (i)
            out += ", ";
        appendNumber(out, values[i]);
    }
    out += ']';
}

// Starts with a comma, so another field must already stand before it. The name is written without
// escaping and must need none. A scale of 1, 1, 1 becomes: , "scale": [1, 1, 1]
void appendField(std::string &out, const char *name, const Triple &value) {
    out += ", \"";
    out += name;
    out += "\": ";
    appendNumbers(out, value.data(), 3);
}

void keys(ScriptRunner &script, std::string_view rest) {
    const SceneItem &item = itemOfRest(script, rest);
    std::string out = std::string("{\"schema\": \"") + kKeysSchema + "\", \"item\": ";
    appendJsonString(out, item.name);
    out += ", \"channels\": {";
    for (int c = 0; c < kMotionChannels; ++c) {
        if (c)
            out += ", ";
        appendJsonString(out, motionChannelName(c));
        out += ": [";
        const std::vector<MotionKey> &channel = item.motion.keys(c);
        for (std::size_t k = 0; k < channel.size(); ++k) {
            const double key[2] = {channel[k].first, channel[k].second};
            if (k)
                out += ", ";
            appendNumbers(out, key, 2);
        }
        out += ']';
    }
    out += "}}\n";
    script.out() << out;
}

void transform(ScriptRunner &script, std::string_view rest) {
    const SceneItem &item = itemOfRest(script, rest);
    const Scene &scene = script.host().scene();
    std::string out = std::string("{\"schema\": \"") + kTransformSchema + "\", \"item\": ";
    appendJsonString(out, item.name);
    out += ", \"frame\": " + std::to_string(scene.frame()) + ", \"time\": ";
    appendNumber(out, scene.time());
    appendField(out, "position", item.position);
    appendField(out, "rotation", item.rotation);
    appendField(out, "scale", item.scale);
    appendField(out, "pivot", item.pivot);
    out += ", \"world\": ";
    const std::array<double, 16> world = scene.worldMatrix(item.id);
    appendNumbers(out, world.data(), world.size());
    out += "}\n";
    script.out() << out;
}

void points(ScriptRunner &script, std::string_view rest) {
    // The name is taken off the front of the line first, so that what remains in rest is
    // coordinates alone.
    const std::string name = std::string(itemWord(rest));
    Scene &scene = script.host().scene();
    const SceneItem *named = scene.findByName(name);
    // The search by name gives a const item; looking it up again by id gives one that can be
    // changed.
    SceneItem *item = named ? scene.find(named->id) : nullptr;
    if (!item || item->type != KH_ITEM_OBJECT)
        throw HostError("no object named \"" + name + "\"");
    // Points are gathered here and replace the item's old ones only when the whole line has been
    // read, so an error keeps the old set. A line with no coordinates leaves the object with no
    // given points.
    std::vector<Triple> given;
    while (!trim(rest).empty()) {
        Triple p{};
        for (double &v : p) {
            const std::string_view word = nextWord(rest);
            // Reached when the count is no multiple of three: with seven numbers the third triple
            // finds one and then runs out.
            if (word.empty())
                throw HostError("points come as X Y Z triples");
            v = number<double>(word, "a coordinate");
        }
        given.push_back(p);
    }
    item->points = std::move(given);
}

constexpr ScriptVerb kVerbs[] = {
    {"keys", "ITEM", "the item's motion keys per channel, as JSON", keys},
    {"transform", "ITEM", "the item's values and world matrix now, as JSON", transform},
    {"points", "OBJECT X Y Z...", "the object's points in its own coordinates, in vertex order", points},
};

}  // namespace

// The span refers to a table with static lifetime, so it stays valid for the whole run.
std::span<const ScriptVerb> motionVerbs() { return kVerbs; }

}  // namespace kestrano::headless
