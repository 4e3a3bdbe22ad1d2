// VX_ParticleDisplay and VX_ParticleNode through the headless host and the
// built module, on particles the importer brings in.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <vector>

#include "tests/support/temp_folder.h"
#include "tests/support/line_states.h"
#include "headless/host.h"
#include "hostapi/custom_draw.h"
#include "sequence/particle_bin.h"
#include "typed_states.h"

namespace kestrano::headless {
namespace {

namespace fs = std::filesystem;

constexpr const char *kDisplayTitle = "Voluxa Particle Display";

sequence::ParticleRecord at(float x, float y, float z, float vx, std::int64_t id) {
    sequence::ParticleRecord p{};
    p.position[0] = x, p.position[1] = y, p.position[2] = z;
    p.velocity[0] = vx;
    p.pressure = 10.0f * static_cast<float>(id);
    p.neighbors = static_cast<std::int32_t>(id) + 100;
    p.id = id;
    return p;
}

/// fluid0001.bin with three particles; the header's speed range is 1 to 5.
fs::path writeSequence(const fs::path &dir) {
    const fs::path path = dir / "fluid0001.bin";
    auto frame = sequence::openParticleBin(path.string(), true);
    frame->header.identifier = sequence::kParticleBinMagic;
    frame->header.version = 12;
    frame->header.speed[0] = 1.0f, frame->header.speed[1] = 5.0f;
    frame->particles = {at(0, 0, 0, 1, 0), at(0.04f, 0, 0, 5, 1), at(1, 2, 3, 9, 2)};
    frame->header.count = 3;
    EXPECT_TRUE(sequence::writeParticleBin(*frame));
    return path;
}

struct ImportedScene : ::testing::Test {
    void SetUp() override {
        dir = testing::freshTestFolder();
        const fs::path file = writeSequence(dir);
        host.loadModule(KESTRANO_MODULE_PATH);
        object = host.scene().addObject("Fluid");
        beforeImport();
        host.scene().select(object);
        ASSERT_EQ(host.runCommand("ApplyServer DisplacementHandler VX_ParticleImport"), KH_COMMAND_OK);
        ASSERT_EQ(host.editServer(object, "DisplacementHandler", 1), KH_COMMAND_OK);
        FormPanelModel *panel = host.openPanel("Voluxa Particle Import");
        ASSERT_NE(panel, nullptr);
        panel->set("File Path", file.string());
        host.goToFrame(1);
    }
    virtual void beforeImport() {}
    std::vector<DrawCall> calls() {
        host.redraw();
        return host.drawing().callsOfView(0);
    }
    fs::path dir;
    Host host;
    KhItemId object = KH_NO_ITEM;
};

TEST_F(ImportedScene, ImporterAppliesOneDisplayAndRefusesASecond) {
    const SceneItem *item = host.scene().find(object);
    ASSERT_NE(item, nullptr);
    ASSERT_EQ(item->servers.at("CustomObjHandler").size(), 1u);
    EXPECT_EQ(item->servers.at("CustomObjHandler")[0].name, "VX_ParticleDisplay");
    EXPECT_EQ(host.runCommand("ApplyServer CustomObjHandler VX_ParticleDisplay"), KH_COMMAND_FAILED);
    EXPECT_EQ(host.scene().find(object)->servers.at("CustomObjHandler").size(), 1u);
    const std::vector<Message> errors = host.messages().ofKind(MessageKind::Error);
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors.back().first, "VX Particle Display plug-in already added!");
}

TEST_F(ImportedScene, DisplayPanelRulesColoursAndBox) {
    host.openPanel("Voluxa Particle Import")->press("Display...");
    FormPanelModel *panel = host.openPanel(kDisplayTitle);
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->enabled("Radius"));
    EXPECT_TRUE(panel->enabled("Color By"));
    EXPECT_FALSE(panel->enabled("Max Color"));

