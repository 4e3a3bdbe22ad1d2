// VX_ParticleImport through the headless host: an item, the importer on it,
// its panel given a sequence, frames stepping into the host particle system,
// and the scene saved and loaded back.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "headless/fifo.h"
#include "headless/host.h"
#include "sequence/particle_bin.h"
#include "tests/support/particle_cache_fixture.h"
#include "tests/support/particle_proxy_fixture.h"
#include "tests/support/scene_lines.h"
#include "tests/support/temp_folder.h"
#include "tests/support/working_directory.h"

namespace kestrano::headless {
namespace {

namespace fs = std::filesystem;
using sequence::ParticleRecord;
using Vec = std::array<float, 3>;

// Drives the importer through a headless host and checks what reaches the host's particle buffers.
// A typical test writes small numbered frame files into its own folder, picks one on the panel,
// moves the scene time, and reads the buffers, the description line or the saved scene back. The
// fixture holds one host with the current item and its open panel. Starting a new host drops both,
// so after loading a scene a test must find the item again and reopen the panel before using
// either. Particle ids usually name the frame or record they came from, so an id read back tells
// which file was shown.
constexpr const char *kTitle = "Voluxa Particle Import";
// Key into an item's map of servers. The command strings in the tests spell the same word out, so
// the two have to change together.
constexpr const char *kHandler = "DisplacementHandler";

/// A particle whose other attributes are derived from its id, so that a
/// test can tell which file record ended up where.
ParticleRecord particle(std::int64_t id, Vec position, Vec velocity = {0, 0, 0}) {
    // Value initialisation zeroes the fields not set below. With id 10 the force becomes (10, 11,
    // 12), the pressure 10.5 and the age 10.25, so values from two records with different ids
    // cannot be mistaken for each other.
    ParticleRecord p{};
    for (int k = 0; k < 3; ++k) {
        p.position[k] = position[static_cast<std::size_t>(k)];
        p.velocity[k] = velocity[static_cast<std::size_t>(k)];
        p.force[k] = static_cast<float>(id) + static_cast<float>(k);
    }
    p.pressure = static_cast<float>(id) + 0.5f;
    p.age = static_cast<float>(id) + 0.25f;
    p.id = id;
    return p;
}

// Writes one valid frame in the native format. The header count is taken from the vector, so the
// two agree; files that are meant to be damaged go through writeBytes instead. An ASSERT here
// returns only from this helper, and the calling test carries on with the failure recorded.
void writeFrame(const fs::path &path, const std::vector<ParticleRecord> &particles) {
    const std::string framePath = path.generic_string();
    auto frame = std::make_unique<sequence::ParticleBinFrame>();
    ASSERT_NE(frame, nullptr) << path;
    frame->header.identifier = sequence::kParticleBinMagic;
    frame->header.version = 12;
    frame->header.count = static_cast<std::int32_t>(particles.size());
    frame->particles = particles;
    ASSERT_TRUE(sequence::writeParticleBin(framePath, *frame).ok());
}

// Puts raw bytes on disk with no format check, for damaged frames and for the other sequence
// formats. The stream is a temporary, so the file is flushed and closed by the end of the
// statement and the host can open it straight away.
void writeBytes(const fs::path &path, const std::vector<unsigned char> &bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Pads the frame number to at least four digits: base "fluid" and frame 7 give "fluid0007.bin".
// The importer is expected to read that as padding 4, so changing the format breaks the padding
// and range checks. snprintf cuts the result at 63 characters.
std::string frameName(const char *base, int frame, const char *extension = "bin") {
    char name[64];
    std::snprintf(name, sizeof name, "%s%04d.%s", base, frame, extension);
    return name;
}

using testing::readLines;
using testing::writeLines;

/// The saved lines of the scene's VX_ParticleImport block, without the "| " prefix.
std::vector<std::string> importerBlock(const std::vector<std::string> &scene) {
    return testing::serverBlock(scene, "Server DisplacementHandler VX_ParticleImport");
}

bool contains(const std::vector<std::string> &lines, const std::string &line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

/// The scene's lines with the importer block's lines (after "| ") passed through `edit`.
std::vector<std::string> withImporterBlock(const std::vector<std::string> &scene,
                                           const std::function<void(std::vector<std::string> &)> &edit) {
    // Lines of the importer block are held back in block until its EndServer line, because the
    // edit may insert, drop or replace lines anywhere in it. Everything outside the block is
    // copied through unchanged and in order. Edits are meant for a scene that holds a single
    // importer.
    std::vector<std::string> out, block;
    bool inside = false;
    for (const std::string &line : scene) {
        if (line == "Server DisplacementHandler VX_ParticleImport") {
            inside = true;
            out.push_back(line);
            continue;
        }
        if (inside && line.rfind("| ", 0) == 0) {
            // The two-character prefix is taken off here and put back after the edit, so edits
            // work on the same text that importerBlock returns.
            block.push_back(line.substr(2));
            continue;
        }
        if (inside && line == "EndServer") {
            // The edit gets the vector by reference and may replace it whole, as the positional
            // test does. It runs before EndServer is copied, which keeps the new lines inside the
            // block.
            edit(block);
            for (const std::string &b : block)
                out.push_back("| " + b);
            inside = false;
        }
        out.push_back(line);
    }
    return out;
}

/// A host with the module loaded and, once asked, an importer on a null item
/// with its panel open. The host is made anew per session (one host at a time).
class ParticleImport : public ::testing::Test {
public:
    // The folder is made once per test and outlives the hosts, so a scene or sequence written
    // under one host can be read by the next.
    void SetUp() override {
        folder = testing::freshTestFolder();
        startHost();
    }

    void startHost() {
        // The old host has to be gone before the new one is built. A plain assignment from
        // make_unique would construct the second host while the first is still alive, and only one
        // may exist at a time.
        host.reset();
        host = std::make_unique<Host>();
        host->loadModule(KESTRANO_MODULE_PATH);
        // The item id and the panel pointer belong to the host just destroyed. Clearing them makes
        // a test that forgets to look them up again fail at once instead of reading stale data.
        item = KH_NO_ITEM;
        panel = nullptr;
    }

    /// Road steps 3 and the panel: a null, the importer applied to it, its
    /// panel opened; `picked` (when given) is set as "File Path".
    void addImporter(const fs::path &picked = {}, const std::string &nullName = "Null") {
        // Failed ASSERTs in this helper return to the caller without stopping the test. Callers
        // that could not go on sensibly check HasFatalFailure afterwards.
        ASSERT_EQ(host->runCommand("AddNull " + nullName), KH_COMMAND_OK);
        const SceneItem *added = host->scene().findByName(nullName);
        ASSERT_NE(added, nullptr);
        // The item is kept by id and not by name, because picking a sequence renames it, for
        // example from "Null" to "VX_fluid".
        item = added->id;
        ASSERT_EQ(host->runCommand("ApplyServer DisplacementHandler VX_ParticleImport"), KH_COMMAND_OK);
        openPanel();
        if (!picked.empty()) {
            ASSERT_EQ(panel->set("File Path", picked.generic_string()), PanelAction::Applied);
        }
    }

    void openPanel() {
        // The item is selected first because the edit command names only a server class and an
        // index, not an item. A test with several nulls would otherwise risk opening another
        // item's panel.
        ASSERT_EQ(host->scene().select(item), true);
        ASSERT_EQ(host->runCommand("EditServer DisplacementHandler 1"), KH_COMMAND_OK);
        panel = host->openPanel(kTitle);
        ASSERT_NE(panel, nullptr);
    }

    // Requires the panel to accept the change, so a disabled control or an unknown choice fails
    // here and not later in a confusing buffer check. Choices are given by their text and other
    // controls by a string the panel parses.
    void set(std::string_view label, std::string_view value) {
        ASSERT_EQ(panel->set(label, value), PanelAction::Applied) << label << " = " << value;
    }
    // For whole numbers only. A double passed to this helper would be narrowed to int, so 7.5
    // would arrive as 7; tests that set floats or vectors call panel->set directly for that
    // reason.
    void set(std::string_view label, int value) {
        ASSERT_EQ(panel->set(label, value), PanelAction::Applied) << label << " = " << value;
    }

    // Gives the item's first particle system, or null when it has none. The host owns the model,
    // so the pointer must not be kept across startHost.
    const ParticleSystemModel *system() const {
        const auto systems = host->particles().systemsOf(item);
        return systems.empty() ? nullptr : systems.front();
    }
    // Returns -1 when no system is attached and 0 when one is attached but empty. A check for 0
    // therefore also proves that the importer's system is still there.
    int count() const {
        const ParticleSystemModel *s = system();
        return s ? s->count : -1;
    }
    // Throws instead of asserting, since ASSERT macros work only in functions that return void.
    // GoogleTest turns the exception into a failure of the running test.
    const ParticleBufferModel &buffer(const std::string &name) const {
        const ParticleSystemModel *s = system();
        if (s == nullptr)
            throw std::runtime_error("no particle system");
        const ParticleBufferModel *b = s->buffer(name);
        if (b == nullptr)
            throw std::runtime_error("no buffer " + name);
        return *b;
    }
    // Reads particle i of a float3 buffer from its raw bytes. With 12 bytes per particle, index 2
    // covers bytes 24 to 35. A buffer without exactly three components, or one too short for the
    // index, throws instead of giving back a wrong vector.
    Vec vector(const std::string &name, int i) const {
        const ParticleBufferModel &b = buffer(name);
        Vec v{};
        const std::size_t at = static_cast<std::size_t>(i) * b.particleSize();
        if (b.components != 3 || at + 12 > b.bytes.size())
            throw std::out_of_range(name);
        // memcpy makes no demand on the alignment of the byte storage, which a cast to a float
        // pointer would.
        std::memcpy(v.data(), b.bytes.data() + at, 12);
        return v;
    }
    // Steps by the buffer's own particle size and takes the first four bytes as a float. The
    // buffer's type is not checked, so the caller must know it: an integer attribute read this way
    // gives a meaningless number without any error.
    float scalar(const std::string &name, int i) const {
        const ParticleBufferModel &b = buffer(name);
        const std::size_t at = static_cast<std::size_t>(i) * b.particleSize();
        if (at + 4 > b.bytes.size())
            throw std::out_of_range(name);
        float v;
        std::memcpy(&v, b.bytes.data() + at, 4);
        return v;
    }
    // The integer twin of scalar, with the same bounds check. Ids are 64 bits wide in the file
    // records but are read from the host buffer as 32, so test ids have to fit in an int32.
    std::int32_t integer(const std::string &name, int i) const {
        const ParticleBufferModel &b = buffer(name);
        const std::size_t at = static_cast<std::size_t>(i) * b.particleSize();
        if (at + 4 > b.bytes.size())
            throw std::out_of_range(name);
        std::int32_t v;
        std::memcpy(&v, b.bytes.data() + at, 4);
        return v;
    }
    /// The ids in the system, in particle order.
    std::vector<std::int32_t> ids() const {
        // Without a system count() is -1, the loop does not run and the result is empty. An empty
        // list alone therefore does not show that a system exists.
        std::vector<std::int32_t> out;
        for (int i = 0; i < count(); ++i)
            out.push_back(integer("id", i));
        return out;
    }
    // Cuts the importer's own line out of the item's description: the text after the prefix, up to
    // the line break. An empty result means the importer is not listed as server 1 of the item.
    std::string describeLine() const {
        const std::string text = host->instances().describe(item);
        const std::string prefix = "DisplacementHandler 1 VX_ParticleImport: ";
        const std::size_t at = text.find(prefix);
        if (at == std::string::npos)
            return {};
        const std::size_t end = text.find('\n', at);
        return text.substr(at + prefix.size(), end - at - prefix.size());
    }

    fs::path frame(int f, const char *base = "fluid") const { return folder / frameName(base, f); }

    fs::path folder;
    std::unique_ptr<Host> host;
    KhItemId item = KH_NO_ITEM;
    // Not owned; it points at a panel of the current host and is null until openPanel has
    // succeeded.
    FormPanelModel *panel = nullptr;
};

/// Frames first..last, each one particle whose id and x are the frame number.
void writeNumberedFrames(const ParticleImport &t, int first, int last) {
    for (int f = first; f <= last; ++f)
        writeFrame(t.frame(f), {particle(f, {static_cast<float>(f), 0, 0})});
}

// Compares with an absolute tolerance of 1e-5, which leaves room for float rounding in transforms
// and blends. Test positions are kept small because rounding error grows with the size of the
// values.
void expectNear(const Vec &actual, const Vec &expected, const std::string &what) {
    for (std::size_t k = 0; k < 3; ++k)
        EXPECT_NEAR(actual[k], expected[k], 1e-5f) << what << " component " << k;
}

// Returns a + b * scale, working on its own copy of a. A scale of -1 gives a difference, which the
// blend checks use to get from one frame's value towards the next.
Vec plus(Vec a, const Vec &b, float scale = 1.0f) {
    for (std::size_t k = 0; k < 3; ++k)
        a[k] += b[k] * scale;
    return a;
}

// ---------------------------------------------------------------------------
// The road of one import, end to end.

/// Frames 0..3 whose particle counts grow and shrink: 2, 3, 1, 2.
std::vector<std::vector<ParticleRecord>> roadFrames() {
    return {
        {particle(10, {1, 0, 0}), particle(11, {0, 2, 0})},
        {particle(10, {1, 1, 0}), particle(11, {0, 2, 1}), particle(12, {3, 3, 3})},
        {particle(12, {4, 4, 4})},
        {particle(13, {-1, 0, 0}), particle(10, {0, 0, -2})},
    };
}

// Checks that the system holds exactly the given records in file order, shifted by the item's
// position. It assumes an unrotated item, since the offset is simply added to each position.
void expectFrameShown(const ParticleImport &t, const std::vector<ParticleRecord> &expected, const Vec &offset,
                      const std::string &what) {
    // The count must match before the loop, because the buffer readers throw for an index past the
    // end.
    ASSERT_EQ(t.count(), static_cast<int>(expected.size())) << what;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const ParticleRecord &p = expected[i];
        const int index = static_cast<int>(i);
        EXPECT_EQ(t.integer("id", index), p.id) << what;
        expectNear(t.vector("position", index), plus({p.position[0], p.position[1], p.position[2]}, offset),
                   what + " position " + std::to_string(i));
        EXPECT_FLOAT_EQ(t.scalar("pressure", index), p.pressure) << what;
        // The "enable" buffer has one byte per particle. A particle could have the right position
        // and still be switched off, so the flag is checked along with the values.
        EXPECT_EQ(t.buffer("enable").bytes.at(i), 1) << what;
    }
}

// Follows one import through the whole chain: create, pick, play, save, load and play again. Steps
// that other tests leave to addImporter are written out here so that the state between them can be
// checked.
TEST_F(ParticleImport, RoadOfOneImportFromPickToSavedAndLoadedScene) {
    const auto frames = roadFrames();
    for (std::size_t f = 0; f < frames.size(); ++f)
        writeFrame(frame(static_cast<int>(f)), frames[f]);
    const Vec offset{2, 5, -1};

    ASSERT_EQ(host->runCommand("AddNull Null"), KH_COMMAND_OK);
    item = host->scene().findByName("Null")->id;
    // The null is moved before any frame is read, to a place with three different components, so a
    // dropped or swapped axis shows up in every position check below.
    ASSERT_TRUE(host->scene().setPosition(item, {2, 5, -1}));
    ASSERT_EQ(host->runCommand("ApplyServer DisplacementHandler VX_ParticleImport"), KH_COMMAND_OK);
    ASSERT_NE(system(), nullptr) << "the importer attaches its system at create";
    EXPECT_EQ(count(), 0);
    EXPECT_EQ(describeLine(), "VX Particle Importer (Particles: 0)");

    ASSERT_EQ(host->runCommand("EditServer DisplacementHandler 1"), KH_COMMAND_OK);
    panel = host->openPanel(kTitle);
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->enabled("Padding"));
    set("File Path", frame(1).generic_string());
    // Picking "fluid0001.bin" is enough for the importer to work out the base name "fluid",
    // padding 4 and the item name "VX_fluid". The range comes out as 0 to 3 although frame 1 was
    // picked, so the scan also looks backwards from the picked file.
    EXPECT_NE(host->scene().findByName("VX_fluid"), nullptr) << host->scene().print();
    EXPECT_EQ(host->scene().find(item)->name, "VX_fluid");
    EXPECT_EQ(panel->intValue("Padding"), 4);
    EXPECT_EQ(panel->stringValue("Name"), "fluid");
    EXPECT_EQ(panel->intValue("Start frame"), 0);
    EXPECT_EQ(panel->intValue("End frame"), 3);
    EXPECT_TRUE(panel->enabled("Padding"));

    // Forward, backward and jumping: each frame shows exactly its own particles.
    for (int f : {0, 1, 2, 3, 1, 0, 2}) {
        host->goToFrame(f);
        expectFrameShown(*this, frames[static_cast<std::size_t>(f)], offset, "frame " + std::to_string(f));
        EXPECT_EQ(describeLine(), "VX Particle Importer (Particles: " +
                                      std::to_string(frames[static_cast<std::size_t>(f)].size()) + ")");
    }
    host->goToFrame(4);  // past the range
    EXPECT_EQ(count(), 0);
    // The scene is saved at frame 1, a time with particles on show. The loop after the load starts
    // at that same frame, to prove that the new instance does not take it for already displayed.
    host->goToFrame(1);

    const fs::path scenePath = folder / "road.kscene";
    host->saveScene(scenePath.generic_string());
    const std::vector<std::string> block = importerBlock(readLines(scenePath));
    ASSERT_FALSE(block.empty());
    EXPECT_EQ(block.front(), "VX_ParticleImport");
    EXPECT_EQ(block.back(), "End");
    // These lines are the saved form that scenes on disk depend on. "Dir" ends in a slash, and
    // "File" holds the frame that was picked, not the first one of the sequence.
    for (const std::string &line :
         std::vector<std::string>{"Type 0", "File " + frame(1).generic_string(), "Dir " + folder.generic_string() + "/",
                                  std::string("Name fluid"), std::string("Padding 4"), std::string("StartFrame 0"),
                                  std::string("EndFrame 3"), std::string("Cache 0"), std::string("MotionBlurType 2")})
        EXPECT_TRUE(contains(block, line)) << line;

    // A fresh process-like start: another host loads the saved scene.
    startHost();
    host->loadScene(scenePath.generic_string());
    const SceneItem *loaded = host->scene().findByName("VX_fluid");
    ASSERT_NE(loaded, nullptr);
    item = loaded->id;
    // The first new time after the load updates, also at the time it was saved at.
    for (int f : {1, 2, 3}) {
        // Moves through frames of 3, 1 and 2 particles, so the loaded instance has to shrink and
        // grow its system as well as fill it.
        host->goToFrame(f);
        expectFrameShown(*this, frames[static_cast<std::size_t>(f)], offset, "loaded, frame " + std::to_string(f));
    }
    openPanel();
    EXPECT_EQ(panel->stringValue("File Path"), frame(1).generic_string());
    EXPECT_EQ(panel->intValue("Padding"), 4);
    EXPECT_EQ(panel->intValue("Start frame"), 0);
    EXPECT_EQ(panel->intValue("End frame"), 3);
    // After a load the panel shows the name together with the file extension, whereas right after
    // a pick it shows the plain "fluid". The saved "Name" line has no extension.
    EXPECT_EQ(panel->stringValue("Name"), "fluid (bin)");
    EXPECT_TRUE(host->messages().entries().empty()) << host->messages().print();
}

// Gives a spread of settings values other than their defaults, so one that is not saved or not
// read back is likely to show. The frame shown after the load proves that the restored values are
// used, not merely displayed.
TEST_F(ParticleImport, SettingsChangedInThePanelSurviveSaveAndLoad) {
    for (int f = 0; f <= 5; ++f)
        writeFrame(frame(f), {particle(f, {static_cast<float>(f), 0, 0})});
    addImporter(frame(0));
    set("Cache Mode", "Core Frames");
    set("Cache Core", 2);
    set("Interpolation", "Deform");
    set("Offset", 1);
    set("Lock Last Frame", 1);
    set("Invert Sequence", 1);
    set("Pressure", "Add");
    // Control 123 is the value field of "Pressure" and is disabled until that attribute is in
    // "Add", so the order of these two changes matters. The panel is called directly to keep the
    // fraction.
    ASSERT_EQ(panel->set("#123", 7.5), PanelAction::Applied);
    set("Velocity", "No");
    const fs::path scenePath = folder / "settings.kscene";
    host->saveScene(scenePath.generic_string());

    startHost();
    host->loadScene(scenePath.generic_string());
    item = host->scene().findByName("VX_fluid")->id;
    openPanel();
    // Choices are read back as indices and not as text: "Core Frames", "Deform" and "Add" are each
    // entry 1 of their list, and "No" is entry 2.
    EXPECT_EQ(panel->intValue("Cache Mode"), 1);
    EXPECT_EQ(panel->intValue("Cache Core"), 2);
    EXPECT_EQ(panel->intValue("Interpolation"), 1);
    EXPECT_EQ(panel->intValue("Offset"), 1);
    EXPECT_EQ(panel->intValue("Lock Last Frame"), 1);
    EXPECT_EQ(panel->intValue("Invert Sequence"), 1);
    EXPECT_EQ(panel->intValue("Pressure"), 1);
    EXPECT_DOUBLE_EQ(panel->floatValue("#123"), 7.5);
    EXPECT_EQ(panel->intValue("Velocity"), 2);
    // Inverted with offset 1: scene frame 1 shows file frame 0 + 5 - 1 - 1 = 3.
    host->goToFrame(1);
    ASSERT_EQ(count(), 1);
    EXPECT_EQ(integer("id", 0), 3);
    EXPECT_FLOAT_EQ(scalar("pressure", 0), 7.5f);
    expectNear(vector("velocity", 0), {0, 0, 0}, "velocity");
}

/// One attribute override as the artist and the scene file see it.
struct AttributeCase {
    // Text used to find the choice on the panel. The tests also pass it to SCOPED_TRACE, so a
    // failure names the attribute.
    const char *label;  // the mode choice; its value control follows it unlabelled
    const char *tab;
    const char *valueType;
    const char *modeKey;
    // Spelled just as the scene file has it, including "Neightbor". Correcting the spelling here
    // would make the test look for a key that is not written.
    const char *valueKey;
    const char *buffer;
    const char *entered;     // typed into the value control
    const char *savedValue;  // as the value line holds it
    // Integers are kept as floats as well and cast back when compared; the small values used, such
    // as 42 and 77, are exact in a float.
    Vec shown;               // in the buffer (an integer attribute: its first component)
};

// The overrides in panel order.
const AttributeCase kAttributeCases[] = {
    {"Velocity",
     "vector",
     "float3",
     "VelocityMode",
     "Velocity",
     "velocity",
     "1 2 3",
     "1.000000 2.000000 3.000000",
     {1, 2, 3}},
    {"Force", "vector", "float3", "ForceMode", "Force", "force", "4 5 6", "4.000000 5.000000 6.000000", {4, 5, 6}},
    {"Vorticity",
     "vector",
     "float3",
     "VorticityMode",
     "Vorticity",
     "vorticity",
     "7 8 9",
     "7.000000 8.000000 9.000000",
     {7, 8, 9}},
    {"Normal",
     "vector",
     "float3",
     "NormalMode",
     "Normal",
     "normal",
     "0.5 0.25 0.125",
     "0.500000 0.250000 0.125000",
     {0.5f, 0.25f, 0.125f}},
    {"Texture Vector",
     "vector",
     "float3",
     "TextureMode",
     "Texture",
     "texture",
     "-1 -2 -3",
     "-1.000000 -2.000000 -3.000000",
     {-1, -2, -3}},
    {"Number of Neighbors", "scalar", "integer", "NeighborMode", "Neightbor", "num_of_neighbors", "42", "42", {42}},
    {"Information Bits", "scalar", "integer", "InfoMode", "Info", "info", "5", "5", {5}},
    {"Age", "scalar", "float", "AgeMode", "Age", "age", "3.5", "3.500000", {3.5f}},
    {"Isolation Time", "scalar", "float", "IsolationMode", "Isolation", "isolation", "1.25", "1.250000", {1.25f}},
    {"Viscosity", "scalar", "float", "ViscosityMode", "Viscosity", "viscosity", "0.75", "0.750000", {0.75f}},
    {"Density", "scalar", "float", "DensityMode", "Density", "density", "9.5", "9.500000", {9.5f}},
    {"Pressure", "scalar", "float", "PressureMode", "Pressure", "pressure", "7.5", "7.500000", {7.5f}},
    {"Mass", "scalar", "float", "MassMode", "Mass", "mass", "5.25", "5.250000", {5.25f}},
    {"Temperature", "scalar", "float", "TemperatureMode", "Temperature", "temperature", "-4.5", "-4.500000", {-4.5f}},
    {"Particle ID", "scalar", "integer", "IdMode", "ID", "id", "77", "77", {77}},
};

// Takes each attribute from its two controls to its two saved lines, its buffer and back to the
// panel of a new host. The values differ between attributes, so two that were wired to each
// other's key or buffer would be noticed.
TEST_F(ParticleImport, EveryAttributeOverrideGoesFromItsControlsToItsKeysAndItsBuffer) {
    writeNumberedFrames(*this, 0, 1);
    addImporter(frame(0));
    const std::vector<FormControl> &controls = panel->controls();
    std::vector<unsigned int> valueIds;
    auto after = controls.begin();
    for (const AttributeCase &c : kAttributeCases) {
        SCOPED_TRACE(c.label);
        // The search starts just after the previous match and not at the beginning, so a choice
        // that is present but out of order counts as missing.
        const auto mode = std::find_if(after, controls.end(), [&](const FormControl &f) { return f.label == c.label; });
        ASSERT_NE(mode, controls.end()) << "missing, or out of the panel's order";
        after = mode + 1;
        ASSERT_NE(mode + 1, controls.end());
        const FormControl &value = *(mode + 1);
        EXPECT_EQ(mode->type, "iPopChoice");
        EXPECT_EQ(mode->tab, c.tab);
        EXPECT_EQ(value.label, "");
        EXPECT_EQ(value.type, c.valueType);
        EXPECT_EQ(value.tab, c.tab);
        valueIds.push_back(value.id);
        // The value control has no label, so it can be addressed only by "#" and its id. The ids
        // are kept because the panel opened after the reload is expected to use the same ones.
        const std::string valueControl = "#" + std::to_string(value.id);
        EXPECT_FALSE(panel->enabled(valueControl)) << "Keep";
        set(c.label, "Add");
        EXPECT_TRUE(panel->enabled(valueControl)) << "Add";
        set(valueControl, c.entered);
    }
    // Attribute changes do not refresh the particles by themselves. Moving to another frame
    // applies the overrides before the buffers are read.
    host->goToFrame(1);
    ASSERT_EQ(count(), 1);
    const fs::path scenePath = folder / "attributes.kscene";
    host->saveScene(scenePath.generic_string());
    const std::vector<std::string> block = importerBlock(readLines(scenePath));
    for (const AttributeCase &c : kAttributeCases) {
        SCOPED_TRACE(c.label);
        // The whole line has to match, such as "VelocityMode 1", and the value must be on the very
        // next line. Checking both keys separately would miss a change in their order.
        const auto modeLine = std::find(block.begin(), block.end(), std::string(c.modeKey) + " 1");
        ASSERT_NE(modeLine, block.end());
        ASSERT_NE(modeLine + 1, block.end());
        EXPECT_EQ(*(modeLine + 1), std::string(c.valueKey) + " " + c.savedValue);
        // The reader has to match the attribute's type, since scalar and integer would both accept
        // any four bytes.
        if (std::string(c.valueType) == "integer")
            EXPECT_EQ(integer(c.buffer, 0), static_cast<std::int32_t>(c.shown[0]));
        else if (std::string(c.valueType) == "float")
            EXPECT_FLOAT_EQ(scalar(c.buffer, 0), c.shown[0]);
        else
            expectNear(vector(c.buffer, 0), c.shown, c.buffer);
    }

    startHost();
    host->loadScene(scenePath.generic_string());
    item = host->scene().findByName("VX_fluid")->id;
    openPanel();
    for (std::size_t k = 0; k < std::size(kAttributeCases); ++k) {
        const AttributeCase &c = kAttributeCases[k];
        SCOPED_TRACE(c.label);
        EXPECT_EQ(panel->intValue(c.label), 1);
        const std::string valueControl = "#" + std::to_string(valueIds[k]);
        if (std::string(c.valueType) == "float3") {
            const std::array<double, 3> v = panel->vectorValue(valueControl);
            for (std::size_t n = 0; n < 3; ++n)
                EXPECT_FLOAT_EQ(static_cast<float>(v[n]), c.shown[n]);
        } else if (std::string(c.valueType) == "float") {
            EXPECT_FLOAT_EQ(static_cast<float>(panel->floatValue(valueControl)), c.shown[0]);
        } else {
            EXPECT_EQ(panel->intValue(valueControl), static_cast<int>(c.shown[0]));
        }
    }
}

// An empty path is a valid entry that takes the importer back to its unset state. The count is
// checked before the time moves, so the emptying comes from the panel change itself; frame 3 is
// still on disk and must not appear afterwards.
TEST_F(ParticleImport, ClearingTheFilePathEmptiesTheSystemAtOnce) {
    writeNumberedFrames(*this, 0, 3);
    addImporter(frame(0));
    host->goToFrame(2);
    ASSERT_EQ(count(), 1);
    set("File Path", "");
    EXPECT_EQ(count(), 0);
    EXPECT_FALSE(panel->enabled("Padding"));
    host->goToFrame(3);
    EXPECT_EQ(count(), 0);
    const fs::path path = folder / "cleared.kscene";
    host->saveScene(path.generic_string());
    // Without a file the block shrinks to its first and last lines, and the settings in between
    // are not written.
    EXPECT_EQ(importerBlock(readLines(path)), (std::vector<std::string>{"VX_ParticleImport", "End"}));
}

TEST_F(ParticleImport, ParticlesFollowTheItemsRotationAndPosition) {
    // The first particle lies one unit along x, the second two units along y, and the third uses
    // different amounts on all three axes. A swapped, mirrored or unscaled axis therefore moves at
    // least one of them to a wrong place.
    writeFrame(frame(0), {particle(1, {1, 0, 0}), particle(2, {0, 2, 0}), particle(3, {1, 2, 3})});
    addImporter(frame(0));
    ASSERT_TRUE(host->scene().setPosition(item, {0, 5, 0}));
    ASSERT_TRUE(host->scene().setRotation(item, {90, 30, 0}));
    host->goToFrame(0);
    ASSERT_EQ(count(), 3);
    // The expected axes are read from the host instead of being computed from 90 and 30 degrees,
    // which keeps the test free of any assumption about rotation order or sign.
    const auto axis = [&](int param) {
        const std::array<double, 3> v = host->scene().param(item, param);
        return Vec{static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2])};
    };
    const Vec p = axis(KH_ITEM_PARAM_WORLD_POSITION), r = axis(KH_ITEM_PARAM_RIGHT), u = axis(KH_ITEM_PARAM_UP),
              f = axis(KH_ITEM_PARAM_FORWARD);
    expectNear(p, {0, 5, 0}, "world position");
    expectNear(vector("position", 0), plus(p, r), "along the right axis");
    expectNear(vector("position", 1), plus(p, u, 2), "along the up axis");
    // For the particle at (1, 2, 3) this is the item's position plus 1 right, 2 up and 3 forward.
    expectNear(vector("position", 2), plus(plus(plus(p, r), u, 2), f, 3), "all three");
    // Velocities stay as the file has them.
    expectNear(vector("velocity", 2), {0, 0, 0}, "velocity");
}

