// VX_ParticleAttr through the headless host: its panel driven like an artist
// would, down to the written report.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <vector>

#include "headless/host.h"
#include "sequence/particle_bin.h"
#include "tests/support/temp_folder.h"

namespace kestrano::headless {
namespace {

namespace fs = std::filesystem;
using sequence::ParticleRecord;

// Drives the attribute panel of the loaded module inside an in-process host and checks what comes
// back: control values, logged messages and the exported text file. The fixture gives a test its
// own folder, host and open panel, and the helpers write small particle frames whose minima and
// maxima can be worked out by hand. The panel's steps build on each other: a picked frame sets
// name, padding and range, the calculation fills the result fields, and a report path enables the
// export. Messages pile up in the host, so a test that repeats a step clears them before counting.
constexpr const char *kTitle = "Voluxa Particle Attribute Info";

// Value-initialised, so the attributes not passed in are zero. The report test relies on this for
// its zero force, mass and age lines, and the calculation test for a Neighbor Max of 0.
ParticleRecord particle(float vx, float vy, float vz, float pressure) {
    ParticleRecord p{};
    p.velocity[0] = vx;
    p.velocity[1] = vy;
    p.velocity[2] = vz;
    p.pressure = pressure;
    return p;
}

// Returns void because the ASSERT macros need it. A failed ASSERT leaves this helper but not the
// calling test, which then runs on without its frame.
void writeFrame(const fs::path &path, const std::vector<ParticleRecord> &particles) {
    const std::string framePath = path.string();
    auto frame = std::make_unique<sequence::ParticleBinFrame>();
    ASSERT_NE(frame, nullptr) << path;
    frame->header.identifier = sequence::kParticleBinMagic;
    frame->header.version = 9;
    // The header carries its own particle count, so it has to be set from the same vector that is
    // stored below.
    frame->header.count = static_cast<std::int32_t>(particles.size());
    frame->particles = particles;
    ASSERT_TRUE(sequence::writeParticleBin(framePath, *frame).ok());
}

// A file that does not open gives an empty string, so a missing report shows up as a text mismatch
// in the caller.
std::string readText(const fs::path &path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// GoogleTest builds a new fixture object for each test, so panel values and messages do not carry
// over from one test to the next.
class AttributeInfo : public ::testing::Test {
protected:
    void SetUp() override {
        folder = testing::freshTestFolder();
        // Set before the tool is activated, because the panel is expected to open with this range
        // as its start and end frame.
        host.scene().setPreviewRange(3, 48);
        host.loadModule(KESTRANO_MODULE_PATH);
        ASSERT_EQ(host.activate("LayoutGeneric", "VX_ParticleAttr", 5), KH_ACTIVATE_OK);
        panel = host.openPanel(kTitle);
        // A fatal failure in SetUp skips the test body, which is why the tests use `panel` without
        // checking it.
        ASSERT_NE(panel, nullptr);
    }

    std::string path(const char *name) const { return (folder / name).string(); }

    fs::path folder;
    Host host;
    // Handed out by `host` and not freed here.
    FormPanelModel *panel = nullptr;
};

TEST_F(AttributeInfo, OpensWithThePreviewRangeAndTheFileControlsDisabled) {
    EXPECT_EQ(panel->intValue("Start Frame"), 3);
    EXPECT_EQ(panel->intValue("End Frame"), 48);
    EXPECT_EQ(panel->intValue("Padding"), 1);
    EXPECT_FALSE(panel->enabled("Name"));
    EXPECT_FALSE(panel->enabled("Padding"));
    EXPECT_FALSE(panel->enabled("Export to TXT"));
    EXPECT_TRUE(panel->enabled("Calculate Min / Max"));

    // A disabled control refuses both a value and a press, and each refusal leaves a note telling
    // the artist what to select first.
    EXPECT_EQ(panel->set("Padding", 3), PanelAction::Disabled);
    EXPECT_EQ(panel->press("Export to TXT"), PanelAction::Disabled);
    const auto notes = host.messages().ofKind(MessageKind::Panel);
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[0].first, "Select a particle file sequence first!");
    EXPECT_EQ(notes[1].first, "Select a .txt file first!");

    const FormControl *file = panel->control("File Path");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->requesterTitle, "Voluxa Particle File");
    EXPECT_EQ(file->requesterFilter, "*.bin;*.pxy");
}

TEST_F(AttributeInfo, PickingAFrameFindsTheSequenceAndItsRange) {
    for (int f = 0; f <= 12; ++f) {
        char name[32];
        // Four digits with leading zeros: frame 7 becomes fluid0007.bin.
        std::snprintf(name, sizeof name, "fluid%04d.bin", f);
        writeFrame(folder / name, {particle(1, 0, 0, 1)});
    }
    // The pick decides the padding. Counting left from the dot, 0001 gives 1, 0, 0, 0, so 4
    // digits; 0010 would give 1, since after a zero just further zeros count. The range must reach
    // both ways from the picked frame, down to 0 and up to 12.
    EXPECT_EQ(panel->set("File Path", path("fluid0001.bin")), PanelAction::Applied);
    EXPECT_EQ(panel->stringValue("Name"), "fluid");
    EXPECT_EQ(panel->intValue("Padding"), 4);
    EXPECT_EQ(panel->intValue("Start Frame"), 0);
    EXPECT_EQ(panel->intValue("End Frame"), 12);
    EXPECT_TRUE(panel->enabled("Name"));
    EXPECT_TRUE(panel->enabled("Padding"));

    // Fewer digits: fluid00 followed by two digits exists only for 00..09... none here.
    EXPECT_EQ(panel->set("Padding", 2), PanelAction::Applied);
    // The digits no longer counted as frame number move into the name: fluid0001 with padding 2
    // splits into fluid00 and 01.
    EXPECT_EQ(panel->stringValue("Name"), "fluid00");

    // Emptying the path disables the sequence controls again.
    EXPECT_EQ(panel->set("File Path", ""), PanelAction::Applied);
    EXPECT_EQ(panel->stringValue("Name"), "");
    EXPECT_FALSE(panel->enabled("Padding"));
}

TEST_F(AttributeInfo, OnlyBinFilesAreAcceptedInAnyLetterCase) {
    writeFrame(folder / "FLUID0001.BIN", {particle(1, 0, 0, 1)});
    ASSERT_EQ(panel->set("File Path", path("FLUID0001.BIN")), PanelAction::Applied);
    EXPECT_EQ(panel->stringValue("Name"), "FLUID");

    // No such file is written, so the refusal rests on the extension. Applied says that the
    // control took the input, not that the tool kept it; the old path and name are back
    // afterwards.
    ASSERT_EQ(panel->set("File Path", path("fluid0001.pxy")), PanelAction::Applied);
    const auto warnings = host.messages().ofKind(MessageKind::Warning);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].first, "Only .bin particle file sequence can be imported!");
    EXPECT_EQ(panel->stringValue("Name"), "FLUID");  // nothing changed
    EXPECT_EQ(panel->stringValue("File Path"), path("FLUID0001.BIN"));
}

