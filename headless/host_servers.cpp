// Handler instances on items: the server commands, new time and the printouts
// of what the instances made.
#include <algorithm>
#include <charconv>
#include <utility>

#include "headless/host.h"
#include "headless/text_scan.h"
#include "headless/host_error.h"
#include "hostapi/services.h"

namespace kestrano::headless {

namespace {



// `CLASS REST`: the class word, and the rest trimmed.
std::pair<std::string, std::string> classAndRest(std::string_view arguments)
{
    // Only the first run of blanks splits, so a server name may hold blanks itself: "CLASS my
    // server" gives "CLASS" and "my server". With one word the second part is empty, which the
    // callers refuse.
    arguments = trim(arguments);
    std::size_t end = 0;
    while (end < arguments.size() && !isBlank(arguments[end]))
        ++end;
    return {std::string(arguments.substr(0, end)), std::string(trim(arguments.substr(end)))};
}

// The whole text must be one number. "12x" stops at the x, so `end` falls short and it is refused,
// as are empty text, a leading "+" and a number too large for an int. A minus sign is accepted.
bool parseIndex(const std::string &text, int &value)
{
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return !text.empty() && error == std::errc() && end == text.data() + text.size();
}

struct InterfacePair {
    const char *handler;
    const char *interface;
};

// editServer goes from a handler's class to its interface's class through this table; a class
// without a row cannot be edited.
constexpr InterfacePair kInterfaces[] = {
    {KH_CLASS_DISPLACEMENT_HANDLER, KH_CLASS_DISPLACEMENT_INTERFACE},
    {KH_CLASS_CUSTOM_OBJECT_HANDLER, KH_CLASS_CUSTOM_OBJECT_INTERFACE},
    {KH_CLASS_NODE_HANDLER, KH_CLASS_NODE_INTERFACE},
    {KH_CLASS_MASTER_HANDLER, KH_CLASS_MASTER_INTERFACE},
};

} // namespace

// Gives an empty view for a class that is not in the table, which editServer reports as having no
// interface.
std::string_view interfaceClassOf(std::string_view handlerClass)
{
    for (const InterfacePair &pair : kInterfaces)
        if (handlerClass == pair.handler)
            return pair.interface;
    return {};
}

// The handlers capture `this`, so they must not be run after the host is gone. Each checks its
// arguments before it touches the scene, so malformed text gives KH_COMMAND_BAD_ARGUMENTS even
// when nothing is selected.
void Host::defineServerCommands()
{
    auto firstSelected = [this]() {
        std::vector<KhItemId> selected = scene_.selection();
        if (selected.empty())
            commands_.note("no item is selected");
        return selected.empty() ? KH_NO_ITEM : selected.front();
    };
    commands_.define("ApplyServer", [this](std::string_view arguments) {
        auto [className, name] = classAndRest(arguments);
        if (className.empty() || name.empty())
            return KH_COMMAND_BAD_ARGUMENTS;
        return applyServer(className, name);
    });
    // EditServer and RemoveServer parse alike and differ only in the last call, so one maker
    // serves both. `firstSelected` is captured by copy because the local is gone by the time a
    // command runs.
    auto indexed = [this, firstSelected](bool edit) {
        return [this, firstSelected, edit](std::string_view arguments) {
            auto [className, rest] = classAndRest(arguments);
            int index = 0;
            if (className.empty() || !parseIndex(rest, index))
                return KH_COMMAND_BAD_ARGUMENTS;
            KhItemId item = firstSelected();
            if (item == KH_NO_ITEM)
                return KH_COMMAND_FAILED;
            return edit ? editServer(item, className, index) : removeServer(item, className, index);
        };
    };
    commands_.define("EditServer", indexed(true));
    commands_.define("RemoveServer", indexed(false));
    commands_.define("RedrawNow", [this](std::string_view arguments) {
        if (!trim(arguments).empty())
            return KH_COMMAND_BAD_ARGUMENTS;
        redraw();
        return KH_COMMAND_OK;
    });
    commands_.define("GoToFrame", [this](std::string_view arguments) {
        int frame = 0;
        std::string text(trim(arguments));
        // std::from_chars refuses a leading plus, so one is dropped: "+12" goes to frame 12. It
        // does not mean a relative step.
        if (!text.empty() && text.front() == '+')
            text.erase(0, 1);
        if (!parseIndex(text, frame))
            return KH_COMMAND_BAD_ARGUMENTS;
        goToFrame(frame);
        return KH_COMMAND_OK;
    });
}

int Host::applyServer(const std::string &className, const std::string &name)
{
    std::vector<KhItemId> selected = scene_.selection();
    if (selected.empty()) {
        commands_.note("no item is selected");
        return KH_COMMAND_FAILED;
    }
    // With several items selected, only the first gets the server.
    return applyServer(selected.front(), className, name);
}

// Makes the instance first and attaches it to the item second, so a failed creation leaves no
// entry on the item. createInstance fills the local `server`, which is then handed to the scene.
int Host::applyServer(KhItemId item, const std::string &className, const std::string &name)
{
    if (!scene_.find(item)) {
        commands_.note("no such item");
        return KH_COMMAND_FAILED;
    }
    AppliedServer server{name};
    if (int result = createInstance(item, className, name, server); result != KH_COMMAND_OK)
        return result;
    // The create callback may have sent commands of its own; the item may be gone.
    if (!scene_.applyServer(item, className, server)) {
        // The scene did not take the server, so nothing else would destroy the instance just made.
        destroyInstance(server);
        commands_.note("the item was removed while its instance was made");
        return KH_COMMAND_FAILED;
    }
    return KH_COMMAND_OK;
}

// Checks that a module has the server, then goes by class: custom objects have a path of their
// own, displacement is done here, and other classes are refused with a note. On the displacement
// path `server` is written only after success.
int Host::createInstance(KhItemId item, const std::string &className, const std::string &name, AppliedServer &server)
{
    bool known = false;
    for (const auto &module : modules_)
        known = known || module->findServer(className, name);
    if (!known) {
        commands_.note("no loaded module has the server " + className + " " + name);
        return KH_COMMAND_FAILED;
    }
    if (className == KH_CLASS_CUSTOM_OBJECT_HANDLER)
        return createCustomObject(item, name, server) ? KH_COMMAND_OK : KH_COMMAND_FAILED;
    if (className == KH_CLASS_NODE_HANDLER) {
        commands_.note("nodes are placed in a surface's node editor, not applied to items");
        return KH_COMMAND_FAILED;
    }
    if (className != KH_CLASS_DISPLACEMENT_HANDLER) {
        commands_.note("this host cannot make instances of class " + className + " yet");
        return KH_COMMAND_FAILED;
    }
    // The module fills this record during activation. It lives in the host's displacementRecords_
    // and not on the stack, so it is still there after this call; it also stays when creation
    // fails.
    KhDisplacementHandler &record = displacementRecords_.emplace_back();
    KhInstance instance = activateAndCreate(className, name, &record, record.instance, item);
    if (!instance)
        return KH_COMMAND_FAILED;
    server.name = name;
    // The serial identifies the instance from here on. An index shifts when an earlier server is
    // removed, and a pointer may go stale, but the serial stays the same.
    server.serial = nextSerial_++;
    server.instance = instance;
    // Copied after activation has filled the callbacks; newTimeAll, describe and destroyInstance
    // call through this copy.
    server.funcs = record;
    return KH_COMMAND_OK;
}

void Host::closeInstancePanel(AppliedServer &server)
{
    if (!server.panel)
        return;
    FormPanelModel *panel = panels_.model(server.panel);
    // Cleared before the panel is closed, so a call that comes back here during the close finds
    // nothing left to do.
    server.panel = nullptr;
    if (panel && panel->isOpen())
        panels_.close(panel);
}

// The panel closes before the destroy callback runs, since its controls may still use the
// instance.
void Host::destroyInstance(AppliedServer &server)
{
    closeInstancePanel(server);
    customObjects_.erase(server.serial);
    // Emptying the field before the callback keeps a second call on the same record from
    // destroying the instance twice.
    KhInstance instance = std::exchange(server.instance, nullptr);
    if (instance && server.funcs.instance.destroy)
        server.funcs.instance.destroy(instance);
}

// Activates the interface that belongs to the instance's handler class, under the same server
// name, and opens the panel it gives, if there is one. `index` counts from 1 within the class, as
// describe prints it.
int Host::editServer(KhItemId item, const std::string &className, int index)
{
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
    // Copied out because `server` points into the item's list, which module code may change during
    // activation.
    const std::uint64_t serial = server->serial;
    const std::string name = server->name;
    // The instance goes in and a panel may come back in the same record, which is kept in
    // interfaceRecords_ beyond this call.
    KhInterface &local = interfaceRecords_.emplace_back(KhInterface{server->instance, nullptr, nullptr, nullptr});
    bool known = false;
    for (const auto &module : modules_)
        known = known || module->findServer(interfaceClass, name);
    if (!known) {
        commands_.note("no loaded module has the server " + interfaceClass + " " + name);
        return KH_COMMAND_FAILED;
    }
    int activated = activate(interfaceClass, name, offeredVersion(interfaceClass), &local);
    if (activated != KH_ACTIVATE_OK) {
        commands_.note("activation gave " + std::to_string(activated));
        return KH_COMMAND_FAILED;
    }
    // Activation may have changed the item's servers; find the instance again.
    server = scene_.server(item, className, index);
    // The index alone proves nothing: if server 1 was removed meanwhile, index 1 now names the
    // former server 2. Comparing serials catches that.
    if (!server || server->serial != serial) {
        commands_.note("the instance went away while its interface was activated");
        return KH_COMMAND_FAILED;
    }
    // An interface that gives no panel still counts as a success.
    if (!local.panel)
        return KH_COMMAND_OK;
    // Remembered on the instance so that closeInstancePanel can find it later. It is set before
    // the open call, after which `server` is not used again.
    server->panel = local.panel;
    KhFormPanelService *service = panels_.service();
    if (!service->open(service->host, local.panel)) {
        commands_.note("the interface gave a panel this host cannot open");
        return KH_COMMAND_FAILED;
    }
    return KH_COMMAND_OK;
}

int Host::removeServer(KhItemId item, const std::string &className, int index)
{
    SceneItem *found = scene_.find(item);
    AppliedServer *server = scene_.server(item, className, index);
    if (!found || !server) {
        commands_.note("the item has no server " + className + " " + std::to_string(index));
        return KH_COMMAND_FAILED;
    }
    // Off the item first: the destroy callback may look at the item's servers.
    AppliedServer removed = std::move(*server);
    // The entry was moved from, so only its empty shell is erased. Indices count from 1: index 2
    // erases begin() + 1.
    auto &list = found->servers[className];
    list.erase(list.begin() + (index - 1));
    // A class without servers keeps no key in the map, so loops over the map meet no empty lists
    // from here.
    if (list.empty())
        found->servers.erase(className);
    destroyInstance(removed);
    return KH_COMMAND_OK;
}

// Takes all servers off the item, closes their panels, destroys the instances and only then drops
// the item's other data. False means there was no such item.
bool Host::removeItem(KhItemId item)
{
    SceneItem *found = scene_.find(item);
    if (!found)
        return false;
    std::vector<AppliedServer> removed;
    for (auto &[className, servers] : found->servers)
        for (AppliedServer &server : servers)
            removed.push_back(std::move(server));
    found->servers.clear();
    // A pass of its own: every panel is closed before the first destroy callback runs, so none is
    // open on an instance whose neighbour is already gone.
    for (AppliedServer &server : removed)
        closeInstancePanel(server);
    for (AppliedServer &server : removed)
        destroyInstance(server);
    particles_.detachItem(item);
    surfaceModels_.removeItem(item);
    // The item leaves the scene last, so the destroy callbacks above could still look it up.
    scene_.remove(item);
    return true;
}

// Destroys the instances but leaves the items in place. Servers that carry no instance stay listed
// on their items.
void Host::destroyInstances()
{
    std::vector<AppliedServer> removed;
    for (const SceneItem &constItem : scene_.items()) {
        // items() gives const access here, so the item is looked up again by its id to be changed.
        SceneItem &item = *scene_.find(constItem.id);
        for (auto &[className, servers] : item.servers) {
            std::vector<AppliedServer> kept;
            // Splits the list and keeps its order: with instances on servers 1 and 3 only, `kept`
            // ends up holding server 2.
            for (AppliedServer &server : servers)
                (server.instance ? removed : kept).push_back(std::move(server));
            servers = std::move(kept);
        }
        std::erase_if(item.servers, [](const auto &entry) { return entry.second.empty(); });
    }
    // Same two passes as in removeItem: all panels first, then all instances.
    for (AppliedServer &server : removed)
        closeInstancePanel(server);
    for (AppliedServer &server : removed)
        destroyInstance(server);
}

void Host::goToFrame(int frame)
{
    // The scene moves first, because newTimeAll reads the frame and time back from it.
    scene_.goToFrame(frame);
    newTimeAll();
}

void Host::goToTime(double seconds)
{
    try {
        scene_.goToTime(seconds);
    } catch (const std::invalid_argument &error) {
        // A time the scene refuses becomes a HostError, and no instance is told of a new time.
        throw HostError(std::string("Cannot go to that time: ") + error.what() + ".");
    }
    newTimeAll();
}

// Works in two phases: it lists the instances as they stand, then finds each one again just before
// its call. Instances added by a callback wait for the next pass, and removed ones are skipped.
// Displacement instances on all items come before any custom object; the nodes come last.
void Host::newTimeAll()
{
    // Serials, not pointers: a callback may add or remove instances.
    static const char *const kTimedClasses[] = {KH_CLASS_DISPLACEMENT_HANDLER, KH_CLASS_CUSTOM_OBJECT_HANDLER};
    std::vector<std::pair<KhItemId, std::uint64_t>> order;
    for (const char *className : kTimedClasses)
        for (const SceneItem &item : scene_.items()) {
            auto servers = item.servers.find(className);
            if (servers != item.servers.end())
                for (const AppliedServer &server : servers->second)
                    if (server.instance)
                        order.emplace_back(item.id, server.serial);
        }
    // Read once, so every callback of this pass gets the same frame and time.
    const int frame = scene_.frame();
    const double time = scene_.time();
    for (const auto &[id, serial] : order) {
        const SceneItem *item = scene_.find(id);
        if (!item)
            continue;
        // The list holds no class, so each class of the item is searched for the serial.
        for (const auto &[className, servers] : item->servers) {
            auto found = std::find_if(servers.begin(), servers.end(), [serial](const AppliedServer &server) { return server.serial == serial; });
            if (found == servers.end())
                continue;
            // Both are copied before the call, since the callback may free what `found` points to.
            KhInstance instance = found->instance;
            auto newTime = found->funcs.render.newTime;
            if (instance && newTime)
                newTime(instance, frame, time);
            // Required after the call: the callback may have changed the map this loop walks, so
            // the loop must not step on.
            break;
        }
    }
    newTimeNodes(frame, time);
}

std::string Host::printParticles(KhItemId item) const
{
    std::string out;
    int number = 0;
    for (const ParticleSystemModel *system : particles_.systemsOf(item))
        out += "system " + std::to_string(++number) + ": " + ParticleSystems::printSummary(*system) + "\n";
    if (number == 0)
        out = "no particle systems\n";
    return out;
}

// Prints the same particle index from each system on the item, with the systems numbered from 1.
std::string Host::printParticle(KhItemId item, int index, const std::vector<std::string> &buffers) const
{
    std::string out;
    int number = 0;
    for (const ParticleSystemModel *system : particles_.systemsOf(item)) {
        out += "system " + std::to_string(++number) + " particle " + std::to_string(index) + "\n";
        try {
            out += ParticleSystems::printParticle(*system, index, buffers);
        } catch (const std::out_of_range &error) {
            // One system without that particle ends the whole print, and the text gathered so far
            // is dropped. The message names the system, as in "System 2: ...".
            throw HostError(std::string("System ") + std::to_string(number) + ": " + error.what() + ".");
        }
    }
    if (number == 0)
        throw HostError("The item carries no particle system.");
    return out;
}

// One line per server, as in "CLASS 1 NAME: text". The text is empty when there is no instance, no
// describe callback or a null answer; an unknown item gives an empty string.
std::string Host::describe(KhItemId item) const
{
    const SceneItem *found = scene_.find(item);
    std::string out;
    if (!found)
        return out;
    for (const auto &[className, servers] : found->servers)
        for (std::size_t i = 0; i < servers.size(); ++i) {
            const AppliedServer &server = servers[i];
            const char *line = server.instance && server.funcs.instance.describe ? server.funcs.instance.describe(server.instance)
                                                                                 : nullptr;
            out += className + " " + std::to_string(i + 1) + " " + server.name + ": " + (line ? line : "") + "\n";
        }
    return out;
}

// `funcs` must refer to a part of `record`, as createInstance passes it: activation fills the
// record, and `funcs.create` is read only afterwards. A copy taken before the call would miss the
// callbacks. nullptr means failure, with a note already made.
KhInstance Host::activateAndCreate(const std::string &className, const std::string &name, void *record,
                                   const KhInstanceFuncs &funcs, KhItemId item)
{
    int activated = activate(className, name, offeredVersion(className), record);
    if (activated != KH_ACTIVATE_OK) {
        commands_.note("activation gave " + std::to_string(activated));
        return nullptr;
    }
    if (!funcs.create) {
        commands_.note("the server filled no create callback");
        return nullptr;
    }
    const char *error = nullptr;
    KhInstance instance = funcs.create(nullptr, item, &error);
    if (!instance) {
        std::string text = error ? error : "";
        // The server's own error text is shown when it gave one, otherwise a general sentence. The
        // temporary string lives until add returns, so its c_str() is good for the call.
        messages_.add(MessageKind::Error, text.empty() ? ("The server " + name + " made no instance.").c_str() : text.c_str(),
                      nullptr);
        commands_.note("create failed");
    }
    return instance;
}

} // namespace kestrano::headless
