// Names and paths the host's commands cannot carry whole (a double quote,
// which the host's quoting has no escape for, or a command past the host's
// 511 characters), through the headless host and the built module: refused
// once where the artist picks them; met in a loaded scene, never sent cut or
// unbalanced, and told without a box while frames are shown or rendered.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "headless/host.h"
#include "headless/states.h"
#include "mesh_format/mesh_bin.h"
#include "sequence/particle_bin.h"
#include "tests/support/long_path.h"
#include "tests/support/mesh_sequence_fixture.h"
#include "tests/support/temp_folder.h"

namespace kestrano::headless {
namespace {

namespace fs = std::filesystem;

void writeMeshFrame(const std::string &path, int frame) {
    fs::create_directories(fs::path(path).parent_path());
    mesh::writeMeshBin(testing::meshSequenceFrame(frame), path);
}

void writeParticleFrame(const std::string &path) {
    fs::create_directories(fs::path(path).parent_path());
    sequence::ParticleBinFrame frame;
    frame.header.identifier = sequence::kParticleBinMagic;
    frame.header.version = 12;
    frame.header.count = 1;
    frame.particles.resize(1);
    ASSERT_TRUE(sequence::writeParticleBin(path, frame).ok());
}

bool balanced(const std::string &command) { return std::count(command.begin(), command.end(), '"') % 2 == 0; }

void expectEveryCommandWhole(const Host &host) {
    for (const CommandLogEntry &entry : host.commandLog()) {
        EXPECT_TRUE(balanced(entry.text)) << entry.text;
        EXPECT_LE(entry.text.size(), 511u) << entry.text;
    }
}

enum class Picker { MeshTab, ParticleTab, MeshPanel, ParticlePanel };

const char *pickerName(Picker p) {
    switch (p) {
    case Picker::MeshTab: return "Mesh Import tab";
    case Picker::ParticleTab: return "Particle Import tab";
    case Picker::MeshPanel: return "mesh importer's panel";
    case Picker::ParticlePanel: return "particle importer's panel";
    }
    return "";
}

bool picksMeshes(Picker p) { return p == Picker::MeshTab || p == Picker::MeshPanel; }

/// A host with the form the artist picks a sequence on.
struct Picking {
    explicit Picking(Picker picker) {
        host.loadModule(KESTRANO_MODULE_PATH);
        if (picker == Picker::MeshTab || picker == Picker::ParticleTab) {
            EXPECT_EQ(host.runCommand("ApplyServer MasterHandler RERevezuv"), KH_COMMAND_OK);
            EXPECT_EQ(host.runCommand("EditServer MasterHandler 1"), KH_COMMAND_OK);
            panel = host.classicPanels().openPanel();
            EXPECT_NE(panel, nullptr);
            if (panel == nullptr)
                return;
            label = picker == Picker::MeshTab ? "File Path" : "File path";
            EXPECT_EQ(panel->chooseTab(picker == Picker::MeshTab ? "Mesh Import" : "Particle Import"),
                      ClickResult::Applied);
            form = panel->formWith(label);
        } else {
            const bool mesh = picker == Picker::MeshPanel;
            object = host.scene().addObject("fluid");
            host.scene().select(object);
            EXPECT_EQ(host.runCommand(mesh ? "ApplyServer DisplacementHandler VX_MeshImport"
                                           : "ApplyServer DisplacementHandler VX_ParticleImport"),
                      KH_COMMAND_OK);
            EXPECT_EQ(host.runCommand("EditServer DisplacementHandler 1"), KH_COMMAND_OK);
            form = host.openPanel(mesh ? "Voluxa Mesh Import" : "Voluxa Particle Import");
        }
        EXPECT_NE(form, nullptr);
        host.messages().clear();
    }

    std::vector<std::string> errorLines() {
        std::vector<std::string> out;
        for (const Message &m : host.messages().ofKind(MessageKind::Error))
            out.push_back(m.first);
        return out;
    }

