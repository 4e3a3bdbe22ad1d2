// The headless host: loads modules, lends services, activates servers and
// keeps the scene, commands, messages and panels a real host would.
#ifndef KESTRANO_HEADLESS_HOST_H
#define KESTRANO_HEADLESS_HOST_H

#include <deque>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "headless/command_runner.h"
#include "headless/form_panels.h"
#include "headless/host_kind.h"
#include "headless/message_log.h"
#include "headless/module_library.h"
#include "headless/scene.h"
#include "hostapi/envelopes.h"
#include "hostapi/module.h"
#include "hostapi/nodes.h"
#include "hostapi/panels.h"
#include "hostapi/particles.h"
#include "hostapi/ring.h"
#include "hostapi/surfaces.h"

namespace kestrano::headless {

/// activate() result when no loaded module has a server of that class and name.
inline constexpr int kActivateNotFound = -1;

struct ActivationLogEntry {
    std::string className;
    std::string name;
    int version = 0;
    int result = kActivateNotFound;
};

/// The host in memory.
///
/// The global function a module receives takes no context, so it answers for
/// the process's one current Host: at most one Host exists at a time, and
/// constructing a second while one lives throws HostError. Modules are
/// unloaded (open panels closed first, then shutdown, then the library
/// closed) when the Host is destroyed.
class Host {
public:
    explicit Host(HostKind kind = HostKind::Layout);
    Host(const Host &) = delete;
    Host &operator=(const Host &) = delete;
    ~Host();

    HostKind kind() const { return kind_; }

    /// Loads and starts a module; throws HostError when it cannot (see ModuleLibrary).
    ModuleLibrary &loadModule(const std::string &path);
    const std::vector<std::unique_ptr<ModuleLibrary>> &modules() const { return modules_; }
    /// Closes every open panel, then shuts down and closes every module, last loaded first.
    void unloadModules();

    /// Activates the server of that class and name (first loaded module that
    /// has one) with `version` offered, the global function, the host's local
    /// record for the class and no server data. Returns the module's result
    /// (KH_ACTIVATE_OK, _BAD_VERSION, _BAD_GLOBAL) or kActivateNotFound.
    /// Throws HostError for a class whose local record this host does not build yet.
    int activate(const std::string &className, const std::string &name, int version);
    /// The same with the version this host offers for the class.
    int activate(const std::string &className, const std::string &name);
    /// The same with a local record the caller supplies (borrowed; it must stay
    /// valid as long as the module may use it).
    int activate(const std::string &className, const std::string &name, int version, void *local);
    const std::vector<ActivationLogEntry> &activations() const { return activations_; }
    /// The interface version this host offers for a class, 0 for an unknown class.
    static int offeredVersion(std::string_view className);

    /// The record the global function gives for `name` (nullptr when this
    /// kind of host has no such service, or it was removed). "System ID" gives
    /// the kind itself, cast to a pointer.
    void *service(std::string_view name);
    bool offers(std::string_view name) { return name == KH_SERVICE_SYSTEM_ID ? !removed_.contains(std::string(name)) : service(name) != nullptr; }
    /// Makes a service answer missing from now on (fault injection).
    void removeService(const std::string &name) { removed_.insert(name); }
    void restoreService(const std::string &name) { removed_.erase(name); }
    /// The global function handed to modules; it answers for the current Host.
    static KhGlobalFunc globalFunction();
    /// The Host now alive, or nullptr.
    static Host *current();

    Scene &scene() { return scene_; }
    MessageLog &messages() { return messages_; }
    std::deque<Answer> &answers() { return messages_.answers(); }
    CommandRunner &commands() { return commands_; }
    const std::vector<CommandLogEntry> &commandLog() const { return commands_.log(); }
    /// Runs a command as the artist would type it.
    int runCommand(std::string_view command) { return commands_.run(command); }
    FormPanels &panels() { return panels_; }
    /// The most recently opened panel still open (with that title, when given), or nullptr.
    FormPanelModel *openPanel(std::string_view title = {}) const { return panels_.openPanel(title); }

    /// The server table of every loaded module: `class name "tag text"` per row.
    std::string printServers() const;
    /// Every open panel (FormPanelModel::print).
    std::string printPanels() const;
    /// The whole state: kind, servers, scene, panels, messages, commands.
    std::string print() const;

private:
    HostKind kind_;
    MessageLog messages_;
    Scene scene_;
    CommandRunner commands_;
    FormPanels panels_;
    std::vector<std::unique_ptr<ModuleLibrary>> modules_;
    std::vector<ActivationLogEntry> activations_;
    std::deque<KhGenericAccess> genericRecords_;
    std::set<std::string, std::less<>> removed_;

    KhRingService ring_{};
    KhSceneObjectsService sceneObjects_{};
    KhSurfaceService surfaces_{};
    KhTextureService textures_{};
    KhImageService images_{};
    KhNodeEditorService nodeEditor_{};
    KhNodeService nodes_{};
    KhChannelService channels_{};
    KhNodeInputService nodeInputs_{};
    KhNodeOutputService nodeOutputs_{};
    KhEnvelopeService envelopes_{};
    KhVParmService vparms_{};
    KhClassicPanelService classicPanels_{};
    KhObjectService objects_{};
    KhCameraService cameras_{};
    KhBoneService bones_{};
    KhParticleService particles_{};
};

} // namespace kestrano::headless

#endif