TEST_F(AttributeInfo, CalculatesOverEveryFrameOfTheRangeThatExists) {
    // The speeds of the four particles in range are 5, 1, 0.5 and 2, and their pressures 2, 7, 1
    // and 4.
    writeFrame(folder / "fluid0002.bin", {particle(3, 4, 0, 2), particle(-1, 0, 0, 7)});
    writeFrame(folder / "fluid0003.bin", {particle(0, 0, 0.5f, 1), particle(0, 2, 0, 4)});
    // Frame 4 is missing, so the range found from frame 2 ends at 3. The large values here would
    // show in the maxima if this frame were read.
    writeFrame(folder / "fluid0009.bin", {particle(100, 0, 0, 100)});  // outside the range
    ASSERT_EQ(panel->set("File Path", path("fluid0002.bin")), PanelAction::Applied);
    EXPECT_EQ(panel->intValue("Start Frame"), 2);
    EXPECT_EQ(panel->intValue("End Frame"), 3);
    ASSERT_EQ(panel->set("Start Frame", 0), PanelAction::Applied);  // frames 0 and 1 are missing
    // With 0 to 5 set, frames 0, 1, 4 and 5 have no file and are passed over.
    ASSERT_EQ(panel->set("End Frame", 5), PanelAction::Applied);
    ASSERT_EQ(panel->press("Calculate Min / Max"), PanelAction::Applied);

    EXPECT_DOUBLE_EQ(panel->floatValue("Pressure Min"), 1.0);
    EXPECT_DOUBLE_EQ(panel->floatValue("Pressure Max"), 7.0);
    EXPECT_DOUBLE_EQ(panel->floatValue("Velocity X Min"), -1.0);
    EXPECT_DOUBLE_EQ(panel->floatValue("Velocity X Max"), 3.0);
    EXPECT_DOUBLE_EQ(panel->floatValue("Velocity Z Max"), 0.5);
    // Taken from the length of each velocity vector, not from its components: the smallest
    // component is -1, the shortest vector 0.5.
    EXPECT_DOUBLE_EQ(panel->floatValue("Velocity Min"), 0.5);
    EXPECT_DOUBLE_EQ(panel->floatValue("Velocity Max"), 5.0);
    EXPECT_EQ(panel->intValue("Neighbor Max"), 0);

    // A range without files keeps the results shown.
    ASSERT_EQ(panel->set("Start Frame", 20), PanelAction::Applied);
    ASSERT_EQ(panel->set("End Frame", 30), PanelAction::Applied);
    ASSERT_EQ(panel->press("Calculate Min / Max"), PanelAction::Applied);
    EXPECT_DOUBLE_EQ(panel->floatValue("Velocity Max"), 5.0);
    // Neither the gaps of the first run nor the empty range of the second is reported.
    EXPECT_TRUE(host.messages().entries().empty());
}

