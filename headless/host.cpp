#include "headless/host.h"

#include <charconv>
#include <stdexcept>

#include "headless/host_error.h"
#include "headless/text_scan.h"
#include "hostapi/commands.h"
#include "hostapi/services.h"

namespace kestrano::headless {

namespace {

Host *currentHost = nullptr;

void *globalLookup(const char *name, int) {
    // With no host alive, or a null name, a module gets the same null answer as for a service that
    // is not there.
    if (!currentHost || !name)
        return nullptr;
    return currentHost->service(name);
}

// Accepts the argument only when the whole text is one integer: "12" and "+12" give 12, while
// "12x" and "12.5" fail because parsing stops before the end. The plus sign is cut off first since
// std::from_chars does not take one.
bool parseFrame(std::string_view arguments, int &frame) {
    std::string text(trim(arguments));
    if (!text.empty() && text.front() == '+')
        text.erase(0, 1);
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), frame);
    return !text.empty() && error == std::errc() && end == text.data() + text.size();
}

}  // namespace

Host::Host(HostKind kind) : kind_(kind) {
    if (currentHost)
        throw HostError("Another headless Host is alive in this process; only one may exist at a time.");
    addServices();
    defineSceneCommands(commands_, scene_);
    defineMotionCommands(commands_, scene_);
    instances_.defineCommands(commands_);
    viewport_.defineCommands(commands_);
    objects_.defineCommands(commands_);
    viewport_.setEdgeSource([this] { return objectEdges(); });
    objects_.setFinalPositions([this](KhItemId object) { return displacedPoints(object); });
    commands_.define("GoToFrame", [this](std::string_view arguments) { return goToFrameCommand(arguments); });
    instances_.routeClass(KH_CLASS_MASTER_HANDLER, {[this](const std::string &name) { return masters_.add(name); },
                                                    [this](int index) { return masters_.edit(index); },
                                                    [this](int index) { return masters_.remove(index); }});
    instances_.setServerEvents([this](const std::string &className, const std::string &name, int action) {
        raise(MasterEvent{KH_MASTER_EVENT_SERVER_CHANGED, KH_NO_ITEM, className.c_str(), name.c_str(), action});
    });
    scene_.setEvents([this](int code, KhItemId item) { raise(code, item); });
    currentHost = this;
}

void Host::addServices() {
    ServiceDirectory &s = services_;
    s.add(KH_SERVICE_RING, OfferedBy::Every, ring_.service());
    s.add(KH_SERVICE_SCENE_OBJECTS, OfferedBy::Every, objects_.sceneObjectsService());
    s.add(KH_SERVICE_SURFACES, OfferedBy::Every, surfaces_.service());
    s.add(KH_SERVICE_TEXTURES, OfferedBy::Every, textures_.service());
    s.add(KH_SERVICE_IMAGES, OfferedBy::Every, images_.service());
    s.add(KH_SERVICE_MESSAGES, OfferedBy::Every, messages_.service());
    s.add(KH_SERVICE_PROGRESS, OfferedBy::Interactive, progress_.service());
    // Two services are a function of the host's, answered in place of a record.
    s.add(KH_SERVICE_DIRECTORIES, OfferedBy::Every, reinterpret_cast<void *>(Scene::directoryFunction()));
    s.add(KH_SERVICE_NODE_EDITOR, OfferedBy::Every, surfaces_.nodeEditorService());
    s.add(KH_SERVICE_NODES, OfferedBy::Every, nodeEditor_.nodeService());
    s.add(KH_SERVICE_CHANNELS, OfferedBy::Every, scene_.envelopes().channelService());
    s.add(KH_SERVICE_NODE_INPUTS, OfferedBy::Every, nodeEditor_.inputService());
    s.add(KH_SERVICE_NODE_OUTPUTS, OfferedBy::Every, nodeEditor_.outputService());
    s.add(KH_SERVICE_ENVELOPES, OfferedBy::Every, scene_.envelopes().service());
    s.add(KH_SERVICE_VPARMS, OfferedBy::Every, &vparms_);
    s.add(KH_SERVICE_CLASSIC_PANELS, OfferedBy::Interactive, classic_.service());
    s.add(KH_SERVICE_FORM_PANELS, OfferedBy::Interactive, panels_.service());
    s.add(KH_SERVICE_INTERFACE, OfferedBy::Layout, scene_.interfaceService());
    s.add(KH_SERVICE_SCENE, OfferedBy::SceneHosts, scene_.sceneInfo());
    s.add(KH_SERVICE_TIME, OfferedBy::SceneHosts, scene_.timeInfo());
    s.add(KH_SERVICE_CAMERAS, OfferedBy::SceneHosts, scene_.cameraService());
    s.add(KH_SERVICE_ITEMS, OfferedBy::SceneHosts, scene_.itemService());
    s.add(KH_SERVICE_OBJECTS, OfferedBy::SceneHosts, objects_.objectService());
    s.add(KH_SERVICE_PARTICLES, OfferedBy::SceneHosts, particles_.service());
    s.add(KH_SERVICE_COMMANDS, OfferedBy::SceneHosts, reinterpret_cast<void *>(CommandRunner::function()));
    s.add(KH_SERVICE_BONES, OfferedBy::SceneHosts, scene_.boneService());
}

