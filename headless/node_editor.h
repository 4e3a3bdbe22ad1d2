// "NodeFuncs" and "NodeOutputFuncs 2": shading nodes placed in surfaces' node
// editors, their outputs, and the shading call that evaluates one output.
#ifndef KESTRANO_HEADLESS_NODE_EDITOR_H
#define KESTRANO_HEADLESS_NODE_EDITOR_H

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "headless/envelopes.h"
#include "headless/surfaces.h"
#include "hostapi/nodes.h"
#include "hostapi/panels.h"

namespace kestrano::headless {

struct NodeOutputModel {
    std::string name;
    /// KH_CONNECTION_ type.
    int connectionType = KH_CONNECTION_SCALAR;
};

struct NodeModel {
    /// The server the node runs, and its name in the editor: `SERVER-N`, N
    /// counting that server's nodes in the surface from 1.
    std::string server;
    std::string name;
    SurfaceModel *surface = nullptr;
    /// Outputs in creation order.
    std::vector<std::unique_ptr<NodeOutputModel>> outputs;
    int previewType = 0;
    /// The handler record the server's activation filled and the instance its
    /// create made; no instance: every output gives its default.
    KhNodeHandler handler{};
    KhInstance instance = nullptr;
    /// Unique over the host's life, set with the instance.
    std::uint64_t serial = 0;
    /// The panel the node's interface opened last, or nullptr.
    KhPanel *panel = nullptr;

    NodeOutputModel *output(std::string_view outputName) const;
};

/// One shading result: the output's value, or `set` false for the host's
/// default (zero of the output's type).
struct ShadeResult {
    bool set = false;
    int connectionType = KH_CONNECTION_SCALAR;
    double scalar = 0.0;
    std::array<double, 3> vector{};
    std::int32_t integer = 0;

    /// "default", or the value: one number, or three separated by blanks.
    std::string print() const;
};

/// The nodes of every surface. Node and output handles from the module are
/// looked up before use: an unknown one is ignored (no group, no output).
/// A node's channel group is named after the node and its parent is its
/// surface's group; it is made again when the channel groups were cleared.
struct NodeEditorCalls;

class NodeEditor {
public:
    /// Both borrowed; they must outlive this.
    NodeEditor(Surfaces &surfaces, Envelopes &envelopes);
    NodeEditor(const NodeEditor &) = delete;
    NodeEditor &operator=(const NodeEditor &) = delete;

    KhNodeService *nodeService() { return &nodes_; }
    KhNodeOutputService *outputService() { return &outputs_; }

    /// Places a node of the server in the surface, without an instance yet;
    /// the caller hands `handle(node)` to the server's create.
    NodeModel &addNode(SurfaceModel &surface, const std::string &server);
    /// Removes the node and its group; its instance must be destroyed first.
    void removeNode(NodeModel &node);
    /// Nodes in placement order.
    const std::vector<std::unique_ptr<NodeModel>> &nodes() const { return placed_; }
    NodeModel *find(std::string_view name) const;
    NodeModel *node(KhNode *handle) const;
    static KhNode *handle(NodeModel &node) { return reinterpret_cast<KhNode *>(&node); }
    static KhNodeOutput *handle(NodeOutputModel &output) { return reinterpret_cast<KhNodeOutput *>(&output); }

    /// The node's channel group (see the class comment).
    KhChannelGroup *channelGroup(NodeModel &node);

    /// Evaluates one output of the node at a world position as a real render
    /// would (normal +z, ray information present): the node's evaluate gets a
    /// zeroed value of the output's type; its result 0 (or no instance, or no
    /// evaluate) leaves the default.
    ShadeResult shade(const NodeModel &node, NodeOutputModel &output, const std::array<double, 3> &position) const;

    /// Per node: `node NAME server SERVER surface FILE/SURFACE preview P`, then
    /// `  output NAME TYPE` per output.
    std::string print() const;

private:
    friend struct NodeEditorCalls;
    Surfaces &surfaces_;
    Envelopes &envelopes_;
    std::vector<std::unique_ptr<NodeModel>> placed_;
    std::vector<std::pair<const NodeModel *, KhChannelGroup *>> groups_;
    KhNodeService nodes_{};
    KhNodeOutputService outputs_{};
};

/// "scalar", "vector" or "integer"; "?" for another value.
std::string_view connectionTypeName(int connectionType);

}  // namespace kestrano::headless

#endif