// ---------------------------------------------------------------------------
// Moving particles between frames.

struct MotionCase {
    const char *label;
    const char *mode;  // panel "Interpolation"
    double time;       // seconds, at 4 frames per second
    bool lockLast;
    int baseFrame;      // the file frame shown
    float towardsNext;  // how far positions go towards the next frame's same-id particles
    float byVelocity;   // how far they move along their own velocity (seconds)
};

// Runs each interpolation mode on and between frames, comparing against positions computed here
// from the file records. At 4 frames per second a frame lasts 0.25 s, so 0.0625 s is a quarter of
// the way to frame 1, and 0.3125 s is frame 1 plus a quarter.
TEST_F(ParticleImport, BetweenFramesParticlesBlendOrMoveByVelocity) {
    // Frame 1 holds the same ids in another order, and one id (4) frame 0 lacks.
    const std::vector<ParticleRecord> f0 = {particle(1, {0, 0, 0}, {4, 0, 0}), particle(2, {10, 0, 0}, {0, 8, 0}),
                                            particle(3, {0, 10, 0}, {0, 0, 12})};
    const std::vector<ParticleRecord> f1 = {particle(3, {0, 20, 4}, {0, 0, 4}), particle(1, {8, 0, 0}, {8, 0, 0}),
                                            particle(2, {10, 4, 0}, {0, 16, 0}), particle(4, {1, 1, 1}, {1, 1, 1})};
    // byVelocity is the factor applied to the velocity. In "Velocity" mode a quarter frame is 0.25
    // / 4 = 0.0625 s. Past the last frame "Deform" uses the fraction 0.25 itself: id 1 at x 8 with
    // velocity 8 ends at x 10.
    const MotionCase cases[] = {
        {"none at a fraction", "None", 0.0625, false, 0, 0.0f, 0.0f},
        {"deform on the frame", "Deform", 0.0, false, 0, 0.0f, 0.0f},
        {"deform a quarter on", "Deform", 0.0625, false, 0, 0.25f, 0.0f},
        {"deform half way", "Deform", 0.125, false, 0, 0.5f, 0.0f},
        {"velocity a quarter on", "Velocity", 0.0625, false, 0, 0.0f, 0.0625f},
        {"velocity on the frame", "Velocity", 0.0, false, 0, 0.0f, 0.0f},
        // At the last frame there is no neighbour: positions move by x x velocity.
        {"deform past the last frame", "Deform", 0.3125, false, 1, 0.0f, 0.25f},
        // LockLast makes the last frame its own neighbour: nothing moves.
        {"deform past the last frame, locked", "Deform", 0.3125, true, 1, 0.0f, 0.0f},
    };
    writeFrame(frame(0), f0);
    writeFrame(frame(1), f1);
    // Finds a record by id, or returns null. The pointer goes into the vector passed in, so it is
    // valid only while that vector stays unchanged.
    const auto byId = [](const std::vector<ParticleRecord> &frame, std::int64_t id) -> const ParticleRecord * {
        for (const ParticleRecord &p : frame)
            if (p.id == id)
                return &p;
        return nullptr;
    };
    for (const MotionCase &c : cases) {
        SCOPED_TRACE(c.label);
        // A new host per row keeps one row's "Lock Last Frame" or mode from leaking into the next.
        // The frame rate is a setting of the host's scene, so it has to be set again each time.
        startHost();
        host->scene().setFramesPerSecond(4);
        addImporter(frame(0));
        // Stops the test if the setup failed, because the lines below would use a null panel.
        ASSERT_FALSE(HasFatalFailure());
        set("Interpolation", c.mode);
        if (c.lockLast)
            set("Lock Last Frame", 1);
        host->goToTime(c.time);
        const std::vector<ParticleRecord> &base = c.baseFrame == 0 ? f0 : f1;
        ASSERT_EQ(count(), static_cast<int>(base.size()));
        for (std::size_t i = 0; i < base.size(); ++i) {
            const ParticleRecord &p = base[i];
            Vec position{p.position[0], p.position[1], p.position[2]};
            Vec velocity{p.velocity[0], p.velocity[1], p.velocity[2]};
            if (c.towardsNext != 0.0f) {
                const ParticleRecord *q = byId(f1, p.id);
                ASSERT_NE(q, nullptr);
                // The inner call gives the way from this particle to its namesake in frame 1, and
                // the outer one adds a part of it. For id 1, a quarter of the way from x 0 to x 8
                // is x 2.
                position = plus(position, plus({q->position[0], q->position[1], q->position[2]}, position, -1.0f),
                                c.towardsNext);
                // Deform blends the velocity too, not just the position: id 1 goes from 4 to 8, so
                // a quarter of the way the buffer should hold 5.
                velocity = plus(velocity, plus({q->velocity[0], q->velocity[1], q->velocity[2]}, velocity, -1.0f),
                                c.towardsNext);
            }
            // The movement uses the velocity from the file and not the blended one. The two steps
            // do not mix in practice, since no row has both factors above zero.
            position = plus(position, {p.velocity[0], p.velocity[1], p.velocity[2]}, c.byVelocity);
            expectNear(vector("position", static_cast<int>(i)), position, "position of id " + std::to_string(p.id));
            expectNear(vector("velocity", static_cast<int>(i)), velocity, "velocity of id " + std::to_string(p.id));
            EXPECT_EQ(integer("id", static_cast<int>(i)), p.id);
        }
    }
}

