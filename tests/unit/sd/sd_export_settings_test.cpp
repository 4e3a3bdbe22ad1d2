// The SD Export tab's settings: defaults from the host, the saved block
// written and read back, and the older positional layout, with damaged
// counts that must not take more than the block holds.

#include "sd/sd_export_settings.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "host/item_ids.h"
#include "tests/support/line_states.h"
#include "tests/support/sd_export_host.h"
#include "tests/support/typed_line_states.h"

namespace kestrano::sd {
namespace {

// Ids are given as plain numbers so they can be matched with the hex digits in the saved lines.
KhItemId item(std::uintptr_t number) { return host::itemFromNumber(number); }

using testing::LineLoadState;
using testing::LineSaveState;
using testing::TypedLineLoadState;

// Turns settings into plain lists that EXPECT_EQ can compare. The tests reach the scene through
// host, which is not declared here and so comes from the base fixture.
class SdExportSettingsBlock : public testing::SdExportHostTest {
public:
    static std::vector<std::string> save(const SdExportSettings &settings) {
        LineSaveState out;
        host::BlockWriter writer(out.state);
        settings.save(writer);
        return out.lines;
    }
    // Copies item and mode out of the objects behind the pointers, in list order, so a comparison
    // checks values and order and not addresses.
    static std::vector<std::pair<KhItemId, int>> pending(const SdExportSettings &settings) {
        std::vector<std::pair<KhItemId, int>> out;
        for (const auto &r : settings.pendingObjects)
            out.emplace_back(r->item, r->mode);
        return out;
    }
    static std::vector<std::pair<std::string, int>> pendingNames(const SdExportSettings &settings) {
        std::vector<std::pair<std::string, int>> out;
        for (const auto &r : settings.pendingObjects)
            out.emplace_back(std::string(r->displayName.view()), r->mode);
        return out;
    }
};

TEST_F(SdExportSettingsBlock, DefaultsComeFromThePreviewRangeAndTheFirstCamera) {
    // The range and both cameras have to be in place before the settings are constructed, since
    // the default values are taken then.
    host->scene().setPreviewRange(12, 48);
    const KhItemId first = host->scene().addCamera("First");
    host->scene().addCamera("Second");
    const SdExportSettings settings;
    EXPECT_EQ(settings.StartFrame, 12);
    EXPECT_EQ(settings.EndFrame, 48);
    EXPECT_EQ(settings.IncFrame, 1);
    EXPECT_EQ(settings.Scale, 1.0f);
    EXPECT_EQ(settings.AddCam, 1);
    EXPECT_EQ(settings.Camera, first);
    EXPECT_TRUE(settings.objects.empty());
    host->scene().setPreviewRange(0, 60);
}

TEST_F(SdExportSettingsBlock, TheBlockHoldsEveryKeyAndEachObjectAndReadsBack) {
    SdExportSettings settings;
    settings.File.assign("out/sim anim.sd");
    settings.StartFrame = -4;
    settings.EndFrame = 96;
    settings.IncFrame = 2;
    settings.Scale = 0.25f;
    settings.Camera = item(0x30000002u);
    // The higher id comes first, so a save that sorted by id would fail the comparison below.
    for (auto [item, mode] :
         {std::pair{item(0x1000000Au), kSdExportVertex}, std::pair{item(0x10000003u), kSdExportMatrix}}) {
        auto r = std::make_unique<SdExportObject>();
        r->item = item;
        r->mode = mode;
        settings.objects.push_back(std::move(r));
    }
    const std::vector<std::string> lines = save(settings);
    // Ids are written as lower-case hex without a prefix, the scale with six decimals, and the
    // modes as 1 for vertex and 0 for matrix. Each object group has its own End; the sixteenth
    // line closes the block itself.
    const std::vector<std::string> expected = {"VX_SDExport",
                                               "File out/sim anim.sd",
                                               "StartFrame -4",
                                               "EndFrame 96",
                                               "IncFrame 2",
                                               "Scale 0.250000",
                                               "AddCam 1",
                                               "Camera 30000002",
                                               "ObjNum 2",
                                               "ObjId 1000000a",
                                               "ObjMode 1",
                                               "End",
                                               "ObjId 10000003",
                                               "ObjMode 0",
                                               "End",
                                               "End"};
    EXPECT_EQ(lines, expected);

    LineLoadState in(lines);
    host::BlockReader reader(in.state);
    SdExportSettings back;
    back.load(reader);
    EXPECT_EQ(back.File.view(), "out/sim anim.sd");
    EXPECT_EQ(back.StartFrame, -4);
    EXPECT_EQ(back.EndFrame, 96);
    EXPECT_EQ(back.IncFrame, 2);
    EXPECT_EQ(back.Scale, 0.25f);
    EXPECT_EQ(back.AddCam, 1);
    EXPECT_EQ(back.Camera, item(0x30000002u));
    EXPECT_TRUE(back.objects.empty());  // they wait for the scene
    EXPECT_EQ(pending(back), (std::vector<std::pair<KhItemId, int>>{{item(0x1000000Au), 1}, {item(0x10000003u), 0}}));
    // Reading has to stop just past the block's own End, here after 16 lines; a group's End must
    // not be taken for it.
    EXPECT_EQ(in.next, lines.size());

    settings.AddCam = 0;  // no camera exported: none saved
    // Index 7 is the Camera line. settings.Camera still holds 0x30000002, so the 0 comes from
    // AddCam and not from a cleared camera.
    EXPECT_EQ(save(settings)[7], "Camera 0");
}

TEST_F(SdExportSettingsBlock, DamagedObjectCountsTakeNoMoreThanTheBlockHolds) {
    struct Case {
        const char *label;
        std::vector<std::string> lines;
        std::vector<std::pair<KhItemId, int>> pending;
        // Lines taken by load, counting the tag and the closing End. Whatever follows, such as
        // Outer, must be left for the next reader.
        std::size_t linesRead;
        int incFrame = 1;
    };
    // A count is an upper limit on groups, not a promise. With 2000000000 counted and one group
    // present, the sixth line is an End where another group could start, so it closes the block
    // and one object is pending. A count of -5 or one with no number gives no objects, and reading
    // goes on to the closing End. A group without ObjMode gets mode 0, and an ObjId of zz gives
    // KH_NO_ITEM while the group's mode 1 is kept.
    const Case cases[] = {
        {"more counted than there are",
         {"VX_SDExport", "ObjNum 2000000000", "ObjId 10000001", "ObjMode 1", "End", "End", "Outer", "End"},
         {{item(0x10000001u), 1}},
         6},
        {"keys after the groups still count",
         {"VX_SDExport", "ObjNum 1", "ObjId 10000002", "End", "IncFrame 3", "End", "Outer"},
         {{item(0x10000002u), 0}},
         6,
         3},
        {"negative count", {"VX_SDExport", "ObjNum -5", "File a.sd", "End"}, {}, 4},
        {"no number", {"VX_SDExport", "ObjNum", "End"}, {}, 3},
        {"unknown lines in a group are passed over",
         {"VX_SDExport", "ObjNum 1", "Color 1 2 3", "ObjMode 1", "ObjId zz", "End", "End"},
         {{KH_NO_ITEM, 1}},
         7},
    };
    for (const Case &c : cases) {
        LineLoadState in(c.lines);
        host::BlockReader reader(in.state);
        SdExportSettings settings;
        settings.load(reader);
        EXPECT_EQ(pending(settings), c.pending) << c.label;
        EXPECT_EQ(in.next, c.linesRead) << c.label;
        EXPECT_EQ(settings.IncFrame, c.incFrame) << c.label;
    }
}

TEST_F(SdExportSettingsBlock, TheOlderLayoutNamesItsObjectsAndCamera) {
    struct Case {
        const char *label;
        std::vector<std::string> lines;
        std::vector<std::pair<std::string, int>> pending;
        const char *camera;
        std::size_t linesRead;
    };
    // Six lines give file, start, end, step, camera switch and camera name; the seventh is the
    // count, followed by a name and a mode for each object. Two objects take 7 + 2 * 2 = 11 lines,
    // so "next tab" stays unread. A count of 4096 ends when the lines do, -1 stops after the
    // seventh line, and a count of 3 with one pair present reads 7 + 2 = 9.
    const Case cases[] = {
        {"two objects",
         {"/out/anim.sd", "1", "100", "2", "0", "Shot Cam", "2", "Cube", "1", "Ball Big", "0", "next tab"},
         {{"Cube", 1}, {"Ball Big", 0}},
         "Shot Cam",
         11},
        {"a count larger than the objects that follow",
         {"/out/anim.sd", "1", "100", "2", "0", "Cam", "4096", "Cube", "1", "Ball", "0"},
         {{"Cube", 1}, {"Ball", 0}},
         "Cam",
         11},
        {"a negative count", {"/out/anim.sd", "1", "100", "2", "0", "Cam", "-1", "next"}, {}, "Cam", 7},
        {"cut short", {"/out/anim.sd", "1", "100", "2", "0", "Cam", "3", "Cube", "1"}, {{"Cube", 1}}, "Cam", 9},
    };
    for (const Case &c : cases) {
        TypedLineLoadState in(c.lines);
        host::BlockReader reader(in.state);
        SdExportSettings settings;
        settings.load(reader);  // the first line is not the tag
        EXPECT_EQ(settings.File.view(), "/out/anim.sd") << c.label;
        EXPECT_EQ(settings.StartFrame, 1) << c.label;
        EXPECT_EQ(settings.EndFrame, 100) << c.label;
        EXPECT_EQ(settings.IncFrame, 2) << c.label;
        EXPECT_EQ(settings.AddCam, 0) << c.label;
        // This layout has no line for the scale, so the default stays.
        EXPECT_EQ(settings.Scale, 1.0f) << c.label;
        EXPECT_EQ(settings.legacyCameraName.view(), c.camera) << c.label;
        EXPECT_EQ(pendingNames(settings), c.pending) << c.label;
        EXPECT_EQ(in.next, c.linesRead) << c.label;

        // Calls the positional reader directly, with a state of its own because the first one has
        // already been read. It must agree with load, which shows that looking for the tag loses
        // no line.
        TypedLineLoadState again(c.lines);
        host::BlockReader positional(again.state);
        SdExportSettings other;
        other.loadPositional(positional, again.state);
        EXPECT_EQ(pendingNames(other), c.pending) << c.label;
        EXPECT_EQ(again.next, c.linesRead) << c.label;
    }
}

}  // namespace
}  // namespace kestrano::sd