Host::~Host() {
    // Events are cut off first so that nothing the scene reports during the teardown reaches the
    // master handlers. The current host is cleared last, so modules can still look up services
    // from their destroy and shutdown callbacks.
    scene_.setEvents(nullptr);
    unloadModules();
    currentHost = nullptr;
}

Host *Host::current() { return currentHost; }

KhGlobalFunc Host::globalFunction() { return globalLookup; }

void Host::unloadModules() {
    // Panels hold the module's callbacks and user data: they go first, then
    // the instances, while the module that made them is still loaded.
    panels_.closeAll();
    classic_.closeAll();
    masters_.destroyAll();
    instances_.destroyAll();
    nodes_.destroyAll();
    servers_.unloadAll();
}

// An unknown item returns before anything is touched. For a known one the scene entry goes last,
// so that destroy callbacks run while the item can still be found.
bool Host::removeItem(KhItemId item) {
    if (!scene_.find(item))
        return false;
    instances_.destroyOn(item);
    particles_.detachItem(item);
    surfaces_.removeItem(item);
    objects_.removeItem(item);
    scene_.remove(item);
    return true;
}

int Host::goToFrameCommand(std::string_view arguments) {
    int frame = 0;
    if (!parseFrame(arguments, frame))
        return KH_COMMAND_BAD_ARGUMENTS;
    goToFrame(frame);
    return KH_COMMAND_OK;
}

void Host::goToFrame(int frame) {
    scene_.goToFrame(frame);
    tellNewTime();
}

// Only std::invalid_argument is turned into a HostError. On that path nobody is told of a new
// time, as the throw skips tellNewTime().
void Host::goToTime(double seconds) {
    try {
        scene_.goToTime(seconds);
    } catch (const std::invalid_argument &error) {
        throw HostError(std::string("Cannot go to that time: ") + error.what() + ".");
    }
    tellNewTime();
}

void Host::tellNewTime() {
    // Frame and time are read once, so instances and nodes hear the same pair even if a callback
    // moves the scene again meanwhile.
    const int frame = scene_.frame();
    const double time = scene_.time();
    instances_.newTime(frame, time);
    nodes_.newTime(frame, time);
    raise(KH_MASTER_EVENT_TIME_CHANGED);
}

void Host::raise(const MasterEvent &event) {
    if (!loading_)
        masters_.raise(event);
}

std::string Host::print() const {
    std::string out = "kind " + std::string(hostKindName(kind_)) + "\n";
    out += "-- servers\n" + servers_.print();
    out += "-- scene\n" + scene_.print();
    out += "-- masters\n" + masters_.describe();
    out += "-- panels\n" + panels_.printOpen();
    out += "-- messages\n" + messages_.print();
    out += "-- commands\n" + commands_.print();
    return out;
}

}  // namespace kestrano::headless