// Frame 1 has a different id at the place where frame 0 has id 9. Matching by index would pull it
// from x 5 towards 100, to 28.75, and falling back to its own velocity of 40 would push it along
// as well. It has to stay at exactly (5, 5, 5).
TEST_F(ParticleImport, DeformLeavesAParticleWhoseIdTheNeighbourLacksWhereItIs) {
    writeFrame(frame(0), {particle(1, {0, 0, 0}, {4, 0, 0}), particle(9, {5, 5, 5}, {40, 0, 0})});
    writeFrame(frame(1), {particle(1, {8, 0, 0}), particle(2, {100, 0, 0})});
    host->scene().setFramesPerSecond(4);
    addImporter(frame(0));
    set("Interpolation", "Deform");
    host->goToTime(0.0625);
    ASSERT_EQ(count(), 2);
    expectNear(vector("position", 0), {2, 0, 0}, "id 1 blended a quarter of the way");
    expectNear(vector("position", 1), {5, 5, 5}, "id 9: neither blended nor moved");
}

// Repeats the blend by id for the two other sequence formats, each with the particle order
// reversed in the second frame. Blending by index would pair different particles and give clearly
// different positions.
TEST_F(ParticleImport, ProxyAndCacheSequencesBlendByIdToo) {
    // Proxy: ids 7000.. with positions i*10 + k + 0.5.
    std::vector<sequence::ProxyParticle> p0 = testing::proxyFixtureParticles(2);
    std::vector<sequence::ProxyParticle> p1 = {p0[1], p0[0]};
    p1[0].position[0] += 8;  // id 7001
    p1[1].position[0] += 4;  // id 7000
    writeBytes(folder / "spray0000.pxy", testing::proxyFixtureFile(3.0f, 2, p0));
    writeBytes(folder / "spray0001.pxy", testing::proxyFixtureFile(3.0f, 2, p1));
    host->scene().setFramesPerSecond(4);
    addImporter(folder / "spray0000.pxy");
    EXPECT_EQ(panel->stringValue("Name"), "spray");
    set("Interpolation", "Deform");
    host->goToTime(0.0625);
    ASSERT_EQ(count(), 2);
    EXPECT_EQ(integer("id", 0), 7000);
    // A quarter of the way, id 7000 has moved 4 / 4 = 1 and id 7001 has moved 8 / 4 = 2. The order
    // on show stays that of the first frame, with id 7000 at index 0.
    EXPECT_NEAR(vector("position", 0)[0], p0[0].position[0] + 1.0f, 1e-5f);
    EXPECT_NEAR(vector("position", 1)[0], p0[1].position[0] + 2.0f, 1e-5f);

    // Compressed cache: ids in reverse order in the next frame, one extra channel.
    testing::CacheFixture c0 = testing::standardCacheFixture({5, 6});
    testing::CacheFixture c1 = testing::standardCacheFixture({6, 5});
    // The replaced elements follow the reversed id order, so (16, 0, 0) belongs to id 6 and (15,
    // 0, 0) to id 5.
    c1.channels[0].elements = testing::cacheElements<float>(std::vector<float>{16, 0, 0, 15, 0, 0});
    const std::vector<float> curvature = {0.5f, 1.5f};
    // Only the first frame gets this channel. Its values cannot be blended with the next frame, so
    // they are expected in the buffer unchanged.
    c0.channels.push_back(testing::cacheChannel("curvature", 9, testing::cacheElements<float>(curvature)));
    writeBytes(folder / "mist0000.vpc", testing::cacheFixtureFile(c0));
    writeBytes(folder / "mist0001.vpc", testing::cacheFixtureFile(c1));
    startHost();
    host->scene().setFramesPerSecond(4);
    addImporter(folder / "mist0000.vpc");
    set("Interpolation", "Deform");
    host->goToTime(0.125);
    ASSERT_EQ(count(), 2);
    // id 5 at (5, 5.1, 5.2) goes half way to (15, 0, 0); id 6 from (6, 6.1, 6.2) to (16, 0, 0).
    expectNear(vector("position", 0), {10.0f, 2.55f, 2.6f}, "cache id 5");
    expectNear(vector("position", 1), {11.0f, 3.05f, 3.1f}, "cache id 6");
    EXPECT_FLOAT_EQ(scalar("curvature", 1), 1.5f) << "a channel the table lacks gets its own buffer";
}

