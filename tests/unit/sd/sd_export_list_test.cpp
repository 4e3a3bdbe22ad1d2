// The SD Export tab's object list in an in-memory host: adding one, all or
// the selected objects with their remarks, rows, deleting, the checks before
// a run and the saved objects taken over once a scene has loaded.

#include "sd/sd_export_list.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "host/item_ids.h"
#include "tests/support/sd_export_host.h"

namespace kestrano::sd {
namespace {

KhItemId item(std::uintptr_t number) { return host::itemFromNumber(number); }

using headless::Answer;
using headless::MessageKind;
using testing::Polygons;

class SdExportList : public testing::SdExportHostTest {
public:
    // Gives each row as its display name and a letter, such as "Quad1 (!) V", so that one
    // comparison covers order, name and mode. A mode other than Vertex shows as M.
    static std::vector<std::string> listed(const SdExportSettings &settings) {
        std::vector<std::string> names;
        for (const auto &r : settings.objects)
            names.push_back(std::string(r->displayName.view()) + (r->mode == kSdExportVertex ? " V" : " M"));
        return names;
    }
    const Polygons triangle{{"FACE", {0, 1, 2}}};
};

TEST_F(SdExportList, AddListsTheChosenObjectOnceWithItsRemarks) {
    struct Case {
        const char *label;
        int points;
        Polygons polygons;
        std::vector<std::string> warnings, errors;
    };
    // A face with more than three corners brings the warning and polygons of other types bring the
    // error, so "Mixed" gets both. Its error names the three other types it holds. In each case
    // the object is still listed, in Matrix mode.
    const Case cases[] = {
        {"Plain", 3, {{"FACE", {0, 1, 2}}}, {}, {}},
        {"Quads",
         4,
         {{"FACE", {0, 1, 2, 3}}},
         {"Non-triangulated polygons will be triangulated for export to Voluxa."},
         {}},
        {"Mixed",
         6,
         {{"FACE", {0, 1, 2, 3}}, {"CURV", {0, 1}}, {"PTCH", {2, 3, 4, 5}}, {"MBAL", {1}}},
         {"Non-triangulated polygons will be triangulated for export to Voluxa."},
         {"The object Mixed contains curve, subdivision control cage, metaball polygons. | These polygons will not "
          "be exported to Voluxa."}},
        {"Rigged",
         4,
         {{"FACE", {0, 1, 2}}, {"BONE", {0, 3}}},
         {},
         {"The object Rigged contains bone polygons. | These polygons will not be exported to Voluxa."}},
    };
    for (const Case &c : cases) {
        clearScene();
        SdExportSettings settings;
        settings.chosenObject = object(c.label, c.points, c.polygons);
        addChosenObject(settings);
        ASSERT_EQ(settings.objects.size(), 1u) << c.label;
        EXPECT_EQ(settings.objects[0]->mode, kSdExportMatrix) << c.label;
        EXPECT_EQ(boxes(MessageKind::Warning), c.warnings) << c.label;
        EXPECT_EQ(boxes(MessageKind::Error), c.errors) << c.label;

        // Emptied so that the check after the second add sees only messages from that add. As none
        // may appear, the next case starts with an empty log too.
        host->messages().clear();
        addChosenObject(settings);  // a second time: marked, nothing shown
        EXPECT_EQ(settings.objects.size(), 1u) << c.label;
        EXPECT_TRUE(settings.objects[0]->alreadyListed) << c.label;
        EXPECT_TRUE(host->messages().entries().empty()) << c.label;
    }
}

TEST_F(SdExportList, AddWithoutAChosenObjectWarnsAndListsNothing) {
    SdExportSettings settings;
    addChosenObject(settings);
    EXPECT_TRUE(settings.objects.empty());
    EXPECT_EQ(boxes(MessageKind::Warning), std::vector<std::string>{"Could not add object to SD export:"});
}

// "Null" has neither points nor polygons and "PointsOnly" has points alone; both are left out. Two
// objects hold quads, yet the remark about triangulating appears once for the whole call.
TEST_F(SdExportList, AddAllAndAddSelectedLeaveOutEmptyObjectsAndRemarkOnceEach) {
    const KhItemId tri = object("Tri", 3, triangle);
    const KhItemId quad1 = object("Quad1", 4, {{"FACE", {0, 1, 2, 3}}});
    const KhItemId quad2 = object("Quad2", 4, {{"FACE", {0, 1, 2, 3}}, {"CURV", {0, 1}}});
    const KhItemId null = host->scene().addObject("Null");
    const KhItemId pointsOnly = object("PointsOnly", 3, {});
    const std::vector<KhItemId> table{tri, quad1, quad2, null, pointsOnly};
    struct Case {
        const char *label;
        bool selectedOnly;
        std::vector<KhItemId> selected;
        std::vector<std::string> listed, warnings, errors;
    };
    const std::string emptyLeftOut = "Objects which not contain points or polygons will not be added to export.";
    const std::string triangulated = "Non-triangulated polygons will be triangulated for export to Voluxa.";
    const std::string nonFace = "Some objects contain non-face polygons. | These polygons will not be exported to "
                                "Voluxa.";
    // The "(!)" goes to the objects with a quad. Only objects that are considered bring remarks,
    // so with nothing selected the empty ones in the table are passed over in silence. In the
    // "selected" case the empty object is picked before "Tri" and does not keep it from being
    // added.
    const Case cases[] = {
        {"all", false, {}, {"Tri M", "Quad1 (!) M", "Quad2 (!) M"}, {emptyLeftOut, triangulated}, {nonFace}},
        {"selected", true, {null, tri}, {"Tri M"}, {emptyLeftOut}, {}},
        {"nothing selected", true, {}, {}, {}, {}},
        {"selected quad", true, {quad1}, {"Quad1 (!) M"}, {triangulated}, {}},
    };
    for (const Case &c : cases) {
        host->messages().clear();
        host->scene().clearSelection();
        for (KhItemId item : c.selected)
            host->scene().addToSelection(item);
        SdExportSettings settings;
        addObjects(settings, table, c.selectedOnly);
        EXPECT_EQ(listed(settings), c.listed) << c.label;
        EXPECT_EQ(boxes(MessageKind::Warning), c.warnings) << c.label;
        EXPECT_EQ(boxes(MessageKind::Error), c.errors) << c.label;
    }
}

TEST_F(SdExportList, AddAllKeepsTheEntriesListedAlready) {
    const KhItemId a = object("A", 3, triangle);
    const KhItemId b = object("B", 3, triangle);
    SdExportSettings settings;
    settings.chosenObject = b;
    addChosenObject(settings);
    // A click in column 0 changes the mode. This makes the entry for B differ from a newly made
    // one, so the check below would notice if addObjects had replaced it. B also keeps its first
    // place, and A goes behind it.
    clickObjectRow(settings, 0, 0);  // B becomes Vertex
    addObjects(settings, {a, b}, false);
    EXPECT_EQ(listed(settings), (std::vector<std::string>{"B V", "A M"}));
}

TEST_F(SdExportList, RowClicksSelectFlipTheModeAndDeleteRemovesTheSelectedRow) {
    SdExportSettings settings;
    for (const char *name : {"A", "B", "C"}) {
        settings.chosenObject = object(name, 3, triangle);
        addChosenObject(settings);
    }
    struct Step {
        int row, column;
        std::vector<std::string> listed;
        const char *selected;  // nullptr: none
    };
    // The steps build on each other, as the settings are not reset between them. Column 0 selects
    // the row and flips its mode, so the second click there turns B back to Matrix; columns 1 and
    // 2 only select. Rows outside the list, 7 and -1, clear the selection and leave the modes
    // alone.
    const Step steps[] = {
        {1, 0, {"A M", "B V", "C M"}, "B"},     {1, 2, {"A M", "B V", "C M"}, "B"},
        {1, 0, {"A M", "B M", "C M"}, "B"},     {2, 1, {"A M", "B M", "C M"}, "C"},
        {7, 0, {"A M", "B M", "C M"}, nullptr}, {-1, 0, {"A M", "B M", "C M"}, nullptr},
    };
    for (const Step &s : steps) {
        clickObjectRow(settings, s.row, s.column);
        EXPECT_EQ(listed(settings), s.listed) << s.row << "," << s.column;
        if (s.selected == nullptr) {
            EXPECT_EQ(settings.selectedObject, nullptr) << s.row;
        } else {
            ASSERT_NE(settings.selectedObject, nullptr) << s.row;
            EXPECT_EQ(std::string(settings.selectedObject->displayName.view()), s.selected);
        }
    }
    // The last step clicked row -1, so there is no selection at this point.
    deleteSelectedObject(settings);  // nothing selected: nothing goes
    EXPECT_EQ(settings.objects.size(), 3u);
    clickObjectRow(settings, 1, 1);
    deleteSelectedObject(settings);
    EXPECT_EQ(listed(settings), (std::vector<std::string>{"A M", "C M"}));
    // The selection is a pointer to a record that the list owns. It has to be cleared together
    // with the record, or it would point to freed memory.
    EXPECT_EQ(settings.selectedObject, nullptr);
    clickObjectRow(settings, 0, 1);
    deleteAllObjects(settings);
    EXPECT_TRUE(settings.objects.empty());
    EXPECT_EQ(settings.selectedObject, nullptr);
}

// A frame step of 0 or -3 neither shows an error nor ends the check; the answers to the bone
// questions alone decide the result. One question is asked for each listed object that has a bone
// and is in Matrix mode, in list order.
TEST_F(SdExportList, ChecksStopOnAFrameStepBelowOneAndAskAboutBones) {
    SdExportSettings settings;
    for (const char *name : {"Rig1", "Plain", "Rig2", "Rig3"}) {
        const KhItemId id = object(name, 3, triangle);
        // "Plain" gets no bone, so its name must not turn up among the questions.
        if (std::string(name) != "Plain")
            host->scene().addBone("Bone", id);
        settings.chosenObject = id;
        addChosenObject(settings);
    }
    struct Case {
        const char *label;
        int incFrame;
        int vertexRow;  // -1: every rig in Matrix mode
        std::vector<Answer> answers;
        bool runs;
        std::vector<std::string> asked;  // the objects asked about
        std::vector<std::string> errors;
    };
    // Yes moves on to the next rig, and All accepts the remaining ones without asking. No and
    // Cancel end the check with false, so later rigs are not asked about: after No on Rig2 there
    // is no question for Rig3.
    const Case cases[] = {
        // The run goes on by one frame, as the other exports do.
        {"step 0", 0, -1, {Answer::All}, true, {"Rig1"}, {}},
        {"step -3", -3, -1, {Answer::All}, true, {"Rig1"}, {}},
        {"all on the first", 1, -1, {Answer::All}, true, {"Rig1"}, {}},
        {"yes to each", 1, -1, {Answer::Yes, Answer::Yes, Answer::Yes}, true, {"Rig1", "Rig2", "Rig3"}, {}},
        {"no on the second", 1, -1, {Answer::Yes, Answer::No}, false, {"Rig1", "Rig2"}, {}},
        {"cancel", 1, -1, {Answer::Cancel}, false, {"Rig1"}, {}},
        {"a Vertex rig is not asked about", 1, 0, {Answer::Yes, Answer::Yes}, true, {"Rig2", "Rig3"}, {}},
    };
    for (const Case &c : cases) {
        host->messages().clear();
        host->answers().assign(c.answers.begin(), c.answers.end());
        settings.IncFrame = c.incFrame;
        // The cases share one settings object, so the Vertex mode set for one of them has to be
        // undone before the next.
        for (const auto &r : settings.objects)
            r->mode = kSdExportMatrix;
        if (c.vertexRow >= 0)
            settings.objects[static_cast<std::size_t>(c.vertexRow)]->mode = kSdExportVertex;
        EXPECT_EQ(checkBeforeExport(settings), c.runs) << c.label;
        std::vector<std::string> asked;
        for (const headless::Message &m : host->messages().ofKind(MessageKind::Question)) {
            EXPECT_EQ(m.title, "SD Export") << c.label;
            EXPECT_EQ(m.second, "Would you like to continue with sd file export?") << c.label;
            const std::string start = "Bones detected in ";
            const std::size_t end = m.first.find(" but Vertex mode is not selected.\nDeformation will not be "
                                                 "exported to Voluxa in Matrix mode.");
            ASSERT_NE(end, std::string::npos) << m.first;
            // Cuts out the object name between the two fixed texts. In "Bones detected in Rig1 but
            // ..." the name starts at 18 and the second text at 22, which leaves the four
            // characters of "Rig1".
            asked.push_back(m.first.substr(start.size(), end - start.size()));
        }
        EXPECT_EQ(asked, c.asked) << c.label;
        EXPECT_EQ(boxes(MessageKind::Error), c.errors) << c.label;
    }
}

TEST_F(SdExportList, SavedObjectsAreTakenOverOnceTheSceneHasLoaded) {
    const KhItemId a = object("A", 3, triangle);
    const KhItemId b = object("B", 4, {{"FACE", {0, 1, 2, 3}}});
    host->scene().addCamera("Main");
    const KhItemId side = host->scene().addCamera("Side");
    SdExportSettings settings;
    // Queues a record as it would stand after loading: with an item, or with only a name to search
    // for. The settings own the record from then on.
    const auto pending = [&](KhItemId item, const char *name, int mode) {
        auto r = std::make_unique<SdExportObject>();
        r->item = item;
        r->displayName.assign(name);
        r->mode = mode;
        settings.pendingObjects.push_back(std::move(r));
    };
    pending(b, "", kSdExportVertex);
    // There is no item here, so the object is found by its name.
    pending(KH_NO_ITEM, "A", 7);  // an unknown mode is Matrix
    pending(KH_NO_ITEM, "Gone", kSdExportVertex);
    pending(item(0x1FFFFFFu), "", kSdExportVertex);  // names no object of the scene
    pending(side, "", kSdExportVertex);              // a camera is no object
    // A was already taken over by name in Matrix mode, so this later record does not turn it to
    // Vertex.
    pending(a, "", kSdExportVertex);                 // listed already: kept as it is
    settings.legacyCameraName.assign("Side");
    takeOverSavedObjects(settings);
    EXPECT_EQ(listed(settings), (std::vector<std::string>{"B (!) V", "A M"}));
    // The quad counts as the two triangles it is exported as, so one polygon gives two faces.
    EXPECT_EQ(std::string(settings.objects[0]->description.view()), "Vertices: 4, Faces: 2");
    EXPECT_TRUE(settings.pendingObjects.empty());
    EXPECT_EQ(settings.Camera, side);
    // B has a quad, which brings a warning when it is added by hand, but taking over saved objects
    // shows no message.
    EXPECT_TRUE(host->messages().entries().empty());  // no remarks

    // A name that matches no camera clears the choice made before and does not keep "Side".
    settings.legacyCameraName.assign("Nowhere");
    takeOverSavedObjects(settings);
    EXPECT_EQ(settings.Camera, KH_NO_ITEM);
}

TEST_F(SdExportList, ARefreshRebuildsTheListedRecordWithItsMode) {
    const KhItemId a = object("A", 3, triangle);
    SdExportSettings settings;
    settings.chosenObject = a;
    addChosenObject(settings);
    // Puts the record in Vertex mode and selects it, so the refresh has two things to carry over
    // to the rebuilt record.
    clickObjectRow(settings, 0, 0);
    headless::ObjectGeometry g = *host->objects().geometry(a);
    g.points.push_back({9, 9, 9});
    // The polygon uses index 3, the point added just above. The object now has 3 + 1 points and 1
    // + 1 triangles, as the new description must say.
    g.polygons.push_back({"FACE", {1, 2, 3}, ""});
    host->objects().setGeometry(a, g);
    EXPECT_TRUE(refreshObject(settings, a));
    EXPECT_EQ(listed(settings), std::vector<std::string>{"A V"});
    EXPECT_EQ(std::string(settings.objects[0]->description.view()), "Vertices: 4, Faces: 2");
    // The selection must follow to the record now in the list, as a pointer to a replaced one
    // would no longer be valid.
    EXPECT_EQ(settings.selectedObject, settings.objects[0].get());
    // An item that is not in the list is reported with false.
    EXPECT_FALSE(refreshObject(settings, item(0x1234u)));
}

}  // namespace
}  // namespace kestrano::sd