    panel->set("Color By", 1);
    EXPECT_TRUE(panel->enabled("Max Color"));
    EXPECT_EQ(host.commandLog().back().text, "RedrawNow");
    std::vector<DrawCall> drawn = calls();
    ASSERT_EQ(drawn.size(), 6u);
    // White to black over speeds 1 to 5; speed 9 goes beyond black.
    const float expected[] = {1.0f, 0.0f, -1.0f};
    for (int i = 0; i < 3; ++i) {
        const DrawCall &colour = drawn[static_cast<std::size_t>(2 * i)];
        EXPECT_EQ(colour.kind, DrawKind::Color);
        EXPECT_FLOAT_EQ(colour.color[0], expected[i]) << i;
        EXPECT_EQ(colour.color[3], 1.0f);
        EXPECT_EQ(drawn[static_cast<std::size_t>(2 * i + 1)].kind, DrawKind::Point);
    }
    EXPECT_FLOAT_EQ(static_cast<float>(drawn[3].from[0]), 0.04f);

    panel->set("Display Mode", 2);
    EXPECT_FALSE(panel->enabled("Radius"));
    EXPECT_FALSE(panel->enabled("Color By"));
    drawn = calls();
    ASSERT_EQ(drawn.size(), 13u);
    EXPECT_EQ(drawn[1].from, (std::array<double, 3>{0, 0, 0}));
    EXPECT_EQ(drawn[1].to, (std::array<double, 3>{1, 0, 0}));
    EXPECT_EQ(drawn[7].to, (std::array<double, 3>{1, 2, 3}));  // F–G ends at the far corner

    panel->set("Display Mode", 1);
    panel->set("Radius", 0.25);
    drawn = calls();
    ASSERT_EQ(drawn.size(), 6u);
    EXPECT_EQ(drawn[1].kind, DrawKind::Circle);
    EXPECT_EQ(drawn[1].radius, 0.25);
}

TEST_F(ImportedScene, NodeGivesTheFirstParticleWithinEpsilon) {
    host.surfaces().setObjectFile(object, (dir / "fluid.lwo").string());
    host.surfaces().addSurface((dir / "fluid.lwo").string(), "Default");
    NodeModel &node = host.addNode(object, "Default", "VX_ParticleNode");
    const std::string name = node.name;
    EXPECT_EQ(node.outputs.size(), 17u);
    host.goToFrame(1);
    EXPECT_TRUE(host.messages().ofKind(MessageKind::Error).empty());

    // Particle 1 is nearer, particle 0 comes first.
    ShadeResult id = host.shade(name, "Id", {0.03, 0, 0});
    ASSERT_TRUE(id.set);
    EXPECT_EQ(id.integer, 0);
    EXPECT_EQ(host.shade(name, "Neighbor", {0.07, 0, 0}).integer, 101);
    EXPECT_EQ(host.shade(name, "Position", {1.01, 2, 3}).vector, (std::array<double, 3>{1, 2, 3}));
    EXPECT_FALSE(host.shade(name, "Pressure", {0.5, 0.5, 0.5}).set);

    ASSERT_EQ(host.editNode(name), KH_COMMAND_OK);
    FormPanelModel *panel = host.openPanel("Voluxa Particle Node");
    ASSERT_NE(panel, nullptr);
    panel->set("Epsilon", 0.0);
    EXPECT_FALSE(host.shade(name, "Id", {0, 0, 0}).set);
    panel->set("Epsilon", 2.0);
    EXPECT_EQ(host.shade(name, "Pressure", {0.5, 0.5, 0.5}).scalar, 0.0);
    EXPECT_EQ(host.shade(name, "Pressure", {1.5, 2, 3}).scalar, 20.0);
}

TEST_F(ImportedScene, NodeOutsideAParticleObjectShowsTheErrorAtEveryFrame) {
    const KhItemId other = host.scene().addObject("Other");
    host.surfaces().setObjectFile(other, (dir / "other.lwo").string());
    host.surfaces().addSurface((dir / "other.lwo").string(), "S");
    const std::string name = host.addNode(other, "S", "VX_ParticleNode").name;
    host.goToFrame(2);
    host.goToFrame(3);
    int shown = 0;
    for (const Message &m : host.messages().ofKind(MessageKind::Error))
        shown += m.first == "Could not find attached Voluxa particle system.";
    EXPECT_EQ(shown, 2);
    EXPECT_FALSE(host.shade(name, "Id", {0, 0, 0}).set);
}