// ---------------------------------------------------------------------------
// The playback envelope.

const EnvelopeModel *playbackEnvelope(Host &host) {
    for (const auto &e : host.envelopes().envelopes())
        if (e->name == "Playback")
            return e.get();
    return nullptr;
}

// With playback on, the envelope decides which file frame is shown: its value from 0 to 1 is
// spread over the frame range. x is ten times the frame number, so the position read back gives
// the frame together with its blend, and 15 means half way from frame 1 to frame 2.
TEST_F(ParticleImport, PlaybackEnvelopeChoosesTheFrameAndItsBlend) {
    for (int f = 0; f <= 4; ++f)
        writeFrame(frame(f), {particle(1, {10.0f * static_cast<float>(f), 0, 0}, {8, 0, 0})});
    host->scene().setFramesPerSecond(4);
    addImporter(frame(0));
    // Playback is still off here, so the button is refused and a note in the panel says what to
    // switch on first. A control that is refused this way must change nothing.
    EXPECT_EQ(panel->press("Reset"), PanelAction::Disabled);
    EXPECT_FALSE(panel->enabled("Viewport Interpolation"));
    const auto notes = host->messages().ofKind(MessageKind::Panel);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].first, "Select 'Playback Envelope' to set the animation via the Playback envelope.");

    set("Playback envelope", 1);
    // Keys from the range 0..8 make the envelope play half as fast as the scene.
    set("End frame", 8);
    // Reset lays two keys over the current range: value 0 at its start and value 1 at its end.
    // Frame 8 at 4 frames per second falls at 2 seconds.
    ASSERT_EQ(panel->press("Reset"), PanelAction::Applied);
    const EnvelopeModel *envelope = playbackEnvelope(*host);
    ASSERT_NE(envelope, nullptr);
    ASSERT_EQ(envelope->keys.size(), 2u);
    EXPECT_DOUBLE_EQ(envelope->keys[0]->time, 0.0);
    EXPECT_DOUBLE_EQ(envelope->keys[0]->value, 0.0);
    EXPECT_DOUBLE_EQ(envelope->keys[1]->time, 2.0);
    EXPECT_DOUBLE_EQ(envelope->keys[1]->value, 1.0);
    set("End frame", 4);
    // The end frame went back to 4 without another Reset, so the keys still span 2 seconds while
    // their value now covers only 4 file frames. That is what makes the sequence play at half
    // speed in the rows below.
    ASSERT_EQ(panel->press("Edit..."), PanelAction::Applied);
    ASSERT_EQ(host->envelopes().editorLog().size(), 1u);
    EXPECT_NE(host->envelopes().editorLog()[0].find("Voluxa/Playback"), std::string::npos)
        << host->envelopes().editorLog()[0];

    struct Case {
        const char *label;
        const char *mode;
        // In the viewport this switch decides whether the fraction between frames is used. While
        // rendering the fraction is used regardless, as the row with rendering on and the switch
        // off shows.
        int viewportInterpolation;
        bool rendering;
        double time;
        float x;  // expected position x of the one particle
    };
    // Scene frame 4 (1 s): the envelope is at 0.5, file frame 2. At 0.75 s
    // it is at 0.375: file frame 1, half way to frame 2.
    const Case cases[] = {
        {"on a whole frame", "None", 1, false, 1.0, 20.0f},
        {"none between frames", "None", 1, false, 0.75, 10.0f},
        {"deform in the viewport", "Deform", 1, false, 0.75, 15.0f},
        {"deform, viewport interpolation off", "Deform", 0, false, 0.75, 10.0f},
        {"deform, viewport interpolation off, rendering", "Deform", 0, true, 0.75, 15.0f},
        {"velocity in the viewport", "Velocity", 1, false, 0.75, 10.0f + 0.5f / 4.0f * 8.0f},
        {"velocity, neither", "Velocity", 0, false, 0.75, 10.0f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        set("Interpolation", c.mode);
        set("Viewport Interpolation", c.viewportInterpolation);
        host->scene().setRendering(c.rendering);
        host->goToTime(0.0);  // a different time, so that the next one updates
        host->goToTime(c.time);
        // In the "Velocity" row half a frame is 0.5 / 4 = 0.125 s, and at velocity 8 that adds 1
        // to x, giving 11. Rows that ignore the fraction stay on frame 1 at x 10.
        ASSERT_EQ(count(), 1);
        EXPECT_NEAR(vector("position", 0)[0], c.x, 1e-5f);
    }
    host->scene().setRendering(false);

    // Saved with its keys, loaded back into a new host with them.
    set("Interpolation", "None");
    const fs::path scenePath = folder / "playback.kscene";
    host->saveScene(scenePath.generic_string());
    const std::vector<std::string> block = importerBlock(readLines(scenePath));
    const auto playback = std::find(block.begin(), block.end(), "Playback 1");
    ASSERT_NE(playback, block.end());
    ASSERT_NE(playback + 1, block.end());
    EXPECT_EQ(playback[1].rfind("{ envelope", 0), 0u) << "the envelope follows at once: " << playback[1];
    startHost();
    // The new host needs the same rate before the scene is played. The keys are in seconds, so at
    // another rate frame 4 would land elsewhere on the envelope and show another file.
    host->scene().setFramesPerSecond(4);
    host->loadScene(scenePath.generic_string());
    item = host->scene().findByName("VX_fluid")->id;
    host->goToFrame(4);
    ASSERT_EQ(count(), 1);
    EXPECT_FLOAT_EQ(vector("position", 0)[0], 20.0f);
    ASSERT_NE(playbackEnvelope(*host), nullptr);
    EXPECT_EQ(playbackEnvelope(*host)->keys.size(), 2u);
}

