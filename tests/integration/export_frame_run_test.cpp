// The frame run the three exports share, through the headless host and the
// built module: the same range, step, cancel and name cases for the Particle
// Export, Mesh Export and SD Export tabs, each seen in the frames the scene
// was sent to, the files written and the closing count message.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "headless/host.h"
#include "headless/item_numbers.h"
#include "headless/states.h"
#include "sd_format/sd_file.h"
#include "tests/support/temp_folder.h"

namespace kestrano::headless {
namespace {

namespace fs = std::filesystem;

std::string hex(KhItemId id) {
    char text[16];
    std::snprintf(text, sizeof text, "%x", static_cast<unsigned>(itemNumber(id)));
    return text;
}

std::vector<std::string> filesIn(const fs::path &folder) {
    std::vector<std::string> names;
    for (const auto &entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

/// One export as the artist reaches it: its tab, what it writes from, and
/// the lines of its saved block that point it at `out`.
struct ExportKind {
    const char *tab;
    const char *formLabel;  ///< a control of the tab's form; null: "Export" is on the panel
    const char *blockTag;
    const char *runName;  ///< opens the closing count message
    bool frameFiles;      ///< a file per frame; else one SD file
    /// Adds what the export writes from; returns the block lines that aim it.
    std::vector<std::string> (*scene)(Host &host, const fs::path &out);
};

std::vector<std::string> particleScene(Host &host, const fs::path &out) {
    const KhItemId item = host.scene().addObject("Rain");
    KhParticleService *ps = host.particles().service();
    KhParticleSystem *system = ps->create(KH_PARTICLE_POSITION, KH_PARTICLE_TYPE_POINT);
    ps->attach(system, item);
    for (int i = 0; i < 2; ++i)
        ps->addParticle(system);
    return {"Dir " + out.generic_string(), "Name n"};
}

std::vector<std::string> meshScene(Host &host, const fs::path &out) {
    const KhItemId item = host.scene().addObject("Tri");
    ObjectGeometry g;
    g.points = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    PolygonModel p;
    p.points = {0, 1, 2};
    g.polygons.push_back(p);
    host.objects().setGeometry(item, g);
    return {"Item " + hex(item), "Dir " + out.generic_string(), "Name n"};
}

std::vector<std::string> sdScene(Host &host, const fs::path &out) {
    const KhItemId camera = host.scene().addCamera("Camera");
    return {"File " + (out / "n.sd").generic_string(), "AddCam 1", "Camera " + hex(camera)};
}

const ExportKind kKinds[] = {
    {"Particle Export", "Export vertices of ", "VX_ParticleExport", "Particle export", true, particleScene},
    {"Mesh Export", "Recalculate", "VX_MeshExport", "Mesh export", true, meshScene},
    {"SD Export", nullptr, "VX_SDExport", "SD export", false, sdScene},
};

/// A run's settings and what every export does with them.
struct RunCase {
    const char *label;
    int start, end, step, padding;
    int cancelAt;  ///< the progress step that answers "cancel"; 0: none
    int frames;    ///< the frames the run was asked for
    std::vector<int> written;
    bool cancelled;
};

const RunCase kCases[] = {
    {"every second frame", 1, 6, 2, 5, 0, 3, {1, 3, 5}, false},
    {"a step of 0 from a saved block goes on by one frame", 1, 3, 0, 5, 0, 3, {1, 2, 3}, false},
    {"a backward step goes on by one frame", 2, 3, -4, 5, 0, 2, {2, 3}, false},
    {"a step past the end writes the first frame only", 4, 6, 10, 5, 0, 1, {4}, false},
    {"a start after the end writes nothing", 5, 4, 1, 5, 0, 0, {}, false},
    {"a cancel at the first step comes before any frame", 1, 3, 1, 5, 1, 3, {}, true},
    {"a cancel keeps the whole frames before its step", 1, 5, 1, 5, 3, 5, {1, 2}, true},
    {"a padding below the digits never cuts the number", 1234, 1234, 1, 3, 0, 1, {1234}, false},
    {"a padding below 1 pads nothing", 8, 12, 4, 0, 0, 2, {8, 12}, false},
};

std::string frameName(int frame, int padding) {
    std::string digits = std::to_string(frame);
    if (padding > static_cast<int>(digits.size()))
        digits.insert(0, static_cast<std::size_t>(padding) - digits.size(), '0');
    return "n" + digits + ".bin";
}

class ExportFrameRun : public ::testing::Test {
public:
    /// The export's tab set up for `c` through its saved block, then "Export".
    void run(const ExportKind &kind, const RunCase &c) {
        host.reset();
        folder = std::make_unique<testing::TempFolder>();
        out = fs::path(folder->dir()) / "out";
        fs::create_directories(out);
        host = std::make_unique<Host>();
        host->loadModule(KESTRANO_MODULE_PATH);
        std::vector<std::string> keys = kind.scene(*host, out);
        host->scene().goToFrame(40);
        ASSERT_EQ(host->runCommand("ApplyServer MasterHandler RERevezuv"), KH_COMMAND_OK);
        ASSERT_EQ(host->runCommand("EditServer MasterHandler 1"), KH_COMMAND_OK);
        ClassicPanelModel *panel = host->classicPanels().openPanel();
        ASSERT_NE(panel, nullptr);
        ASSERT_EQ(panel->chooseTab(kind.tab), ClickResult::Applied);

        // A saved block, not the panel: the panel never gives a step below 1.
        // The manager's wrapper around the tab's own block, as a scene holds it.
        std::vector<std::string> lines = {"RERevezuv", kind.blockTag, kind.blockTag};
        lines.insert(lines.end(), keys.begin(), keys.end());
        for (const std::string &key :
             {std::string("StartFrame ") + std::to_string(c.start), std::string("EndFrame ") + std::to_string(c.end),
              std::string("IncFrame ") + std::to_string(c.step), std::string("Padding ") + std::to_string(c.padding)})
            lines.push_back(key);
        lines.insert(lines.end(), {"End", "End", "End"});
        LineLoadState state(lines);
        const MasterServer &manager = host->masters().masters().front();
        manager.funcs.inst->load(manager.instance, state.state());
        ASSERT_EQ(panel->chooseTab(kind.tab), ClickResult::Applied);

        host->messages().clear();
        host->commands().clearLog();
        host->progress().cancelAt(c.cancelAt);
        if (kind.formLabel) {
            FormPanelModel *form = panel->formWith(kind.formLabel);
            ASSERT_NE(form, nullptr);
            ASSERT_EQ(form->press("Export"), PanelAction::Applied);
        } else {
            ASSERT_EQ(panel->press("Export"), ClickResult::Applied);
        }
    }

    std::vector<std::string> goToFrames() const {
        std::vector<std::string> sent;
        for (const std::string &text : host->commands().texts())
            if (text.rfind("GoToFrame", 0) == 0)
                sent.push_back(text);
        return sent;
    }

    std::unique_ptr<testing::TempFolder> folder;
    fs::path out;
    std::unique_ptr<Host> host;
};

TEST_F(ExportFrameRun, EveryExportStepsCancelsAndNamesItsFramesAlike) {
    for (const ExportKind &kind : kKinds) {
        for (const RunCase &c : kCases) {
            SCOPED_TRACE(std::string(kind.tab) + ": " + c.label);
            run(kind, c);
            if (HasFatalFailure())
                return;

            std::vector<std::string> sent;
            for (int frame : c.written)
                sent.push_back("GoToFrame " + std::to_string(frame));
            sent.push_back("GoToFrame 40");
            EXPECT_EQ(goToFrames(), sent);
            EXPECT_EQ(host->scene().frame(), 40);
            for (const Message &m : host->messages().ofKind(MessageKind::Error))
                ADD_FAILURE() << m.first << " | " << m.second;
            EXPECT_TRUE(host->messages().ofKind(MessageKind::Warning).empty());
            EXPECT_EQ(host->progress().openCount(), 0u);

            const auto written = static_cast<int>(c.written.size());
            const std::vector<Message> infos = host->messages().ofKind(MessageKind::Info);
            ASSERT_EQ(infos.size(), 1u);
            if (!kind.frameFiles && c.cancelled && written == 0)
                EXPECT_EQ(infos[0].first, "SD export cancelled before its first frame: no file was written.");
            else
                EXPECT_EQ(infos[0].first, std::string(kind.runName) + (c.cancelled ? " cancelled: " : ": ") +
                                              std::to_string(written) + " of " + std::to_string(c.frames) +
                                              " frames were written.");

            if (kind.frameFiles) {
                std::vector<std::string> names;
                for (int frame : c.written)
                    names.push_back(frameName(frame, c.padding));
                std::sort(names.begin(), names.end());
                EXPECT_EQ(filesIn(out), names);
            } else if (written == 0) {
                EXPECT_EQ(filesIn(out).size(), c.cancelled ? 0u : 1u);
            } else {
                EXPECT_EQ(filesIn(out), std::vector<std::string>{"n.sd"});
                // The file's frames are numbered one by one from the first.
                auto file = sd::SdFile::open((out / "n.sd").generic_string(), false);
                ASSERT_NE(file, nullptr);
                ASSERT_TRUE(file->readHeader().ok());
                EXPECT_EQ(file->header.hasCamera, 1);
                EXPECT_EQ(file->header.firstFrame, c.start);
                EXPECT_EQ(file->header.lastFrame, c.start + written - 1);
            }
        }
    }
}

}  // namespace
}  // namespace kestrano::headless
