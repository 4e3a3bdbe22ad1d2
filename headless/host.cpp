#include "headless/host.h"

#include <cstdint>
#include <cstdio>

#include "headless/host_error.h"
#include "hostapi/commands.h"
#include "hostapi/services.h"

namespace kestrano::headless {

namespace {

Host *currentHost = nullptr;

void *globalLookup(const char *name, int)
{
    if (!currentHost || !name)
        return nullptr;
    return currentHost->service(name);
}

struct ClassVersion {
    const char *className;
    int version;
};

constexpr ClassVersion kOfferedVersions[] = {
    {KH_CLASS_MASTER_HANDLER, 4},        {KH_CLASS_MASTER_INTERFACE, 4},       {KH_CLASS_DISPLACEMENT_HANDLER, 5},
    {KH_CLASS_DISPLACEMENT_INTERFACE, 4}, {KH_CLASS_CUSTOM_OBJECT_HANDLER, 5}, {KH_CLASS_CUSTOM_OBJECT_INTERFACE, 4},
    {KH_CLASS_NODE_HANDLER, 3},          {KH_CLASS_NODE_INTERFACE, 4},         {KH_CLASS_LAYOUT_GENERIC, 5},
    {KH_CLASS_OBJECT_REPLACEMENT, 4},    {KH_CLASS_OBJECT_LOADER, 3},
};

} // namespace

Host::Host(HostKind kind) : kind_(kind), panels_(messages_)
{
    if (currentHost)
        throw HostError("Another headless Host is alive in this process; only one may exist at a time.");
    for (void **host : {&sceneObjects_.host, &textures_.host, &images_.host, &nodeEditorService_.host, &nodeInputs_.host,
                        &vparms_.host, &classicPanels_.host, &cameras_.host, &bones_.host})
        *host = this;
    defineSceneCommands(commands_, scene_);
    defineServerCommands();
    currentHost = this;
}

Host::~Host()
{
    unloadModules();
    currentHost = nullptr;
}

Host *Host::current() { return currentHost; }

KhGlobalFunc Host::globalFunction() { return globalLookup; }

int Host::offeredVersion(std::string_view className)
{
    for (const ClassVersion &entry : kOfferedVersions)
        if (className == entry.className)
            return entry.version;
    return 0;
}

void *Host::service(std::string_view name)
{
    if (removed_.contains(name))
        return nullptr;
    if (name == KH_SERVICE_SYSTEM_ID)
        return reinterpret_cast<void *>(static_cast<std::uintptr_t>(kind_));

    const bool layout = kind_ == HostKind::Layout;
    const bool screamerNet = kind_ == HostKind::ScreamerNet;
    const bool interactive = !screamerNet;  // Layout and Modeler show panels
    const bool sceneHost = !(kind_ == HostKind::Modeler);

    struct Entry {
        const char *name;
        bool present;
        void *record;
    };
    const Entry table[] = {
        {KH_SERVICE_RING, true, ring_.service()},
        {KH_SERVICE_SCENE_OBJECTS, true, &sceneObjects_},
        {KH_SERVICE_SURFACES, true, surfaceModels_.service()},
        {KH_SERVICE_TEXTURES, true, &textures_},
        {KH_SERVICE_IMAGES, true, &images_},
        {KH_SERVICE_MESSAGES, true, messages_.service()},
        {KH_SERVICE_MESSAGE_LOG, true, messages_.logService()},
        {KH_SERVICE_DIRECTORIES, true, scene_.directoryService()},
        {KH_SERVICE_NODE_EDITOR, true, &nodeEditorService_},
        {KH_SERVICE_NODES, true, nodeEditor_.nodeService()},
        {KH_SERVICE_CHANNELS, true, scene_.envelopes().channelService()},
        {KH_SERVICE_NODE_INPUTS, true, &nodeInputs_},
        {KH_SERVICE_NODE_OUTPUTS, true, nodeEditor_.outputService()},
        {KH_SERVICE_ENVELOPES, true, scene_.envelopes().service()},
        {KH_SERVICE_VPARMS, true, &vparms_},
        {KH_SERVICE_CLASSIC_PANELS, interactive, &classicPanels_},
        {KH_SERVICE_FORM_PANELS, interactive, panels_.service()},
        {KH_SERVICE_INTERFACE, layout, scene_.interfaceService()},
        {KH_SERVICE_SCENE, sceneHost, scene_.sceneService()},
        {KH_SERVICE_TIME, sceneHost, scene_.timeService()},
        {KH_SERVICE_CAMERAS, sceneHost, &cameras_},
        {KH_SERVICE_ITEMS, sceneHost, scene_.itemService()},
        {KH_SERVICE_OBJECTS, sceneHost, surfaceModels_.objectService()},
        {KH_SERVICE_PARTICLES, sceneHost, particles_.service()},
        {KH_SERVICE_COMMANDS, sceneHost, commands_.service()},
        {KH_SERVICE_BONES, sceneHost, &bones_},
    };
    for (const Entry &entry : table)
        if (name == entry.name)
            return entry.present ? entry.record : nullptr;
    return nullptr;
}

ModuleLibrary &Host::loadModule(const std::string &path)
{
    modules_.push_back(std::make_unique<ModuleLibrary>(path));
    return *modules_.back();
}

void Host::unloadModules()
{
    // Panels hold the module's callbacks and user data: they go first, then
    // the instances, while the module that made them is still loaded.
    panels_.closeAll();
    destroyInstances();
    destroyNodes();
    while (!modules_.empty()) {
        modules_.back()->unload();
        modules_.pop_back();
    }
}

int Host::activate(const std::string &className, const std::string &name)
{
    return activate(className, name, offeredVersion(className));
}

int Host::activate(const std::string &className, const std::string &name, int version)
{
    if (className == KH_CLASS_LAYOUT_GENERIC) {
        genericRecords_.push_back(*commands_.genericAccess());
        return activate(className, name, version, &genericRecords_.back());
    }
    if (className == KH_CLASS_DISPLACEMENT_HANDLER) {
        displacementRecords_.emplace_back();
        return activate(className, name, version, &displacementRecords_.back());
    }
    if (className == KH_CLASS_CUSTOM_OBJECT_HANDLER) {
        customObjectRecords_.emplace_back();
        return activate(className, name, version, &customObjectRecords_.back());
    }
    if (className == KH_CLASS_NODE_HANDLER) {
        nodeRecords_.emplace_back();
        return activate(className, name, version, &nodeRecords_.back());
    }
    bool known = false;
    for (const auto &module : modules_)
        known = known || module->findServer(className, name);
    if (!known)
        return activate(className, name, version, nullptr);
    throw HostError("This host builds no callback record for class " + className + " yet.");
}

int Host::activate(const std::string &className, const std::string &name, int version, void *local)
{
    ActivationLogEntry entry{className, name, version, kActivateNotFound};
    for (const auto &module : modules_) {
        const ServerEntry *server = module->findServer(className, name);
        if (server && server->activate) {
            entry.result = server->activate(version, globalLookup, local, nullptr);
            break;
        }
    }
    activations_.push_back(entry);
    return entry.result;
}

std::string Host::printServers() const
{
    std::string out;
    for (const auto &module : modules_)
        for (const ServerEntry &server : module->servers()) {
            out += server.className + " " + server.name;
            for (const auto &[code, text] : server.tags) {
                char tag[16];
                std::snprintf(tag, sizeof tag, " 0x%x=", code);
                out += tag + ("\"" + text + "\"");
            }
            out += "\n";
        }
    return out;
}

std::string Host::printPanels() const
{
    std::string out;
    for (FormPanelModel *panel : panels_.openPanels())
        out += panel->print();
    return out;
}

std::string Host::print() const
{
    std::string out = "kind " + std::string(hostKindName(kind_)) + "\n";
    out += "-- servers\n" + printServers();
    out += "-- scene\n" + scene_.print();
    out += "-- panels\n" + printPanels();
    out += "-- messages\n" + messages_.print();
    out += "-- commands\n" + commands_.print();
    return out;
}

} // namespace kestrano::headless
