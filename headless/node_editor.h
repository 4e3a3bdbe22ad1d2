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

struct NodeModel;

struct NodeOutputModel {
    std::string name;
    /// KH_CONNECTION_ type.
    int connectionType = KH_CONNECTION_SCALAR;
    /// The node it belongs to.
    NodeModel *node = nullptr;
};

/// An input of a node. Nothing in this host connects to an input, so every
/// input evaluates to nothing and the node uses its own value.
struct NodeInputModel {
    std::string name;
    int connectionType = KH_CONNECTION_SCALAR;
    NodeModel *node = nullptr;
};

struct NodeModel {
    /// The server the node runs, and its name in the editor: `SERVER-N`, N
    /// counting that server's nodes in the surface from 1.
    std::string server;
    std::string name;
    SurfaceModel *surface = nullptr;
    /// Outputs in creation order.
    std::vector<std::unique_ptr<NodeOutputModel>> outputs;
    /// Inputs in creation order.
    std::vector<std::unique_ptr<NodeInputModel>> inputs;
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

/// What one evaluation asks a node for: the module hands the value in with
/// NodeOutputFuncs setValue, which copies the output's type's form.
struct NodeValueModel {
    int connectionType = KH_CONNECTION_SCALAR;
    bool set = false;
    alignas(double) unsigned char bytes[sizeof(double) * 3] = {};
};

/// The nodes of every surface. Node and output handles from the module are
/// looked up before use: an unknown one is ignored (no group, no output).
/// A node's channel group is named after the node and its parent is its
/// surface's group; it is made again when the channel groups were cleared.
/// The node services answer for the NodeEditor made last of those alive
/// (made and destroyed in nested order), or safely for none.
struct NodeEditorCalls;

class NodeEditor {
public:
    /// Both borrowed; they must outlive this.
    NodeEditor(Surfaces &surfaces, Envelopes &envelopes);
    ~NodeEditor();
    NodeEditor(const NodeEditor &) = delete;
    NodeEditor &operator=(const NodeEditor &) = delete;

    /// The group the service calls answer for, or nullptr.
    static NodeEditor *current() { return current_; }

    KhNodeService *nodeService() { return &nodes_; }
    KhNodeOutputService *outputService() { return &outputs_; }
    KhNodeInputService *inputService() { return &inputs_; }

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
    static KhNodeInput *handle(NodeInputModel &input) { return reinterpret_cast<KhNodeInput *>(&input); }

    /// The node's channel group (see the class comment).
    KhChannelGroup *channelGroup(NodeModel &node);

    /// Evaluates one output of the node at a world position as a real render
    /// would (normal +z, the ray calls present, each finding nothing), or,
    /// without `rayCalls`, as a host evaluates outside a render: the node's
    /// evaluate gets a value of the output's type; a value it does not set
    /// (or no instance, or no evaluate) leaves the default.
    ShadeResult shade(const NodeModel &node, NodeOutputModel &output, const std::array<double, 3> &position,
                      bool rayCalls = true) const;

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
    KhNodeInputService inputs_{};
    NodeEditor *previous_ = nullptr;
    static inline NodeEditor *current_ = nullptr;
};

/// "color", "scalar", "vector" or "integer"; "?" for another value.
std::string_view connectionTypeName(int connectionType);

}  // namespace kestrano::headless

#endif