// ---------------------------------------------------------------------------
// Cache modes, locks, inversion and offsets.

TEST_F(ParticleImport, AllFramesHoldsTheWindowOfTheRangeItWasBuiltFor) {
    // The cache mode is set last, after the range and the offset, because the window is built from
    // the values in force at that moment: scene frames 10 to 20 less the offset 5 give file frames
    // 5 to 15.
    writeNumberedFrames(*this, 0, 20);
    addImporter(frame(0));
    set("Start frame", 10);
    set("End frame", 20);
    set("Offset", 5);
    set("Cache Mode", "All Frames");
    // Every frame of the window is in memory now: the files can go.
    for (int f = 0; f <= 20; ++f)
        fs::remove(frame(f));

    const struct {
        int sceneFrame;
        int shown;  // file frame, -1 for none
    } steps[] = {{12, 7}, {10, 5}, {20, 15}, {9, -1}, {21, -1}};
    // The file frame is the scene frame less the offset, so 12 shows 7. Scene frames 9 and 21 lie
    // outside the range and show nothing.
    for (const auto &s : steps) {
        host->goToFrame(s.sceneFrame);
        if (s.shown < 0) {
            EXPECT_EQ(count(), 0) << "scene frame " << s.sceneFrame;
        } else {
            ASSERT_EQ(count(), 1) << "scene frame " << s.sceneFrame;
            EXPECT_EQ(integer("id", 0), s.shown) << "scene frame " << s.sceneFrame;
        }
    }
    // Changing the range or offset rebuilds nothing: the same window serves.
    set("Offset", 0);
    // With the offset back at 0, scene frame 12 asks for file 12. The files are gone, so it can
    // come only from the window of 5 to 15 built earlier.
    host->goToFrame(12);
    ASSERT_EQ(count(), 1);
    EXPECT_EQ(integer("id", 0), 12);
    set("Offset", -3);  // scene 14 asks for file 17, outside the window
    host->goToFrame(14);
    EXPECT_EQ(count(), 0);
    set("Start frame", 0);
    host->goToFrame(5);  // file 8
    ASSERT_EQ(count(), 1);
    EXPECT_EQ(integer("id", 0), 8);
    // Asking for a frame outside the window empties the system quietly. It is treated as an
    // absence and not as an error that needs a message.
    EXPECT_TRUE(host->messages().entries().empty()) << host->messages().print();
}

// A core of 2 gives windows of 2 * 2 + 1 = 5 frames that start at the requested frame. Files are
// removed between moves, so that what is still shown must come from memory and what is missing
// must have been read again.
TEST_F(ParticleImport, CoreFramesReadsAWindowForwardFromTheRequestedFrame) {
    writeNumberedFrames(*this, 0, 20);
    addImporter(frame(0));
    set("Cache Mode", "Core Frames");
    EXPECT_TRUE(panel->enabled("Cache Core"));
    set("Cache Core", 2);  // windows of five frames
    host->goToFrame(3);    // reads 3..7
    ASSERT_EQ(count(), 1);
    EXPECT_EQ(integer("id", 0), 3);
    for (int f = 4; f <= 7; ++f)
        fs::remove(frame(f));
    host->goToFrame(7);
    ASSERT_EQ(count(), 1);
    EXPECT_EQ(integer("id", 0), 7) << "served from the window";
    host->goToFrame(8);  // outside: reads 8..12
    ASSERT_EQ(count(), 1);
    EXPECT_EQ(integer("id", 0), 8);
    host->goToFrame(2);  // one back reloads the window 2..6, whose later files are gone
    ASSERT_EQ(count(), 1);
    EXPECT_EQ(integer("id", 0), 2);
    // Frame 4 was in the first window, but the reload for frame 2 replaced that one and found no
    // file for 4. Inside the new window it therefore counts as empty, and older data is not kept
    // for it.
    host->goToFrame(4);
    EXPECT_EQ(count(), 0);
}

