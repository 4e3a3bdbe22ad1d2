// Shading nodes of "NodeHandler" servers placed in the surfaces' node editors.
#ifndef KESTRANO_HEADLESS_SHADING_NODES_H
#define KESTRANO_HEADLESS_SHADING_NODES_H

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "headless/form_panels.h"
#include "headless/message_log.h"
#include "headless/module_servers.h"
#include "headless/node_editor.h"
#include "headless/scene.h"
#include "headless/surfaces.h"

namespace kestrano::headless {

/// The node instances: placed, edited, told of new times, shaded, removed.
/// Everything passed to the constructor is borrowed and outlives it;
/// `serials` numbers the nodes over the host's life.
class ShadingNodes {
public:
    ShadingNodes(Scene &scene, Surfaces &surfaces, NodeEditor &editor, ModuleServers &servers, MessageLog &messages,
                 FormPanels &panels, std::uint64_t &serials);
    ShadingNodes(const ShadingNodes &) = delete;
    ShadingNodes &operator=(const ShadingNodes &) = delete;

    /// Places a node of a "NodeHandler" server in a surface of the object's
    /// file: activates the server and makes the node's instance with its
    /// create. Throws HostError (nothing placed) for an object without a file
    /// name or that surface, a server no module has, or a create that fails
    /// (its error text also recorded as an error message).
    NodeModel &add(KhItemId object, const std::string &surfaceName, const std::string &server);
    /// Opens the node's "NodeInterface" with its instance; its panel, when it
    /// gives one, is opened. A KH_COMMAND_ code; throws HostError for an
    /// unknown node or a failed activation.
    int edit(std::string_view nodeName);
    /// Destroys the node's instance (its panel closed first) and removes it.
    void remove(std::string_view nodeName);
    /// Shades one output of a node at a world position (NodeEditor::shade);
    /// throws HostError for an unknown node or output.
    ShadeResult shade(std::string_view nodeName, std::string_view outputName, const std::array<double, 3> &position,
                      bool rayCalls = true);

    /// Every node's newTime, in placement order.
    void newTime(int frame, double time);
    /// Closes the nodes' panels, then destroys every node's instance.
    void destroyAll();

private:
    NodeModel &named(std::string_view name) const;
    void destroy(NodeModel &node);
    void closePanel(NodeModel &node);

    Scene &scene_;
    Surfaces &surfaces_;
    NodeEditor &editor_;
    ModuleServers &servers_;
    MessageLog &messages_;
    FormPanels &panels_;
    std::uint64_t &serials_;
};

}  // namespace kestrano::headless

#endif