/// The object carries a system of its own before the importer adds one.
struct ForeignSystemFirst : ImportedScene {
    void beforeImport() override {
        KhParticleService &ps = *host.particles().service();
        KhParticleSystem *foreign = ps.create(ps.host, KH_PARTICLE_POSITION, KH_PARTICLE_TYPE_POINT);
        ps.attach(ps.host, foreign, object);
        ps.addParticle(ps.host, foreign);
    }
};

TEST_F(ForeignSystemFirst, NodeTreatsTheObjectAsNotAttached) {
    KhParticleService &ps = *host.particles().service();
    ASSERT_EQ(ps.systemsOfItem(ps.host, object, nullptr, 0), 2);
    host.surfaces().setObjectFile(object, (dir / "fluid.lwo").string());
    host.surfaces().addSurface((dir / "fluid.lwo").string(), "Default");
    const std::string name = host.addNode(object, "Default", "VX_ParticleNode").name;
    host.goToFrame(1);
    const std::vector<Message> errors = host.messages().ofKind(MessageKind::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].first, "Could not find attached Voluxa particle system.");
    // The importer's particle 0 sits at the spot, yet no value is given.
    EXPECT_FALSE(host.shade(name, "Id", {0, 0, 0}).set);
}

// What a handler's instance callbacks give the host: its describe line, no
// flags, and a copy that leaves the destination's own settings.
struct InstanceCallbacks {
    const KhInstanceFuncs &funcs;

    std::vector<std::string> saved(KhInstance instance) const {
        kestrano::testing::LineSaveState out;
        EXPECT_EQ(funcs.save(instance, &out.state), nullptr);
        return out.lines;
    }
    void load(KhInstance instance, std::vector<std::string> lines) const {
        kestrano::testing::FullyTypedLoadState in(std::move(lines));
        EXPECT_EQ(funcs.load(instance, &in.state), nullptr);
    }
    /// Loads `block` into `to`, copies `from` onto it, and expects `to` unchanged.
    void expectCopyKeeps(KhInstance to, KhInstance from, const std::vector<std::string> &block) const {
        load(to, block);
        const std::vector<std::string> before = saved(to);
        ASSERT_NE(before, saved(from));
        EXPECT_EQ(funcs.copy(to, from), nullptr);
        EXPECT_EQ(saved(to), before);
    }
};

TEST_F(ImportedScene, DisplayAndNodeDescribeHaveNoFlagsAndCopyNothing) {
    KhCustomObjectHandler display{};
    ASSERT_EQ(host.activate("CustomObjHandler", "VX_ParticleDisplay", 5, &display), KH_ACTIVATE_OK);
    const char *error = nullptr;
    KhInstance from = display.instance.create(nullptr, host.scene().addObject("A"), &error);
    KhInstance to = display.instance.create(nullptr, host.scene().addObject("B"), &error);
    ASSERT_NE(from, nullptr);
    ASSERT_NE(to, nullptr);
    const InstanceCallbacks displayCalls{display.instance};
    EXPECT_STREQ(display.instance.describe(to), "VX Particle Display");
    EXPECT_EQ(display.flags(to), 0u);
    displayCalls.expectCopyKeeps(to, from, {"VX_ParticleDisplay", "DisplayMode 2", "CircleRadius 0.5", "End"});
    display.instance.destroy(from);
    display.instance.destroy(to);

    host.surfaces().setObjectFile(object, (dir / "fluid.lwo").string());
    host.surfaces().addSurface((dir / "fluid.lwo").string(), "Default");
    NodeModel &first = host.addNode(object, "Default", "VX_ParticleNode");
    NodeModel &second = host.addNode(object, "Default", "VX_ParticleNode");
    const InstanceCallbacks nodeCalls{second.handler.instance};
    EXPECT_STREQ(second.handler.instance.describe(second.instance), "VX ParticleInfo");
    EXPECT_EQ(second.handler.flags(second.instance), 0u);
    nodeCalls.expectCopyKeeps(second.instance, first.instance, {"VX_ParticleNode", "Epsilon 0.5", "End"});
    EXPECT_EQ(nodeCalls.saved(second.instance),
              (std::vector<std::string>{"VX_ParticleNode", "Epsilon 0.500000", "End"}));
}

}  // namespace
}  // namespace kestrano::headless
