// The headless host: loads modules, lends services, activates servers and
// keeps the scene, commands, messages and panels a real host would.
#ifndef KESTRANO_HEADLESS_HOST_H
#define KESTRANO_HEADLESS_HOST_H

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "headless/classic_panels.h"
#include "headless/command_runner.h"
#include "headless/form_panels.h"
#include "headless/handler_classes.h"
#include "headless/host_kind.h"
#include "headless/images.h"
#include "headless/item_instances.h"
#include "headless/master_handlers.h"
#include "headless/message_log.h"
#include "headless/module_servers.h"
#include "headless/node_editor.h"
#include "headless/objects.h"
#include "headless/particle_systems.h"
#include "headless/progress_monitors.h"
#include "headless/render_pass.h"
#include "headless/ring.h"
#include "headless/scene.h"
#include "headless/service_directory.h"
#include "headless/shading_nodes.h"
#include "headless/surfaces.h"
#include "headless/textures.h"
#include "headless/viewport_drawing.h"
#include "hostapi/envelopes.h"
#include "hostapi/module.h"
#include "hostapi/nodes.h"
#include "hostapi/panels.h"
#include "hostapi/scene.h"
#include "hostapi/surfaces.h"

namespace kestrano::headless {

/// The host in memory: one object per group of services, behind this one.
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

    // The groups of services.
    ModuleServers &servers() { return servers_; }
    Scene &scene() { return scene_; }
    ItemInstances &instances() { return instances_; }
    CommandRunner &commands() { return commands_; }
    MessageLog &messages() { return messages_; }
    FormPanels &panels() { return panels_; }
    ClassicPanels &classicPanels() { return classic_; }
    MasterHandlers &masters() { return masters_; }
    ParticleSystems &particles() { return particles_; }
    ViewportDrawing &viewport() { return viewport_; }
    Surfaces &surfaces() { return surfaces_; }
    Textures &textures() { return textures_; }
    Images &images() { return images_; }
    Objects &objects() { return objects_; }
    NodeEditor &nodeEditor() { return nodeEditor_; }
    ShadingNodes &nodes() { return nodes_; }
    Ring &ring() { return ring_; }
    ProgressMonitors &progress() { return progress_; }
    Envelopes &envelopes() { return scene_.envelopes(); }

    /// Loads and starts a module; throws HostError when it cannot (see ModuleLibrary).
    ModuleLibrary &loadModule(const std::string &path) { return servers_.load(path); }
    const std::vector<std::unique_ptr<ModuleLibrary>> &modules() const { return servers_.modules(); }
    /// Closes every open panel, destroys every server instance and node, then
    /// shuts down and closes every module, last loaded first.
    void unloadModules();

    /// ModuleServers::activate, with the version this host offers for the
    /// class when none is given.
    int activate(const std::string &className, const std::string &name) {
        return servers_.activate(className, name, ModuleServers::offeredVersion(className));
    }
    int activate(const std::string &className, const std::string &name, int version) {
        return servers_.activate(className, name, version);
    }
    int activate(const std::string &className, const std::string &name, int version, void *local) {
        return servers_.activate(className, name, version, local);
    }
    const std::vector<ActivationLogEntry> &activations() const { return servers_.activations(); }
    static int offeredVersion(std::string_view className) { return ModuleServers::offeredVersion(className); }

    /// The record the global function gives for `name` (ServiceDirectory::find).
    void *service(std::string_view name) { return services_.find(name); }
    bool offers(std::string_view name) const { return services_.offers(name); }
    /// Makes a service answer missing from now on (fault injection), or again as before.
    void removeService(const std::string &name) { services_.remove(name); }
    void restoreService(const std::string &name) { services_.restore(name); }
    /// The global function handed to modules; it answers for the current Host.
    static KhGlobalFunc globalFunction();
    /// The Host now alive, or nullptr.
    static Host *current();

    /// Runs a command as the artist would type it.
    int runCommand(std::string_view command) { return commands_.run(command); }
    const std::vector<CommandLogEntry> &commandLog() const { return commands_.log(); }
    std::deque<Answer> &answers() { return messages_.answers(); }
    /// The most recently opened panel still open (with that title, when given), or nullptr.
    FormPanelModel *openPanel(std::string_view title = {}) const { return panels_.openPanel(title); }