TEST_F(AttributeInfo, AResultFieldPutsBackWhatTheArtistTyped) {
    writeFrame(folder / "fluid0002.bin", {particle(3, 4, 0, 2), particle(-1, 0, 0, 7)});
    ASSERT_EQ(panel->set("File Path", path("fluid0002.bin")), PanelAction::Applied);
    ASSERT_EQ(panel->press("Calculate Min / Max"), PanelAction::Applied);
    ASSERT_DOUBLE_EQ(panel->floatValue("Velocity Max"), 5.0);
    // The host lets the artist type into a number field; the tool shows its own result again.
    EXPECT_EQ(panel->set("Velocity Max", 99.0), PanelAction::Applied);
    EXPECT_DOUBLE_EQ(panel->floatValue("Velocity Max"), 5.0);
    // Whole-number result fields are put back like the decimal ones.
    EXPECT_EQ(panel->set("Neighbor Max", 12), PanelAction::Applied);
    EXPECT_EQ(panel->intValue("Neighbor Max"), 0);
    EXPECT_TRUE(host.messages().entries().empty());
}

// Uses no fixture, because the service table must be changed before the module is loaded and the
// fixture's SetUp loads it.
TEST(AttributeInfoPanel, AHostGivingNoPanelLeavesNothingOpen) {
    // A table lacking a slot the tool needs, and a host that refuses the panel.
    const struct {
        const char *what;
        // The lambdas capture nothing, so they convert to this plain function pointer.
        void (*spoil)(KhFormPanelService &);
    } cases[] = {
        {"no formSet", [](KhFormPanelService &s) { s.formSet = nullptr; }},
        {"create refuses",
         [](KhFormPanelService &s) { s.create = [](int, KhXPanelControl *) -> KhPanel * { return nullptr; }; }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Host host;
        // A reference to the host's own table, so changes through it are what the module meets;
        // `intact` is a copy to restore from.
        KhFormPanelService &service = *host.panels().service();
        const KhFormPanelService intact = service;
        c.spoil(service);
        host.loadModule(KESTRANO_MODULE_PATH);
        // The result is left unchecked: the test asks that no panel exists afterwards, whatever
        // the activation answers.
        host.activate("LayoutGeneric", "VX_ParticleAttr", 5);
        EXPECT_EQ(host.openPanel(kTitle), nullptr);
        EXPECT_TRUE(host.panels().panels().empty());
        // The module stays loaded, so this also shows that an earlier failure does not block a
        // later activation.
        service = intact;
        ASSERT_EQ(host.activate("LayoutGeneric", "VX_ParticleAttr", 5), KH_ACTIVATE_OK);
        EXPECT_NE(host.openPanel(kTitle), nullptr);
    }
}

TEST_F(AttributeInfo, ReportPathGetsTxtAndExportWritesTheReport) {
    // One frame with one particle makes each minimum equal its maximum; the velocity (3, 4, 0) has
    // length 5.
    writeFrame(folder / "fluid0005.bin", {particle(3, 4, 0, 2)});
    ASSERT_EQ(panel->set("File Path", path("fluid0005.bin")), PanelAction::Applied);
    ASSERT_EQ(panel->press("Calculate Min / Max"), PanelAction::Applied);

    // An extension in capitals counts as .txt and the path stays as typed; a path without one gets
    // .txt added.
    ASSERT_EQ(panel->set("TXT File Path", path("REPORT.TXT")), PanelAction::Applied);
    EXPECT_EQ(panel->stringValue("TXT File Path"), path("REPORT.TXT"));
    ASSERT_EQ(panel->set("TXT File Path", path("report")), PanelAction::Applied);
    EXPECT_EQ(panel->stringValue("TXT File Path"), path("report.txt"));
    EXPECT_TRUE(panel->enabled("Export to TXT"));
    ASSERT_EQ(panel->press("Export to TXT"), PanelAction::Applied);

    // The whole text is compared, so the order of attributes, the six decimals and the plain
    // integers for neighbors are all fixed by this test.
    const std::string expected =
        "Minimum and maximum attribute values of fluid in frame range 5 - 5\n\n"
        "velocity x min: 3.000000\nvelocity x max: 3.000000\nvelocity y min: 4.000000\n"
        "velocity y max: 4.000000\nvelocity z min: 0.000000\nvelocity z max: 0.000000\n"
        "velocity min: 5.000000\nvelocity max: 5.000000\n"
        "force x min: 0.000000\nforce x max: 0.000000\nforce y min: 0.000000\nforce y max: 0.000000\n"
        "force z min: 0.000000\nforce z max: 0.000000\nforce min: 0.000000\nforce max: 0.000000\n"
        "vorticity x min: 0.000000\nvorticity x max: 0.000000\nvorticity y min: 0.000000\n"
        "vorticity y max: 0.000000\nvorticity z min: 0.000000\nvorticity z max: 0.000000\n"
        "vorticity min: 0.000000\nvorticity max: 0.000000\n"
        "neighbor min: 0\nneighbor max: 0\n"
        "age min: 0.000000\nage max: 0.000000\nviscosity min: 0.000000\nviscosity max: 0.000000\n"
        "density min: 0.000000\ndensity max: 0.000000\npressure min: 2.000000\npressure max: 2.000000\n"
        "mass min: 0.000000\nmass max: 0.000000\ntemperature min: 0.000000\ntemperature max: 0.000000\n";
    EXPECT_EQ(readText(folder / "report.txt"), expected);

    // Emptying the report path disables the export again.
    ASSERT_EQ(panel->set("TXT File Path", ""), PanelAction::Applied);
    EXPECT_FALSE(panel->enabled("Export to TXT"));
}

// A picked frame that cannot be read is told with its path and why, and no
// report of zeros is written for it.
TEST_F(AttributeInfo, AnUnreadableSequenceIsToldAndGivesNoReport) {
    fs::create_directories(folder / "folder0001.bin");
    // The temporary stream closes at the end of this statement, so the bytes are on file before
    // the panel reads them. Four bytes are enough to fill the identifier, and the fault is a wrong
    // one.
    std::ofstream(folder / "junk0001.bin", std::ios::binary) << "junk";
    struct Case {
        const char *picked, *reason;
    };
    const Case cases[] = {
        {"absent0001.bin", "no such file or folder"},
        {"folder0001.bin", "it is a folder"},
        {"junk0001.bin", "wrong identifier at byte 0"},
    };
    const fs::path report = folder / "report.txt";
    for (const Case &c : cases) {
        // Makes the count of two below belong to this case alone: one error from the calculation,
        // then one from the export.
        host.messages().clear();
        ASSERT_EQ(panel->set("File Path", path(c.picked)), PanelAction::Applied);
        ASSERT_EQ(panel->press("Calculate Min / Max"), PanelAction::Applied);
        ASSERT_EQ(panel->set("TXT File Path", report.string()), PanelAction::Applied);
        ASSERT_EQ(panel->press("Export to TXT"), PanelAction::Applied);
        const auto errors = host.messages().ofKind(MessageKind::Error);
        ASSERT_EQ(errors.size(), 2u) << c.picked;
        EXPECT_EQ(errors[0].first, "No frame of the sequence could be read.") << c.picked;
        EXPECT_EQ(errors[1].first, "No report was written: the sequence could not be read.") << c.picked;
        // Searching backwards from position 0 tests for a prefix: the detail must begin with the
        // path and the reason, and may go on after them.
        for (const auto &error : errors)
            EXPECT_EQ(error.second.rfind(path(c.picked) + ": " + c.reason, 0), 0u) << error.second;
        EXPECT_FALSE(fs::exists(report)) << c.picked;
    }

    // Once a frame of it is there, the same pick calculates and reports.
    writeFrame(folder / "absent0001.bin", {particle(3, 4, 0, 2)});
    host.messages().clear();
    ASSERT_EQ(panel->set("File Path", path("absent0001.bin")), PanelAction::Applied);
    ASSERT_EQ(panel->press("Calculate Min / Max"), PanelAction::Applied);
    // The report path set in the loop is still in the panel, so the export is enabled without
    // setting it again.
    ASSERT_EQ(panel->press("Export to TXT"), PanelAction::Applied);
    EXPECT_TRUE(host.messages().entries().empty());
    EXPECT_NE(readText(report).find("pressure max: 2.000000"), std::string::npos);
}

TEST_F(AttributeInfo, AReportThatCannotBeOpenedIsAnError) {
    // Ends in .txt already, so the path is kept as given and can be compared whole with the
    // error's detail. No sequence is picked, which shows that the export button depends on the
    // report path.
    const std::string missing = path("no-such-folder/report.txt");
    ASSERT_EQ(panel->set("TXT File Path", missing), PanelAction::Applied);
    ASSERT_EQ(panel->press("Export to TXT"), PanelAction::Applied);
    const auto errors = host.messages().ofKind(MessageKind::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].first, "Could not open txt file: ");
    EXPECT_EQ(errors[0].second, missing);
}

