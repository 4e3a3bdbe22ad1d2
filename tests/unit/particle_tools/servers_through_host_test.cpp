// VX_ParticleDisplay and VX_ParticleNode through the headless host and the
// built module, on particles the importer brings in.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <optional>
#include <vector>

#include "headless/host.h"
#include "hostapi/custom_draw.h"
#include "particle_tools/particle_spot_match.h"
#include "sequence/particle_bin.h"
#include "tests/support/line_states.h"
#include "tests/support/temp_folder.h"
#include "typed_states.h"

namespace kestrano::headless {
namespace {

namespace fs = std::filesystem;

// The panel is looked up by this title, so it must equal the one the module gives it.
constexpr const char *kDisplayTitle = "Voluxa Particle Display";

// Pressure and neighbors follow from the id, so a wrong particle shows in either: id 2 has
// pressure 20 and 102 neighbors.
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
    const std::string framePath = path.string();
    auto frame = std::make_unique<sequence::ParticleBinFrame>();
    frame->header.identifier = sequence::kParticleBinMagic;
    frame->header.version = 12;
    // Set by hand, not from the particles: the third one has speed 9 and lies outside the range on
    // purpose.
    frame->header.speed[0] = 1.0f, frame->header.speed[1] = 5.0f;
    // Particles 0 and 1 are only 0.04 apart, so one spot can have both within reach; particle 2
    // stands alone.
    frame->particles = {at(0, 0, 0, 1, 0), at(0.04f, 0, 0, 5, 1), at(1, 2, 3, 9, 2)};
    frame->header.count = 3;
    // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
    // returns a value.
    EXPECT_TRUE(sequence::writeParticleBin(framePath, *frame).ok());
    return path;
}

// Brings three known particles into a host object through the import handler and stops at frame 1.
// Derived fixtures change the scene through beforeImport, which SetUp calls between creating the
// object and applying the importer.
struct ImportedScene : ::testing::Test {
    void SetUp() override {
        dir = testing::freshTestFolder();
        const fs::path file = writeSequence(dir);
        host.loadModule(KESTRANO_MODULE_PATH);
        object = host.scene().addObject("Fluid");
        // The folder, the first frame's file, the loaded module and the object all exist by now,
        // so an override may use them.
        beforeImport();
        host.scene().select(object);
        ASSERT_EQ(host.runCommand("ApplyServer DisplacementHandler VX_ParticleImport"), KH_COMMAND_OK);
        ASSERT_EQ(host.instances().edit(object, "DisplacementHandler", 1), KH_COMMAND_OK);
        FormPanelModel *panel = host.openPanel("Voluxa Particle Import");
        ASSERT_NE(panel, nullptr);
        panel->set("File Path", file.string());
        // The path is already set, so reaching frame 1 brings in fluid0001.bin.
        host.goToFrame(1);
    }
    virtual void beforeImport() {}
    // Redraws first, so the calls reflect the settings of this moment, and returns them by value;
    // a later redraw does not alter a list already taken.
    std::vector<DrawCall> calls() {
        host.viewport().redraw();
        return host.viewport().drawing().callsOfView(0);
    }
    fs::path dir;
    Host host;
    KhItemId object = KH_NO_ITEM;
};

TEST_F(ImportedScene, ImporterAppliesOneDisplayAndRefusesASecond) {
    const SceneItem *item = host.scene().find(object);
    ASSERT_NE(item, nullptr);
    // No command here applied a display: the one handler came with the import.
    ASSERT_EQ(item->servers.at("CustomObjHandler").size(), 1u);
    EXPECT_EQ(item->servers.at("CustomObjHandler")[0].name, "VX_ParticleDisplay");
    EXPECT_EQ(host.runCommand("ApplyServer CustomObjHandler VX_ParticleDisplay"), KH_COMMAND_FAILED);
    // The refused command must not leave a second entry behind.
    EXPECT_EQ(host.scene().find(object)->servers.at("CustomObjHandler").size(), 1u);
    const std::vector<Message> errors = host.messages().ofKind(MessageKind::Error);
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors.back().first, "VX Particle Display plug-in already added!");
}

