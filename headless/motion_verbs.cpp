// Script verbs of motion and geometry: an item's keys and transform, an
// object's points, and those points after the displacement handlers moved them.
#include <array>
#include <charconv>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "headless/host.h"
#include "headless/host_error.h"
#include "headless/json_text.h"
#include "headless/script.h"
#include "headless/script_verbs.h"
#include "headless/script_words.h"

namespace kestrano::headless {

namespace {

using Triple = std::array<double, 3>;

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
    const auto [end, error] = std::to_chars(text, text + sizeof text, value);
    out.append(text, error == std::errc() ? end : text);
}

void appendNumbers(std::string &out, const double *values, std::size_t count) {
    out += '[';
    for (std::size_t i = 0; i < count; ++i) {
        if (i)
            out += ", ";
        appendNumber(out, values[i]);
    }
    out += ']';
}

void appendField(std::string &out, const char *name, const Triple &value) {
    out += ", \"";
    out += name;
    out += "\": ";
    appendNumbers(out, value.data(), 3);
}

Triple transformed(const std::array<double, 16> &m, const Triple &p) {
    Triple out{};
    for (std::size_t r = 0; r < 3; ++r)
        out[r] = m[4 * r] * p[0] + m[4 * r + 1] * p[1] + m[4 * r + 2] * p[2] + m[4 * r + 3];
    return out;
}

void keys(ScriptRunner &script, std::string_view rest) {
    const SceneItem &item = itemOfRest(script, rest);
    std::string out = "{\"item\": ";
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
    std::string out = "{\"item\": ";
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
    const std::string name = std::string(itemWord(rest));
    Scene &scene = script.host().scene();
    const SceneItem *named = scene.findByName(name);
    SceneItem *item = named ? scene.find(named->id) : nullptr;
    if (!item || item->type != KH_ITEM_OBJECT)
        throw HostError("no object named \"" + name + "\"");
    std::vector<Triple> given;
    while (!trim(rest).empty()) {
        Triple p{};
        for (double &v : p) {
            const std::string_view word = nextWord(rest);
            if (word.empty())
                throw HostError("points come as X Y Z triples");
            v = number<double>(word, "a coordinate");
        }
        given.push_back(p);
    }
    item->points = std::move(given);
}

// Each point in vertex order through the object's displacement handlers, in
// their order: those working in the object's own coordinates first, then
// those working in the world's, as a host applies them.
std::vector<Triple> displacedPoints(const SceneItem &item, const Scene &scene) {
    std::vector<const AppliedServer *> local, world;
    if (auto servers = item.servers.find(KH_CLASS_DISPLACEMENT_HANDLER); servers != item.servers.end())
        for (const AppliedServer &server : servers->second)
            if (server.instance && server.funcs.evaluate) {
                const unsigned int flags = server.funcs.flags ? server.funcs.flags(server.instance) : 0;
                ((flags & KH_DISPLACE_WORLD) ? world : local).push_back(&server);
            }
    const std::array<double, 16> toWorld = scene.worldMatrix(item.id);
    std::vector<Triple> out;
    for (std::size_t i = 0; i < item.points.size(); ++i) {
        KhDisplacementAccess access{};
        for (int k = 0; k < 3; ++k)
            access.original[k] = access.source[k] = item.points[i][static_cast<std::size_t>(k)];
        access.point = static_cast<unsigned int>(i);
        for (const AppliedServer *server : local)
            server->funcs.evaluate(server->instance, &access);
        const Triple placed = transformed(toWorld, {access.source[0], access.source[1], access.source[2]});
        for (int k = 0; k < 3; ++k)
            access.source[k] = placed[static_cast<std::size_t>(k)];
        for (const AppliedServer *server : world)
            server->funcs.evaluate(server->instance, &access);
        out.push_back({access.source[0], access.source[1], access.source[2]});
    }
    return out;
}

void geometry(ScriptRunner &script, std::string_view rest) {
    const SceneItem &item = itemOfRest(script, rest);
    if (item.type != KH_ITEM_OBJECT)
        throw HostError("\"" + item.name + "\" is not an object");
    std::string out = "{\"object\": ";
    appendJsonString(out, item.name);
    out += ", \"points\": [";
    const std::vector<Triple> moved = displacedPoints(item, script.host().scene());
    for (std::size_t i = 0; i < moved.size(); ++i) {
        if (i)
            out += ", ";
        appendNumbers(out, moved[i].data(), 3);
    }
    out += "]}\n";
    script.out() << out;
}

constexpr ScriptVerb kVerbs[] = {
    {"keys", "ITEM", "the item's motion keys per channel, as JSON", keys},
    {"transform", "ITEM", "the item's values and world matrix now, as JSON", transform},
    {"points", "OBJECT X Y Z...", "the object's points in its own coordinates, in vertex order", points},
    {"geometry", "OBJECT", "the object's points after its displacement handlers, in the world, as JSON", geometry},
};

}  // namespace

std::span<const ScriptVerb> motionVerbs() { return kVerbs; }

}  // namespace kestrano::headless