TEST_F(AttributeInfo, PathsTooLongForASettingAreRefused) {
    // The file name alone has 608 characters. No such file is written, as the refusal is about
    // length.
    const std::string longPath = (folder / (std::string(600, 'a') + "0001.bin")).string();
    ASSERT_EQ(panel->set("File Path", longPath), PanelAction::Applied);
    EXPECT_EQ(host.messages().ofKind(MessageKind::Error).size(), 1u);
    // The panel stays as it was before the pick: empty path, sequence controls disabled.
    EXPECT_FALSE(panel->enabled("Name"));
    EXPECT_EQ(panel->stringValue("File Path"), "");
}

TEST_F(AttributeInfo, EachRunHasItsOwnPanelAndClosingOneLeavesTheOther) {
    // A second activation beside the fixture's own; both panels carry the same title, so the
    // pointers are compared to tell them apart.
    ASSERT_EQ(host.activate("LayoutGeneric", "VX_ParticleAttr", 5), KH_ACTIVATE_OK);
    FormPanelModel *second = host.openPanel(kTitle);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(second, panel);
    second->close();
    // Setting and reading back after the other panel has closed shows that the first still has its
    // own working state.
    ASSERT_EQ(panel->set("Start Frame", 9), PanelAction::Applied);
    EXPECT_EQ(panel->intValue("Start Frame"), 9);
}

}  // namespace
}  // namespace kestrano::headless
