// The manager's Particle Export tab through the headless host: its panel and
// pick lists, the per-item header settings, the saved block, and the run
// that writes one particle frame file per frame from particle systems or
// from an object's points; with the faults a run must survive and the round
// trip from an imported sequence back to the same particles.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#if !defined(_WIN32)
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>
#endif

#include "headless/fifo.h"
#include "headless/host.h"
#include "headless/item_numbers.h"
#include "headless/object_geometry.h"
#include "sequence/particle_bin.h"
#include "tests/support/item_names_with_separators.h"
#include "tests/support/permission_bits.h"
#include "tests/support/scene_lines.h"
#include "tests/support/temp_folder.h"

namespace kestrano::headless {
namespace {

namespace fs = std::filesystem;
using sequence::ParticleBinFrame;
using sequence::ParticleRecord;

constexpr const char *kManagerTitle = "Kestrano Plug-in Manager";
// These three strings are passed where other controls are named by their label.
constexpr const char *kMeshPopup = "#39832";
constexpr const char *kEmitterRotation = "#39846";
constexpr const char *kEmitterScale = "#39847";

using testing::readLines;
using testing::writeLines;

/// The manager's saved lines in a scene file, without their "| " prefix.
std::vector<std::string> managerBlock(const std::vector<std::string> &scene) {
    return testing::serverBlock(scene, "Server MasterHandler RERevezuv");
}

/// The lines of the inner "VX_ParticleExport" block of a manager block.
std::vector<std::string> exportBlock(const std::vector<std::string> &block) {
    // The tag stands twice in a saved manager block, first from the manager and then as the first
    // line of the tab's own block. The search stops at the first and steps past it, so the result
    // begins with the second.
    auto at = std::find(block.begin(), block.end(), "VX_ParticleExport");
    // An absent tag and a tag on the last line both give an empty list, which the callers'
    // comparisons then report.
    if (at == block.end() || ++at == block.end())
        return {};
    std::vector<std::string> inner;
    // "Item " opens a group and "End" closes one. After a group's End the depth is back at 0, and
    // the next End takes it to -1, which is the block's own end. That End is kept in the result.
    // "VertexItem" does not count, since the match is at the start of the line.
    int depth = 0;
    for (; at != block.end(); ++at) {
        inner.push_back(*at);
        if (*at == "End" && --depth < 0)
            break;
        if (at->rfind("Item ", 0) == 0)
            ++depth;
    }
    return inner;
}

/// Every record of a file that holds frame records one after another.
std::vector<ParticleBinFrame> readRecords(const fs::path &path) {
    std::vector<ParticleBinFrame> frames;
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::size_t at = 0;
    int part = 0;
    while (at < bytes.size()) {
        // Reading stops at a tail too short for a header, and later at a record that cannot be
        // read. The caller gets the records found so far, so it has to check how many there are.
        if (bytes.size() - at < sequence::kParticleBinHeaderSize)
            break;
        // The particle count sits 276 bytes into the header and gives the record's length: 3
        // particles take 3 x 110 + 5 = 335 bytes after the header. The next record starts right
        // behind.
        std::int32_t count = 0;
        std::memcpy(&count, bytes.data() + at + 276, 4);
        const std::size_t size = sequence::kParticleBinHeaderSize + 110u * static_cast<std::size_t>(count) + 5;
        // The reader takes a path, so each record is copied into a file of its own beside the
        // original and removed once it is read.
        const fs::path one = path.string() + ".record" + std::to_string(part++);
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before it is read back.
        std::ofstream(one, std::ios::binary)
            .write(reinterpret_cast<const char *>(bytes.data() + at), static_cast<std::streamsize>(size));
        auto frame = sequence::readParticleBin(one.generic_string(), 100);
        fs::remove(one);
        if (!frame.ok())
            break;
        frames.push_back(std::move(frame.value()));
        at += size;
    }
    return frames;
}

ParticleBinFrame readFrame(const fs::path &path) {
    auto frame = sequence::readParticleBin(path.generic_string(), 100);
    EXPECT_TRUE(frame.ok()) << path;
    // A file that cannot be read is recorded as a failure and gives an empty frame, so callers
    // that go on to index the particles assert their number first.
    return frame.ok() ? std::move(frame.value()) : ParticleBinFrame{};
}

std::vector<std::string> filesIn(const fs::path &folder) {
    std::vector<std::string> names;
    // A folder that does not exist gives an empty list instead of throwing.
    if (fs::exists(folder))
        for (const auto &entry : fs::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
    // Directory iteration has no fixed order, so the names are sorted before tests compare them
    // with a literal list.
    std::sort(names.begin(), names.end());
    return names;
}

ObjectGeometry cube() {
    ObjectGeometry g;
    // The three low bits of i are the x, y and z of the corner: i = 5 is binary 101 and gives (1,
    // 0, 1). The faces below and the checks in the vertex tests rely on this numbering.
    for (int i = 0; i < 8; ++i)
        g.points.push_back({static_cast<float>(i & 1), static_cast<float>((i >> 1) & 1), static_cast<float>(i >> 2)});
    for (const CornerList &face : {CornerList{0, 1, 3, 2}, CornerList{4, 5, 7, 6}, CornerList{0, 1, 5, 4},
                                   CornerList{2, 3, 7, 6}, CornerList{0, 2, 6, 4}, CornerList{1, 3, 7, 5}}) {
        PolygonModel p;
        p.points = face;
        g.polygons.push_back(p);
    }
    return g;
}

class ParticleExport : public ::testing::Test {
public:
    void SetUp() override {
        // A fresh folder for each test lets the tests compare the whole content of the output
        // folder and not just look for the names they expect.
        folder = testing::freshTestFolder();
        out = folder / "out";
        fs::create_directories(out);
        host.reset();
        host = std::make_unique<Host>();
        host->loadModule(KESTRANO_MODULE_PATH);
    }

    /// A particle system attached to a new object, its particles numbered:
    /// particle i at (i, 2i, 0) moving (3, 4, 0) × i. `flags` picks its
    /// standard buffers.
    KhItemId particleObject(const std::string &name, int count,
                            int flags = KH_PARTICLE_POSITION | KH_PARTICLE_VELOCITY) {
        const KhItemId item = host->scene().addObject(name);
        attachSystem(item, count, flags);
        return item;
    }

    void attachSystem(KhItemId item, int count, int flags = KH_PARTICLE_POSITION | KH_PARTICLE_VELOCITY) {
        // The system is built through the host's particle service, so the exporter finds it as it
        // would find one made by another plug-in.
        KhParticleService *ps = host->particles().service();
        KhParticleSystem *system = ps->create(flags, KH_PARTICLE_TYPE_POINT);
        ps->attach(system, item);
        // A buffer left out of `flags` may come back null, which is why both are tested before
        // they are written. One test below makes a system without velocities.
        KhParticleBuffer *position = ps->buffer(system, KH_PARTICLE_POSITION);
        KhParticleBuffer *velocity = ps->buffer(system, KH_PARTICLE_VELOCITY);
        for (int i = 0; i < count; ++i) {
            const int at = ps->addParticle(system);
            float p[3] = {static_cast<float>(i), 2.0f * static_cast<float>(i), 0.0f};
            // The speed of particle i is the length of (3i, 4i, 0), which is 5i. Three particles
            // therefore have the speeds 0, 5 and 10, whole numbers that the header statistics can
            // be compared with exactly.
            float v[3] = {3.0f * static_cast<float>(i), 4.0f * static_cast<float>(i), 0.0f};
            if (position)
                ps->setParticle(position, at, p);
            if (velocity)
                ps->setParticle(velocity, at, v);
        }
        // The system is remembered so that a test can fill further buffers through systems.back().
        systems.push_back(system);
    }

    KhItemId meshObject(const std::string &name, ObjectGeometry geometry) {
        const KhItemId item = host->scene().addObject(name);
        host->objects().setGeometry(item, std::move(geometry));
        return item;
    }

    /// The manager added and opened on its Particle Export tab.
    void openTab() {
        // This adds the manager to the scene, so it belongs in a scene that has none yet. After
        // loading a scene that already holds the manager, reopenTab() is called by itself.
        ASSERT_EQ(host->runCommand("ApplyServer MasterHandler RERevezuv"), KH_COMMAND_OK);
        reopenTab();
    }
    void reopenTab() {
        ASSERT_EQ(host->runCommand("EditServer MasterHandler 1"), KH_COMMAND_OK);
        // `panel` and `form` are taken anew on each opening. The form is found by a label it
        // contains, and the blank at the end of that label is part of it.
        panel = host->classicPanels().openPanel();
        ASSERT_NE(panel, nullptr);
        ASSERT_EQ(panel->title(), kManagerTitle);
        ASSERT_EQ(panel->chooseTab("Particle Export"), ClickResult::Applied);
        form = panel->formWith("Export vertices of ");
        ASSERT_NE(form, nullptr);
    }

    void set(std::string_view label, std::string_view value) {
        // A failed ASSERT returns from this helper alone; the test carries on, and the streamed
        // label and value tell which setting was refused.
        ASSERT_EQ(form->set(label, value), PanelAction::Applied) << label << " = " << value;
    }
    void set(std::string_view label, int value) {
        ASSERT_EQ(form->set(label, value), PanelAction::Applied) << label << " = " << value;
    }

    /// Folder, name and frames set in the panel.
    void target(const std::string &name, int start, int end, int step = 1) {
        set("Directory", out.generic_string());
        set("Name", name);
        set("Start Frame", start);
        set("End Frame", end);
        set("Inc Frame", step);
    }

    // The press counts as applied even when the run refuses to start, so how a run ended has to be
    // read from the messages and the files.
    void exportNow() { ASSERT_EQ(form->press("Export"), PanelAction::Applied); }

    std::vector<Message> messagesOf(MessageKind kind) const { return host->messages().ofKind(kind); }
    /// The first line of every message shown, in order.
    std::vector<std::string> firstLines() const {
        // Messages of every kind are included, so comparing this list also shows that nothing else
        // was said.
        std::vector<std::string> lines;
        for (const Message &m : host->messages().entries())
            lines.push_back(m.first);
        return lines;
    }

    // `panel`, `form` and `systems` are plain pointers to things made through `host`. Replacing
    // the host leaves them stale until the tab is opened again and new systems are attached.
    fs::path folder, out;
    std::unique_ptr<Host> host;
    ClassicPanelModel *panel = nullptr;
    FormPanelModel *form = nullptr;
    std::vector<KhParticleSystem *> systems;
};

// ---- panel, pick lists and per-item settings

TEST_F(ParticleExport, PanelShowsBothPagesAndTheListsOfTheScene) {
    // The colon in this name is there to show the difference between the item's name, which the
    // list keeps, and the base name "Drops_Main" used for files.
    particleObject("Drops:Main", 2);
    meshObject("Box", cube());
    host->scene().addObject("Empty");  // neither particles nor geometry
    openTab();
    const FormControl *formControl = nullptr;
    for (const auto &control : panel->controls())
        if (control->label == "VX Particle Exporter") {
            EXPECT_EQ(control->x, 5);
            EXPECT_EQ(control->y, 33);
            EXPECT_TRUE(control->drawn);
            formControl = reinterpret_cast<const FormControl *>(control.get());
        }
    EXPECT_NE(formControl, nullptr);
    EXPECT_EQ(form->title(), "Voluxa Particle Export");
    ASSERT_EQ(form->tabs().size(), 2u);
    EXPECT_EQ(form->tabs()[0].first, "Setup");
    EXPECT_EQ(form->tabs()[1].first, "Particle File");
    // An item is listed where it can serve as a source: with particles in one list, with geometry
    // in the other. "Empty" has neither and appears in none.
    EXPECT_EQ(form->control("Item")->choices, std::vector<std::string>{"Drops:Main"});
    EXPECT_EQ(form->control(kMeshPopup)->choices, std::vector<std::string>{"Box"});
    EXPECT_EQ(form->control("Fluid Type")->choices, (std::vector<std::string>{"Gas", "Liquid", "Dumb", "Elastic"}));
    EXPECT_EQ(form->control("Frame / sec")->choices, (std::vector<std::string>{"30", "25", "24"}));
    EXPECT_EQ(form->control(kEmitterRotation)->componentLabels,
              (std::vector<std::string>{"Rotation X", "Emitter Rotation Y", "Emitter Rotation Z"}));
    // The default selection is the first particle item, its name the base name.
    EXPECT_EQ(form->stringValue("Name"), "Drops_Main");
    EXPECT_EQ(form->intValue("Padding"), 5);
    EXPECT_EQ(form->intValue("End Frame"), 60);
    EXPECT_EQ(form->stringValue("Fluid Name"), "");  // the base name before the item was chosen
    // The value of a choice control is its place in the list, counted from 0: Gas 0, Liquid 1,
    // Dumb 2, Elastic 3.
    EXPECT_EQ(form->intValue("Fluid Type"), 2);      // Dumb
    EXPECT_DOUBLE_EQ(form->floatValue("Radius"), static_cast<double>(0.1f));
    EXPECT_TRUE(form->enabled("Item"));
    EXPECT_FALSE(form->enabled(kMeshPopup));

    // Inc Frame refuses a step below 1.
    set("Inc Frame", 0);
    // The panel answers that the setting was applied, so the correction shows only when the value
    // is read back.
    EXPECT_EQ(form->intValue("Inc Frame"), 1);
    set("Name", "a:b");
    EXPECT_EQ(form->stringValue("Name"), "a_b");

    set("Export vertices of ", "on");
    // Switching to vertices changes which of the two item lists can be used and moves the
    // selection to the mesh item, which also puts that item's base name into Name.
    EXPECT_FALSE(form->enabled("Item"));
    EXPECT_TRUE(form->enabled(kMeshPopup));
    EXPECT_EQ(form->set("Item", 0), PanelAction::Disabled);
    EXPECT_EQ(form->stringValue("Name"), "Box");
    // A record made in the panel is named after the base name of that moment.
    EXPECT_EQ(form->stringValue("Fluid Name"), "Box");
}

TEST_F(ParticleExport, EachItemKeepsItsOwnHeaderSettings) {
    particleObject("Rain", 1);
    particleObject("Snow", 1);
    openTab();
    set("Fluid Name", "water");
    set("Fluid Type", "Liquid");
    set("Frame / sec", "25");
    set("Emitter", "1 2 3");
    set(kEmitterScale, "2 2 2");
    set("Item", "Snow");
    // Choosing an item for the first time starts a record with defaults, so nothing set for Rain
    // shows up under Snow.
    EXPECT_EQ(form->stringValue("Name"), "Snow");
    EXPECT_EQ(form->stringValue("Fluid Name"), "Snow");
    EXPECT_EQ(form->intValue("Fluid Type"), 2);
    set("Fluid Type", "Gas");
    set("Item", "Rain");
    // Coming back to Rain must bring its own values back and not those just set for Snow. A "Frame
    // / sec" of 1 is the second choice, 25.
    EXPECT_EQ(form->stringValue("Fluid Name"), "water");
    EXPECT_EQ(form->intValue("Fluid Type"), 1);  // Liquid
    EXPECT_EQ(form->intValue("Frame / sec"), 1);
    EXPECT_EQ(form->vectorValue("Emitter"), (std::array<double, 3>{1, 2, 3}));
    EXPECT_EQ(form->vectorValue(kEmitterScale), (std::array<double, 3>{2, 2, 2}));
    set("Item", "Snow");
    EXPECT_EQ(form->intValue("Fluid Type"), 0);  // Gas
    // A fluid name longer than the header's field is cut to 249 characters.
    set("Fluid Name", std::string(300, 'f'));
    set("Item", "Rain");
    set("Item", "Snow");
    // Going to Rain and back makes the panel show what the record holds and not the text that was
    // typed, so the cut from 300 to 249 characters becomes visible.
    EXPECT_EQ(form->stringValue("Fluid Name"), std::string(249, 'f'));
}

TEST_F(ParticleExport, RemovedObjectLeavesTheListsAndTheSelection) {
    const KhItemId rain = particleObject("Rain", 1);
    particleObject("Snow", 1);
    openTab();
    ASSERT_EQ(form->stringValue("Name"), "Rain");
    // Rain was the selected item, as asserted just above, so its removal affects the selection as
    // well as the list.
    ASSERT_TRUE(host->removeItem(rain));
    EXPECT_EQ(form->control("Item")->choices, std::vector<std::string>{"Snow"});
    set("Directory", out.generic_string());
    // Snow is still listed, yet the run asks for an item: the selection is dropped and does not
    // slide to the next entry, which would export something the user had not chosen.
    exportNow();
    const auto errors = messagesOf(MessageKind::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].first, "Please select an item to export!");
    EXPECT_TRUE(filesIn(out).empty());
}

// ---- saved block

TEST_F(ParticleExport, SavedBlockKeepsTheSettingsAndEveryRecordInOrder) {
    // Opening the tab selects Rain and starts its record; switching to vertices later starts the
    // one for Box. The saved groups have to keep that order.
    const KhItemId rain = particleObject("Rain", 1);
    const KhItemId box = meshObject("Box", cube());
    openTab();
    set("Fluid Name", "water");
    set("Scene scale", "2.5");
    set(kEmitterRotation, "0 90 0");
    set("Export vertices of ", "on");
    // The target is set after the switch to vertices, because the switch puts "Box" into Name.
    target("drops", 3, 12, 2);
    set("Padding", 4);
    const fs::path scene = folder / "scene.lws";
    host->saveScene(scene.generic_string());
    // Items are saved by number in hexadecimal without a prefix. Eight digits and the terminator
    // fit easily into 16 characters.
    char rainId[16], boxId[16];
    std::snprintf(rainId, sizeof rainId, "%x", static_cast<unsigned>(itemNumber(rain)));
    std::snprintf(boxId, sizeof boxId, "%x", static_cast<unsigned>(itemNumber(box)));
    // The choices are saved by meaning and not by list position: Dumb is 2 in the panel and 5
    // here, and the first frame rate is written as 30. The settings made before the switch belong
    // to Rain, so the Box group shows plain defaults.
    const std::vector<std::string> expected = {"VX_ParticleExport",
                                               "Dir " + out.generic_string(),
                                               "Name drops",
                                               "Padding 4",
                                               "StartFrame 3",
                                               "EndFrame 12",
                                               "IncFrame 2",
                                               "VertexExport 1",
                                               std::string("VertexItem ") + boxId,
                                               "SettingsNum 2",
                                               std::string("Item ") + rainId,
                                               "Name ",
                                               "FluidName water",
                                               "FluidType 5",
                                               "Fps 30",
                                               "Scale 2.500000",
                                               "Radius 0.100000",
                                               "EmitterPos 0.000000 0.000000 0.000000",
                                               "EmitterRot 0.000000 90.000000 0.000000",
                                               "EmitterScale 1.000000 1.000000 1.000000",
                                               "End",
                                               std::string("Item ") + boxId,
                                               "Name ",
                                               "FluidName Box",
                                               "FluidType 5",
                                               "Fps 30",
                                               "Scale 1.000000",
                                               "Radius 0.100000",
                                               "EmitterPos 0.000000 0.000000 0.000000",
                                               "EmitterRot 0.000000 0.000000 0.000000",
                                               "EmitterScale 1.000000 1.000000 1.000000",
                                               "End",
                                               "End"};
    const std::vector<std::string> saved = exportBlock(managerBlock(readLines(scene)));
    EXPECT_EQ(saved, expected);

    // Loaded back, the selection and each record return; saved again, the same lines.
    host.reset();
    // The old host is gone before this one is made, so two hosts never exist together in this
    // test. `panel` and `form` are stale until reopenTab() below.
    host = std::make_unique<Host>();
    host->loadModule(KESTRANO_MODULE_PATH);
    host->loadScene(scene.generic_string());
    // The box's points and the rain's particles came from the test, not from files.
    host->objects().setGeometry(box, cube());
    // `rain` and `box` are ids from the first host. They still fit because the loaded scene gives
    // its items the same ids, which the identical second save confirms.
    attachSystem(rain, 1);
    reopenTab();
    EXPECT_EQ(form->intValue("Export vertices of "), 1);
    // Loading keeps the saved name, although a new selection in the panel would have replaced it
    // with the item's own.
    EXPECT_EQ(form->stringValue("Name"), "drops");
    EXPECT_EQ(form->stringValue("Fluid Name"), "Box");
    set("Export vertices of ", "off");
    // Switching to particles shows Rain's record again. Both switches overwrite Name, which is why
    // "drops" is set once more before the second save.
    EXPECT_EQ(form->stringValue("Fluid Name"), "water");
    EXPECT_DOUBLE_EQ(form->floatValue("Scene scale"), 2.5);
    set("Export vertices of ", "on");
    set("Name", "drops");
    const fs::path again = folder / "again.lws";
    host->saveScene(again.generic_string());
    // Equal text after loading and saving shows that no key is lost, reordered or rounded
    // differently on the way through.
    EXPECT_EQ(exportBlock(managerBlock(readLines(again))), expected);
}

// Blocks written elsewhere: each row is the inner block's lines and what the
// tab then shows or saves.
TEST_F(ParticleExport, BlocksWrittenElsewhereLoadSafely) {
    // `inner` is put into an otherwise valid scene, and the result is judged by what the module
    // saves next. Two of the rows give a group without an Item line, and it still has to count as
    // one record.
    struct Case {
        const char *label;
        std::vector<std::string> inner;
        std::vector<std::string> savedStart;  // the first saved lines after the tag
        std::size_t records;
        std::string fluidName = "";  // the first record's saved fluid name
    };
    const std::vector<Case> cases = {
        {"groups take the defaults for what they leave out",
         {"VX_ParticleExport", "Name parts", "SettingsNum 1", "Item 10000009", "End", "End"},
         {"Dir ", "Name parts"},
         1,
         "parts"},
        {"a count larger than the groups stops where the input does",
         {"VX_ParticleExport", "SettingsNum 100000", "Item 10000009", "FluidName a", "End", "End"},
         {"Dir ", "Name "},
         1,
         "a"},
        {"an empty string keeps the value, an empty fluid name is empty",
         {"VX_ParticleExport", "Dir /d/", "Dir ", "SettingsNum 1", "FluidName ", "End", "End"},
         {"Dir /d/", "Name "},
         1},
        {"a fluid name longer than the header's field is cut to 249 characters",
         {"VX_ParticleExport", "SettingsNum 1", "FluidName " + std::string(300, 'w'), "End", "End"},
         {"Dir ", "Name "},
         1,
         std::string(249, 'w')},
    };
    for (const Case &c : cases) {
        // The manager's tag and the tab's outer tag open two levels. Each row closes its own inner
        // block, so the two End lines added afterwards close these outer ones.
        std::vector<std::string> scene = {
            "KestranoScene 1", "FramesPerSecond 30", "Preview 0 60", "Time 0", "Server MasterHandler RERevezuv",
            "| RERevezuv",     "| VX_ParticleExport"};
        for (const std::string &line : c.inner)
            scene.push_back("| " + line);
        for (const char *line : {"| End", "| End", "EndServer"})
            scene.push_back(line);
        const fs::path path = folder / "elsewhere.lws";
        writeLines(path, scene);
        host.reset();
        host = std::make_unique<Host>();
        host->loadModule(KESTRANO_MODULE_PATH);
        host->loadScene(path.generic_string());
        const fs::path again = folder / "again.lws";
        host->saveScene(again.generic_string());
        const std::vector<std::string> saved = exportBlock(managerBlock(readLines(again)));
        // A block that failed to load or save would be short or empty, and the iterators begin() +
        // 1 and begin() + 3 below would then be out of range.
        ASSERT_GT(saved.size(), 10u) << c.label;
        EXPECT_EQ(std::vector<std::string>(saved.begin() + 1, saved.begin() + 3), c.savedStart) << c.label;
        // The records are counted by their group lines, not by SettingsNum. The row announcing
        // 100000 groups supplies one, so one must be saved.
        EXPECT_EQ(std::count_if(saved.begin(), saved.end(),
                                [](const std::string &line) { return line.rfind("Item ", 0) == 0; }),
                  static_cast<std::ptrdiff_t>(c.records))
            << c.label;
        const auto fluid = std::find_if(saved.begin(), saved.end(),
                                        [](const std::string &line) { return line.rfind("FluidName ", 0) == 0; });
        ASSERT_NE(fluid, saved.end()) << c.label;
        // "FluidName " is 10 characters long, so the rest is the value. A group without the key
        // takes the block's Name, as in the "parts" row, while a key with nothing after it gives
        // an empty name.
        EXPECT_EQ(fluid->substr(10), c.fluidName) << c.label;
    }
}

TEST_F(ParticleExport, LoadedSelectionOfAGoneItemIsLetGoAndItsRecordKept) {
    particleObject("Rain", 1);
    openTab();
    const fs::path base = folder / "base.lws";
    host->saveScene(base.generic_string());
    std::vector<std::string> scene = readLines(base);
    // The search for keys starts at the export tag, so lines of the same name earlier in the scene
    // are left alone.
    const auto block = std::find(scene.begin(), scene.end(), "| VX_ParticleExport");
    ASSERT_NE(block, scene.end());
    for (auto line = block; line != scene.end(); ++line) {
        if (*line == "| VertexExport 0")
            *line = "| VertexExport 1";
        else if (line->rfind("| VertexItem ", 0) == 0)
            *line = "| VertexItem 10000fff";  // no such item
        else if (line->rfind("| SettingsNum ", 0) == 0) {
            *line = "| SettingsNum 2";
            // Inserting may move the vector's storage, so the loop goes on from the iterator
            // insert() returns. That one points at the first new line, and + 2 moves it to the
            // added End, from where the loop's own step reaches the original group.
            line = scene.insert(line + 1, {"| Item 10000fff", "| FluidName gone", "| End"}) + 2;
        }
    }
    const fs::path path = folder / "gone.lws";
    writeLines(path, scene);
    host.reset();
    host = std::make_unique<Host>();
    host->loadModule(KESTRANO_MODULE_PATH);
    host->loadScene(path.generic_string());
    host->saveScene((folder / "again.lws").generic_string());
    const std::vector<std::string> saved = exportBlock(managerBlock(readLines(folder / "again.lws")));
    // The selection of an item that is not in the scene is saved as 0, while the settings record
    // with the same number is kept with its fluid name.
    EXPECT_NE(std::find(saved.begin(), saved.end(), "VertexItem 0"), saved.end());
    EXPECT_NE(std::find(saved.begin(), saved.end(), "Item 10000fff"), saved.end());
    EXPECT_NE(std::find(saved.begin(), saved.end(), "FluidName gone"), saved.end());
}

TEST_F(ParticleExport, MoreItemsThanAPickListOnceHeldAreAllListedAndExported) {
    for (int i = 0; i < 130; ++i)
        particleObject("Drops" + std::to_string(i) + std::string(140, 'x'), 1);
    openTab();
    const std::vector<std::string> &choices = form->control("Item")->choices;
    // This is asserted because the entry with index 129 is read next.
    ASSERT_EQ(choices.size(), 130u);
    // The full name has 8 + 140 = 148 characters. The list shows 127 of them, while the Name field
    // below still gets all 148.
    EXPECT_EQ(choices[129].size(), 127u);  // names cut to the list's slot
    set("Item", 129);
    EXPECT_EQ(form->stringValue("Name"), "Drops129" + std::string(140, 'x'));
    target("last", 0, 0);
    exportNow();
    // The item is picked by its index, so the cut text in the list plays no part in which one is
    // exported.
    EXPECT_EQ(filesIn(out), std::vector<std::string>{"last00000.bin"});
}

TEST_F(ParticleExport, ItemNamesWithSeparatorsKeepEveryFrameInTheChosenFolder) {
    for (const testing::ItemNameCase &c : testing::kItemNamesWithSeparators)
        particleObject(c.item, 1);
    // The items were added in the order of the table, so the index below walks the list and the
    // table together.
    openTab();
    const fs::path chosen = folder / "deep" / "er" / "out";
    fs::create_directories(chosen);
    std::vector<std::string> expected;
    int index = 0;
    for (const testing::ItemNameCase &c : testing::kItemNamesWithSeparators) {
        SCOPED_TRACE(c.item);
        set("Item", index++);
        // The base name is what the file name is built from. It is checked before the export, so a
        // wrong file can be traced to the name or to the writing.
        EXPECT_EQ(form->stringValue("Name"), c.base);
        set("Directory", chosen.generic_string());
        set("Start Frame", 0);
        set("End Frame", 0);
        exportNow();
        // One frame, 0, at the default padding of 5 gives the ending "00000.bin".
        expected.push_back((chosen / (std::string(c.base) + "00000.bin")).generic_string());
    }
    std::vector<std::string> written;
    // The search covers the whole test folder and not just the chosen one, so a frame that a
    // separator in the name had sent to a parent or another subfolder would be found and would
    // fail the comparison.
    for (const auto &entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            written.push_back(entry.path().generic_string());
    // Both lists are sorted, since the walk returns the files in no fixed order and the table is
    // not sorted by file name.
    std::sort(written.begin(), written.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(written, expected);
}

// ---- the run

TEST_F(ParticleExport, RunWritesEachStepsFrameAndReturnsToTheFrameShown) {
    particleObject("Rain", 3);
    openTab();
    // Frame 7 is not among the exported frames 0, 5 and 10, so being back on it shows a deliberate
    // return and not simply where the run stopped.
    host->goToFrame(7);
    target("rain", 0, 10, 5);
    set("Fluid Name", "rain water");
    set("Fluid Type", "Liquid");
    exportNow();
    EXPECT_EQ(filesIn(out), (std::vector<std::string>{"rain00000.bin", "rain00005.bin", "rain00010.bin"}));
    EXPECT_EQ(host->scene().frame(), 7);
    const auto infos = messagesOf(MessageKind::Info);
    ASSERT_EQ(host->messages().entries().size(), 1u);
    ASSERT_EQ(infos.size(), 1u);
    EXPECT_EQ(infos[0].first, "Particle export: 3 of 3 frames were written.");
    EXPECT_EQ(infos[0].second, out.generic_string());
    // The test's own goToFrame(7) is not in this list, which begins with the run's first step. The
    // run visits its three frames and then sends one more command to go back.
    std::vector<std::string> goTo;
    for (const std::string &text : host->commands().texts())
        if (text.rfind("GoToFrame", 0) == 0)
            goTo.push_back(text);
    EXPECT_EQ(goTo, (std::vector<std::string>{"GoToFrame 0", "GoToFrame 5", "GoToFrame 10", "GoToFrame 7"}));
    const std::vector<std::string> progress = host->progress().lines();
    ASSERT_EQ(progress.size(), 3u);
    // The progress text counts the steps of the run, 3 of 3, and names the scene frame beside
    // them.
    EXPECT_EQ(progress[2], "progress Particle Export: 3/3 Frame 10");

    const ParticleBinFrame frame = readFrame(out / "rain00005.bin");
    const sequence::ParticleBinHeader &h = frame.header;
    EXPECT_EQ(sequence::fluidNameText(h), "rain water");
    EXPECT_EQ(h.version, 9);
    // Liquid is 1 in the panel's list and 8 in the file; the list position is not what is written.
    EXPECT_EQ(h.fluidType, 8);
    EXPECT_EQ(h.frame, 5);
    EXPECT_EQ(h.fps, 30);
    // The time is the frame divided by the rate, 5 / 30, although this is the second file of the
    // run.
    EXPECT_FLOAT_EQ(h.time, 5.0f / 30.0f);
    EXPECT_EQ(h.count, 3);
    EXPECT_FLOAT_EQ(h.radius, 0.1f);
    EXPECT_FLOAT_EQ(h.emitterScale[0], 1.0f);
    // Speeds 0, 5 and 10; this system has no pressure or temperature buffer.
    EXPECT_EQ((std::array<float, 3>{h.speed[0], h.speed[1], h.speed[2]}), (std::array<float, 3>{0, 10, 5}));
    // The header's pressure is 0 without a pressure buffer, although each particle's own pressure
    // field is filled with 1. The statistics are therefore not taken from the values written for
    // the particles.
    EXPECT_EQ((std::array<float, 3>{h.pressure[0], h.pressure[1], h.pressure[2]}), (std::array<float, 3>{0, 0, 0}));
    EXPECT_EQ((std::array<float, 3>{h.temperature[0], h.temperature[1], h.temperature[2]}),
              (std::array<float, 3>{1000, 1000, 1000}));
    ASSERT_EQ(frame.particles.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        const ParticleRecord &p = frame.particles[i];
        const float f = static_cast<float>(i);
        // Positions are compared exactly, because small whole numbers are represented exactly in a
        // float.
        EXPECT_EQ((std::array<float, 3>{p.position[0], p.position[1], p.position[2]}),
                  (std::array<float, 3>{f, 2 * f, 0}));
        EXPECT_EQ(p.velocity[1], 4 * f);
        // A system that is not the importer's has none of its named buffers.
        EXPECT_EQ(p.viscosity, 3.0f);
        EXPECT_EQ(p.density, 1000.0f);
        EXPECT_EQ(p.pressure, 1.0f);
        EXPECT_EQ(p.mass, 1.0f);
        EXPECT_EQ(p.temperature, 1000.0f);
        // One component is taken from each of four vectors. With no buffer behind them they are
        // expected to be zero, so their sum is enough here.
        EXPECT_EQ(p.force[0] + p.vorticity[1] + p.normal[2] + p.texture[0], 0.0f);
        EXPECT_EQ(p.id, static_cast<std::int64_t>(i));
    }
    // 356 header bytes, 110 per particle, the extra-channel count and a zero byte.
    EXPECT_EQ(fs::file_size(out / "rain00005.bin"), 356u + 3u * 110u + 5u);
}

TEST_F(ParticleExport, HeaderTimeAndStatisticsFollowTheFrameAndTheBuffers) {
    // Velocity is left out on purpose: pressure and temperature are the buffers this test is
    // about.
    const KhItemId item =
        particleObject("Hot", 3, KH_PARTICLE_POSITION | KH_PARTICLE_PRESSURE | KH_PARTICLE_TEMPERATURE);
    KhParticleService *ps = host->particles().service();
    KhParticleBuffer *pressure = ps->buffer(systems.back(), KH_PARTICLE_PRESSURE);
    KhParticleBuffer *temperature = ps->buffer(systems.back(), KH_PARTICLE_TEMPERATURE);
    // The extremes are not in the first place, so a header that merely copied the first particle
    // would be wrong: 5, 1, 9 must give a smallest value of 1, a largest of 9 and then their mean,
    // 5.
    float pressures[3] = {5, 1, 9}, temperatures[3] = {300, 310, 290};
    for (int i = 0; i < 3; ++i) {
        ps->setParticle(pressure, i, &pressures[i]);
        ps->setParticle(temperature, i, &temperatures[i]);
    }
    // A second system on the item with no particles: its own record follows.
    KhParticleSystem *empty = ps->create(KH_PARTICLE_POSITION, KH_PARTICLE_TYPE_POINT);
    ps->attach(empty, item);
    openTab();
    target("hot", 45, 45);
    exportNow();
    // Two systems on one item go into the same frame file, one record after the other, so the file
    // is split instead of being read as a single frame.
    const std::vector<ParticleBinFrame> records = readRecords(out / "hot00045.bin");
    ASSERT_EQ(records.size(), 2u);
    const sequence::ParticleBinHeader &h = records[0].header;
    // Frame 45 at 30 frames per second is 1.5 seconds, even though it is the first and last frame
    // exported.
    EXPECT_FLOAT_EQ(h.time, 1.5f);
    EXPECT_EQ((std::array<float, 3>{h.pressure[0], h.pressure[1], h.pressure[2]}), (std::array<float, 3>{1, 9, 5}));
    EXPECT_EQ((std::array<float, 3>{h.temperature[0], h.temperature[1], h.temperature[2]}),
              (std::array<float, 3>{290, 310, 300}));
    // The particle with index 2 has the pressure 9 from its buffer, not the default of 1.
    EXPECT_EQ(records[0].particles[2].pressure, 9.0f);
    const sequence::ParticleBinHeader &none = records[1].header;
    // The empty system still gets a record. Its statistics must be plain values, since a mean over
    // no particles would divide by zero.
    EXPECT_EQ(none.count, 0);
    EXPECT_EQ((std::array<float, 3>{none.speed[0], none.speed[1], none.speed[2]}), (std::array<float, 3>{0, 0, 0}));
    EXPECT_EQ((std::array<float, 3>{none.temperature[0], none.temperature[1], none.temperature[2]}),
              (std::array<float, 3>{1000, 1000, 1000}));
}

TEST_F(ParticleExport, RunRefusesWithoutWhatItNeeds) {
    struct Case {
        const char *label;
        bool withItem;
        std::string dir, name;
        int start;
        const char *message;
    };
    // The folder in these rows is not made by the test, yet the messages speak of the item, the
    // name and the start frame. These checks therefore come before the one that looks at the
    // folder on disk.
    const std::vector<Case> cases = {
        {"no item", false, "/some/where", "a", 0, "Please select an item to export!"},
        {"no folder", true, "", "a", 0, "Please select a folder to export!"},
        {"no name", true, "/some/where", "", 0, "Please give the object name to export!"},
        {"start below 0", true, "/some/where", "a", -1, "Start frame must be at least 0!"},
    };
    // A new host for each row starts with an empty message list, so exactly one error can be
    // expected.
    for (const Case &c : cases) {
        host.reset();
        host = std::make_unique<Host>();
        host->loadModule(KESTRANO_MODULE_PATH);
        if (c.withItem)
            particleObject("Rain", 1);
        openTab();
        set("Directory", "x");
        set("Directory", c.dir.empty() ? std::string() : c.dir);
        // The result is not asserted here, unlike in the helper; the row is judged by the message
        // the run gives.
        form->set("Name", c.name);
        set("Start Frame", c.start);
        exportNow();
        const auto errors = messagesOf(MessageKind::Error);
        ASSERT_EQ(errors.size(), 1u) << c.label;
        EXPECT_EQ(errors[0].first, c.message) << c.label;
        // A result of 0 from rfind would mean that the command starts with GoToFrame. A refused
        // run must not have moved the scene.
        for (const std::string &text : host->commands().texts())
            EXPECT_NE(text.rfind("GoToFrame", 0), 0u) << c.label << ": " << text;
    }
}

TEST_F(ParticleExport, VertexExportWritesThePointsAndPassesOverPatchPoints) {
    // The cube's points are 0 to 7 and the patch's own points 8 to 10, so a patch point that was
    // written by mistake would raise the count.
    ObjectGeometry patched = cube();
    PolygonModel patch;
    patch.type = "PTCH";
    patch.points = {8, 9, 10};
    for (int i = 0; i < 3; ++i)
        patched.points.push_back({10.0f + static_cast<float>(i), 0, 0});
    patched.polygons.push_back(patch);
    // A patch corner that names no point of the mesh passes nothing over.
    PolygonModel stray;
    stray.type = "PTCH";
    stray.points = {400, 401, 402};
    patched.polygons.push_back(stray);
    meshObject("Box", cube());
    const KhItemId moved = meshObject("Patched", patched);
    // Its points are written where the host shows them, after its motion.
    ASSERT_TRUE(host->scene().setPosition(moved, {0, 0, 5}));
    openTab();
    set("Export vertices of ", "on");
    target("box", 1, 1);
    exportNow();
    set(kMeshPopup, "Patched");
    set("Name", "patched");
    exportNow();
    // The export was pressed twice, once per object, and each run reports its single frame.
    EXPECT_EQ(firstLines(), std::vector<std::string>(2, "Particle export: 1 of 1 frames were written."));
    for (const char *file : {"box00001.bin", "patched00001.bin"}) {
        const bool isPatched = file[0] == 'p';
        const ParticleBinFrame frame = readFrame(out / file);
        // The patched object's frozen form adds a point amid its patch: the
        // cage points are passed over, the frozen surface's points are written.
        ASSERT_EQ(frame.particles.size(), isPatched ? 9u : 8u) << file;
        for (std::size_t i = 0; i < frame.particles.size(); ++i) {
            const ParticleRecord &p = frame.particles[i];
            // The ids run on without a gap, so they count the points written and are not the
            // mesh's own point numbers.
            EXPECT_EQ(p.id, static_cast<std::int64_t>(i));
            // The place of the ninth point depends on how the host freezes the patch, so only the
            // cube's corners are compared.
            if (i < 8) {
                EXPECT_EQ(p.position[0], static_cast<float>(i & 1)) << file << " point " << i;
                EXPECT_EQ(p.position[2], static_cast<float>(i >> 2) + (isPatched ? 5.0f : 0.0f));
            }
            // Mesh points have no velocity buffer, so the speed in the record and in the header is
            // 0.
            EXPECT_EQ(p.velocity[0] + p.velocity[1] + p.velocity[2], 0.0f);
            EXPECT_EQ(p.viscosity, 3.0f);
            EXPECT_EQ(p.temperature, 1000.0f);
        }
        EXPECT_EQ(frame.header.speed[1], 0.0f);
    }
}

// Settings from a saved block that the panel would never allow.
TEST_F(ParticleExport, BadSettingsFromASavedBlockNeitherHangNorWriteWhatWasNotAskedFor) {
    struct Case {
        const char *label;
        std::vector<std::string> keys;
        std::vector<std::string> files;
        const char *error;
    };
    // The row with frame 2147483647 and a step of 5 is there because adding the step would
    // overflow an int, so the run has to end without working out a next frame. The row whose start
    // lies after its end writes nothing and gives no error.
    const std::vector<Case> cases = {
        {"a step of 0 goes on by one frame",
         {"IncFrame 0", "StartFrame 1", "EndFrame 3"},
         {"n00001.bin", "n00002.bin", "n00003.bin"},
         nullptr},
        {"a negative step goes on by one frame",
         {"IncFrame -4", "StartFrame 1", "EndFrame 2"},
         {"n00001.bin", "n00002.bin"},
         nullptr},
        {"a padding below 1 pads nothing", {"Padding -3", "StartFrame 7", "EndFrame 7"}, {"n7.bin"}, nullptr},
        {"a padding past any path writes nothing",
         {"Padding 2000000000", "StartFrame 0", "EndFrame 1"},
         {},
         "The frame file names would be longer than a path may be."},
        {"start after end writes nothing", {"StartFrame 5", "EndFrame 4"}, {}, nullptr},
        {"the last frame of the int range ends",
         {"StartFrame 2147483647", "EndFrame 2147483647", "IncFrame 5"},
         {"n2147483647.bin"},
         nullptr},
    };
    particleObject("Rain", 1);
    openTab();
    target("n", 0, 0);
    // A scene with good settings is saved once and edited for each row, so everything but the
    // named keys stays valid.
    const fs::path base = folder / "base.lws";
    host->saveScene(base.generic_string());
    const std::vector<std::string> baseLines = readLines(base);
    for (const Case &c : cases) {
        // The folder is emptied between rows, because each one compares the complete list of
        // files.
        fs::remove_all(out);
        fs::create_directories(out);
        std::vector<std::string> scene = baseLines;
        for (const std::string &key : c.keys) {
            // The word before the first blank is the key. The search for its line starts at the
            // export tag, so a line with the same key elsewhere in the scene is not touched.
            const std::string word = key.substr(0, key.find(' '));
            auto line = std::find_if(std::find(scene.begin(), scene.end(), "| VX_ParticleExport"), scene.end(),
                                     [&](const std::string &l) { return l.rfind("| " + word + " ", 0) == 0; });
            ASSERT_NE(line, scene.end()) << word;
            *line = "| " + key;
        }
        const fs::path path = folder / "bad.lws";
        writeLines(path, scene);
        host.reset();
        host = std::make_unique<Host>();
        host->loadModule(KESTRANO_MODULE_PATH);
        host->loadScene(path.generic_string());
        const SceneItem *rain = host->scene().findByName("Rain");
        ASSERT_NE(rain, nullptr) << c.label;
        // The scene file does not hold the particles, so the loaded item gets a new system before
        // the tab is opened; without one it could not be listed.
        attachSystem(rain->id, 1);
        reopenTab();
        set("Name", "n");
        exportNow();
        EXPECT_EQ(filesIn(out), c.files) << c.label;
        const auto errors = messagesOf(MessageKind::Error);
        // A row without an error text expects silence on that channel, while the number of files
        // shows what was done.
        if (c.error) {
            ASSERT_EQ(errors.size(), 1u) << c.label;
            EXPECT_EQ(errors[0].first, c.error) << c.label;
        } else {
            EXPECT_TRUE(errors.empty()) << c.label;
        }
    }
}

// ---- faults of the output

// A folder that cannot take files is refused before the first frame, with
// the folder and why; the scene does not move and nothing is written.
TEST_F(ParticleExport, AFolderThatCannotTakeFilesIsRefusedBeforeTheFirstFrame) {
    std::ofstream(folder / "plain") << "a file, not a folder";
    fs::create_directories(folder / "locked");
    // The owner may read and enter the folder but not write to it.
    fs::permissions(folder / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    struct Case {
        fs::path dir;
        const char *reason;
        bool permissionBits;  // only a user the bits bind is refused
    };
    const Case cases[] = {
        {folder / "nowhere", "no such folder", false},
#if defined(_WIN32)
        {folder / "plain" / "below", "no such folder", false},  // the system tells no more there
#else
        {folder / "plain" / "below", "a part of the path is not a folder", false},
#endif
        {folder / "plain", "it is not a folder", false},
        {folder / "locked", "permission denied", true},
    };
    particleObject("Rain", 2);
    openTab();
    // Frame 4 lies outside the range 1 to 3, so a scene that had moved would be seen.
    host->goToFrame(4);
    target("rain", 1, 3);
    for (const Case &c : cases) {
        // Some users, such as root, are not bound by permission bits. For them the folder would
        // take files, so the row is skipped and says so.
        if (c.permissionBits && testing::permissionBitsDoNotBind()) {
            std::printf("skipped %s: permission bits do not stop this user\n", c.dir.generic_string().c_str());
            continue;
        }
        host->messages().clear();
        // Earlier rows and the setup have already sent commands, so the log is compared with its
        // length at this point and not with zero.
        const std::size_t commandsBefore = host->commands().texts().size();
        set("Directory", c.dir.generic_string());
        exportNow();
        const auto errors = messagesOf(MessageKind::Error);
        ASSERT_EQ(host->messages().entries().size(), 1u) << c.dir;
        ASSERT_EQ(errors.size(), 1u) << c.dir;
        EXPECT_EQ(errors[0].first, "Nothing was exported: the folder cannot take files.");
        // The first line of the message is the same for each row; the second gives the folder and
        // the particular reason.
        EXPECT_EQ(errors[0].second, c.dir.generic_string() + ": " + c.reason);
        EXPECT_EQ(host->commands().texts().size(), commandsBefore) << "no frame was visited for " << c.dir;
        EXPECT_EQ(host->progress().openCount(), 0u);
        EXPECT_EQ(host->scene().frame(), 4);
    }
    // The refused folder must not have been created by the attempt.
    EXPECT_FALSE(fs::exists(folder / "nowhere"));
    EXPECT_TRUE(fs::is_empty(folder / "locked"));
    // The owner gets full rights back, so no locked folder is left in the test's directory.
    fs::permissions(folder / "locked", fs::perms::owner_all);
}

TEST_F(ParticleExport, CancelledRunLeavesCompleteFramesOnlyAndSaysHowMany) {
    particleObject("Rain", 4);
    openTab();
    target("rain", 1, 5);
    // The cancel comes at the third step, when frames 1 and 2 have been written. Frame 3 must then
    // leave no file, so the count is 2 of 5.
    host->progress().cancelAt(3);
    exportNow();
    EXPECT_EQ(filesIn(out), (std::vector<std::string>{"rain00001.bin", "rain00002.bin"}));
    // Reading the files back shows that they are complete and not merely present.
    for (const char *file : {"rain00001.bin", "rain00002.bin"})
        EXPECT_EQ(readFrame(out / file).particles.size(), 4u) << file;
    const auto infos = messagesOf(MessageKind::Info);
    ASSERT_EQ(infos.size(), 1u);
    EXPECT_EQ(infos[0].first, "Particle export cancelled: 2 of 5 frames were written.");
    EXPECT_EQ(host->progress().openCount(), 0u);
}

TEST_F(ParticleExport, ExistingFrameFilesAreReplacedWhole) {
    particleObject("Rain", 2);
    openTab();
    target("rain", 1, 1);
    // The old file is 5000 bytes long and the new frame is 356 + 220 + 5 = 581, so writing over
    // its start without shortening it would show in the size.
    std::ofstream(out / "rain00001.bin") << std::string(5000, 'x');
    exportNow();
    EXPECT_EQ(fs::file_size(out / "rain00001.bin"), 356u + 2u * 110u + 5u);
    // No second name may remain in the folder once the frame is in place.
    EXPECT_EQ(filesIn(out), std::vector<std::string>{"rain00001.bin"});
}

// A FIFO or link planted at a frame's pending name is passed over, never
// waited on or written through; a FIFO at the frame's own name is refused.
TEST_F(ParticleExport, PlantedPendingNamesNeitherHangTheRunNorAreWrittenThrough) {
#if !defined(_WIN32)
    particleObject("Rain", 2);
    openTab();
    target("rain", 1, 1);
    const fs::path frame = out / "rain00001.bin";
    const fs::path pending = out / "rain00001.bin.part";
    // This file stands outside the output folder as the target of the planted link. Its content is
    // checked after every row.
    const fs::path outside = out.parent_path() / "library.bin";
    std::ofstream(outside) << "library";
    struct Case {
        const char *what;
        std::function<void()> plant;
        bool written;
    } cases[] = {
        {"a FIFO at the pending name", [&] { ASSERT_TRUE(makeFifo(pending.string())); }, true},
        {"a link at the pending name", [&] { fs::create_symlink(outside, pending); }, true},
        {"a FIFO at the frame's name", [&] { ASSERT_TRUE(makeFifo(frame.string())); }, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The previous row leaves things at one or both names. Removing a link takes the link away
        // and leaves the file it points to.
        for (const fs::path &p : {frame, pending})
            fs::remove(p);
        c.plant();
        host->messages().clear();
        exportNow();
        const auto warnings = host->messages().ofKind(MessageKind::Warning);
        if (c.written) {
            EXPECT_TRUE(warnings.empty());
            // The frame's name must now belong to a regular file. The size after it shows that the
            // frame was written in full in spite of what stood at the pending name.
            EXPECT_EQ(fs::status(frame).type(), fs::file_type::regular);
            EXPECT_EQ(fs::file_size(frame), 356u + 2u * 110u + 5u);
            // symlink_status looks at the link itself and does not follow it, so this tells
            // whether the planted entry is still there. The run must use another name and leave
            // this one alone.
            EXPECT_TRUE(fs::exists(fs::symlink_status(pending)));
        } else {
            ASSERT_EQ(warnings.size(), 1u);
            EXPECT_EQ(warnings[0].first, "Particle export: 0 of 1 frames were written.");
            EXPECT_EQ(warnings[0].second, "Could not write " + frame.generic_string() + ": not a regular file");
            // The FIFO is neither replaced nor opened for writing, which could have blocked the
            // run while it waited for a reader.
            EXPECT_EQ(fs::status(frame).type(), fs::file_type::fifo);
        }
        std::ifstream in(outside);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "library");
    }
#endif
}

// ---- round trip

/// Particle `i` of frame `f` with every field its own value.
ParticleRecord roundTripParticle(int f, int i) {
    ParticleRecord p{};
    // The base differs for each frame and particle: frame 2, particle 3 has 203 and the position
    // (203, 203.125, 203.25). Steps of 0.125 are exact in a float, so positions can be compared
    // for equality.
    const float base = static_cast<float>(f * 100 + i);
    for (int k = 0; k < 3; ++k) {
        p.position[k] = base + 0.125f * static_cast<float>(k);
        p.velocity[k] = -base + static_cast<float>(k);
        p.force[k] = base * 0.5f + static_cast<float>(k);
        p.vorticity[k] = base * 0.25f - static_cast<float>(k);
        p.normal[k] = static_cast<float>(k) - 1.0f;
        p.texture[k] = base * 0.01f + static_cast<float>(k);
    }
    p.neighbors = f + 3 * i;
    // This sets the top bit of the 16-bit field, so a conversion through a signed or narrower type
    // would show.
    p.info = static_cast<std::uint16_t>(0x8000 + i);
    p.age = base * 0.1f;
    p.isolation = base * 0.2f;
    p.viscosity = 2.0f + base;
    p.density = 990.0f + base;
    p.pressure = 1.5f * base;
    p.mass = 0.5f + base;
    p.temperature = 300.0f + base;
    // The ids start at 1000 and go up by 7, so an exporter that numbered the particles anew from 0
    // would be noticed.
    p.id = 1000 + i * 7;
    return p;
}

std::vector<std::array<float, 22>> fieldsOf(const ParticleRecord &p) {
    // Six vectors of three components make 18 values, and the four single ones bring the total to
    // 22. Together they give one comparison that prints every value when it fails.
    std::array<float, 22> v{};
    std::size_t at = 0;
    for (const float *triple : {p.position, p.velocity, p.force, p.vorticity, p.normal, p.texture})
        for (int k = 0; k < 3; ++k)
            v[at++] = triple[k];
    v[at++] = p.age;
    v[at++] = p.viscosity;
    v[at++] = p.pressure;
    v[at++] = p.temperature;
    return {v};
}

void expectSameParticle(const ParticleRecord &a, const ParticleRecord &b, const std::string &where) {
    EXPECT_EQ(fieldsOf(a), fieldsOf(b)) << where;
    // The fields that fieldsOf() leaves out are compared one by one from here on. Integer fields
    // are kept apart so that they are not rounded to a float.
    EXPECT_EQ(a.neighbors, b.neighbors) << where;
    EXPECT_EQ(a.info, b.info) << where;
    EXPECT_EQ(a.isolation, b.isolation) << where;
    EXPECT_EQ(a.density, b.density) << where;
    EXPECT_EQ(a.mass, b.mass) << where;
    EXPECT_EQ(a.id, b.id) << where;
}

TEST_F(ParticleExport, ImportedSequenceExportsAndImportsAgainAsTheSameParticles) {
    const fs::path simulated = folder / "sim";
    fs::create_directories(simulated);
    for (int f = 1; f <= 3; ++f) {
        auto frame = std::make_unique<ParticleBinFrame>();
        frame->header.identifier = sequence::kParticleBinMagic;
        frame->header.version = 12;
        // The frames hold 4, 5 and 6 particles, so particles left over from another frame, or not
        // yet added, change the count.
        frame->header.count = 3 + f;
        for (int i = 0; i < 3 + f; ++i)
            frame->particles.push_back(roundTripParticle(f, i));
        char name[32];
        std::snprintf(name, sizeof name, "fluid%04d.bin", f);
        ASSERT_TRUE(sequence::writeParticleBin((simulated / name).generic_string(), *frame).ok());
    }
    // This lambda returns a value, so it uses EXPECT: the ASSERT macros contain a plain return and
    // do not compile in a function that returns something.
    const auto importInto = [&](const std::string &nullName, const fs::path &first) {
        EXPECT_EQ(host->runCommand("AddNull " + nullName), KH_COMMAND_OK);
        const SceneItem *item = host->scene().findByName(nullName);
        EXPECT_NE(item, nullptr);
        const KhItemId id = item->id;
        // The null has to be selected before the importer is applied and its panel opened, since
        // both commands work on the selection.
        EXPECT_TRUE(host->scene().select(id));
        EXPECT_EQ(host->runCommand("ApplyServer DisplacementHandler VX_ParticleImport"), KH_COMMAND_OK);
        EXPECT_EQ(host->runCommand("EditServer DisplacementHandler 1"), KH_COMMAND_OK);
        FormPanelModel *importer = host->openPanel("Voluxa Particle Import");
        EXPECT_NE(importer, nullptr);
        // Giving the path of the first file is enough for the importer to find the rest of the
        // sequence, as the later frames show.
        EXPECT_EQ(importer->set("File Path", first.generic_string()), PanelAction::Applied);
        importer->close();
        return id;
    };
    const KhItemId imported = importInto("Imported", simulated / "fluid0001.bin");
    // The scene stands on a frame of the sequence before the tab is opened, and the run then
    // visits frames 1 to 3 itself.
    host->goToFrame(1);
    openTab();
    set("Item", "VX_fluid");  // the importer names its item after the sequence
    target("again", 1, 3);
    exportNow();
    EXPECT_EQ(firstLines(), std::vector<std::string>{"Particle export: 3 of 3 frames were written."});

    for (int f = 1; f <= 3; ++f) {
        char name[32];
        std::snprintf(name, sizeof name, "again%05d.bin", f);
        const ParticleBinFrame exported = readFrame(out / name);
        // The particles are indexed next, so a frame with a different number has to stop the test.
        ASSERT_EQ(exported.particles.size(), static_cast<std::size_t>(3 + f)) << name;
        for (int i = 0; i < 3 + f; ++i)
            expectSameParticle(exported.particles[static_cast<std::size_t>(i)], roundTripParticle(f, i),
                               std::string(name) + " particle " + std::to_string(i));
    }

    // The exported sequence, imported again, fills its system as the first import did.
    const KhItemId again = importInto("Again", out / "again00001.bin");
    for (int f = 1; f <= 3; ++f) {
        // Both importers follow the scene's frame, so one move updates the two systems that are
        // compared below.
        host->goToFrame(f);
        const auto first = host->particles().systemsOf(imported);
        const auto second = host->particles().systemsOf(again);
        ASSERT_EQ(first.size(), 1u);
        ASSERT_EQ(second.size(), 1u);
        // The count is asserted before the loop because each index is used in both systems.
        ASSERT_EQ(second[0]->count, 3 + f) << "frame " << f;
        for (int i = 0; i < second[0]->count; ++i)
            EXPECT_EQ(ParticleSystems::printParticle(*second[0], i, {}),
                      ParticleSystems::printParticle(*first[0], i, {}))
                << "frame " << f << " particle " << i;
    }
}

#if !defined(_WIN32)
// A disk that fills during a run, as a file size limit: each frame larger
// than the limit fails part-way through its writing. The run goes on, reports
// once, and leaves no partial file under any name.
TEST_F(ParticleExport, FullDiskLeavesNoPartialFrameAndIsReportedOnce) {
    // That comes to 5861 bytes, above the limit of 4096 set in the child below.
    particleObject("Rain", 50);  // 356 + 50 × 110 + 5 bytes a frame
    const KhItemId small = particleObject("Mist", 1);
    (void)small;
    openTab();
    target("rain", 1, 3);
    // An older file stands at the name of the second frame, to see whether a failed write spoils
    // what was there.
    std::ofstream(out / "rain00002.bin") << "kept";
    // The export runs in a child process because a lowered hard limit cannot be raised again by an
    // ordinary user and would stay on the rest of the test program. The child works on a copy of
    // the host and the panel but on the same disk.
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        // By default the signal for an exceeded file size ends the process. When it is ignored the
        // write fails with EFBIG, which the exporter can report like another write error.
        std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit {};
        limit.rlim_cur = limit.rlim_max = 4096;
        setrlimit(RLIMIT_FSIZE, &limit);
        form->press("Export");
        const auto &shown = host->messages().entries();
        // The three failures have to fit into one warning: it names the first file and its reason
        // and counts the other two. The scene stood on frame 0 before the run and must be back
        // there.
        const bool once = shown.size() == 1 && shown[0].kind == MessageKind::Warning &&
                          shown[0].first == "Particle export: 0 of 3 frames were written." &&
                          shown[0].second == "Could not write " + (out / "rain00001.bin").generic_string() + ": " +
                                                 std::strerror(EFBIG) + " (and 2 more)" &&
                          host->scene().frame() == 0;
        std::fflush(nullptr);
        // _exit leaves without running destructors or the test framework's own ending, which
        // belong to the parent. The verdict travels in the exit code, since a failed EXPECT in the
        // child would not reach the parent.
        _exit(once ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // This rules out a child that was ended by a signal, for which WEXITSTATUS would mean nothing.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "one warning naming the first frame that failed, the scene back at its frame";
    // The frame that was there before stays as it was.
    EXPECT_EQ(filesIn(out), std::vector<std::string>{"rain00002.bin"});
    // Four bytes are the word "kept", so the older file was neither cut short nor replaced by part
    // of a frame.
    EXPECT_EQ(fs::file_size(out / "rain00002.bin"), 4u);

    // Mist's frames fit under the limit and are written.
    set("Item", "Mist");
    set("Name", "mist");
    // The first run took place in the other child's memory, so the parent's messages are still
    // empty and this child can expect exactly one. The range of 1 to 3 is still set in the panel.
    const pid_t second = fork();
    ASSERT_NE(second, -1);
    if (second == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit {};
        // The limit is the same as before, but a frame with one particle takes 356 + 110 + 5 = 471
        // bytes and stays below it.
        limit.rlim_cur = limit.rlim_max = 4096;
        setrlimit(RLIMIT_FSIZE, &limit);
        form->press("Export");
        const auto &shown = host->messages().entries();
        _exit(shown.size() == 1 && shown[0].first == "Particle export: 3 of 3 frames were written." ? 0 : 1);
    }
    ASSERT_EQ(waitpid(second, &status, 0), second);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // The complete list shows the three new frames beside the older file, with nothing left over
    // from the failed run.
    EXPECT_EQ(filesIn(out),
              (std::vector<std::string>{"mist00001.bin", "mist00002.bin", "mist00003.bin", "rain00002.bin"}));
}
#endif

}  // namespace
}  // namespace kestrano::headless