TEST_F(ImportedScene, DisplayPanelRulesColoursAndBox) {
    // The display panel is reached through the button on the importer's panel, so this press has
    // to come before the lookup by title.
    host.openPanel("Voluxa Particle Import")->press("Display...");
    FormPanelModel *panel = host.openPanel(kDisplayTitle);
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->enabled("Radius"));
    EXPECT_TRUE(panel->enabled("Color By"));
    // Off until Color By is set to 1 below.
    EXPECT_FALSE(panel->enabled("Max Color"));

    panel->set("Color By", 1);
    EXPECT_TRUE(panel->enabled("Max Color"));
    // The newest command in the log shows that changing a control asks the host for a redraw.
    EXPECT_EQ(host.commandLog().back().text, "RedrawNow");
    std::vector<DrawCall> drawn = calls();
    // Each of the three particles gives a colour call followed by a point call.
    ASSERT_EQ(drawn.size(), 6u);
    // White to black over speeds 1 to 5; speed 9 goes beyond black.
    const float expected[] = {1.0f, 0.0f, -1.0f};
    for (int i = 0; i < 3; ++i) {
        // The level is 1 - (speed - 1) / 4, without clamping: speed 1 gives 1, speed 5 gives 0,
        // speed 9 gives -1. Colours sit at the even places and points at the odd ones.
        const DrawCall &colour = drawn[static_cast<std::size_t>(2 * i)];
        EXPECT_EQ(colour.kind, DrawKind::Color);
        EXPECT_FLOAT_EQ(colour.color[0], expected[i]) << i;
        EXPECT_EQ(colour.color[3], 1.0f);
        EXPECT_EQ(drawn[static_cast<std::size_t>(2 * i + 1)].kind, DrawKind::Point);
    }
    // Call 3 is the point of particle 1, whose x is 0.04.
    EXPECT_FLOAT_EQ(static_cast<float>(drawn[3].from[0]), 0.04f);

    panel->set("Display Mode", 2);
    EXPECT_FALSE(panel->enabled("Radius"));
    EXPECT_FALSE(panel->enabled("Color By"));
    drawn = calls();
    // The twelve edges of a box, plus one call ahead of them, whatever the number of particles.
    ASSERT_EQ(drawn.size(), 13u);
    // The particles span 0 to 1, 0 to 2 and 0 to 3, so the first edge runs along x from the low
    // corner with length 1.
    EXPECT_EQ(drawn[1].from, (std::array<double, 3>{0, 0, 0}));
    EXPECT_EQ(drawn[1].to, (std::array<double, 3>{1, 0, 0}));
    EXPECT_EQ(drawn[7].to, (std::array<double, 3>{1, 2, 3}));  // F–G ends at the far corner

    panel->set("Display Mode", 1);
    panel->set("Radius", 0.25);
    drawn = calls();
    // Back to two calls for each particle, now with a circle in place of the point.
    ASSERT_EQ(drawn.size(), 6u);
    EXPECT_EQ(drawn[1].kind, DrawKind::Circle);
    EXPECT_EQ(drawn[1].radius, 0.25);
}