// Frame 2 is rewritten after the sequence was picked and before it is first shown. Seeing ids 42
// and 43 proves that the file is read on arrival at the frame and not at the time of the pick.
TEST_F(ParticleImport, CurrentFrameModeReadsEachNewFrame) {
    writeNumberedFrames(*this, 0, 3);
    addImporter(frame(0));
    host->goToFrame(1);
    EXPECT_EQ(integer("id", 0), 1);
    writeFrame(frame(2), {particle(42, {0, 0, 0}), particle(43, {0, 0, 0})});
    host->goToFrame(2);
    EXPECT_EQ(ids(), (std::vector<std::int32_t>{42, 43}));
}

// The table follows one rule: file = scene - offset, or start + end - scene - offset when
// inverted. Start 2, end 6, inverted, scene 2 gives 2 + 6 - 2 = 6. A scene frame outside start to
// end shows nothing, except that LockLast treats one past the end as the end.
TEST_F(ParticleImport, FramesMapThroughRangeOffsetInversionAndLockLast) {
    writeNumberedFrames(*this, 0, 6);
    addImporter(frame(0));
    ASSERT_EQ(panel->intValue("End frame"), 6);
    struct Case {
        int start, end, offset, invert, lockLast;
        int sceneFrame;
        int shown;  // -1: nothing
    };
    const Case cases[] = {
        {0, 6, 0, 0, 0, 4, 4},  {0, 6, 2, 0, 0, 4, 2},                          // offset moves the sequence later
        {0, 6, 2, 0, 0, 1, -1},                                                 // file frame -1
        {0, 6, -1, 0, 0, 4, 5}, {0, 6, 0, 1, 0, 0, 6},                          // inverted: start shows the last frame
        {0, 6, 0, 1, 0, 5, 1},  {2, 6, 0, 1, 0, 2, 6}, {2, 6, 0, 0, 0, 1, -1},  // before the start
        {0, 4, 0, 0, 0, 5, -1},                                                 // after the end
        {0, 4, 0, 0, 1, 5, 4},                                                  // LockLast keeps the last frame on show
        {0, 4, 0, 0, 1, 9, 4},  {0, 4, 1, 0, 1, 9, 3}, {0, 4, 0, 1, 1, 9, 0},
    };
    // One host serves all rows, so each row sets the five controls even where they hold their
    // default; a row that left one out would inherit the previous row's value. With end 4, offset
    // 1 and LockLast, scene 9 becomes 4 and then file 3.
    for (const Case &c : cases) {
        SCOPED_TRACE("start " + std::to_string(c.start) + " end " + std::to_string(c.end) + " offset " +
                     std::to_string(c.offset) + " invert " + std::to_string(c.invert) + " lockLast " +
                     std::to_string(c.lockLast) + " scene frame " + std::to_string(c.sceneFrame));
        set("Start frame", c.start);
        set("End frame", c.end);
        set("Offset", c.offset);
        set("Invert Sequence", c.invert);
        set("Lock Last Frame", c.lockLast);
        host->goToFrame(c.sceneFrame);
        if (c.shown < 0) {
            EXPECT_EQ(count(), 0);
        } else {
            ASSERT_EQ(count(), 1);
            EXPECT_EQ(integer("id", 0), c.shown);
        }
    }
}

// The scene stays at frame 5 while the setting changes, so the particles can appear only through
// the refresh made by the panel change. Attribute overrides behave differently and wait for the
// next frame.
TEST_F(ParticleImport, LockLastShowsTheLastFrameAtOncePastTheEnd) {
    writeNumberedFrames(*this, 0, 3);
    addImporter(frame(0));
    host->goToFrame(5);
    EXPECT_EQ(count(), 0);
    EXPECT_EQ(panel->set("Lock Last Frame", 1), PanelAction::Applied);
    ASSERT_EQ(count(), 1) << "the panel change refreshes";
    EXPECT_EQ(integer("id", 0), 3);
}

TEST_F(ParticleImport, LockCurrentKeepsTheParticlesAndClearingItRefreshes) {
    writeNumberedFrames(*this, 0, 5);
    addImporter(frame(0));
    host->goToFrame(2);
    set("Lock Current Frame", 1);
    // These frames lie after, before and at the far end of the locked one, so neither direction
    // nor distance may break the lock.
    for (int f : {3, 0, 5}) {
        host->goToFrame(f);
        ASSERT_EQ(count(), 1);
        EXPECT_EQ(integer("id", 0), 2) << "locked at frame " << f;
    }
    // The refresh after clearing reads the frame of the last update again.
    writeFrame(frame(2), {particle(20, {0, 0, 0}), particle(21, {0, 0, 0})});
    set("Lock Current Frame", 0);
    // The scene stands at frame 5, yet the rewritten frame 2 appears, because locked moves do not
    // count as updates. Normal display comes back with the next move, to frame 4.
    EXPECT_EQ(ids(), (std::vector<std::int32_t>{20, 21}));
    host->goToFrame(4);
    EXPECT_EQ(ids(), (std::vector<std::int32_t>{4}));
}

// ---------------------------------------------------------------------------
// Attribute overrides.

TEST_F(ParticleImport, AttributeOverridesReplaceOrZeroTheFileValues) {
    writeFrame(frame(0), {particle(1, {0, 0, 0}, {1, 1, 1}), particle(2, {0, 0, 0}, {2, 2, 2})});
    writeFrame(frame(1), {particle(1, {0, 0, 0}, {1, 1, 1}), particle(2, {0, 0, 0}, {2, 2, 2})});
    addImporter(frame(0));
    // The value controls are off until their attribute is in "Add".
    EXPECT_EQ(panel->set("#101", std::array<double, 3>{1, 2, 3}), PanelAction::Disabled);
    // Being refused also has to leave a note in the panel; without it the artist sees a control
    // that does not react.
    ASSERT_EQ(host->messages().ofKind(MessageKind::Panel).size(), 1u);
    EXPECT_EQ(host->messages().ofKind(MessageKind::Panel)[0].first, "Value can be set only at Add mode");

    struct Case {
        const char *velocityMode;
        const char *pressureMode;
        std::array<double, 3> velocity;  // used in Add
        double pressure;                 // used in Add
    };
    // "Add" replaces the file's value rather than adding to it, and "No" writes zero. The "Keep"
    // row comes after both, to show that the file values return once an override is taken off.
    const Case cases[] = {
        {"Add", "Add", {1, 2, 3}, 6.5},
        {"No", "No", {0, 0, 0}, 0},
        {"Keep", "Keep", {0, 0, 0}, 0},
        {"Add", "No", {-4, 0.5, 9}, 0},
    };
    int sceneFrame = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.velocityMode) + "/" + c.pressureMode);
        set("Velocity", c.velocityMode);
        set("Pressure", c.pressureMode);
        if (std::string(c.velocityMode) == "Add") {
            ASSERT_EQ(panel->set("#101", c.velocity), PanelAction::Applied);
        }
        if (std::string(c.pressureMode) == "Add") {
            ASSERT_EQ(panel->set("#123", c.pressure), PanelAction::Applied);
        }
        sceneFrame = 1 - sceneFrame;  // attribute changes wait for the next frame
        host->goToFrame(sceneFrame);
        ASSERT_EQ(count(), 2);
        for (int i = 0; i < 2; ++i) {
            // Both particles carry their id in each velocity component and id + 0.5 as pressure,
            // so this one number gives the expected file values: for the second particle (2, 2, 2)
            // and 2.5.
            const float file = static_cast<float>(i + 1);
            const std::string v = c.velocityMode, p = c.pressureMode;
            const Vec velocity = v == "Add"  ? Vec{static_cast<float>(c.velocity[0]), static_cast<float>(c.velocity[1]),
                                                  static_cast<float>(c.velocity[2])}
                                 : v == "No" ? Vec{0, 0, 0}
                                             : Vec{file, file, file};
            expectNear(vector("velocity", i), velocity, "velocity");
            EXPECT_FLOAT_EQ(scalar("pressure", i), p == "Add"  ? static_cast<float>(c.pressure)
                                                   : p == "No" ? 0.0f
                                                               : file + 0.5f);
            // Attributes left alone keep the file's values.
            EXPECT_FLOAT_EQ(scalar("age", i), file + 0.25f);
            expectNear(vector("force", i), {file, file + 1, file + 2}, "force");
        }
    }
}

// An override affects only what is written into the buffer. After 0.125 s the particle has moved
// 0.125 * 8 = 1 along x by the file's velocity, and the overriding 100 along y leaves its position
// alone.
TEST_F(ParticleImport, AnOverriddenVelocityDoesNotChangeHowParticlesMove) {
    writeFrame(frame(0), {particle(1, {0, 0, 0}, {8, 0, 0})});
    host->scene().setFramesPerSecond(4);
    addImporter(frame(0));
    set("Interpolation", "Velocity");
    set("Velocity", "Add");
    ASSERT_EQ(panel->set("#101", std::array<double, 3>{0, 100, 0}), PanelAction::Applied);
    host->goToTime(0.125);
    ASSERT_EQ(count(), 1);
    expectNear(vector("velocity", 0), {0, 100, 0}, "written velocity");
    expectNear(vector("position", 0), {1, 0, 0}, "moved by the file's velocity");
}

// ---------------------------------------------------------------------------
// Bad input.