    Host host;
    ClassicPanelModel *panel = nullptr;  // the manager's, for the tabs
    FormPanelModel *form = nullptr;
    std::string label = "File Path";
    KhItemId object = KH_NO_ITEM;
};

// Windows file names cannot hold a double quote, so no such sequence can be
// picked or played there.
// Nor does its file layer open a path of 260 characters or more, so a long
// path that is taken cannot be played there either.
#ifdef _WIN32
constexpr bool kNamesMayHoldQuotes = false;
constexpr std::size_t kLongestOpenablePath = 260;
#else
constexpr bool kNamesMayHoldQuotes = true;
constexpr std::size_t kLongestOpenablePath = std::string::npos;
#endif

constexpr const char *kQuote = "The selected path holds a double quote (\").";
constexpr const char *kTooLong = "The selected path is too long.";

TEST(CommandNames, APickTheCommandsCannotCarryIsRefusedOnceAndChangesNothing) {
    const fs::path folder = testing::freshTestFolder();
    // "ReplaceWithObject " and a path of 493 characters make 511.
    const std::string fits = testing::pathOfLength(folder / "fits", 493, "fluid0001.bin");
    const std::string over = testing::pathOfLength(folder / "over", 494, "fluid0001.bin");
    const std::string reported = testing::pathOfLength(folder / "reported", 505, "fluid0001.bin");
    for (const std::string &path : {fits, over, reported})
        if (path.size() < kLongestOpenablePath)
            writeMeshFrame(path, 1);
    const std::string quotedMesh = (folder / "mesh" / "flu\"id0001.bin").generic_string();
    const std::string quotedParticles = (folder / "particles" / "flu\"id0001.bin").generic_string();
    const std::string quotedFolder = (folder / "a\"b" / "fluid0001.bin").generic_string();
    if (kNamesMayHoldQuotes) {
        writeMeshFrame(quotedMesh, 1);
        writeParticleFrame(quotedParticles);
        writeParticleFrame(quotedFolder);
    }
    // Particle paths are handed over, not sent: only the item's name is.
    const std::string longParticles = testing::pathOfLength(folder / "long particles", 505, "fluid0001.bin");
    if (longParticles.size() < kLongestOpenablePath)
        writeParticleFrame(longParticles);

    struct Case {
        const char *what;
        std::vector<Picker> pickers;
        std::string path;
        const char *refusal;  // nullptr when the pick is taken
    };
    const std::vector<Picker> meshes = {Picker::MeshTab, Picker::MeshPanel};
    const std::vector<Picker> particles = {Picker::ParticleTab, Picker::ParticlePanel};
    const Case quoteCases[] = {
        {"a quote in a mesh .bin name", meshes, quotedMesh, kQuote},
        {"a quote in a mesh .lwo name", meshes, (folder / "flu\"id0001.lwo").generic_string(), kQuote},
        {"a quote in a particle name", particles, quotedParticles, kQuote},
        {"a quote in a particle sequence's folder only", particles, quotedFolder, nullptr},
    };
    const Case lengthCases[] = {
        {"a frame command of 511 characters", meshes, fits, nullptr},
        {"a frame command of 512 characters", meshes, over, kTooLong},
        {"a frame path of 505 characters", meshes, reported, kTooLong},
        {"a particle path of 505 characters", particles, longParticles, nullptr},
    };
    std::vector<Case> cases;
    for (const Case &c : lengthCases)
        if (c.refusal || c.path.size() < kLongestOpenablePath)
            cases.push_back(c);
    if (kNamesMayHoldQuotes)
        cases.insert(cases.begin(), std::begin(quoteCases), std::end(quoteCases));
    for (const Case &c : cases)
        for (const Picker picker : c.pickers) {
            SCOPED_TRACE(std::string(c.what) + " on the " + pickerName(picker));
            Picking p(picker);
            ASSERT_NE(p.form, nullptr);
            ASSERT_EQ(p.form->set(p.label, c.path), PanelAction::Applied);
            if (c.refusal) {
                EXPECT_EQ(p.errorLines(), std::vector<std::string>{c.refusal});
                EXPECT_EQ(p.form->stringValue(p.label), "");
            } else {
                EXPECT_TRUE(p.errorLines().empty());
                EXPECT_EQ(p.form->stringValue(p.label), c.path);
            }
            if (picksMeshes(picker) && c.refusal == nullptr) {
                // Taken whole: the frame is shown by a command naming it whole.
                if (picker == Picker::MeshTab) {
                    ASSERT_EQ(p.panel->press("Add"), ClickResult::Applied);
                }
                p.host.goToFrame(1);
                const std::vector<std::string> sent = p.host.commands().texts();
                EXPECT_NE(std::find(sent.begin(), sent.end(), "ReplaceWithObject " + c.path), sent.end());
            }
            expectEveryCommandWhole(p.host);
        }
}

// The sequence's own surface file lies in the object folder and is saved
// with "Surf_Save \"FOLDER/NAME.srf\"".
TEST(CommandNames, AnObjectFolderTheSurfaceSaveCannotNameIsRefusedOnce) {
    struct Case {
        const char *what;
        std::string folder;
        const char *refusal;  // nullptr when the pick is taken
    } cases[] = {
        {"a quote", "/sim/qu\"oted", kQuote},
        {"a surface save of 511 characters", "/" + std::string(488, 'd'), nullptr},
        {"a surface save of 512 characters", "/" + std::string(489, 'd'), kTooLong},
    };
    for (const Case &c : cases)
        for (const Picker picker : {Picker::MeshTab, Picker::MeshPanel}) {
            SCOPED_TRACE(std::string(c.what) + " on the " + pickerName(picker));
            Picking p(picker);
            ASSERT_NE(p.form, nullptr);
            ASSERT_EQ(p.form->set(p.label, "/sim/fluid0001.lwo"), PanelAction::Applied);
            ASSERT_EQ(p.form->stringValue("Object Folder"), "/sim/");
            ASSERT_EQ(p.form->set("Object Folder", c.folder), PanelAction::Applied);
            if (c.refusal) {
                EXPECT_EQ(p.errorLines(), std::vector<std::string>{c.refusal});
                EXPECT_EQ(p.form->stringValue("Object Folder"), "/sim/");
            } else {
                EXPECT_TRUE(p.errorLines().empty());
                EXPECT_EQ(p.form->stringValue("Object Folder"), c.folder);
            }
        }
}

/// An object "fluid" with the mesh importer and the replacement handler,
/// loaded with `lines` between the block's tag and "End".
void loadMeshImporter(Host &host, const std::vector<std::string> &lines) {
    host.loadModule(KESTRANO_MODULE_PATH);
    const KhItemId object = host.scene().addObject("fluid");
    host.scene().select(object);
    ASSERT_EQ(host.runCommand("ApplyServer DisplacementHandler VX_MeshImport"), KH_COMMAND_OK);
    ASSERT_EQ(host.runCommand("ApplyServer ObjReplacementHandler VX_MeshReplacement"), KH_COMMAND_OK);
    std::vector<std::string> block = {"VX_MeshImport"};
    block.insert(block.end(), lines.begin(), lines.end());
    block.push_back("End");
    LineLoadState state(block);
    AppliedServer *importer = host.scene().server(object, "DisplacementHandler", 1);
    ASSERT_NE(importer, nullptr);
    importer->funcs.inst->load(importer->instance, state.state());
    host.commands().clearLog();
}

std::vector<std::string> sequenceLines(const std::string &first, const std::string &folder) {
    return {"File " + first, "Dir " + folder, "Name fluid", "Padding 4", "StartFrame 1", "EndFrame 3"};
}

// A scene saved elsewhere can hold what a pick would refuse.
TEST(CommandNames, AFrameTheCommandsCannotNameWholeIsNotSentAndOpensNoBoxWhileScrubbing) {
    if (!kNamesMayHoldQuotes)
        GTEST_SKIP() << "this file system cannot hold a double quote in a name";
    const fs::path folder = testing::freshTestFolder();
    struct Case {
        const char *what;
        std::string dir;
        std::string name;
    } cases[] = {
        {"a quote in the name", (folder / "quoted").generic_string() + "/", "flu\"id"},
        {"a quote in the folder", (folder / "qu\"oted").generic_string() + "/", "fluid"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        for (int frame : {1, 2, 3})
            writeMeshFrame(c.dir + c.name + "000" + std::to_string(frame) + ".bin", frame);
        Host host;
        std::vector<std::string> lines = sequenceLines(c.dir + c.name + "0001.bin", c.dir);
        lines[2] = "Name " + c.name;
        loadMeshImporter(host, lines);
        for (int frame : {1, 2, 3, 1})
            host.goToFrame(frame);
        for (const std::string &command : host.commands().texts())
            EXPECT_NE(command.rfind("ReplaceWithObject", 0), 0u) << command;
        expectEveryCommandWhole(host);
        EXPECT_TRUE(host.messages().entries().empty());
    }
}

// Saving the scene saves objects shown from object files under their base
// name: one the command cannot name whole is not saved, and the artist, who
// just asked for the save, is told which command could not be sent.
TEST(CommandNames, SceneSaveSendsNoObjectSaveWithAQuoteInItsName) {
    const fs::path folder = testing::freshTestFolder();
    Host host;
    host.loadModule(KESTRANO_MODULE_PATH);
    ASSERT_EQ(host.runCommand("ApplyServer MasterHandler RERevezuv"), KH_COMMAND_OK);
    struct Case {
        const char *objectFile;
        const char *saved;  // nullptr when refused
    } cases[] = {
        {"/sim/flu\"id0012.lwo", nullptr},
        {"/s\"im/fluid0012.lwo", nullptr},
        {"/sim/fluid0012.lwo", "SaveObject /sim/fluid.lwo"},
    };
    for (const Case &c : cases) {
        const KhItemId item = host.scene().addObject(std::string("Object ") + c.objectFile);
        host.scene().applyServer(item, "DisplacementHandler", "VX_MeshImport");
        host.surfaces().setObjectFile(item, c.objectFile);
    }
    host.commands().clearLog();
    host.saveScene((folder / "meshes.lws").generic_string());
    std::vector<std::string> saves;
    for (const std::string &command : host.commands().texts())
        if (command.rfind("SaveObject", 0) == 0)
            saves.push_back(command);
    EXPECT_EQ(saves, std::vector<std::string>{cases[2].saved});
    expectEveryCommandWhole(host);
    const std::vector<Message> errors = host.messages().ofKind(MessageKind::Error);
    ASSERT_EQ(errors.size(), 2u);
    for (const Message &m : errors) {
        EXPECT_EQ(m.first, "Could not send the command \"SaveObject\" to the host.");
        EXPECT_EQ(m.second, "A name in it holds a double quote, which the host cannot read inside a name.");
    }
}

// A render node writes what it is told to its own output: a command that
// cannot be formed is told there once, not at every rendered frame.
TEST(CommandNames, ARenderNodeIsToldOnceOfASurfaceSaveThatCannotBeSent) {
    testing::TempFolder folder;
    testing::writeMeshSequence(folder, "fluid", {1, 2, 3});
    // "Surf_Save \"" + the folder + "fluid.srf\"" is longer than 511 characters.
    const std::string objectFolder = testing::pathOfLength(folder.path(), 495, "d") + "/";
    Host host(HostKind::ScreamerNet);
    std::vector<std::string> lines = sequenceLines(testing::meshFramePath(folder, "fluid", 1), folder.dir());
    lines.push_back("ObjDir " + objectFolder);
    loadMeshImporter(host, lines);
    host.render(1, 3, 2);
    for (const std::string &command : host.commands().texts())
        EXPECT_NE(command.rfind("Surf_", 0), 0u) << command;
    expectEveryCommandWhole(host);
    const std::vector<Message> &told = host.messages().entries();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].kind, MessageKind::Error);
    EXPECT_EQ(told[0].first, "VX Mesh Replacement: Could not send the command \"Surf_Save\" to the host. It would be "
                             "longer than the 511 characters the host reads.");
    // The frames themselves are still rendered, from their files.
    ASSERT_FALSE(host.rendered().empty());
    EXPECT_EQ(host.rendered().back().file, testing::meshFramePath(folder, "fluid", 3));
}

}  // namespace
}  // namespace kestrano::headless