TEST_F(ImportedScene, NodeGivesTheFirstParticleWithinEpsilon) {
    host.surfaces().setObjectFile(object, (dir / "fluid.lwo").string());
    host.surfaces().addSurface((dir / "fluid.lwo").string(), "Default");
    NodeModel &node = host.nodes().add(object, "Default", "VX_ParticleNode");
    const std::string name = node.name;
    EXPECT_EQ(node.outputs.size(), 17u);
    // The node was added after frame 1 was reached, so it needs this new time to find the
    // particles.
    host.goToFrame(1);
    EXPECT_TRUE(host.messages().ofKind(MessageKind::Error).empty());

    // Particle 1 is nearer, particle 0 comes first.
    ShadeResult id = host.nodes().shade(name, "Id", {0.03, 0, 0});
    ASSERT_TRUE(id.set);
    // The spot is 0.03 from particle 0 and 0.01 from particle 1, both inside the epsilon of 0.05
    // that the node starts with.
    EXPECT_EQ(id.integer, 0);
    // Now particle 0 is 0.07 away and out of reach, while particle 1 is 0.03 away and gives 1 +
    // 100.
    EXPECT_EQ(host.nodes().shade(name, "Neighbor", {0.07, 0, 0}).integer, 101);
    // The answer is the particle's own position, not the spot that was asked for.
    EXPECT_EQ(host.nodes().shade(name, "Position", {1.01, 2, 3}).vector, (std::array<double, 3>{1, 2, 3}));
    // The nearest particle is about 0.83 away, so the output stays unset.
    EXPECT_FALSE(host.nodes().shade(name, "Pressure", {0.5, 0.5, 0.5}).set);
    EXPECT_FALSE(host.nodes().shade(name, "Id", {0.03, 0, 0}, false).set) << "not shading for real";

    ASSERT_EQ(host.nodes().edit(name), KH_COMMAND_OK);
    FormPanelModel *panel = host.openPanel("Voluxa Particle Node");
    ASSERT_NE(panel, nullptr);
    panel->set("Epsilon", 0.0);
    // Even a spot exactly on particle 0 finds nothing, since the distance must be strictly less
    // than epsilon.
    EXPECT_FALSE(host.nodes().shade(name, "Id", {0, 0, 0}).set);
    panel->set("Epsilon", 2.0);
    // Particle 0 is about 0.87 away, within 2, and its pressure is 10 times id 0.
    EXPECT_EQ(host.nodes().shade(name, "Pressure", {0.5, 0.5, 0.5}).scalar, 0.0);
    // Particles 0 and 1 are both about 3.9 away, so particle 2, at 0.5, is the first within reach.
    EXPECT_EQ(host.nodes().shade(name, "Pressure", {1.5, 2, 3}).scalar, 20.0);
}

TEST_F(ImportedScene, NodeOutsideAParticleObjectShowsTheErrorAtEveryFrame) {
    // This object never gets the importer, so it has no particle system for the node to find.
    const KhItemId other = host.scene().addObject("Other");
    host.surfaces().setObjectFile(other, (dir / "other.lwo").string());
    host.surfaces().addSurface((dir / "other.lwo").string(), "S");
    const std::string name = host.nodes().add(other, "S", "VX_ParticleNode").name;
    host.goToFrame(2);
    host.goToFrame(3);
    int shown = 0;
    for (const Message &m : host.messages().ofKind(MessageKind::Error))
        shown += m.first == "Could not find attached Voluxa particle system.";
    // One for each of the two frame changes; adding the node must not raise it as well.
    EXPECT_EQ(shown, 2);
    EXPECT_FALSE(host.nodes().shade(name, "Id", {0, 0, 0}).set);
}

/// The object carries a system of its own before the importer adds one.
struct ForeignSystemFirst : ImportedScene {
    void beforeImport() override {
        KhParticleService &ps = *host.particles().service();
        // Made through the host's own service with nothing but positions, as another plug-in could
        // do it.
        KhParticleSystem *foreign = ps.create(KH_PARTICLE_POSITION, KH_PARTICLE_TYPE_POINT);
        ps.attach(foreign, object);
        ps.addParticle(foreign);
    }
};

TEST_F(ForeignSystemFirst, NodeTreatsTheObjectAsNotAttached) {
    // The import still went through beside the earlier system, so the node meets two systems on
    // one object.
    ASSERT_EQ(host.particles().systemsOf(object).size(), 2u);
    host.surfaces().setObjectFile(object, (dir / "fluid.lwo").string());
    host.surfaces().addSurface((dir / "fluid.lwo").string(), "Default");
    const std::string name = host.nodes().add(object, "Default", "VX_ParticleNode").name;
    host.goToFrame(1);
    const std::vector<Message> errors = host.messages().ofKind(MessageKind::Error);
    // Exactly one, from the node's single new time; applying the importer must not have raised an
    // error of its own.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].first, "Could not find attached Voluxa particle system.");
    // The importer's particle 0 sits at the spot, yet no value is given.
    EXPECT_FALSE(host.nodes().shade(name, "Id", {0, 0, 0}).set);
}

