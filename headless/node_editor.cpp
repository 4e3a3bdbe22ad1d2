#include "headless/node_editor.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace kestrano::headless {

namespace {

// Gives the shortest text that reads back to the same double: 0.1 prints "0.1" and 1.0 prints "1".
std::string number(double value) {
    char text[64];
    auto [end, error] = std::to_chars(text, text + sizeof text, value);
    return error == std::errc() ? std::string(text, end) : std::string("?");
}

bool knownType(int connectionType) {
    return connectionType == KH_CONNECTION_COLOR || connectionType == KH_CONNECTION_SCALAR ||
           connectionType == KH_CONNECTION_VECTOR || connectionType == KH_CONNECTION_INTEGER;
}

// The bytes of a connection type's form.
std::size_t valueSize(int connectionType) {
    switch (connectionType) {
    case KH_CONNECTION_COLOR:
    case KH_CONNECTION_VECTOR: return sizeof(double) * 3;
    case KH_CONNECTION_SCALAR: return sizeof(double);
    case KH_CONNECTION_INTEGER: return sizeof(std::int32_t);
    }
    return 0;
}

// The scene here has nothing for a ray to hit and no light to shine.
double rayCastNothing(const double[3], const double[3]) { return -1.0; }
double rayTraceNothing(const double[3], const double[3], double color[3]) {
    if (color)
        color[0] = color[1] = color[2] = 0.0;
    return -1.0;
}
int illuminateNothing(void *, const double[3], double[3], double color[3]) {
    if (color)
        color[0] = color[1] = color[2] = 0.0;
    return 0;
}

}  // namespace