TEST_F(ParticleImport, ADamagedFrameEmptiesTheSystemAndSaysWhyWithoutABox) {
    writeNumberedFrames(*this, 0, 1);
    addImporter(frame(0));
    ASSERT_EQ(panel->intValue("End frame"), 1);
    set("End frame", 9);
    // Builds a header that is right in its identifier and otherwise zero apart from the version,
    // so the reader gets past the first check and has to stop at the version.
    std::vector<unsigned char> header(sequence::kParticleBinHeaderSize, 0);
    const std::uint32_t magic = sequence::kParticleBinMagic;
    std::memcpy(header.data(), &magic, 4);
    const std::int16_t oldVersion = 3;
    std::memcpy(header.data() + 254, &oldVersion, 2);
    const struct {
        const char *label;
        std::vector<unsigned char> bytes;
        const char *reason;
    } bad[] = {
        {"garbage", {'n', 'o', 't', ' ', 'a', ' ', 'f', 'r', 'a', 'm', 'e'}, "wrong identifier at byte 0 (identifier)"},
        {"empty file", {}, "wrong identifier at byte 0 (identifier)"},
        {"three bytes", {0xDA, 0xBA, 0xFA}, "unsupported version at byte 254 (version)"},
        {"too old a version", header, "unsupported version at byte 254 (version)"},
    };
    int f = 2;
    for (const auto &b : bad) {
        SCOPED_TRACE(b.label);
        writeBytes(frame(f), b.bytes);
        // A good frame is shown before each bad one. Without it a count of 0 could simply be left
        // over from the previous row, and the emptying would go untested.
        host->goToFrame(1);
        ASSERT_EQ(count(), 1);
        host->goToFrame(f);
        EXPECT_EQ(count(), 0);
        // The reason starts with the file name, such as "fluid0002.bin: ", so a user can tell
        // which frame of a long sequence is damaged. The description line and the panel must give
        // the same text.
        const std::string said = frameName("fluid", f) + ": " + b.reason;
        EXPECT_EQ(describeLine(), "VX Particle Importer (Particles: 0) Damaged frame: " + said);
        EXPECT_EQ(panel->stringValue("Damaged Frame"), said);
        ++f;
    }
    // Showing a damaged frame again changes nothing; in Layout the
    // description line and the panel carry the reason, and no box stops the scrub.
    host->goToFrame(1);
    host->goToFrame(2);
    host->goToFrame(8);  // no such file: not damaged, and nothing said
    EXPECT_EQ(count(), 0);
    EXPECT_TRUE(host->messages().entries().empty()) << "no box to close: " << host->messages().print();
}

// A frame's claimed particle count has to be weighed against the size of the file before memory is
// set aside for it, and a pipe must be recognised before it is opened. Opening a FIFO to read
// normally blocks until something writes to it, which would hang the host.
TEST_F(ParticleImport, HostileFramesPickedAndScrubbedNeitherHangNorTakeMemory) {
    // Each row is frame 0 of a sequence of its own, picked on a null of its own.
    testing::CacheFixture bomb;  // 40 bytes, no channel, a count it cannot back
    struct Row {
        const char *label;
        std::string name;
        std::uint32_t claimed;  // particle count of a cache frame; 0: a FIFO
        const char *reason;
    };
    std::vector<Row> rows = {
        {"count of twenty million", "bomb0000.vpc", 20000000, "impossible count at byte 8 (particle count)"},
        {"count at the int limit", "limit0000.vpc", 2147483647, "impossible count at byte 8 (particle count)"},
    };
    // The row is added only where the platform can make a FIFO, so the count rows still run
    // elsewhere.
    if (headless::fifosSupported())
        rows.push_back({"a FIFO", "pipe0000.vpc", 0, "not a regular file"});
    int n = 0;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.label);
        const fs::path path = folder / row.name;
        if (row.claimed == 0) {
            ASSERT_TRUE(headless::makeFifo(path.string()));
        } else {
            bomb.count = row.claimed;
            writeBytes(path, testing::cacheFixtureFile(bomb));
        }
        // Each row gets a null with a name of its own, because addImporter looks the new null up
        // by name. The importers of earlier rows stay in the scene and are updated on each move
        // too.
        addImporter(path, "Null" + std::to_string(++n));
        // The sequence has one file only, so frame 1 is past its range. Going there first makes
        // frame 0 a new time, and the frame is read during a time change as well as on the pick.
        host->goToFrame(1);
        host->goToFrame(0);
        EXPECT_EQ(count(), 0);
        const std::string said = row.name + ": " + row.reason;
        EXPECT_EQ(describeLine(), "VX Particle Importer (Particles: 0) Damaged frame: " + said);
        EXPECT_EQ(panel->stringValue("Damaged Frame"), said);
    }
    EXPECT_TRUE(host->messages().entries().empty()) << "no box to close: " << host->messages().print();
}

// Covers a pipe in the middle of a sequence and then the pipe picked directly. The test has to
// come to an end at all, as a blocking open would leave it hanging with no failed check.
TEST_F(ParticleImport, AFifoInASequenceEndsTheRangeAndIsSkippedWhenShown) {
    if (!headless::fifosSupported())
        GTEST_SKIP() << "no FIFOs on this platform";
    writeNumberedFrames(*this, 0, 1);
    ASSERT_TRUE(headless::makeFifo(frame(2).string()));
    writeNumberedFrames(*this, 3, 3);
    addImporter(frame(0));
    EXPECT_EQ(panel->intValue("Start frame"), 0);
    EXPECT_EQ(panel->intValue("End frame"), 1) << "the range scan takes the FIFO for a missing frame";
    set("End frame", 3);
    host->goToFrame(2);
    EXPECT_EQ(count(), 0);
    EXPECT_EQ(panel->stringValue("Damaged Frame"), frameName("fluid", 2) + ": not a regular file");
    host->goToFrame(3);
    EXPECT_EQ(ids(), std::vector<std::int32_t>{3});

    // Picked itself, a FIFO is not examined while its type is found.
    ASSERT_EQ(panel->set("File Path", frame(2).generic_string()), PanelAction::Applied);
    host->goToFrame(2);
    EXPECT_EQ(count(), 0);
}

