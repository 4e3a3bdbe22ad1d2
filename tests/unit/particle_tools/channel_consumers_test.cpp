// Every row of the particle channel table reaches each of its consumers
// through the built module: the host buffer the importer fills, the info
// node's output that shows it, and the particle export that reads it back.
// A row added without reaching one of them fails here.

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

#include "headless/host.h"
#include "particle_system/particle_channels.h"
#include "sequence/particle_bin.h"
#include "tests/support/temp_folder.h"

namespace kestrano::headless {
namespace {

namespace fs = std::filesystem;
using particle_system::Channel;
using particle_system::ChannelForm;
using particle_system::kParticleChannels;
using particle_system::ParticleChannel;
using sequence::ParticleRecord;

// A value of its own in every field, so that two channels crossed show.
ParticleRecord distinctParticle() {
    // Value-initialised, so a field this function does not set reads as zero.
    ParticleRecord p{};
    for (int k = 0; k < 3; ++k) {
        // The tens tell the channel and the units the axis: position is (1, 2, 3), velocity (10,
        // 11, 12), force (20, 21, 22). Position is also the spot at which the node test shades.
        p.position[k] = 1.0f + static_cast<float>(k);
        p.velocity[k] = 10.0f + static_cast<float>(k);
        p.force[k] = 20.0f + static_cast<float>(k);
        p.vorticity[k] = 30.0f + static_cast<float>(k);
        // Gives (0, 0.25, 0.5), which float holds exactly, so the tests can compare with plain
        // equality.
        p.normal[k] = 0.25f * static_cast<float>(k);
        p.texture[k] = 40.0f + static_cast<float>(k);
    }
    p.neighbors = 51;
    p.info = 0x1234;
    // The .5 values are exact in float as well, so widening them to double changes nothing.
    p.age = 61.5f;
    p.isolation = 62.5f;
    p.viscosity = 63.5f;
    p.density = 64.5f;
    p.pressure = 65.5f;
    p.mass = 66.5f;
    p.temperature = 67.5f;
    p.id = 7001;
    return p;
}

/// The channel's value for `p` as the host holds it; none for a channel the
/// particle file does not carry.
std::optional<std::array<double, 3>> expected(Channel c, const ParticleRecord &p) {
    // The parameter is a reference to an array of exactly three floats, so a field of another
    // length does not compile here.
    const auto v = [](const float(&f)[3]) { return std::array<double, 3>{f[0], f[1], f[2]}; };
    // A single value goes in the first slot with zeros behind it, the same shape that valuesOf and
    // shown return, so whole triples can be compared.
    const auto s = [](double x) { return std::array<double, 3>{x, 0, 0}; };
    switch (c) {
    case Channel::Position: return v(p.position);
    case Channel::Velocity: return v(p.velocity);
    case Channel::Force: return v(p.force);
    case Channel::Vorticity: return v(p.vorticity);
    case Channel::Normal: return v(p.normal);
    case Channel::Neighbors: return s(p.neighbors);
    case Channel::Texture: return v(p.texture);
    case Channel::Info: return s(p.info);
    case Channel::Age: return s(p.age);
    case Channel::Isolation: return s(p.isolation);
    case Channel::Viscosity: return s(p.viscosity);
    case Channel::Density: return s(p.density);
    case Channel::Pressure: return s(p.pressure);
    case Channel::Mass: return s(p.mass);
    case Channel::Temperature: return s(p.temperature);
    case Channel::Id: return s(static_cast<double>(p.id));
    // The record has no such field; the imported particle must simply be marked with 1.
    case Channel::Enable: return s(1);  // alive
    // With no expected value, the buffer test checks only that this buffer exists and has the
    // right type and size.
    case Channel::Color: return std::nullopt;
    }
    // Reached only by a channel without a case above. The failure is recorded without stopping the
    // caller, so the remaining rows are still tested.
    ADD_FAILURE() << "a channel this test does not know: " << static_cast<int>(c);
    return std::nullopt;
}

/// The exported record's value of channel `c`, as `expected` gives it.
std::optional<std::array<double, 3>> exported(Channel c, const ParticleRecord &p) {
    // Enable needs this exclusion because expected gives it a constant 1, which would compare
    // equal whatever the export wrote.
    if (c == Channel::Enable || c == Channel::Color)
        return std::nullopt;  // no field in a particle file
    // Used on both the record read back and the one first written, so the two sides are shaped
    // alike.
    return expected(c, p);
}

/// One particle's values of a host buffer, widened to doubles.
std::array<double, 3> valuesOf(const ParticleBufferModel &buffer, int index) {
    // Components the buffer lacks stay zero, which matches the padding of a single value in
    // expected.
    std::array<double, 3> out{};
    // The buffer is packed particle after particle, so particle n starts at n times the size of
    // one particle.
    const unsigned char *at = buffer.bytes.data() + static_cast<std::size_t>(index) * buffer.particleSize();
    // The bound of 3 protects `out` from a buffer with more components; only its first three are
    // returned.
    for (int k = 0; k < buffer.components && k < 3; ++k) {
        if (buffer.dataType == KH_BUFFER_FLOAT) {
            float f;
            // Copied rather than cast, because a byte array promises no float alignment.
            std::memcpy(&f, at + 4 * k, 4);
            out[static_cast<std::size_t>(k)] = f;
        } else if (buffer.dataType == KH_BUFFER_INT) {
            std::int32_t i;
            std::memcpy(&i, at + 4 * k, 4);
            out[static_cast<std::size_t>(k)] = i;
        } else {
            // Data types other than float and int are read as one unsigned byte per component.
            out[static_cast<std::size_t>(k)] = at[k];
        }
    }
    return out;
}

// Finds a row's buffer by name if the row has one, otherwise by its standard flag. Null when the
// system has no such buffer, which the caller must check.
const ParticleBufferModel *bufferOf(const ParticleSystemModel &system, const ParticleChannel &c) {
    if (c.bufferName != nullptr)
        return system.buffer(c.bufferName);
    for (const auto &b : system.buffers)
        if (b->flag == c.standardFlag)
            return b.get();
    return nullptr;
}

// Puts a shading result into the triple that expected uses, taking the member that belongs to the
// channel's form.
std::array<double, 3> shown(const ShadeResult &r, ChannelForm form) {
    switch (form) {
    case ChannelForm::Vector: return r.vector;
    case ChannelForm::Scalar: return {r.scalar, 0, 0};
    // The three whole-number forms share the integer member and leave the switch for the return
    // below.
    case ChannelForm::Integer:
    case ChannelForm::Byte:
    case ChannelForm::Bytes4: break;
    }
    return {static_cast<double>(r.integer), 0, 0};
}

// Runs one known particle through a file and the import handler, so each test starts with a host
// system holding exactly that particle. A failed assertion in SetUp keeps the test body from
// running, so `system` is not null there.
struct ImportedParticle : ::testing::Test {
    void SetUp() override {
        dir = testing::freshTestFolder();
        auto frame = std::make_unique<sequence::ParticleBinFrame>();
        frame->header.identifier = sequence::kParticleBinMagic;
        frame->header.version = 12;
        frame->header.count = 1;
        frame->particles = {particle};
        ASSERT_TRUE(sequence::writeParticleBin((dir / "fluid0001.bin").generic_string(), *frame).ok());

        host.loadModule(KESTRANO_MODULE_PATH);
        object = host.scene().addObject("Fluid");
        // The command below names no item, so the object has to be selected first.
        host.scene().select(object);
        ASSERT_EQ(host.runCommand("ApplyServer DisplacementHandler VX_ParticleImport"), KH_COMMAND_OK);
        ASSERT_EQ(host.instances().edit(object, "DisplacementHandler", 1), KH_COMMAND_OK);
        FormPanelModel *panel = host.openPanel("Voluxa Particle Import");
        ASSERT_NE(panel, nullptr);
        panel->set("File Path", (dir / "fluid0001.bin").generic_string());
        panel->close();
        // The path must be set before this step, since the particle is expected in the host once
        // frame 1 is reached.
        host.goToFrame(1);
        const auto systems = host.particles().systemsOf(object);
        ASSERT_EQ(systems.size(), 1u);
        system = systems.front();
        ASSERT_EQ(system->count, 1);
    }