std::string_view connectionTypeName(int connectionType) {
    switch (connectionType) {
    case KH_CONNECTION_COLOR: return "color";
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

std::string ShadeResult::print() const {
    if (!set)
        return "default";
    switch (connectionType) {
    case KH_CONNECTION_COLOR:
    case KH_CONNECTION_VECTOR: return number(vector[0]) + " " + number(vector[1]) + " " + number(vector[2]);
    case KH_CONNECTION_INTEGER: return std::to_string(integer);
    default: return number(scalar);
    }
}

// The C calls of NodeEditor's service records, each a named function.
struct NodeEditorCalls {
    static NodeModel *find(KhNode *handle) {
        NodeEditor *editor = NodeEditor::current();
        return editor ? editor->node(handle) : nullptr;
    }
    static NodeOutputModel *findOutput(KhNodeOutput *handle) {
        NodeEditor *editor = NodeEditor::current();
        if (!editor || !handle)
            return nullptr;
        for (const auto &node : editor->placed_)
            for (const auto &output : node->outputs)
                if (NodeEditor::handle(*output) == handle)
                    return output.get();
        return nullptr;
    }

    static NodeInputModel *findInput(KhNodeInput *handle) {
        NodeEditor *editor = NodeEditor::current();
        if (!editor || !handle)
            return nullptr;
        for (const auto &node : editor->placed_)
            for (const auto &input : node->inputs)
                if (NodeEditor::handle(*input) == handle)
                    return input.get();
        return nullptr;
    }
    // The input `step` places from `handle` in its node's list, or nullptr.
    static KhNodeInput *inputBeside(KhNodeInput *handle, int step) {
        NodeInputModel *input = findInput(handle);
        if (!input)
            return nullptr;
        const auto &all = input->node->inputs;
        for (std::size_t i = 0; i < all.size(); ++i)
            if (all[i].get() == input) {
                const std::size_t at = i + static_cast<std::size_t>(step);
                return at < all.size() ? NodeEditor::handle(*all[at]) : nullptr;
            }
        return nullptr;
    }

    static const char *nodeName(KhNode *handle) {
        NodeModel *node = find(handle);
        return node ? node->name.c_str() : "";
    }
    static const char *serverUserName(KhNode *handle) {
        NodeModel *node = find(handle);
        return node ? node->server.c_str() : "";
    }
    static KhChannelGroup *channelGroup(KhNode *handle) {
        NodeModel *node = find(handle);
        return node ? NodeEditor::current()->channelGroup(*node) : nullptr;
    }
    static void setPreviewType(KhNode *handle, int previewType) {
        if (NodeModel *node = find(handle))
            node->previewType = previewType;
    }

    static KhNodeOutput *outputCreate(KhNode *handle, int connectionType, const char *name) {
        NodeModel *node = find(handle);
        if (!node || !knownType(connectionType))
            return nullptr;
        auto output = std::make_unique<NodeOutputModel>();
        output->name = name ? name : "";
        output->connectionType = connectionType;
        output->node = node;
        node->outputs.push_back(std::move(output));
        return NodeEditor::handle(*node->outputs.back());
    }
    static void outputDestroy(KhNode *handle, KhNodeOutput *outputHandle) {
        if (NodeModel *node = find(handle))
            std::erase_if(node->outputs,
                          [outputHandle](const auto &output) { return NodeEditor::handle(*output) == outputHandle; });
    }
    // Values exist only while an evaluation runs: the pointer is the shading call's own.
    static void setValue(KhNodeValue *handle, void *data) {
        auto *value = reinterpret_cast<NodeValueModel *>(handle);
        if (!value || !data)
            return;
        std::memcpy(value->bytes, data, valueSize(value->connectionType));
        value->set = true;
    }
    static void *getValue(KhNodeValue *handle) {
        auto *value = reinterpret_cast<NodeValueModel *>(handle);
        return value ? value->bytes : nullptr;
    }
    static int getType(KhNodeValue *handle) {
        auto *value = reinterpret_cast<NodeValueModel *>(handle);
        return value ? value->connectionType : 0;
    }
    static KhNodeOutput *outputFirst(KhNode *handle) {
        NodeModel *node = find(handle);
        return node && !node->outputs.empty() ? NodeEditor::handle(*node->outputs.front()) : nullptr;
    }
    static KhNodeOutput *outputNext(KhNodeOutput *handle) {
        NodeOutputModel *output = findOutput(handle);
        if (!output)
            return nullptr;
        const auto &all = output->node->outputs;
        for (std::size_t i = 0; i + 1 < all.size(); ++i)
            if (all[i].get() == output)
                return NodeEditor::handle(*all[i + 1]);
        return nullptr;
    }
    static int outputCount(KhNode *handle) {
        NodeModel *node = find(handle);
        return node ? static_cast<int>(node->outputs.size()) : 0;
    }
    static KhNode *outputNode(KhNodeOutput *handle) {
        NodeOutputModel *output = findOutput(handle);
        return output ? NodeEditor::handle(*output->node) : nullptr;
    }
    static const char *outputName(KhNodeOutput *handle) {
        NodeOutputModel *output = findOutput(handle);
        return output ? output->name.c_str() : "";
    }
};

// The input half of NodeEditorCalls.
struct NodeInputCalls {
    static KhNodeInput *create(KhNode *handle, int connectionType, const char *name, KhNodeInputEvent *) {
        NodeModel *node = NodeEditorCalls::find(handle);
        if (!node || !knownType(connectionType))
            return nullptr;
        auto input = std::make_unique<NodeInputModel>();
        input->name = name ? name : "";
        input->connectionType = connectionType;
        input->node = node;
        node->inputs.push_back(std::move(input));
        return NodeEditor::handle(*node->inputs.back());
    }
    static void destroy(KhNode *handle, KhNodeInput *inputHandle) {
        if (NodeModel *node = NodeEditorCalls::find(handle))
            std::erase_if(node->inputs,
                          [inputHandle](const auto &input) { return NodeEditor::handle(*input) == inputHandle; });
    }
    // Unconnected: no value, nothing written.
    static int evaluate(KhNodeInput *, KhNodalAccess *, void *) { return 0; }
    static int check(KhNodeInput *) { return 0; }
    static KhNodeInput *first(KhNode *handle) {
        NodeModel *node = NodeEditorCalls::find(handle);
        return node && !node->inputs.empty() ? NodeEditor::handle(*node->inputs.front()) : nullptr;
    }
    static KhNodeInput *next(KhNodeInput *handle) { return NodeEditorCalls::inputBeside(handle, 1); }
    static KhNodeInput *previous(KhNodeInput *handle) { return NodeEditorCalls::inputBeside(handle, -1); }
    static int count(KhNode *handle) {
        NodeModel *node = NodeEditorCalls::find(handle);
        return node ? static_cast<int>(node->inputs.size()) : 0;
    }
    // Indexes count from 1; 0 is no input.
    static KhNodeInput *byIndex(KhNode *handle, int index) {
        NodeModel *node = NodeEditorCalls::find(handle);
        if (!node || index < 1 || static_cast<std::size_t>(index) > node->inputs.size())
            return nullptr;
        return NodeEditor::handle(*node->inputs[static_cast<std::size_t>(index - 1)]);
    }
    static int index(KhNode *handle, KhNodeInput *inputHandle) {
        NodeModel *node = NodeEditorCalls::find(handle);
        for (std::size_t i = 0; node && i < node->inputs.size(); ++i)
            if (NodeEditor::handle(*node->inputs[i]) == inputHandle)
                return static_cast<int>(i + 1);
        return 0;
    }
    static void disconnect(KhNode *, KhNodeInput *) {}
    static KhNode *node(KhNodeInput *handle) {
        NodeInputModel *input = NodeEditorCalls::findInput(handle);
        return input ? NodeEditor::handle(*input->node) : nullptr;
    }
    static KhNodeOutput *connectedOutput(KhNodeInput *) { return nullptr; }
    static const char *name(KhNodeInput *handle) {
        NodeInputModel *input = NodeEditorCalls::findInput(handle);
        return input ? input->name.c_str() : "";
    }
};

NodeEditor::NodeEditor(Surfaces &surfaces, Envelopes &envelopes)
    : surfaces_(surfaces), envelopes_(envelopes), previous_(current_) {
    current_ = this;
    nodes_.nodeName = NodeEditorCalls::nodeName;
    nodes_.serverUserName = NodeEditorCalls::serverUserName;
    nodes_.channelGroup = NodeEditorCalls::channelGroup;
    nodes_.setPreviewType = NodeEditorCalls::setPreviewType;

    outputs_.create = NodeEditorCalls::outputCreate;
    outputs_.destroy = NodeEditorCalls::outputDestroy;
    outputs_.setValue = NodeEditorCalls::setValue;
    outputs_.getValue = NodeEditorCalls::getValue;
    outputs_.getType = NodeEditorCalls::getType;
    outputs_.first = NodeEditorCalls::outputFirst;
    outputs_.next = NodeEditorCalls::outputNext;
    outputs_.count = NodeEditorCalls::outputCount;
    outputs_.node = NodeEditorCalls::outputNode;
    outputs_.name = NodeEditorCalls::outputName;

    inputs_.create = NodeInputCalls::create;
    inputs_.destroy = NodeInputCalls::destroy;
    inputs_.evaluate = NodeInputCalls::evaluate;
    inputs_.check = NodeInputCalls::check;
    inputs_.first = NodeInputCalls::first;
    inputs_.next = NodeInputCalls::next;
    inputs_.previous = NodeInputCalls::previous;
    inputs_.count = NodeInputCalls::count;
    inputs_.byIndex = NodeInputCalls::byIndex;
    inputs_.index = NodeInputCalls::index;
    inputs_.disconnect = NodeInputCalls::disconnect;
    inputs_.node = NodeInputCalls::node;
    inputs_.connectedOutput = NodeInputCalls::connectedOutput;
    inputs_.name = NodeInputCalls::name;
}

NodeEditor::~NodeEditor() {
    if (current_ == this)
        current_ = previous_;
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
    for (auto at = groups_.begin(); at != groups_.end(); ++at)
        if (at->first == &node) {
            envelopes_.destroyGroup(at->second);
            groups_.erase(at);
            break;
        }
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
        groups_.emplace_back(&node, nullptr);
        at = groups_.end() - 1;
    }
    // Made again when it is gone or no longer under the surface's group.
    ChannelGroupModel *model = at->second ? envelopes_.group(at->second) : nullptr;
    if (!model || reinterpret_cast<KhChannelGroup *>(model->parent) != surfaceGroup || model->name != node.name) {
        at->second = envelopes_.createGroup(surfaceGroup, node.name);
    }
    return at->second;
}

ShadeResult NodeEditor::shade(const NodeModel &node, NodeOutputModel &output, const std::array<double, 3> &position,
                              bool rayCalls) const {
    ShadeResult result;
    result.connectionType = output.connectionType;
    if (!node.instance || !node.handler.evaluate)
        return result;
    KhNodalAccess access{};
    std::memcpy(access.objectPosition, position.data(), sizeof access.objectPosition);
    std::memcpy(access.worldPosition, position.data(), sizeof access.worldPosition);
    access.geometricNormal[2] = access.normal[2] = access.unbumpedNormal[2] = 1.0;
    access.rayDirection[2] = -1.0;
    access.cosine = 1.0;
    for (int k = 0; k < 3; ++k)
        access.objectTransform[4 * k] = access.worldTransform[4 * k] = 1.0;
    access.polygonIndex = -1;
    if (rayCalls) {
        access.illuminate = illuminateNothing;
        access.rayTrace = rayTraceNothing;
        access.rayCast = rayCastNothing;
    }
    NodeValueModel value;
    value.connectionType = output.connectionType;
    node.handler.evaluate(node.instance, &access, handle(output), &value);
    if (!value.set)
        return result;
    result.set = true;
    switch (output.connectionType) {
    case KH_CONNECTION_COLOR:
    case KH_CONNECTION_VECTOR: std::memcpy(result.vector.data(), value.bytes, sizeof(double) * 3); break;
    case KH_CONNECTION_INTEGER: std::memcpy(&result.integer, value.bytes, sizeof result.integer); break;
    default: std::memcpy(&result.scalar, value.bytes, sizeof result.scalar); break;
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
