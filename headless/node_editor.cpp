/*
 * Keeps the nodes placed on surfaces, answers module calls about them, and evaluates their
 * outputs. The constructor fills two C service records whose host pointer leads back to this
 * editor, and node handles are looked up among the placed nodes before use. A node's channel group
 * is made on demand under its surface's group and remembered in groups_ by the node's address, so
 * removeNode() has to clear that entry along with the node. shade() calls the node's handler
 * directly and reads the answer by the output's type.
 */
#include "headless/node_editor.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace kestrano::headless {

namespace {

// The cast is unchecked: host must be the pointer the constructor put in the service record.
NodeEditor &self(void *host) { return *static_cast<NodeEditor *>(host); }

// Gives the shortest text that reads back to the same double: 0.1 prints "0.1" and 1.0 prints "1".
std::string number(double value) {
    char text[64];
    auto [end, error] = std::to_chars(text, text + sizeof text, value);
    return error == std::errc() ? std::string(text, end) : std::string("?");
}

bool knownType(int connectionType) {
    return connectionType == KH_CONNECTION_SCALAR || connectionType == KH_CONNECTION_VECTOR ||
           connectionType == KH_CONNECTION_INTEGER;
}

// What a real render hands along with a spot; nodes only test that it is there.
struct RayInfo {
    int depth = 0;
};

}  // namespace

std::string_view connectionTypeName(int connectionType) {
    switch (connectionType) {
    case KH_CONNECTION_SCALAR: return "scalar";
    case KH_CONNECTION_VECTOR: return "vector";
    case KH_CONNECTION_INTEGER: return "integer";
    }
    return "?";
}

// outputCreate() does not keep names unique, so with duplicates the earliest one made is found.
NodeOutputModel *NodeModel::output(std::string_view outputName) const {
    for (const auto &output : outputs)
        if (output->name == outputName)
            return output.get();
    return nullptr;
}

// A result without a value prints "default" whatever its type. A vector of 0, 0.5 and 1 prints "0
// 0.5 1".
std::string ShadeResult::print() const {
    if (!set)
        return "default";
    switch (connectionType) {
    case KH_CONNECTION_VECTOR: return number(vector[0]) + " " + number(vector[1]) + " " + number(vector[2]);
    case KH_CONNECTION_INTEGER: return std::to_string(integer);
    default: return number(scalar);
    }
}

// The C calls of NodeEditor's service records, each a named function.
struct NodeEditorCalls {
    // A handle that belongs to no placed node gives null.
    static KhChannelGroup *nodeChannelGroup(void *host, KhNode *handle) {
        NodeModel *node = self(host).node(handle);
        return node ? self(host).channelGroup(*node) : nullptr;
    }

    static void nodeSetPreviewType(void *host, KhNode *handle, int previewType) {
        if (NodeModel *node = self(host).node(handle))
            node->previewType = previewType;
    }

    static KhNodeOutput *outputCreate(void *host, KhNode *handle, int connectionType, const char *name) {
        NodeModel *node = self(host).node(handle);
        // Other types are refused here, so an output made by this call has a form that shade() can
        // read back.
        if (!node || !knownType(connectionType))
            return nullptr;
        auto output = std::make_unique<NodeOutputModel>();
        output->name = name ? name : "";
        output->connectionType = connectionType;
        // The vector holds owning pointers, so the model keeps its address when more outputs are
        // added or others are destroyed.
        node->outputs.push_back(std::move(output));
        return NodeEditor::handle(*node->outputs.back());
    }

    static void outputDestroy(void *host, KhNode *handle, KhNodeOutput *outputHandle) {
        // An unknown node or output handle changes nothing. A match frees the output, and its
        // handle must not be used again.
        if (NodeModel *node = self(host).node(handle))
            std::erase_if(node->outputs,
                          [outputHandle](const auto &output) { return NodeEditor::handle(*output) == outputHandle; });
    }
};

// Both services are held by reference and must outlive the editor. The records store its address,
// so it must stay in one place while modules hold them.
NodeEditor::NodeEditor(Surfaces &surfaces, Envelopes &envelopes) : surfaces_(surfaces), envelopes_(envelopes) {
    nodes_.host = this;
    nodes_.channelGroup = NodeEditorCalls::nodeChannelGroup;
    nodes_.setPreviewType = NodeEditorCalls::nodeSetPreviewType;

    outputs_.host = this;
    outputs_.create = NodeEditorCalls::outputCreate;
    outputs_.destroy = NodeEditorCalls::outputDestroy;
}

NodeModel &NodeEditor::addNode(SurfaceModel &surface, const std::string &server) {
    int sameServer = 0;
    for (const auto &node : placed_)
        if (node->surface == &surface && node->server == server)
            ++sameServer;
    // A number above every one in use, so that names stay unique after removals.
    int next = sameServer + 1;
    // Counting starts one above the number of such nodes and stops at the first free name. With
    // "A-1" and "A-2" placed and "A-1" removed, one is left, so 2 is tried, found taken, and the
    // new node becomes "A-3".
    while (std::any_of(placed_.begin(), placed_.end(), [&](const auto &node) {
        return node->surface == &surface && node->name == server + "-" + std::to_string(next);
    }))
        ++next;
    auto node = std::make_unique<NodeModel>();
    node->server = server;
    node->name = server + "-" + std::to_string(next);
    node->surface = &surface;
    placed_.push_back(std::move(node));
    return *placed_.back();
}

