/*
 * Makes, edits, runs and destroys the module handler instances attached to scene items. A text
 * command is split into a class and a rest, then goes to a scene-wide route or to the first
 * selected item, where create picks the class's maker and activateAndCreate runs the module. The
 * finished AppliedServer lives on the scene item, while custom-object and replacement records stay
 * in maps here under its serial. Module callbacks may change the scene, so the time, render,
 * replacement and displacement passes collect serials first and look each one up again before use.
 * Removal takes servers off the item before destroy calls the module.
 */
#include "headless/item_instances.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <utility>
#include <vector>

#include "headless/handler_classes.h"
#include "headless/text_scan.h"
#include "hostapi/handlers.h"
#include "hostapi/panels.h"
#include "hostapi/services.h"

namespace kestrano::headless {

namespace {

// `CLASS REST`: the class word, and the rest trimmed.
std::pair<std::string, std::string> classAndRest(std::string_view arguments) {
    arguments = trim(arguments);
    // Only the first blank after the class splits, so a server name may hold blanks: "A  My Server
    // " gives "A" and "My Server". A lone word gives an empty rest, which the command methods
    // refuse as bad arguments.
    std::size_t end = 0;
    while (end < arguments.size() && !isBlank(arguments[end]))
        ++end;
    return {std::string(arguments.substr(0, end)), std::string(trim(arguments.substr(end)))};
}

// The whole text must be one decimal integer that fits an int: "12" gives 12, while "", "12a",
// "+1" and an overflowing number fail. "-1" parses, so the range is not checked here.
bool parseIndex(const std::string &text, int &value) {
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return !text.empty() && error == std::errc() && end == text.data() + text.size();
}

// This host names an object's points by their place among its points plus
// one, so that no point is NULL.
void *pointId(std::size_t place) { return reinterpret_cast<void *>(static_cast<std::uintptr_t>(place) + 1); }

// The classes whose instances hear of new times, in the order they hear.
constexpr const char *kTimedClasses[] = {KH_CLASS_DISPLACEMENT_HANDLER, KH_CLASS_CUSTOM_OBJECT_HANDLER};

}  // namespace

// create searches these rows by class. A row with no maker must carry a refusal text, because
// create passes it to note; a class with no row gets a general note instead.
const ItemInstances::Placement ItemInstances::kPlacements[] = {
    {KH_CLASS_DISPLACEMENT_HANDLER, &ItemInstances::createDisplacement, nullptr},
    {KH_CLASS_CUSTOM_OBJECT_HANDLER, &ItemInstances::createCustomObject, nullptr},
    {KH_CLASS_OBJECT_REPLACEMENT, &ItemInstances::createReplacement, nullptr},
    {KH_CLASS_NODE_HANDLER, nullptr, "nodes are placed in a surface's node editor, not applied to items"},
};

ItemInstances::ItemInstances(Scene &scene, ModuleServers &servers, CommandRunner &commands, MessageLog &messages,
                             FormPanels &panels, std::uint64_t &serials)
    : scene_(scene), servers_(servers), commands_(commands), messages_(messages), panels_(panels), serials_(serials) {}

// The commands hold a bare this, so this object must be alive whenever one of them runs. Their
// notes go to commands_, the runner given to the constructor, whichever runner is passed here.
void ItemInstances::defineCommands(CommandRunner &commands) {
    commands.define("ApplyServer", [this](std::string_view arguments) { return applyCommand(arguments); });
    commands.define("EditServer", [this](std::string_view arguments) { return editCommand(arguments); });
    commands.define("RemoveServer", [this](std::string_view arguments) { return removeCommand(arguments); });
    commands.define("EnableServer", [this](std::string_view arguments) { return enableCommand(arguments); });
}

// Notes the empty selection itself, so callers only have to return failure on KH_NO_ITEM.
KhItemId ItemInstances::firstSelected() {
    std::vector<KhItemId> selected = scene_.selection();
    if (selected.empty())
        commands_.note("no item is selected");
    return selected.empty() ? KH_NO_ITEM : selected.front();
}

int ItemInstances::applyCommand(std::string_view arguments) {
    auto [className, name] = classAndRest(arguments);
    if (className.empty() || name.empty())
        return KH_COMMAND_BAD_ARGUMENTS;
    // A scene-wide class never looks at the selection, so it can be applied with nothing selected.
    // The event is sent only after the apply has succeeded.
    if (auto routed = sceneWide_.find(className); routed != sceneWide_.end()) {
        int result = routed->second.apply(name);
        if (result == KH_COMMAND_OK && serverEvents_)
            serverEvents_(className, name, KH_SERVER_APPLIED);
        return result;
    }
    int result = apply(className, name);
    if (result == KH_COMMAND_OK && serverEvents_)
        serverEvents_(className, name, KH_SERVER_APPLIED);
    return result;
}

int ItemInstances::editCommand(std::string_view arguments) {
    auto [className, rest] = classAndRest(arguments);
    int index = 0;
    if (className.empty() || !parseIndex(rest, index))
        return KH_COMMAND_BAD_ARGUMENTS;
    if (auto routed = sceneWide_.find(className); routed != sceneWide_.end())
        return routed->second.edit(index);
    // The arguments were checked before the selection, so a malformed command gives
    // KH_COMMAND_BAD_ARGUMENTS even when no item is selected.
    KhItemId item = firstSelected();
    return item == KH_NO_ITEM ? KH_COMMAND_FAILED : edit(item, className, index);
}

int ItemInstances::removeCommand(std::string_view arguments) {
    auto [className, rest] = classAndRest(arguments);
    int index = 0;
    if (className.empty() || !parseIndex(rest, index))
        return KH_COMMAND_BAD_ARGUMENTS;
    if (auto routed = sceneWide_.find(className); routed != sceneWide_.end())
        return routed->second.remove(index);
    KhItemId item = firstSelected();
    if (item == KH_NO_ITEM)
        return KH_COMMAND_FAILED;
    // The name is copied now because remove moves the server off the item and erases its entry,
    // yet the event afterwards still needs the name.
    AppliedServer *server = scene_.server(item, className, index);
    std::string name = server ? server->name : std::string();
    int result = remove(item, className, index);
    if (result == KH_COMMAND_OK && serverEvents_)
        serverEvents_(className, name, KH_SERVER_REMOVED);
    return result;
}

int ItemInstances::enableCommand(std::string_view arguments) {
    auto [className, rest] = classAndRest(arguments);
    // A second split separates index and flag: "DisplacementHandler 2 0" first gives the rest "2
    // 0", then "2" and "0", which disables the second server of that class.
    auto [indexText, flagText] = classAndRest(rest);
    int index = 0;
    int flag = 0;
    if (className.empty() || !parseIndex(indexText, index) || !parseIndex(flagText, flag) || (flag != 0 && flag != 1))
        return KH_COMMAND_BAD_ARGUMENTS;
    KhItemId item = firstSelected();
    if (item == KH_NO_ITEM)
        return KH_COMMAND_FAILED;
    AppliedServer *server = scene_.server(item, className, index);
    if (!server) {
        commands_.note("no such server on the item");
        return KH_COMMAND_FAILED;
    }
    // The instance is kept, not destroyed: timedOrder and displace skip a server while this is
    // false, and setting it again brings the same instance back.
    server->enabled = flag == 1;
    return KH_COMMAND_OK;
}

int ItemInstances::apply(const std::string &className, const std::string &name) {
    std::vector<KhItemId> selected = scene_.selection();
    if (selected.empty()) {
        commands_.note("no item is selected");
        return KH_COMMAND_FAILED;
    }
    return apply(selected.front(), className, name);
}

int ItemInstances::apply(KhItemId item, const std::string &className, const std::string &name) {
    // Checked before create, so no module code runs for an item that does not exist.
    if (!scene_.find(item)) {
        commands_.note("no such item");
        return KH_COMMAND_FAILED;
    }
    // The server is built in this local and reaches the item only after the module has made its
    // instance, so a failed create leaves the item's list as it was.
    AppliedServer server{name};
    if (int result = create(item, className, name, server); result != KH_COMMAND_OK)
        return result;
    // The create callback may have sent commands of its own; the item may be gone.
    if (!scene_.applyServer(item, className, server)) {
        // No item holds the instance at this point, so it would leak if it were not destroyed
        // here. destroy also drops the record that a maker stored under its serial.
        destroy(server);
        commands_.note("the item was removed while its instance was made");
        return KH_COMMAND_FAILED;
    }
    return KH_COMMAND_OK;
}

int ItemInstances::create(KhItemId item, const std::string &className, const std::string &name, AppliedServer &server) {
    // Tested before the class table, so a class that cannot go on items reports a missing server
    // first, and its refusal only when a module does offer that server.
    if (!servers_.has(className, name)) {
        commands_.note("no loaded module has the server " + className + " " + name);
        return KH_COMMAND_FAILED;
    }
    for (const Placement &placement : kPlacements) {
        if (placement.className != className)
            continue;
        if (!placement.create) {
            commands_.note(placement.refusal);
            return KH_COMMAND_FAILED;
        }
        // placement.create is a pointer to a member, so it is called on this object; the
        // displacement row, for example, leads to createDisplacement. The maker has already noted
        // the reason when it returns false.
        return (this->*placement.create)(item, name, server) ? KH_COMMAND_OK : KH_COMMAND_FAILED;
    }
    commands_.note("this host cannot make instances of class " + className + " yet");
    return KH_COMMAND_FAILED;
}

bool ItemInstances::createDisplacement(KhItemId item, const std::string &name, AppliedServer &server) {
    KhDisplacementHandler &record = newHandlerRecord<KhDisplacementHandler>(servers_.records());
    KhInstance instance = activateAndCreate(KH_CLASS_DISPLACEMENT_HANDLER, name, &record, *record.inst, item);
    if (!instance)
        return false;
    server.name = name;
    // The serial is taken only once an instance exists, so a failed create uses none. The counter
    // just goes up, which lets a serial tell this instance from a later one at the same index.
    server.serial = serials_++;
    server.instance = instance;
    // This copies the pointers to the inst, item and rend tables, not the tables themselves, so
    // those must live as long as the instance does.
    server.funcs = record;
    return true;
}

bool ItemInstances::createCustomObject(KhItemId item, const std::string &name, AppliedServer &server) {
    KhCustomObjectHandler &record = newHandlerRecord<KhCustomObjectHandler>(servers_.records());
    KhInstance instance = activateAndCreate(KH_CLASS_CUSTOM_OBJECT_HANDLER, name, &record, *record.inst, item);
    if (!instance)
        return false;
    server.name = name;
    server.serial = serials_++;
    server.instance = instance;
    // What every handler answers is kept with the item's servers; the drawing
    // callbacks by the instance's serial.
    server.funcs.inst = record.inst;
    server.funcs.item = record.item;
    server.funcs.rend = record.rend;
    // customObject hands out a pointer to this entry. Map entries do not move when others are
    // added, so it holds until destroy erases this serial.
    customObjects_[server.serial] = record;
    return true;
}

bool ItemInstances::createReplacement(KhItemId item, const std::string &name, AppliedServer &server) {
    KhObjectReplacementHandler &record = newHandlerRecord<KhObjectReplacementHandler>(servers_.records());
    KhInstance instance = activateAndCreate(KH_CLASS_OBJECT_REPLACEMENT, name, &record, *record.inst, item);
    if (!instance)
        return false;
    server.name = name;
    server.serial = serials_++;
    server.instance = instance;
    // No render table: replacement handlers hear of no render.
    server.funcs.inst = record.inst;
    server.funcs.item = record.item;
    // The evaluate in server.funcs takes a displacement access, so the replacement callback is
    // kept here, where replaceObject finds it by serial.
    replacements_[server.serial] = record;
    return true;
}

KhInstance ItemInstances::activateAndCreate(const std::string &className, const std::string &name, void *record,
                                            const KhInstanceFuncs &funcs, KhItemId item) {
    // Activation fills the callbacks, so funcs.create means nothing before it succeeds. The caller
    // bound funcs to the record's inst table beforehand, so the module has to fill that table in
    // place; pointing the record at another table would not be noticed here.
    int activated = servers_.activate(className, name, ModuleServers::offeredVersion(className), record);
    if (activated != KH_ACTIVATE_OK) {
        commands_.note("activation gave " + std::to_string(activated));
        return nullptr;
    }
    if (!funcs.create) {
        commands_.note("the server filled no create callback");
        return nullptr;
    }
    // Starts as null so that a create which fails without giving a text can be told apart below.
    const char *error = nullptr;
    // An item handler's context is its item.
    KhInstance instance = funcs.create(funcs.priv, static_cast<void *>(item), &error);
    if (!instance) {
        std::string text = error ? error : "";
        // A missing or empty text is replaced by one that names the server, such as "The server
        // Wobble made no instance." The temporary string behind c_str lives until add returns.
        messages_.add(MessageKind::Error,
                      text.empty() ? ("The server " + name + " made no instance.").c_str() : text.c_str(), nullptr);
        commands_.note("create failed");
    }
    return instance;
}

void ItemInstances::closePanel(AppliedServer &server) {
    if (!server.panel)
        return;
    FormPanelModel *panel = panels_.model(server.panel);
    // Forgotten before close runs, so a further call for this server returns at the first test. A
    // panel that panels_ does not know, or one already shut, is only forgotten.
    server.panel = nullptr;
    if (panel && panel->isOpen())
        panels_.close(panel);
}

void ItemInstances::destroy(AppliedServer &server) {
    // The panel goes first, while the instance behind it still exists.
    closePanel(server);
    customObjects_.erase(server.serial);
    replacements_.erase(server.serial);
    // The pointer is cleared before the callback runs, so a second destroy of the same server,
    // even from inside that callback, does not reach the module again. The records are gone by
    // then too, so customObject gives nullptr for this serial.
    KhInstance instance = std::exchange(server.instance, nullptr);
    if (instance && server.funcs.inst && server.funcs.inst->destroy)
        server.funcs.inst->destroy(instance);
}

int ItemInstances::edit(KhItemId item, const std::string &className, int index) {
    std::string interfaceClass(interfaceClassOf(className));
    if (interfaceClass.empty()) {
        commands_.note("class " + className + " has no interface");
        return KH_COMMAND_FAILED;
    }
    AppliedServer *server = scene_.server(item, className, index);
    if (!server || !server->instance) {
        commands_.note("the item has no instance " + className + " " + std::to_string(index));
        return KH_COMMAND_FAILED;
    }
    // Copied out because activating the interface runs module code that may change the item's list
    // and leave server dangling.
    const std::uint64_t serial = server->serial;
    const std::string name = server->name;
    // The record is held by servers_.records() and not on this stack, so it is not tied to the
    // length of this call. It carries the instance in, and activation may fill in a panel or an
    // options callback.
    KhInterface &local = servers_.records().keep(KhInterface{server->instance, nullptr, nullptr, nullptr});
    // The interface has to be offered under the handler's own name, in the matching interface
    // class.
    if (!servers_.has(interfaceClass, name)) {
        commands_.note("no loaded module has the server " + interfaceClass + " " + name);
        return KH_COMMAND_FAILED;
    }
    int activated = servers_.activate(interfaceClass, name, ModuleServers::offeredVersion(interfaceClass), &local);
    if (activated != KH_ACTIVATE_OK) {
        commands_.note("activation gave " + std::to_string(activated));
        return KH_COMMAND_FAILED;
    }
    // Activation may have changed the item's servers; find the instance again.
    server = scene_.server(item, className, index);
    // The index alone is not enough: if server 1 was removed during activation, index 1 now finds
    // the former server 2. The serial shows that it is a different instance.
    if (!server || server->serial != serial) {
        commands_.note("the instance went away while its interface was activated");
        return KH_COMMAND_FAILED;
    }
    if (!local.panel && local.options) {
        // No panel for this host to open: the module shows its own requester.
        if (const char *error = local.options(server->instance)) {
            messages_.add(MessageKind::Error, error, nullptr);
            commands_.note("the interface's options failed");
            return KH_COMMAND_FAILED;
        }
        return KH_COMMAND_OK;
    }
    // An interface with neither a panel nor options counts as success, since there is nothing left
    // to open.
    if (!local.panel)
        return KH_COMMAND_OK;
    // Remembered on the server so that closePanel can shut it before the instance is destroyed.
    server->panel = local.panel;
    KhFormPanelService *service = panels_.service();
    if (!service->open(local.panel)) {
        commands_.note("the interface gave a panel this host cannot open");
        return KH_COMMAND_FAILED;
    }
    return KH_COMMAND_OK;
}

int ItemInstances::remove(KhItemId item, const std::string &className, int index) {
    SceneItem *found = scene_.find(item);
    AppliedServer *server = scene_.server(item, className, index);
    if (!found || !server) {
        commands_.note("the item has no server " + className + " " + std::to_string(index));
        return KH_COMMAND_FAILED;
    }
    // Off the item first: the destroy callback may look at the item's servers.
    AppliedServer removed = std::move(*server);
    auto &list = found->servers[className];
    // index counts from 1, so index 3 erases begin() + 2. The successful lookup above is what
    // vouches for its range.
    list.erase(list.begin() + (index - 1));
    // An emptied class is dropped from the item. list refers into that map entry and must not be
    // used after this.
    if (list.empty())
        found->servers.erase(className);
    destroy(removed);
    return KH_COMMAND_OK;
}

void ItemInstances::destroyOn(KhItemId item) {
    SceneItem *found = scene_.find(item);
    if (!found)
        return;
    // Everything moves to a local list first, so callbacks see an item without servers and cannot
    // disturb the loops below. Servers without an instance are taken off as well, unlike in
    // destroyAll.
    std::vector<AppliedServer> removed;
    for (auto &[className, servers] : found->servers)
        for (AppliedServer &server : servers)
            removed.push_back(std::move(server));
    found->servers.clear();
    // All panels close before the first instance is destroyed, so closing one cannot reach a
    // neighbour that is already gone. The closePanel inside destroy then finds nothing to do.
    for (AppliedServer &server : removed)
        closePanel(server);
    for (AppliedServer &server : removed)
        destroy(server);
}

void ItemInstances::destroyAll() {
    std::vector<AppliedServer> removed;
    for (const SceneItem &constItem : scene_.items()) {
        // items() is read as const here, so the item is fetched again by id to get one that can be
        // changed.
        SceneItem &item = *scene_.find(constItem.id);
        for (auto &[className, servers] : item.servers) {
            std::vector<AppliedServer> kept;
            // Only servers with an instance leave; the others stay on the item in their old order.
            // From A with an instance and B without, A is destroyed and B becomes index 1. No
            // module code runs until every item has been sorted this way.
            for (AppliedServer &server : servers)
                (server.instance ? removed : kept).push_back(std::move(server));
            servers = std::move(kept);
        }
        std::erase_if(item.servers, [](const auto &entry) { return entry.second.empty(); });
    }
    for (AppliedServer &server : removed)
        closePanel(server);
    for (AppliedServer &server : removed)
        destroy(server);
}

std::vector<std::pair<KhItemId, std::uint64_t>> ItemInstances::timedOrder() const {
    std::vector<std::pair<KhItemId, std::uint64_t>> order;
    // The class is the outer loop, so with items P and Q holding both kinds the order is P's and
    // Q's displacement instances, then P's and Q's custom objects. Disabled servers and those
    // without an instance are left out.
    for (const char *className : kTimedClasses)
        for (const SceneItem &item : scene_.items()) {
            auto servers = item.servers.find(className);
            if (servers != item.servers.end())
                for (const AppliedServer &server : servers->second)
                    if (server.instance && server.enabled)
                        order.emplace_back(item.id, server.serial);
        }
    return order;
}

const AppliedServer *ItemInstances::findServer(KhItemId id, std::uint64_t serial) const {
    const SceneItem *item = scene_.find(id);
    if (!item)
        return nullptr;
    // A serial is not tied to a class, so every class on the item is searched. The pointer
    // returned lasts only until the item's servers change, so callers ask again for each callback.
    for (const auto &[className, servers] : item->servers)
        for (const AppliedServer &server : servers)
            if (server.serial == serial)
                return &server;
    return nullptr;
}

void ItemInstances::renderInit() {
    // The order is fixed before the first init, so an instance added by one of them is not called
    // in this pass, and one removed by then is skipped by the lookup.
    for (const auto &[id, serial] : timedOrder())
        if (const AppliedServer *server = findServer(id, serial);
            server && server->instance && server->funcs.rend && server->funcs.rend->init)
            if (const char *error = server->funcs.rend->init(server->instance, KH_RENDER_FINAL))
                messages_.add(MessageKind::Error, error, ("render init of " + server->name).c_str());
}

void ItemInstances::renderCleanup() {
    for (const auto &[id, serial] : timedOrder())
        if (const AppliedServer *server = findServer(id, serial);
            server && server->instance && server->funcs.rend && server->funcs.rend->cleanup)
            server->funcs.rend->cleanup(server->instance);
}

bool ItemInstances::replaceObject(KhItemId item, KhObjectReplacementAccess &access) {
    const SceneItem *found = scene_.find(item);
    if (!found)
        return false;
    auto servers = found->servers.find(KH_CLASS_OBJECT_REPLACEMENT);
    if (servers == found->servers.end())
        return false;
    // Serials are collected first because an evaluate may add or remove servers and so invalidate
    // an iterator into the list.
    std::vector<std::uint64_t> order;
    for (const AppliedServer &server : servers->second)
        if (server.instance)
            order.push_back(server.serial);
    bool asked = false;
    for (std::uint64_t serial : order) {
        const AppliedServer *server = findServer(item, serial);
        auto record = replacements_.find(serial);
        // Skipped instances do not count as asked, so an item whose replacement servers all lack
        // an evaluate gives false, as if it had none.
        if (!server || !server->instance || record == replacements_.end() || !record->second.evaluate)
            continue;
        record->second.evaluate(server->instance, &access);
        // True means that an evaluate ran, not that it changed access.
        asked = true;
    }
    return asked;
}

void ItemInstances::newTime(int frame, double time) {
    // Serials, not pointers: a callback may add or remove instances.
    const std::vector<std::pair<KhItemId, std::uint64_t>> order = timedOrder();
    for (const auto &[id, serial] : order) {
        // Fetched anew on each turn, since an earlier callback may have removed the item.
        const SceneItem *item = scene_.find(id);
        if (!item)
            continue;
        for (const auto &[className, servers] : item->servers) {
            auto found = std::find_if(servers.begin(), servers.end(), [wanted = serial](const AppliedServer &server) {
                return server.serial == wanted;
            });
            if (found == servers.end())
                continue;
            KhInstance instance = found->instance;
            auto newTime = found->funcs.rend ? found->funcs.rend->newTime : nullptr;
            if (instance && newTime)
                if (const char *error = newTime(instance, frame, time))
                    messages_.add(MessageKind::Error, error, ("new time of " + found->name).c_str());
            break;
        }
    }
}

std::vector<std::array<double, 3>> ItemInstances::displace(KhItemId item,
                                                           const std::vector<std::array<float, 3>> &points) const {
    std::vector<std::array<double, 3>> wide(points.size());
    for (std::size_t i = 0; i < points.size(); ++i)
        for (std::size_t k = 0; k < 3; ++k)
            wide[i][k] = points[i][k];
    // The widened points are handed over with a move, which picks the overload that does the work
    // and avoids a second copy.
    return displace(item, std::move(wide));
}

std::vector<std::array<double, 3>> ItemInstances::displace(KhItemId item,
                                                           const std::vector<std::array<double, 3>> &points) const {
    // The explicit copy is a temporary and so picks the && overload. Passing points itself would
    // call this same function again without end.
    return displace(item, std::vector<std::array<double, 3>>(points));
}

std::vector<std::array<double, 3>> ItemInstances::displace(KhItemId item,
                                                           std::vector<std::array<double, 3>> &&points) const {
    using Triple = std::array<double, 3>;
    // Takes over the caller's buffer, and each result is written over its input. For an unknown
    // item the points come back as they were, without any transform.
    std::vector<Triple> out = std::move(points);
    const SceneItem *found = scene_.find(item);
    if (!found)
        return out;
    // Serials, not references: an evaluate may change the item's servers.
    std::vector<std::uint64_t> local, world;
    if (auto servers = found->servers.find(KH_CLASS_DISPLACEMENT_HANDLER); servers != found->servers.end())
        for (const AppliedServer &server : servers->second)
            if (server.instance && server.enabled && server.funcs.evaluate) {
                // Asked once per call and not per point, so a handler keeps its side for all the
                // points. One without a flags callback works in the object's coordinates.
                const unsigned int flags = server.funcs.flags ? server.funcs.flags(server.instance) : 0;
                ((flags & KH_DISPLACE_WORLD) ? world : local).push_back(server.serial);
            }
    // A point's own position, kept before the handlers move it.
    Triple original{};
    const auto run = [&](std::uint64_t serial, std::size_t i) {
        // Looked up for every point, because an earlier evaluate may have removed this server. The
        // remaining points then pass by it unchanged.
        const AppliedServer *server = findServer(item, serial);
        if (!server || !server->instance || !server->funcs.evaluate)
            return;
        // Every field set one by one: zeroing the whole record first, per
        // point, costs more than the evaluation's own arithmetic.
        KhDisplacementAccess access;
        for (std::size_t k = 0; k < 3; ++k) {
            access.original[k] = original[k];
            // source carries the position in and the moved one out, so handlers build on each
            // other while original stays fixed. With original x at 1 and two handlers that each
            // add 2, the first turns 1 into 3 and the second 3 into 5.
            access.source[k] = out[i][k];
            access.worldNormal[k] = 0.0;
        }
        access.point = pointId(i);
        access.info = nullptr;
        server->funcs.evaluate(server->instance, &access);
        for (std::size_t k = 0; k < 3; ++k)
            out[i][k] = access.source[k];
    };
    // Read once before the loop, so all points get the same transform even if an evaluate moves
    // the item.
    const std::array<double, 16> m = scene_.worldMatrix(item);
    for (std::size_t i = 0; i < out.size(); ++i) {
        // Taken before the transform, so handlers working in the world still get original in the
        // object's coordinates, while their source is in the world's.
        original = out[i];
        for (std::uint64_t serial : local)
            run(serial, i);
        // A copy is needed because out[i] is overwritten one coordinate at a time, and each row
        // reads all three old values.
        const Triple p = out[i];
        for (std::size_t r = 0; r < 3; ++r)
            out[i][r] = m[4 * r] * p[0] + m[4 * r + 1] * p[1] + m[4 * r + 2] * p[2] + m[4 * r + 3];
        for (std::uint64_t serial : world)
            run(serial, i);
    }
    return out;
}

std::string ItemInstances::describe(KhItemId item) const {
    const SceneItem *found = scene_.find(item);
    std::string out;
    if (!found)
        return out;
    for (const auto &[className, servers] : found->servers)
        for (std::size_t i = 0; i < servers.size(); ++i) {
            const AppliedServer &server = servers[i];
            // Without an instance or a describe callback the server is still listed, with nothing
            // after the colon. The number printed is the 1-based index that edit and remove take.
            const char *line = server.instance && server.funcs.inst && server.funcs.inst->describe
                                   ? server.funcs.inst->describe(server.instance)
                                   : nullptr;
            out += className + " " + std::to_string(i + 1) + " " + server.name + ": " + (line ? line : "") + "\n";
        }
    return out;
}

KhInstance ItemInstances::instanceOf(KhItemId item, const std::string &className, std::uint64_t serial) const {
    const SceneItem *found = scene_.find(item);
    if (!found)
        return nullptr;
    auto servers = found->servers.find(className);
    if (servers == found->servers.end())
        return nullptr;
    // The result is nullptr both when the serial is not found in this class and when its server
    // holds no instance, so the caller cannot tell these apart.
    for (const AppliedServer &server : servers->second)
        if (server.serial == serial)
            return server.instance;
    return nullptr;
}

const KhCustomObjectHandler *ItemInstances::customObject(std::uint64_t serial) const {
    // The pointer leads into the map and goes stale once destroy erases the serial, so look it up
    // again after any call that may remove instances.
    auto found = customObjects_.find(serial);
    return found == customObjects_.end() ? nullptr : &found->second;
}

}  // namespace kestrano::headless