    // Initialised with the fixture, before SetUp writes it to the file, and const so that it stays
    // the reference value.
    const ParticleRecord particle = distinctParticle();
    fs::path dir;
    Host host;
    KhItemId object = KH_NO_ITEM;
    // Borrowed from the host, not owned here.
    const ParticleSystemModel *system = nullptr;
};

TEST_F(ImportedParticle, EveryChannelHasItsHostBufferHoldingTheFilesValue) {
    int flags = 0;
    for (const ParticleChannel &c : kParticleChannels) {
        SCOPED_TRACE(static_cast<int>(c.channel));
        // Collects the standard flags of all rows for the comparison after the loop, which catches
        // a missing buffer as well as an extra one.
        flags |= c.standardFlag;
        const ParticleBufferModel *buffer = bufferOf(*system, c);
        ASSERT_NE(buffer, nullptr);
        EXPECT_EQ(buffer->dataType, particle_system::dataTypeOf(c.form)) << buffer->name;
        EXPECT_EQ(buffer->components, particle_system::componentsOf(c.form)) << buffer->name;
        if (const auto value = expected(c.channel, particle)) {
            EXPECT_EQ(valuesOf(*buffer, 0), *value) << buffer->name;
        }
    }
    EXPECT_EQ(system->bufferFlags, flags) << "the system is made with exactly the table's standard buffers";
}

TEST_F(ImportedParticle, EveryChannelWithAnOutputShowsItsValueOnTheInfoNode) {
    host.surfaces().setObjectFile(object, (dir / "fluid.lwo").string());
    host.surfaces().addSurface((dir / "fluid.lwo").string(), "Default");
    NodeModel &node = host.nodes().add(object, "Default", "VX_ParticleNode");
    const std::string name = node.name;
    // The node was added after SetUp had reached frame 1, so the frame is set again to give it a
    // new time.
    host.goToFrame(1);
    std::size_t outputs = 0;
    for (const ParticleChannel &c : kParticleChannels) {
        if (c.nodeOutput == nullptr)
            continue;
        SCOPED_TRACE(c.nodeOutput);
        // Guards the index on the next line when the node has fewer outputs than the table.
        ASSERT_LT(outputs, node.outputs.size());
        EXPECT_EQ(node.outputs[outputs++]->name, c.nodeOutput) << "the outputs come in table order";
        // The spot is the particle's own position, at distance zero.
        const ShadeResult r = host.nodes().shade(name, c.nodeOutput, {1, 2, 3});
        ASSERT_TRUE(r.set);
        const auto value = expected(c.channel, particle);
        // A row that has an output but no value in expected stops the test here.
        ASSERT_TRUE(value.has_value());
        EXPECT_EQ(shown(r, c.form), *value);
    }
    // Catches outputs the node has beyond those in the table.
    EXPECT_EQ(outputs, node.outputs.size());
}

TEST_F(ImportedParticle, EveryChannelOfTheFileIsExportedBack) {
    const fs::path out = dir / "out";
    fs::create_directories(out);
    ASSERT_EQ(host.runCommand("ApplyServer MasterHandler RERevezuv"), KH_COMMAND_OK);
    ASSERT_EQ(host.runCommand("EditServer MasterHandler 1"), KH_COMMAND_OK);
    ClassicPanelModel *panel = host.classicPanels().openPanel();
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(panel->chooseTab("Particle Export"), ClickResult::Applied);
    FormPanelModel *form = panel->formWith("Export vertices of ");
    ASSERT_NE(form, nullptr);
    const SceneItem *item = host.scene().find(object);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(form->set("Item", item->name), PanelAction::Applied);
    EXPECT_EQ(form->set("Directory", out.generic_string()), PanelAction::Applied);
    // The name is followed by the frame in five digits, so frame 1 goes to back00001.bin.
    EXPECT_EQ(form->set("Name", "back"), PanelAction::Applied);
    EXPECT_EQ(form->set("Start Frame", 1), PanelAction::Applied);
    EXPECT_EQ(form->set("End Frame", 1), PanelAction::Applied);
    ASSERT_EQ(form->press("Export"), PanelAction::Applied);

    auto frame = sequence::readParticleBin((out / "back00001.bin").generic_string(), 100);
    ASSERT_TRUE(frame.ok());
    ASSERT_EQ(frame.value().particles.size(), 1u);
    const ParticleRecord &back = frame.value().particles[0];
    for (const ParticleChannel &c : kParticleChannels) {
        SCOPED_TRACE(static_cast<int>(c.channel));
        // Enable and Color are empty on both sides and so compare equal.
        EXPECT_EQ(exported(c.channel, back), exported(c.channel, particle));
    }
}

}  // namespace
}  // namespace kestrano::headless
