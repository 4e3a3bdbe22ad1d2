// The headless host: loads modules, lends services, activates servers and
// keeps the scene, commands, messages and panels a real host would.
#ifndef KESTRANO_HEADLESS_HOST_H
#define KESTRANO_HEADLESS_HOST_H

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "headless/command_runner.h"
#include "headless/draw_recorder.h"
#include "headless/form_panels.h"
#include "headless/host_kind.h"
#include "headless/message_log.h"
#include "headless/module_library.h"
#include "headless/node_editor.h"
#include "headless/particle_systems.h"
#include "headless/ring.h"
#include "headless/scene.h"
#include "headless/surfaces.h"
#include "headless/viewport_raster.h"
#include "hostapi/custom_draw.h"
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

/// The interface class that edits a handler class ("DisplacementHandler" →
/// "DisplacementInterface", ...), or "" when the class has none.
std::string_view interfaceClassOf(std::string_view handlerClass);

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
    /// Closes every open panel, destroys every server instance, then shuts
    /// down and closes every module, last loaded first.
    void unloadModules();

    /// Activates the server of that class and name (first loaded module that
    /// has one) with `version` offered, the global function, the host's local
    /// record for the class and no server data. Returns the module's result
    /// (KH_ACTIVATE_OK, _BAD_VERSION, _BAD_GLOBAL) or kActivateNotFound.
    /// "DisplacementHandler", "CustomObjHandler" and "NodeHandler" get a
    /// zeroed record that the host keeps (and otherwise ignores). Throws HostError for a class whose local record
    /// this host does not build yet.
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

    /// Handler servers on items, as the "ApplyServer", "EditServer" and
    /// "RemoveServer" commands do them for the first selected item; each
    /// returns a KH_COMMAND_ code. A failure's reason is noted on the running
    /// command's log entry; create's own error text is recorded as an error message.
    int applyServer(const std::string &className, const std::string &name);
    int applyServer(KhItemId item, const std::string &className, const std::string &name);
    int editServer(KhItemId item, const std::string &className, int index);
    int removeServer(KhItemId item, const std::string &className, int index);
    /// Destroys the item's instances (their panels closed first), detaches its
    /// particle systems and removes it; false for an unknown item.
    bool removeItem(KhItemId item);
    /// Closes the instances' panels, then destroys every instance of every item.
    void destroyInstances();

    /// Moves the scene to a frame (time frame ÷ fps) or a time in seconds
    /// (frame floor(time × fps + 1e-9)), then calls every "DisplacementHandler"
    /// instance's newTime, items in scene order and servers in order, then
    /// every "CustomObjHandler" instance's the same way, then every node's
    /// newTime in placement order. No redraw follows.
    void goToFrame(int frame);
    void goToTime(double seconds);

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

    ParticleSystems &particles() { return particles_; }
    Ring &ring() { return ring_; }
    Envelopes &envelopes() { return scene_.envelopes(); }

    /// Per system attached to the item: `system N: COUNT particles: buffers...`.
    std::string printParticles(KhItemId item) const;
    /// One particle of every system on the item, in the buffers named (all
    /// when none); throws HostError for an index or buffer the system lacks.
    std::string printParticle(KhItemId item, int index, const std::vector<std::string> &buffers) const;
    /// `CLASS INDEX NAME: describe line` per instance on the item.
    std::string describe(KhItemId item) const;

    /// No host draws more viewports than this.
    static constexpr int kMaxViewports = 16;
    /// A viewport redraw ("RedrawNow" runs one): for each viewport in order,
    /// every "CustomObjHandler" instance (items in scene order, servers in
    /// order) draws through a recording access. A redraw asked for while one
    /// is drawing is left out. Returns the redraw's number.
    int redraw();
    /// The calls of the last redraw.
    const DrawRecorder &drawing() const { return drawing_; }
    int viewports() const { return viewports_; }
    /// 1 to kMaxViewports (default 1); throws HostError otherwise.
    void setViewports(int count);
    /// Runs a redraw and writes one viewport's drawing as a PNG image; throws
    /// HostError for a viewport the host lacks or a file that cannot be written.
    void snapshot(const std::string &path, const RasterOptions &options = {}, int viewport = 0);

    /// Surfaces of object files and the objects' file names.
    Surfaces &surfaces() { return surfaceModels_; }
    NodeEditor &nodeEditor() { return nodeEditor_; }
    /// Places a node of a "NodeHandler" server in a surface of the object's
    /// file: activates the server and makes the node's instance with its
    /// create. Throws HostError (nothing placed) for an object without a file
    /// name or that surface, a server no module has, or a create that fails
    /// (its error text also recorded as an error message).
    NodeModel &addNode(KhItemId object, const std::string &surfaceName, const std::string &server);
    /// Opens the node's "NodeInterface" with its instance; its panel, when it
    /// gives one, is opened. A KH_COMMAND_ code; throws HostError for an
    /// unknown node or a failed activation.
    int editNode(std::string_view nodeName);
    /// Destroys the node's instance (its panel closed first) and removes it.
    void removeNode(std::string_view nodeName);
    /// Shades one output of a node at a world position (NodeEditor::shade);
    /// throws HostError for an unknown node or output.
    ShadeResult shade(std::string_view nodeName, std::string_view outputName, const std::array<double, 3> &position);

    /// The server table of every loaded module: `class name "tag text"` per row.
    std::string printServers() const;
    /// Every open panel (FormPanelModel::print).
    std::string printPanels() const;
    /// The whole state: kind, servers, scene, panels, messages, commands.
    std::string print() const;