// Commands are sent to the host as text, so a line break inside a name could start a second
// command. The scene holds such a name, and a padding change makes the importer want to rename the
// item after it; the rename has to be refused with an error instead of being sent.
TEST_F(ParticleImport, ABaseNameWithALineBreakFromASceneIsNeverSentInACommand) {
    writeNumberedFrames(*this, 0, 3);
    addImporter(frame(0));
    const fs::path good = folder / "good.kscene";
    host->saveScene(good.generic_string());
    const std::vector<std::string> scene = readLines(good);
    ASSERT_EQ(host->scene().find(item)->name, "VX_fluid");

    struct Case {
        const char *label;
        const char *escaped;  // the break as the scene file writes it
    };
    const Case cases[] = {{"line feed", "\\n"}, {"carriage return", "\\r"}, {"both", "\\r\\n"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        // A base name that runs on into a command of its own once the line breaks.
        const std::string name = std::string("flu") + c.escaped + "RemoveServer DisplacementHandler 1";
        const fs::path path = folder / (std::string("broken-") + std::to_string(&c - cases) + ".kscene");
        writeLines(path, withImporterBlock(scene, [&](std::vector<std::string> &block) {
                       // File and Name are both changed, because the new padding derives the base
                       // name from the file again. With only one of them edited, the break might
                       // not reach the rename.
                       for (std::string &line : block) {
                           if (line.rfind("File ", 0) == 0)
                               line = "File " + (folder / "").generic_string() + name + "0000.bin";
                           if (line.rfind("Name ", 0) == 0)
                               line = "Name " + name;
                       }
                   }));
        startHost();
        host->loadScene(path.generic_string());
        const SceneItem *loaded = host->scene().findByName("VX_fluid");
        ASSERT_NE(loaded, nullptr);
        item = loaded->id;
        openPanel();
        // Opening the panel sends commands too, so only those logged after this point are looked
        // at.
        const std::size_t sentBefore = host->commandLog().size();
        // A new padding splits the name afresh and renames the item after it.
        set("Padding", 3);
        for (std::size_t k = sentBefore; k < host->commandLog().size(); ++k)
            EXPECT_NE(host->commandLog()[k].text.rfind("Rename", 0), 0u) << host->commandLog()[k].text;
        EXPECT_EQ(host->scene().find(item)->name, "VX_fluid");
        // If the second part of the name had run as a command, the item would have lost its
        // importer and this count would be 0.
        EXPECT_EQ(host->scene().find(item)->servers.count(kHandler), 1u);
        const std::vector<Message> errors = host->messages().ofKind(MessageKind::Error);
        ASSERT_EQ(errors.size(), 1u) << host->messages().print();
        EXPECT_EQ(errors[0].first, "Could not send the command \"Rename\" to the host.");
        EXPECT_EQ(errors[0].second, "A name in it holds a line break or another control character.");
    }
}

// One good scene is edited in a different way for each row and loaded into a new host. A bad line
// may cost its own setting but not the rest of the block, and the instance has to stay usable, so
// each row also plays one more frame and saves again.
TEST_F(ParticleImport, ADamagedSavedBlockLoadsWhatItCan) {
    writeNumberedFrames(*this, 0, 3);
    addImporter(frame(0));
    set("Offset", 1);
    const fs::path good = folder / "good.kscene";
    host->saveScene(good.generic_string());
    const std::vector<std::string> scene = readLines(good);

    const auto edited = [&](const std::function<void(std::vector<std::string> &)> &edit) {
        return withImporterBlock(scene, edit);
    };
    // Matches on the key plus a space, so replacing "Cache" leaves a longer key that merely starts
    // with the same letters alone.
    const auto replace = [](std::vector<std::string> &block, const std::string &key, const std::string &line) {
        for (std::string &b : block)
            if (b.rfind(key + " ", 0) == 0)
                b = line;
    };
    // Much longer than the 511 characters that the path and name checks below allow, so a loader
    // has to shorten it.
    const std::string longText(2000, 'x');
    struct Case {
        const char *label;
        std::function<void(std::vector<std::string> &)> edit;
        int offset;  // expected after loading
        int padding;
        // With the saved offset of 1, scene frame 2 shows file 1. Where the offset is unreadable
        // or lies behind an early "End" it falls back to 0 and file 2 is shown.
        int shownAt2;  // id shown at scene frame 2, -1 for none
    };
    const Case cases[] = {
        {"as saved", [](auto &) {}, 1, 4, 1},
        {"garbage numbers",
         [&](auto &b) {
             replace(b, "Offset", "Offset banana");
             replace(b, "StartFrame", "StartFrame 99999999999999999999");
             replace(b, "Core", "Core -5");
             replace(b, "Cache", "Cache 77");
             replace(b, "Velocity", "Velocity 1 two");
         },
         0, 4, 2},
        {"unknown keys",
         [&](auto &b) {
             // Inserted after the first line, which names the block, and before "End", so that the
             // unknown lines are really inside the part that is parsed.
             b.insert(b.begin() + 1, "Frobnicate 12");
             b.insert(b.end() - 1, "Nonsense");
             b.insert(b.end() - 1, "");
         },
         1, 4, 1},
        {"no End", [&](auto &b) { b.pop_back(); }, 1, 4, 1},
        {"End early", [&](auto &b) { b.insert(b.begin() + 6, "End"); },  // after Type, File, Dir, Name, Padding
         0, 4, 2},
        {"a long unknown line", [&](auto &b) { b.insert(b.begin() + 1, "Comment " + longText); }, 1, 4, 1},
        {"a long name", [&](auto &b) { replace(b, "Name", "Name " + longText); }, 1, 4, -1},
        {"a long file", [&](auto &b) { replace(b, "File", "File " + longText); }, 1, 4, 1},
        // The envelope then has no keys: it stays at 0, file frame 0 - 1, none.
        {"playback on without envelope data", [&](auto &b) { replace(b, "Playback", "Playback 1"); }, 1, 4, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        const fs::path path = folder / "damaged.kscene";
        writeLines(path, edited(c.edit));
        startHost();
        host->loadScene(path.generic_string());
        const SceneItem *loaded = host->scene().findByName("VX_fluid");
        ASSERT_NE(loaded, nullptr);
        item = loaded->id;
        // A damaged block must leave exactly one importer on the item, neither dropped nor added
        // twice.
        ASSERT_EQ(host->scene().find(item)->servers.at(kHandler).size(), 1u);
        host->goToFrame(2);
        if (c.shownAt2 < 0) {
            EXPECT_EQ(count(), 0);
        } else {
            ASSERT_EQ(count(), 1);
            EXPECT_EQ(integer("id", 0), c.shownAt2);
        }
        openPanel();
        EXPECT_EQ(panel->intValue("Offset"), c.offset);
        EXPECT_EQ(panel->intValue("Padding"), c.padding);
        EXPECT_LE(panel->stringValue("File Path").size(), 511u);
        // The extra 6 are for the extension the panel adds after a load: " (bin)" is six
        // characters.
        EXPECT_LE(panel->stringValue("Name").size(), 511u + 6);
        host->goToFrame(3);  // the instance still works
        // Saved under another name, so that what the instance writes after a damaged load does not
        // mix with the scenes under test.
        host->saveScene((folder / "again.kscene").generic_string());
    }
}

// The older form has no keys; a value is known only by its line number. A block may stop early,
// and the settings it does not reach keep their defaults. The current scene is used only as a
// shell, with its importer block swapped for the old lines.
TEST_F(ParticleImport, AnOlderPositionalBlockLoadsWhatItHolds) {
    writeNumberedFrames(*this, 0, 3);
    addImporter();
    const fs::path saved = folder / "positional.kscene";
    host->saveScene(saved.generic_string());
    const std::vector<std::string> scene = readLines(saved);

    // First line unused, File, Dir, Name, Padding, Cache, Core, StartFrame,
    // EndFrame, Offset, InvertSeq, LockCurrent, LockLast, then each
    // attribute's mode and value, then Type.
    std::vector<std::string> full = {"VX_OldImporter",
                                     frame(0).generic_string(),
                                     folder.generic_string() + "/",
                                     "fluid",
                                     "4",
                                     "0",
                                     "5",
                                     "0",
                                     "3",
                                     "1",
                                     "0",
                                     "0",
                                     "0",
                                     "1",
                                     "1 2 3"};
    // Velocity, the first attribute, is already in the list as mode 1 with value "1 2 3". The
    // other 14 follow with mode 0. Places 1 to 3 and 5 take three numbers and the rest one, which
    // is not quite the order of the panel.
    for (int a = 1; a < 15; ++a) {
        full.push_back("0");
        full.push_back(a < 4 || a == 5 ? "0 0 0" : "0");
    }
    full.push_back("0");
    struct Case {
        const char *label;
        std::vector<std::string> lines;
        int shownAt2;  // -1: nothing
        Vec velocity;
    };
    std::vector<std::string> cut(full.begin(), full.begin() + 9);  // through EndFrame
    std::vector<std::string> garbage = full;
    // Scene frame 2 then shows file 2 instead of 1. The velocity in a later line is still expected
    // to be read, so a bad number must use up its own line and no more.
    garbage[9] = "one";  // Offset: keeps its default
    std::vector<std::string> noFile = full;
    // Dir and Name stay filled in, so this row shows that an empty file line alone is enough to
    // leave the importer without a sequence.
    noFile[1] = "";
    const Case cases[] = {
        {"whole", full, 1, {1, 2, 3}},
        {"cut after EndFrame", cut, 2, {0, 0, 0}},
        {"a word for a number", garbage, 2, {1, 2, 3}},
        {"no file", noFile, -1, {0, 0, 0}},
        {"nothing but the first line", {"VX_OldImporter"}, -1, {0, 0, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        const fs::path path = folder / "old.kscene";
        writeLines(path, withImporterBlock(scene, [&](std::vector<std::string> &block) { block = c.lines; }));
        startHost();
        host->loadScene(path.generic_string());
        item = host->scene().findByName("Null")->id;
        host->goToFrame(2);
        if (c.shownAt2 < 0) {
            EXPECT_EQ(count(), 0);
            // There is no particle to read a velocity from, and the readers would throw.
            continue;
        }
        ASSERT_EQ(count(), 1);
        EXPECT_EQ(integer("id", 0), c.shownAt2);
        expectNear(vector("velocity", 0), c.velocity, "velocity");
    }
}

// Saving an importer that was never given a file writes only the two outer lines. Loading them
// must give a working instance with default settings, attached to the item and empty, not a failed
// load.
TEST_F(ParticleImport, AnEmptyBlockLoadsTheDefaults) {
    addImporter();
    const fs::path path = folder / "empty.kscene";
    host->saveScene(path.generic_string());
    const std::vector<std::string> block = importerBlock(readLines(path));
    EXPECT_EQ(block, (std::vector<std::string>{"VX_ParticleImport", "End"}));
    startHost();
    host->loadScene(path.generic_string());
    item = host->scene().findByName("Null")->id;
    host->goToFrame(1);
    EXPECT_EQ(count(), 0);
    EXPECT_EQ(describeLine(), "VX Particle Importer (Particles: 0)");
    openPanel();
    EXPECT_EQ(panel->intValue("Interpolation"), 2);
    EXPECT_EQ(panel->intValue("Viewport Interpolation"), 1);
    EXPECT_FALSE(panel->enabled("Padding"));
}

// ---------------------------------------------------------------------------
// Content-relative paths.

using testing::WorkingDirectory;

// Files under the content directory are stored relative to it, so that a project can be moved.
// Pick, range scan, frame display, padding change and the All Frames cache each look a path up,
// and each is checked here.
TEST_F(ParticleImport, AContentRelativePathReadsFramesFromTheContentDirectory) {
    const fs::path content = folder / "content";
    const fs::path elsewhere = folder / "elsewhere";
    fs::create_directories(content / "sim");
    fs::create_directories(elsewhere);
    for (int f = 0; f <= 3; ++f)
        writeFrame(content / "sim" / frameName("fluid", f), {particle(f, {0, 0, 0})});
    // The working directory is set to a folder without any frames. A relative path that was opened
    // as it stands would then find nothing, instead of passing by luck.
    WorkingDirectory cwd(elsewhere);

    host->scene().setContentDirectory(content.generic_string());
    addImporter(content / "sim" / "fluid0001.bin");
    EXPECT_EQ(panel->stringValue("File Path"), "sim/fluid0001.bin");
    EXPECT_EQ(panel->intValue("Start frame"), 0);
    EXPECT_EQ(panel->intValue("End frame"), 3);
    host->goToFrame(2);
    ASSERT_EQ(count(), 1);
    EXPECT_EQ(integer("id", 0), 2);

    // Padding rescans through the content directory too.
    set("Padding", 3);
    set("Padding", 4);
    // Changing the padding to 3 and back makes the importer scan again from the stored relative
    // path. An end frame of 3 shows that the second scan found the same files.
    EXPECT_EQ(panel->intValue("End frame"), 3);

    const fs::path scenePath = folder / "relative.kscene";
    host->saveScene(scenePath.generic_string());
    const std::vector<std::string> block = importerBlock(readLines(scenePath));
    EXPECT_TRUE(contains(block, "File sim/fluid0001.bin"));
    EXPECT_TRUE(contains(block, "Dir sim/"));

    // The scene moves with its content.
    const fs::path moved = folder / "moved";
    // The old directory no longer exists after the rename, so a saved absolute path would fail
    // from here on.
    fs::rename(content, moved);
    startHost();
    // The trailing slash is deliberate: the first host was given its content directory without
    // one, and both forms have to work.
    host->scene().setContentDirectory(moved.generic_string() + "/");
    host->loadScene(scenePath.generic_string());
    item = host->scene().findByName("VX_fluid")->id;
    host->goToFrame(3);
    ASSERT_EQ(count(), 1);
    EXPECT_EQ(integer("id", 0), 3);

    // All Frames reads through the content directory as well.
    openPanel();
    set("Cache Mode", "All Frames");
    host->goToFrame(1);
    ASSERT_EQ(count(), 1);
    EXPECT_EQ(integer("id", 0), 1);
}

// The frames lie in the parent of the content directory. Such a path cannot be written relative to
// the content directory without going upwards, so it is kept absolute and has to load that way.
TEST_F(ParticleImport, APathOutsideTheContentDirectoryStaysWhole) {
    const fs::path content = folder / "content";
    fs::create_directories(content);
    writeNumberedFrames(*this, 0, 2);
    host->scene().setContentDirectory(content.generic_string());
    addImporter(frame(0));
    EXPECT_EQ(panel->stringValue("File Path"), frame(0).generic_string());
    host->goToFrame(2);
    ASSERT_EQ(count(), 1);
    EXPECT_EQ(integer("id", 0), 2);
}

}  // namespace
}  // namespace kestrano::headless
