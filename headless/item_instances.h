// Handler instances on the scene's items.
#ifndef KESTRANO_HEADLESS_ITEM_INSTANCES_H
#define KESTRANO_HEADLESS_ITEM_INSTANCES_H

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "headless/command_runner.h"
#include "headless/form_panels.h"
#include "headless/message_log.h"
#include "headless/module_servers.h"
#include "headless/scene.h"
#include "hostapi/custom_draw.h"

namespace kestrano::headless {

/// The instances of handler servers applied to items: made by
/// "ApplyServer" and by scene loads, edited through their interfaces,
/// told of new times, destroyed with their items or the host. Failures are
/// returned as KH_COMMAND_ codes with their reason noted on the running
/// command's log entry; a create's own error text is recorded as an error
/// message. Everything passed to the constructor is borrowed and outlives it;
/// `serials` numbers the instances over the host's life.
class ItemInstances {
public:
    ItemInstances(Scene &scene, ModuleServers &servers, CommandRunner &commands, MessageLog &messages,
                  FormPanels &panels, std::uint64_t &serials);
    ItemInstances(const ItemInstances &) = delete;
    ItemInstances &operator=(const ItemInstances &) = delete;

    /// "ApplyServer", "EditServer" and "RemoveServer", on the first selected item.
    void defineCommands(CommandRunner &commands);

    /// A class whose servers are made once per scene, not on items: the
    /// commands of that class go to these calls.
    struct SceneWideClass {
        std::function<int(const std::string &name)> apply;
        std::function<int(int index)> edit;
        std::function<int(int index)> remove;
    };
    void routeClass(const std::string &className, SceneWideClass calls) { sceneWide_[className] = std::move(calls); }
    /// Told after a command applied (KH_SERVER_APPLIED) or removed
    /// (KH_SERVER_REMOVED) a server, of any class.
    using ServerEvents = std::function<void(const std::string &className, const std::string &name, int action)>;
    void setServerEvents(ServerEvents events) { serverEvents_ = std::move(events); }

    /// Applies a server to the first selected item, or to `item`.
    int apply(const std::string &className, const std::string &name);
    int apply(KhItemId item, const std::string &className, const std::string &name);
    /// Opens the instance's interface (1-based `index` among the item's
    /// servers of the class); its panel, when it gives one, is opened.
    int edit(KhItemId item, const std::string &className, int index);
    int remove(KhItemId item, const std::string &className, int index);

    /// Makes an instance of the server for the item, not yet applied to it
    /// (the class's way of making instances on items decides how).
    int create(KhItemId item, const std::string &className, const std::string &name, AppliedServer &server);
    /// Closes the instance's panel and destroys it; safe on a destroyed one.
    void destroy(AppliedServer &server);
    /// Takes every instance off the item and destroys it (panels closed first).
    void destroyOn(KhItemId item);
    /// Closes the instances' panels, then destroys every instance of every item.
    void destroyAll();

    /// Every "DisplacementHandler" instance's newTime, items in scene order
    /// and servers in order, then every "CustomObjHandler" instance's.
    void newTime(int frame, double time);

    /// The points (in the object's own coordinates) after the item's
    /// "DisplacementHandler" instances moved them, in the world: each point in
    /// vertex order through the handlers working in the object's coordinates
    /// (in their order), then the item's world transform, then the handlers
    /// working in the world's (KH_DISPLACE_WORLD), as a host applies them.
    std::vector<std::array<double, 3>> displace(KhItemId item, const std::vector<std::array<double, 3>> &points) const;
    std::vector<std::array<double, 3>> displace(KhItemId item, const std::vector<std::array<float, 3>> &points) const;
    /// The same, moving the points in place: no copy of a large object's points.
    std::vector<std::array<double, 3>> displace(KhItemId item, std::vector<std::array<double, 3>> &&points) const;

    /// Asks every "ObjReplacementHandler" instance on the item, in order, for
    /// the file of `access.newFrame`; each sees what the one before it set.
    /// False when the item has none.
    bool replaceObject(KhItemId item, KhObjectReplacementAccess &access);

    /// Render init (KH_RENDER_FINAL) or cleanup of every displacement and
    /// custom-object instance, in the order newTime tells them.
    void renderInit();
    void renderCleanup();

    /// `CLASS INDEX NAME: describe line` per instance on the item.
    std::string describe(KhItemId item) const;

    /// The instance of that serial among the item's servers of the class, or nullptr.
    KhInstance instanceOf(KhItemId item, const std::string &className, std::uint64_t serial) const;
    /// The drawing callbacks of a custom object's instance, or nullptr when it is gone.
    const KhCustomObjectHandler *customObject(std::uint64_t serial) const;

private:
    int applyCommand(std::string_view arguments);
    int editCommand(std::string_view arguments);
    int removeCommand(std::string_view arguments);
    int enableCommand(std::string_view arguments);
    KhItemId firstSelected();

    bool createDisplacement(KhItemId item, const std::string &name, AppliedServer &server);
    bool createCustomObject(KhItemId item, const std::string &name, AppliedServer &server);
    bool createReplacement(KhItemId item, const std::string &name, AppliedServer &server);
    std::vector<std::pair<KhItemId, std::uint64_t>> timedOrder() const;
    const AppliedServer *findServer(KhItemId item, std::uint64_t serial) const;
    /// Activates the server with `record` as its local record, then creates an
    /// instance on `item` through `funcs` (a member of that record). Null, with
    /// the reason noted (and an error box for a refused create), when either fails.
    KhInstance activateAndCreate(const std::string &className, const std::string &name, void *record,
                                 const KhInstanceFuncs &funcs, KhItemId item);
    void closePanel(AppliedServer &server);

    /// How instances of a class are made on items: `create`, or not at all
    /// with `refusal` noted.
    struct Placement {
        std::string_view className;
        bool (ItemInstances::*create)(KhItemId, const std::string &, AppliedServer &);
        const char *refusal;
    };
    static const Placement kPlacements[];

    Scene &scene_;
    ModuleServers &servers_;
    CommandRunner &commands_;
    MessageLog &messages_;
    FormPanels &panels_;
    std::uint64_t &serials_;
    /// The drawing callbacks of custom-object instances, by serial.
    std::map<std::uint64_t, KhCustomObjectHandler> customObjects_;
    std::map<std::string, SceneWideClass> sceneWide_;
    ServerEvents serverEvents_;
    /// The evaluate callbacks of replacement instances, by serial.
    std::map<std::uint64_t, KhObjectReplacementHandler> replacements_;
};

}  // namespace kestrano::headless

#endif