void NodeEditor::removeNode(NodeModel &node) {
    // The entry has to go with the node: a later node could be allocated at the same address and
    // would then inherit the old group.
    for (auto at = groups_.begin(); at != groups_.end(); ++at)
        if (at->first == &node) {
            // The group may already have been destroyed elsewhere or never made, so it is looked
            // up before being destroyed.
            if (envelopes_.group(at->second)) {
                KhEnvelopeService *envelopes = envelopes_.service();
                envelopes->destroyGroup(envelopes->host, at->second);
            }
            // Erasing invalidates the iterator, so the loop must end right here.
            groups_.erase(at);
            break;
        }
    // This frees the node, so the caller's reference is dead afterwards.
    std::erase_if(placed_, [&node](const auto &owned) { return owned.get() == &node; });
}

// Names are unique only within one surface; when two surfaces each have an "A-1", the one placed
// first is returned.
NodeModel *NodeEditor::find(std::string_view name) const {
    for (const auto &node : placed_)
        if (node->name == name)
            return node.get();
    return nullptr;
}

// The handle is only compared with those of placed nodes and not followed, so one left over from a
// removed node is harmless to pass and gives null unless its address is in use again.
NodeModel *NodeEditor::node(KhNode *handle) const {
    for (const auto &node : placed_)
        if (NodeEditor::handle(*node) == handle)
            return node.get();
    return nullptr;
}

KhChannelGroup *NodeEditor::channelGroup(NodeModel &node) {
    KhChannelGroup *surfaceGroup = surfaces_.channelGroup(*node.surface);
    auto at = std::find_if(groups_.begin(), groups_.end(), [&node](const auto &entry) { return entry.first == &node; });
    if (at == groups_.end()) {
        // The null group makes the check below create one, so first use and remaking share the
        // same path.
        groups_.emplace_back(&node, nullptr);
        at = groups_.end() - 1;
    }
    // Made again when it is gone or no longer under the surface's group.
    ChannelGroupModel *model = at->second ? envelopes_.group(at->second) : nullptr;
    // A changed node name also leads to a new group. The result can therefore differ between
    // calls, and callers should ask again rather than keep it.
    if (!model || reinterpret_cast<KhChannelGroup *>(model->parent) != surfaceGroup || model->name != node.name) {
        KhEnvelopeService *envelopes = envelopes_.service();
        at->second = envelopes->createGroup(envelopes->host, surfaceGroup, node.name.c_str());
    }
    return at->second;
}

ShadeResult NodeEditor::shade(const NodeModel &node, NodeOutputModel &output,
                              const std::array<double, 3> &position) const {
    ShadeResult result;
    result.connectionType = output.connectionType;
    // Without an instance or an evaluate function the result stays unset, which prints as
    // "default".
    if (!node.instance || !node.handler.evaluate)
        return result;
    KhShadingAccess access{};
    std::memcpy(access.worldPosition, position.data(), sizeof access.worldPosition);
    // The record starts zeroed, so the normal is (0, 0, 1) and only the position comes from the
    // caller.
    access.normal[2] = 1.0;
    // Lives on the stack, so the pointer in the access record is good only during the evaluate
    // call.
    RayInfo ray;
    access.rayInfo = &ray;
    // Room for the widest value whatever the output's type, so that a node
    // that writes the wrong form stays inside it.
    alignas(double) unsigned char value[sizeof(double) * 3] = {};
    // A zero return means the node gave no value; whatever it wrote to the buffer is ignored.
    if (!node.handler.evaluate(node.instance, &access, handle(output), value))
        return result;
    result.set = true;
    // The raw bytes are copied into the one member that fits the type, the same one
    // ShadeResult::print() picks; the other members keep their initial values.
    switch (output.connectionType) {
    case KH_CONNECTION_VECTOR: std::memcpy(result.vector.data(), value, sizeof(double) * 3); break;
    case KH_CONNECTION_INTEGER: std::memcpy(&result.integer, value, sizeof result.integer); break;
    default: std::memcpy(&result.scalar, value, sizeof result.scalar); break;
    }
    return result;
}

// Nodes appear in the order they were placed, each followed by its outputs, indented, in the order
// they were created.
std::string NodeEditor::print() const {
    std::string out;
    for (const auto &node : placed_) {
        out += "node " + node->name + " server " + node->server + " surface " + node->surface->objectFile + "/" +
               node->surface->name + " preview " + std::to_string(node->previewType) + "\n";
        for (const auto &output : node->outputs)
            out += "  output " + output->name + " " + std::string(connectionTypeName(output->connectionType)) + "\n";
    }
    return out;
}

}  // namespace kestrano::headless
