/*
 * Drives a node editor through the service tables it gives to plugins and checks the effects in
 * its NodeModel objects and printed text. Each test gets a new fixture, so names and handles start
 * afresh and nothing carries over between tests. Shading runs in a loop: the editor's shade calls
 * the node's evaluate function, here fakeEvaluate, which copies the access it was given and hands
 * a value back through the output service, and the outcome returns as a ShadeResult. Stray
 * pointers and unknown type numbers are mixed in to show that the services refuse them without
 * disturbing what was made before.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "headless/node_editor.h"

using namespace kestrano::headless;

namespace {

// A stand-in node: answers every output with values derived from the spot,
// except outputs named "None", and records what the host handed it.
struct FakeNode {
    // Overwritten by every call, so after several shadings it holds the last one's access.
    KhNodalAccess seen{};
    int calls = 0;
    // Borrowed from the editor. Must be set before the first shading, as fakeEvaluate calls
    // through it for every output not named "None".
    KhNodeOutputService *outputs = nullptr;
};

// Hands its values in as the host's own nodes do, through setValue.
void fakeEvaluate(KhInstance instance, const KhNodalAccess *access, KhNodeOutput *handle, void *value) {
    // The same pointer the test stored in node.instance; the editor passes it through untyped.
    auto *fake = static_cast<FakeNode *>(instance);
    // Recording comes before the name test, so a call for "None" is seen and counted too.
    fake->seen = *access;
    ++fake->calls;
    auto *output = reinterpret_cast<NodeOutputModel *>(handle);
    auto *handed = static_cast<KhNodeValue *>(value);
    if (output->name == "None")
        return;  // a node that sets nothing leaves the default
    const double *p = access->worldPosition;
    // The type is asked of the value handed in, not read from the output model, so the service's
    // own answer decides which form is written.
    switch (fake->outputs->getType(handed)) {
    case KH_CONNECTION_VECTOR: {
        // For the spot (0.5, -1.25, 2) this gives (1, -2.5, 4).
        double v[3] = {p[0] * 2, p[1] * 2, p[2] * 2};
        fake->outputs->setValue(handed, v);
        break;
    }
    case KH_CONNECTION_INTEGER: {
        // A fixed negative number of exactly 32 bits, since setValue gets an untyped pointer and
        // has to read it in the size the type implies.
        std::int32_t i = -7;
        fake->outputs->setValue(handed, &i);
        break;
    }
    default: {
        // For the spot (0.5, -1.25, 2) the sum is 1.25.
        double s = p[0] + p[1] + p[2];
        fake->outputs->setValue(handed, &s);
    }
    }
}

// Members are built in the order they stand, and the order matters: surfaces needs envelopes,
// editor needs both, and the last three call into what is above them. They go in reverse, so the
// editor is destroyed before what it refers to.
struct NodeFixture : ::testing::Test {
    Envelopes envelopes;
    Surfaces surfaces{envelopes};
    NodeEditor editor{surfaces, envelopes};
    // A reference kept for the whole test. The naming test adds a second surface and then uses
    // skin again, so adding a surface must not move those already there.
    SurfaceModel &skin = surfaces.addSurface("/objects/drop.lwo", "Skin");
    KhNodeOutputService *outputs = editor.outputService();
    KhNodeService *nodes = editor.nodeService();

    KhNodeOutput *addOutput(NodeModel &node, int type, const char *name) {
        return outputs->create(NodeEditor::handle(node), type, name);
    }
};

}  // namespace

TEST_F(NodeFixture, NodesAreNamedPerServerAndSurfaceAndKeepTheirPreviewType) {
    NodeModel &first = editor.addNode(skin, "VX_ParticleNode");
    NodeModel &second = editor.addNode(skin, "VX_ParticleNode");
    SurfaceModel &core = surfaces.addSurface("/objects/drop.lwo", "Core");
    NodeModel &elsewhere = editor.addNode(core, "VX_ParticleNode");
    EXPECT_EQ(first.name, "VX_ParticleNode-1");
    EXPECT_EQ(second.name, "VX_ParticleNode-2");
    EXPECT_EQ(elsewhere.name, "VX_ParticleNode-1");
    // Leaves one node of this server on the surface. A number taken from the count would now be 1
    // + 1 = 2 and clash with the second node, so numbering has to go on from the highest given, to
    // 3.
    editor.removeNode(first);
    EXPECT_EQ(editor.addNode(skin, "VX_ParticleNode").name, "VX_ParticleNode-3") << "no name used twice";

    nodes->setPreviewType(NodeEditor::handle(second), 2);
    EXPECT_EQ(second.previewType, 2);
    // An address that was never a node. The services have to recognise handles by looking them up,
    // because reading this int as a node would run past its end.
    int junk = 0;
    nodes->setPreviewType(reinterpret_cast<KhNode *>(&junk), 2);
    EXPECT_EQ(nodes->channelGroup(reinterpret_cast<KhNode *>(&junk)), nullptr);
}

TEST_F(NodeFixture, ANodesGroupLeadsUpToItsSurfacesGroupEvenAfterAClear) {
    NodeModel &node = editor.addNode(skin, "VX_ParticleNode");
    KhChannelService *channels = envelopes.channelService();
    KhSurfaceService *surfaceService = surfaces.service();
    // The second pass meets an envelope store that was just emptied, so both groups have to be
    // made anew and linked again, not answered from a remembered pointer.
    for (int pass = 0; pass < 2; ++pass) {
        KhChannelGroup *group = nodes->channelGroup(NodeEditor::handle(node));
        ASSERT_NE(group, nullptr) << "pass " << pass;
        EXPECT_STREQ(channels->groupName(group), "VX_ParticleNode-1");
        EXPECT_EQ(channels->groupParent(group), surfaceService->channelGroup(Surfaces::handle(skin)))
            << "pass " << pass;
        EXPECT_EQ(nodes->channelGroup(NodeEditor::handle(node)), group) << "stable between calls";
        // The group pointer of this pass is not used after this; the next pass asks for its own.
        envelopes.clear();
    }
    // The loop ended with a clear, so the group is asked for once more. That single request has to
    // bring back the surface's group as well, which makes the two counted below.
    ASSERT_NE(nodes->channelGroup(NodeEditor::handle(node)), nullptr);
    std::size_t groups = envelopes.groups().size();
    ASSERT_EQ(groups, 2u) << "the surface's and the node's";
    editor.removeNode(node);
    EXPECT_EQ(envelopes.groups().size(), groups - 1) << "the node's group goes with it";
}

TEST_F(NodeFixture, OutputsOfTheThreeTypesAreMadeInOrderAndOthersRefused) {
    NodeModel &node = editor.addNode(skin, "VX_ParticleNode");
    KhNodeOutput *position = addOutput(node, KH_CONNECTION_VECTOR, "Position");
    KhNodeOutput *neighbor = addOutput(node, KH_CONNECTION_INTEGER, "Neighbor");
    KhNodeOutput *age = addOutput(node, KH_CONNECTION_SCALAR, "Age");
    // Refused between valid calls: the list printed below shows three outputs, so a refusal leaves
    // no entry behind.
    EXPECT_EQ(addOutput(node, 99, "Unknown"), nullptr);
    int junk = 0;
    EXPECT_EQ(outputs->create(reinterpret_cast<KhNode *>(&junk), KH_CONNECTION_SCALAR, "Lost"), nullptr);
    ASSERT_NE(position, nullptr);
    ASSERT_NE(neighbor, nullptr);
    ASSERT_NE(age, nullptr);
    EXPECT_EQ(editor.print(), "node VX_ParticleNode-1 server VX_ParticleNode surface /objects/drop.lwo/Skin preview 0\n"
                              "  output Position vector\n"
                              "  output Neighbor integer\n"
                              "  output Age scalar\n");
    EXPECT_EQ(outputs->count(NodeEditor::handle(node)), 3);
    EXPECT_EQ(outputs->first(NodeEditor::handle(node)), position);
    EXPECT_EQ(outputs->next(position), neighbor);
    EXPECT_EQ(outputs->next(age), nullptr);
    EXPECT_EQ(outputs->node(age), NodeEditor::handle(node));
    EXPECT_STREQ(outputs->name(neighbor), "Neighbor");
    EXPECT_EQ(outputs->node(reinterpret_cast<KhNodeOutput *>(&junk)), nullptr);
    // Takes out the middle of three. From here neighbor is no longer a valid handle, so the checks
    // look outputs up by name.
    outputs->destroy(NodeEditor::handle(node), neighbor);
    ASSERT_EQ(node.outputs.size(), 2u);
    EXPECT_EQ(node.output("Neighbor"), nullptr);
    EXPECT_NE(node.output("Age"), nullptr);
}

TEST_F(NodeFixture, ShadingGivesTheValueInTheOutputsFormOrTheDefault) {
    NodeModel &node = editor.addNode(skin, "VX_ParticleNode");
    addOutput(node, KH_CONNECTION_VECTOR, "Velocity");
    addOutput(node, KH_CONNECTION_INTEGER, "Id");
    addOutput(node, KH_CONNECTION_SCALAR, "Pressure");
    addOutput(node, KH_CONNECTION_SCALAR, "None");
    // Each number is exact in binary, so the doubled values and the sum print without rounding
    // digits and the later comparisons can be for equality.
    const std::array<double, 3> spot{0.5, -1.25, 2.0};

    // Without an instance nothing is asked and every output keeps its default.
    EXPECT_EQ(editor.shade(node, *node.output("Velocity"), spot).print(), "default");

    FakeNode fake;
    fake.outputs = outputs;
    // Instance and evaluate function are set after the first shading, so that one could not be
    // counted in calls.
    node.instance = &fake;
    node.handler.evaluate = fakeEvaluate;
    struct Row {
        const char *output;
        const char *printed;
    };
    const Row rows[] = {
        {"Velocity", "1 -2.5 4"},
        {"Id", "-7"},
        {"Pressure", "1.25"},
        {"None", "default"},
    };
    for (const Row &row : rows) {
        ShadeResult result = editor.shade(node, *node.output(row.output), spot);
        EXPECT_EQ(result.print(), row.printed) << row.output;
        // The flag tells a value that was set from a default, which the printed text alone would
        // leave to the wording.
        EXPECT_EQ(result.set, std::string(row.printed) != "default") << row.output;
    }
    // One call for each row, "None" included: the node was asked and chose to set nothing.
    EXPECT_EQ(fake.calls, 4);
    EXPECT_EQ(fake.seen.worldPosition[0], 0.5);
    EXPECT_EQ(fake.seen.worldPosition[1], -1.25);
    EXPECT_EQ(fake.seen.worldPosition[2], 2.0);
    ASSERT_NE(fake.seen.rayCast, nullptr) << "a real shading call carries the ray calls";
    const double from[3] = {0, 0, 0}, down[3] = {0, 0, -1};
    // The scene has no geometry, and a negative distance is how a miss is told from a hit at
    // distance zero.
    EXPECT_LT(fake.seen.rayCast(from, down), 0.0) << "nothing to hit";
    EXPECT_NE(fake.seen.rayTrace, nullptr);
    EXPECT_NE(fake.seen.illuminate, nullptr);
    EXPECT_EQ(fake.seen.normal[2], 1.0);
    EXPECT_EQ(fake.seen.objectPosition[1], -1.25);
}

TEST_F(NodeFixture, InputsAreListedByIndexFromOneAndEvaluateToNothing) {
    NodeModel &node = editor.addNode(skin, "VX_ParticleNode");
    KhNodeInputService *inputs = editor.inputService();
    KhNode *n = NodeEditor::handle(node);
    KhNodeInput *color = inputs->create(n, KH_CONNECTION_COLOR, "Color", nullptr);
    KhNodeInput *scale = inputs->create(n, KH_CONNECTION_SCALAR, "Scale", nullptr);
    ASSERT_NE(color, nullptr);
    ASSERT_NE(scale, nullptr);
    EXPECT_EQ(inputs->create(n, 99, "Unknown", nullptr), nullptr);
    int junk = 0;
    auto *stray = reinterpret_cast<KhNodeInput *>(&junk);
    EXPECT_EQ(inputs->create(reinterpret_cast<KhNode *>(&junk), KH_CONNECTION_SCALAR, "Lost", nullptr), nullptr);

    // Every call in the table is made while the array is built, before any input is destroyed; the
    // loop below just compares the answers.
    struct Row {
        const char *what;
        KhNodeInput *got, *expected;
    } rows[] = {
        {"first", inputs->first(n), color},
        {"next", inputs->next(color), scale},
        {"after the last", inputs->next(scale), nullptr},
        {"previous", inputs->previous(scale), color},
        {"before the first", inputs->previous(color), nullptr},
        {"index 1", inputs->byIndex(n, 1), color},
        {"index 2", inputs->byIndex(n, 2), scale},
        {"index 0", inputs->byIndex(n, 0), nullptr},
        {"index 3", inputs->byIndex(n, 3), nullptr},
        {"stray's next", inputs->next(stray), nullptr},
    };
    for (const Row &row : rows)
        EXPECT_EQ(row.got, row.expected) << row.what;
    EXPECT_EQ(inputs->count(n), 2);
    // Indices start at one so that 0 is free to mean "not an input of this node", as the next line
    // expects for the stray.
    EXPECT_EQ(inputs->index(n, scale), 2);
    EXPECT_EQ(inputs->index(n, stray), 0);
    EXPECT_EQ(inputs->node(scale), n);
    EXPECT_STREQ(inputs->name(scale), "Scale");
    EXPECT_EQ(inputs->check(scale), 0) << "nothing connects here";
    EXPECT_EQ(inputs->connectedOutput(scale), nullptr);
    double value = 3.0;
    KhNodalAccess access{};
    EXPECT_EQ(inputs->evaluate(scale, &access, &value), 0);
    EXPECT_EQ(value, 3.0) << "an unconnected input writes nothing";
    // Removing the head makes the second input the first. The old color handle then serves as a
    // bare address, which must be looked up and not read.
    inputs->destroy(n, color);
    EXPECT_EQ(inputs->first(n), scale);
    EXPECT_EQ(inputs->node(color), nullptr) << "gone with its handle";
}