    /// Tells every master handler of the event (not while a scene loads: its
    /// end is told once, as KH_MASTER_EVENT_SCENE_LOADED).
    void raise(const MasterEvent &event);
    void raise(int code, KhItemId item = KH_NO_ITEM) { raise(MasterEvent{code, item, nullptr, nullptr, 0}); }

    /// Destroys the item's instances (their panels closed first), detaches its
    /// particle systems and removes it; false for an unknown item.
    bool removeItem(KhItemId item);

    /// Moves the scene to a frame (time frame ÷ fps) or a time in seconds
    /// (frame floor(time × fps + 1e-9)), then tells the instances
    /// (ItemInstances::newTime) and then every node, in placement order, of
    /// the new time. No redraw follows.
    void goToFrame(int frame);
    void goToTime(double seconds);

    /// An object's points in its own coordinates: those of its geometry, or
    /// else those a script gave it; and the same after displacement, in the
    /// world (ItemInstances::displace).
    std::vector<std::array<double, 3>> objectPoints(KhItemId object) const;
    std::vector<std::array<double, 3>> displacedPoints(KhItemId object) const {
        return instances_.displace(object, objectPoints(object));
    }

    /// Every object's polygon edges, each shared edge once, as grey lines
    /// between its displaced points in the world.
    std::vector<DrawCall> objectEdges() const;

    /// A render pass over the frames `start` ... `end` with `subframes` evenly
    /// spaced times per frame (the first at the frame itself): the rendering
    /// flag is set, every displacement and custom-object instance gets its
    /// render init, then per frame and time the new times are told (as
    /// goToFrame does), at each frame's own time the object replacement
    /// handlers are asked for the file of each object they sit on (a file
    /// named is loaded; a forced answer without one makes the object a null),
    /// and every object's points after displacement are recorded; at the end
    /// render cleanup, and the flag cleared. Throws HostError for an empty
    /// range or fewer than one time per frame.
    void render(int start, int end, int subframes = 1);
    /// What the last render pass recorded, per frame and time, every object.
    const std::vector<RenderedObject> &rendered() const { return rendered_; }

    /// Writes the scene (a version line, the time, every item and every
    /// instance's saved block) as text; throws HostError when the file cannot
    /// be written. A save callback's error text is recorded as an error message.
    void saveScene(const std::string &path);
    /// Replaces the scene with one saveScene wrote: the old instances are
    /// destroyed first, then the items made, and each server activated, its
    /// instance created on its item and handed its saved lines. Throws
    /// HostError (the current scene untouched) for a file that does not
    /// read, another version or a malformed line. A server no loaded module
    /// has, or whose create or load fails, is left out and noted as a warning.
    void loadScene(const std::string &path);

    /// The whole state: kind, servers, scene, panels, messages, commands.
    std::string print() const;

private:
    int goToFrameCommand(std::string_view arguments);
    void tellNewTime();
    void replaceObjects(int frame, double time);
    void recordRendered(int frame, double time);
    void addServices();

    HostKind kind_;
    MessageLog messages_;
    Scene scene_;
    CommandRunner commands_;
    FormPanels panels_{messages_};
    ParticleSystems particles_;
    ProgressMonitors progress_;
    Ring ring_;
    Surfaces surfaces_{scene_.envelopes()};
    Images images_;
    Textures textures_{surfaces_, images_};
    NodeEditor nodeEditor_{surfaces_, scene_.envelopes()};
    /// Numbers instances and nodes, so that a call in progress can tell
    /// whether the one it works on still exists.
    std::uint64_t serials_ = 1;
    ModuleServers servers_{globalFunction()};
    ClassicPanels classic_{panels_};
    MasterHandlers masters_{servers_, commands_, messages_, serials_};
    bool loading_ = false;
    Objects objects_{scene_, servers_, surfaces_, commands_};
    ItemInstances instances_{scene_, servers_, commands_, messages_, panels_, serials_};
    ViewportDrawing viewport_{scene_, instances_};
    ShadingNodes nodes_{scene_, surfaces_, nodeEditor_, servers_, messages_, panels_, serials_};

    // Services a module may look up that this host answers with no calls yet.
    KhVParmService vparms_{};
    ServiceDirectory services_{kind_};
    std::vector<RenderedObject> rendered_;
    int lastRenderedFrame_ = 0;
    double lastRenderedTime_ = 0.0;
};

}  // namespace kestrano::headless

#endif