/// Counts the host's particle reads, to tell when the node reads positions.
struct CountedReads {
    // Static, because the service takes a plain function pointer, which cannot carry an object. It
    // must be set before read is installed, since read calls through it.
    static inline void (*original)(KhParticleBuffer *, int, void *) = nullptr;
    static inline int reads = 0;
    static void read(KhParticleBuffer *buffer, int index, void *value) {
        ++reads;
        // Passes the call on, so the node still receives real values while it is being counted.
        original(buffer, index, value);
    }
};

/// A second frame whose particles lie elsewhere, so that a change of the
/// importer's offset rewrites the particles without a new time.
struct TwoFrames : ImportedScene {
    // Written here because the folder exists by now and the importer has not yet been given the
    // sequence.
    void beforeImport() override {
        auto frame = std::make_unique<sequence::ParticleBinFrame>();
        frame->header.identifier = sequence::kParticleBinMagic;
        frame->header.version = 12;
        // Ids 5 to 7 do not occur in frame 1, which has 0 to 2, so an id alone tells which file
        // frame an answer came from.
        frame->particles = {at(0.5f, 0, 0, 0, 5), at(0.52f, 0, 0, 0, 6), at(-1, -1, -1, 0, 7)};
        frame->header.count = 3;
        ASSERT_TRUE(sequence::writeParticleBin((dir / "fluid0002.bin").string(), *frame).ok());
    }
    // Puts the host's own function back while the host still exists, and clears the pointer, which
    // is static and would otherwise outlive the test. Null means the test never called countReads.
    void TearDown() override {
        if (CountedReads::original != nullptr)
            host.particles().service()->getParticle = CountedReads::original;
        CountedReads::original = nullptr;
    }
    std::string addNode() {
        host.surfaces().setObjectFile(object, (dir / "fluid.lwo").string());
        host.surfaces().addSurface((dir / "fluid.lwo").string(), "Default");
        return host.nodes().add(object, "Default", "VX_ParticleNode").name;
    }
    // Swaps the service's read function for the counting one. The original is saved first; in the
    // other order the counter would end up calling itself.
    void countReads() {
        KhParticleService &ps = *host.particles().service();
        CountedReads::original = ps.getParticle;
        ps.getParticle = CountedReads::read;
    }
    /// The importer's particles as the host holds them now: position and id.
    std::vector<std::pair<std::array<float, 3>, std::int32_t>> particlesNow() {
        // The importer's system is the only one on this object, so the first is the right one.
        const ParticleSystemModel *system = host.particles().systemsOf(object).front();
        const ParticleBufferModel &position = *system->buffer("position");
        const ParticleBufferModel &id = *system->buffer("id");
        std::vector<std::pair<std::array<float, 3>, std::int32_t>> out(static_cast<std::size_t>(system->count));
        for (std::size_t i = 0; i < out.size(); ++i) {
            // Twelve bytes are the three floats of a position; the step between particles is the
            // buffer's own particle size.
            std::memcpy(out[i].first.data(), position.bytes.data() + i * position.particleSize(), 12);
            // Ids are held by the host as four-byte integers.
            std::memcpy(&out[i].second, id.bytes.data() + i * id.particleSize(), 4);
        }
        return out;
    }
    /// What the node must give: the id of the first particle strictly within epsilon, by a plain scan.
    std::optional<std::int32_t> expectedId(const std::array<double, 3> &spot, float epsilon) {
        // Narrowed to float before comparing, since positions are floats and the distance test
        // takes them so.
        const float s[3] = {static_cast<float>(spot[0]), static_cast<float>(spot[1]), static_cast<float>(spot[2])};
        // Goes in index order and returns at the first hit, which makes the lowest index win over
        // the nearest particle.
        for (const auto &[p, id] : particlesNow())
            if (particle_tools::withinEpsilon(s, p.data(), epsilon, epsilon * epsilon))
                return id;
        return std::nullopt;
    }
};