private:
    void defineServerCommands();
    void newTimeAll();
    /// Creates an instance of an activated server on the item; a KH_COMMAND_ code.
    int createInstance(KhItemId item, const std::string &className, const std::string &name, AppliedServer &server);
    void destroyInstance(AppliedServer &server);
    void closeInstancePanel(AppliedServer &server);
    /// Activates a "CustomObjHandler" and creates its instance on the item;
    /// false with the reason noted.
    bool createCustomObject(KhItemId item, const std::string &name, AppliedServer &server);
    /// Activates the server with `record` as its local record, then creates an
    /// instance on `item` through `funcs` (a member of that record). Null, with
    /// the reason noted on the command (and an error box for a refused create),
    /// when either step fails.
    KhInstance activateAndCreate(const std::string &className, const std::string &name, void *record,
                                 const KhInstanceFuncs &funcs, KhItemId item);
    KhInstance instanceOf(KhItemId item, const std::string &className, std::uint64_t serial) const;
    NodeModel &nodeNamed(std::string_view name) const;
    void destroyNode(NodeModel &node);
    /// Closes the nodes' panels, then destroys every node's instance.
    void destroyNodes();
    void newTimeNodes(int frame, double time);

    HostKind kind_;
    MessageLog messages_;
    Scene scene_;
    CommandRunner commands_;
    FormPanels panels_;
    std::vector<std::unique_ptr<ModuleLibrary>> modules_;
    std::vector<ActivationLogEntry> activations_;
    std::deque<KhGenericAccess> genericRecords_;
    std::deque<KhDisplacementHandler> displacementRecords_;
    std::deque<KhInterface> interfaceRecords_;
    std::deque<KhCustomObjectHandler> customObjectRecords_;
    std::deque<KhNodeHandler> nodeRecords_;
    /// The drawing callbacks of custom-object instances, by serial.
    std::map<std::uint64_t, KhCustomObjectHandler> customObjects_;
    DrawRecorder drawing_;
    int viewports_ = 1;
    bool drawingNow_ = false;
    std::uint64_t nextSerial_ = 1;
    ParticleSystems particles_;
    Ring ring_;
    std::set<std::string, std::less<>> removed_;
    Surfaces surfaceModels_{scene_.envelopes()};
    NodeEditor nodeEditor_{surfaceModels_, scene_.envelopes()};

    KhSceneObjectsService sceneObjects_{};
    KhTextureService textures_{};
    KhImageService images_{};
    KhNodeEditorService nodeEditorService_{};
    KhNodeInputService nodeInputs_{};
    KhVParmService vparms_{};
    KhClassicPanelService classicPanels_{};
    KhCameraService cameras_{};
    KhBoneService bones_{};
};

} // namespace kestrano::headless

#endif