TEST_F(TwoFrames, NodeIndexIsBuiltAtNewTimeAndShadingReadsNoPositions) {
    const std::string name = addNode();
    // Installed before the frame change, so the reads of the node's new time are counted.
    countReads();
    host.goToFrame(1);
    // A lower bound, because other reads may happen during the same frame change.
    EXPECT_GE(CountedReads::reads, 3) << "the new time reads the three positions";
    struct Case {
        const char *output;
        std::array<double, 3> spot;
        bool set;
        int reads;  // host reads while shading: the value, never the positions
    };
    // A match costs one read for the value itself. Position costs none, as the node already keeps
    // the positions, and a miss has no value to fetch.
    const Case cases[] = {
        {"Id", {0.03, 0, 0}, true, 1},
        {"Pressure", {1.01, 2, 3}, true, 1},
        {"Position", {1.01, 2, 3}, true, 0},
        {"Id", {0.5, 0.5, 0.5}, false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.output);
        // Reset for each case, so the count covers one shading call alone.
        CountedReads::reads = 0;
        EXPECT_EQ(host.nodes().shade(name, c.output, c.spot).set, c.set);
        EXPECT_EQ(CountedReads::reads, c.reads);
    }
}

TEST_F(TwoFrames, NodeShadesAsAScanWouldWhetherOrNotItsIndexIsCurrent) {
    const std::string name = addNode();
    host.goToFrame(1);
    // Spots on, near and between the particles of both frames, with one at (2, 2, 2) away from all
    // of them.
    const std::array<double, 3> spots[] = {{0, 0, 0},    {0.03, 0, 0},    {0.07, 0, 0},    {1.01, 2, 3}, {0.5, 0, 0},
                                           {0.51, 0, 0}, {0.55, 0.01, 0}, {-1, -1, -1.04}, {2, 2, 2},    {0.25, 0, 0}};
    // Compares the node with a scan of what the host holds at the moment of the call, so the same
    // spots serve before and after the particles change.
    const auto expectScanResults = [&](const char *state, float epsilon) {
        for (const auto &spot : spots) {
            SCOPED_TRACE(std::string(state) + " at " + std::to_string(spot[0]) + " " + std::to_string(spot[1]) + " " +
                         std::to_string(spot[2]));
            const std::optional<std::int32_t> expected = expectedId(spot, epsilon);
            const ShadeResult got = host.nodes().shade(name, "Id", spot);
            // Leaves only this lambda on failure; the test goes on with its next state.
            ASSERT_EQ(got.set, expected.has_value());
            if (expected) {
                EXPECT_EQ(got.integer, *expected);
            }
        }
    };
    expectScanResults("frame 1 after its new time", 0.05f);

    // Scene frame 1 now shows file frame 2: the importer rewrote its
    // particles, and the node has had no new time since.
    host.openPanel("Voluxa Particle Import")->set("Offset", -1);
    // Makes sure the particles really were rewritten; otherwise the next check would not exercise
    // an outdated index.
    ASSERT_EQ(particlesNow().front().second, 5);
    // The node last saw ids 0 to 2, yet it must answer from the particles present now: (0.5, 0, 0)
    // gives id 5, and (0, 0, 0) gives nothing.
    expectScanResults("file frame 2 before the node's new time", 0.05f);
    // The same scene frame again, which gives the node its new time with the rewritten particles.
    host.goToFrame(1);
    expectScanResults("file frame 2 after the node's new time", 0.05f);

    ASSERT_EQ(host.nodes().edit(name), KH_COMMAND_OK);
    // Changes epsilon without a new time, so cells laid out for 0.05 no longer suffice. The spot
    // (0.25, 0, 0) is 0.25 from the particle at 0.5 and matches only now.
    host.openPanel("Voluxa Particle Node")->set("Epsilon", 0.3);
    expectScanResults("a wider epsilon", 0.3f);
}

// What a handler's instance callbacks give the host: its describe line, no
// flags, and a copy that leaves the destination's own settings.
struct InstanceCallbacks {
    // A reference, so the handler that owns the functions must outlive this helper.
    const KhInstanceFuncs &funcs;

    // Returns the lines the instance writes; a null result from the callback means it reported no
    // error.
    std::vector<std::string> saved(KhInstance instance) const {
        kestrano::testing::LineSaveState out;
        EXPECT_EQ(funcs.save(instance, &out.state), nullptr);
        return out.lines;
    }
    // Takes the lines by value and moves them into the load state, which then owns them for the
    // length of the call.
    void load(KhInstance instance, std::vector<std::string> lines) const {
        kestrano::testing::FullyTypedLoadState in(std::move(lines));
        EXPECT_EQ(funcs.load(instance, &in.state), nullptr);
    }
    /// Loads `block` into `to`, copies `from` onto it, and expects `to` unchanged.
    void expectCopyKeeps(KhInstance to, KhInstance from, const std::vector<std::string> &block) const {
        load(to, block);
        const std::vector<std::string> before = saved(to);
        // If both instances held the same settings, a copy that did overwrite them would go
        // unnoticed.
        ASSERT_NE(before, saved(from));
        EXPECT_EQ(funcs.copy(to, from), nullptr);
        EXPECT_EQ(saved(to), before);
    }
};

TEST_F(ImportedScene, DisplayAndNodeDescribeHaveNoFlagsAndCopyNothing) {
    KhCustomObjectHandler &display = newHandlerRecord<KhCustomObjectHandler>(host.servers().records());
    ASSERT_EQ(host.activate("CustomObjHandler", "VX_ParticleDisplay", 5, &display), KH_ACTIVATE_OK);
    const char *error = nullptr;
    // Each instance gets an object of its own, since a second display on one object is refused.
    KhInstance from = display.inst->create(display.inst->priv, host.scene().addObject("A"), &error);
    KhInstance to = display.inst->create(display.inst->priv, host.scene().addObject("B"), &error);
    ASSERT_NE(from, nullptr);
    ASSERT_NE(to, nullptr);
    const InstanceCallbacks displayCalls{*display.inst};
    EXPECT_STREQ(display.inst->describe(to), "VX Particle Display");
    EXPECT_EQ(display.flags(to), 0u);
    // The block starts with the handler's name and closes with End; its mode and radius set `to`
    // apart from the untouched `from`.
    displayCalls.expectCopyKeeps(to, from, {"VX_ParticleDisplay", "DisplayMode 2", "CircleRadius 0.5", "End"});
    // Created directly through the callbacks rather than by the host, so the test has to destroy
    // them itself.
    display.inst->destroy(from);
    display.inst->destroy(to);

    host.surfaces().setObjectFile(object, (dir / "fluid.lwo").string());
    host.surfaces().addSurface((dir / "fluid.lwo").string(), "Default");
    NodeModel &first = host.nodes().add(object, "Default", "VX_ParticleNode");
    NodeModel &second = host.nodes().add(object, "Default", "VX_ParticleNode");
    const InstanceCallbacks nodeCalls{*second.handler.inst};
    EXPECT_STREQ(second.handler.inst->describe(second.instance), "VX ParticleInfo");
    EXPECT_EQ(second.handler.flags(second.instance), 0u);
    nodeCalls.expectCopyKeeps(second.instance, first.instance, {"VX_ParticleNode", "Epsilon 0.5", "End"});
    // Shows that the loaded 0.5 was taken over, and that it is written with six decimals.
    EXPECT_EQ(nodeCalls.saved(second.instance),
              (std::vector<std::string>{"VX_ParticleNode", "Epsilon 0.500000", "End"}));

    // A host handing no state, or a state without its calls: nothing read,
    // nothing written, the settings as they were.
    EXPECT_EQ(second.handler.inst->load(second.instance, nullptr), nullptr);
    EXPECT_EQ(second.handler.inst->save(second.instance, nullptr), nullptr);
    // Zeroed, so every function pointer in both states is null; only the mode is filled in below.
    KhLoadState bareLoad{};
    KhSaveState bareSave{};
    bareLoad.ioMode = bareSave.ioMode = KH_IO_ASCII;
    // A null result means no error is reported: the callback has to notice the absent functions
    // and return without calling them.
    EXPECT_EQ(second.handler.inst->load(second.instance, &bareLoad), nullptr);
    EXPECT_EQ(second.handler.inst->save(second.instance, &bareSave), nullptr);
    EXPECT_EQ(nodeCalls.saved(second.instance),
              (std::vector<std::string>{"VX_ParticleNode", "Epsilon 0.500000", "End"}));
}

}  // namespace
}  // namespace kestrano::headless
