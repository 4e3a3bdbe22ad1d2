// Render passes of mesh sequences through the headless host and the built
// module: every rendered frame holds its own file's geometry, sub-frame times
// carry the speed-map blur, in Layout and on a render node.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "headless/host.h"
#include "headless/host_error.h"
#include "headless/script.h"
#include "headless/states.h"
#include "tests/support/mesh_sequence_fixture.h"
#include "tests/support/temp_folder.h"

namespace kestrano::headless {
namespace {

using testing::meshFramePath;
using testing::TempFolder;
using testing::writeMeshSequence;

// An object "fluid" with the importer (and the replacement handler when asked)
// on a sequence of `folder`.
void setUp(Host &host, const TempFolder &folder, int start, int end, bool replacement,
           std::vector<std::string> more = {}, bool objectFolder = true) {
    // The object is selected before the first ApplyServer because that command names a class and a
    // server but no item, so it works on the selection. The importer is later fetched as this
    // object's DisplacementHandler number 1.
    host.loadModule(KESTRANO_MODULE_PATH);
    const KhItemId object = host.scene().addObject("fluid");
    host.scene().select(object);
    // A failed ASSERT here returns from this helper alone. The calling test is marked as failed
    // but still goes on to its render.
    ASSERT_EQ(host.runCommand("ApplyServer DisplacementHandler VX_MeshImport"), KH_COMMAND_OK);
    if (replacement) {
        ASSERT_EQ(host.runCommand("ApplyServer ObjReplacementHandler VX_MeshReplacement"), KH_COMMAND_OK);
    }
    // The settings reach the importer as the lines of a saved block, through its own load
    // function, so no panel has to be opened and a render node can be set up in the same way as
    // Layout.
    std::vector<std::string> lines = {"VX_MeshImport",
                                      "File " + meshFramePath(folder, "fluid", start),
                                      "Dir " + folder.dir(),
                                      "Name fluid",
                                      "Padding 4",
                                      "StartFrame " + std::to_string(start),
                                      "EndFrame " + std::to_string(end)};
    if (objectFolder)
        lines.push_back("ObjDir " + folder.dir());
    // Extra lines such as "BlurLength 0.5" go after the standard ones and before "End", which
    // closes the block.
    lines.insert(lines.end(), more.begin(), more.end());
    lines.push_back("End");
    LineLoadState state(lines);
    AppliedServer *importer = host.scene().server(object, "DisplacementHandler", 1);
    ASSERT_NE(importer, nullptr);
    importer->funcs.inst->load(importer->instance, state.state());
    // Emptying the log drops the ApplyServer commands sent above, so the tests count and check
    // what the render itself sends.
    host.commands().clearLog();
}

// Every rendered frame and time: the frame's own file, its points moved by
// (time - frame / fps) x blur x the speed (3, i, 0).
void expectFramesRendered(const Host &host, const TempFolder &folder, const std::vector<int> &frames, int subframes,
                          double blur, const std::vector<int> &missing = {}) {
    const std::vector<RenderedObject> &rendered = host.rendered();
    // A wrong count has to stop the helper, since rendered[at++] below relies on it: 4 frames at 3
    // times each must give 12 entries, ordered by frame and then by time.
    ASSERT_EQ(rendered.size(), frames.size() * static_cast<std::size_t>(subframes));
    std::size_t at = 0;
    for (int frame : frames)
        for (int k = 0; k < subframes; ++k) {
            const RenderedObject &r = rendered[at++];
            SCOPED_TRACE("frame " + std::to_string(frame) + " time " + std::to_string(k));
            EXPECT_EQ(r.frame, frame);
            // For frame 2 and k = 1 of 3 the time is (2 + 1/3) / 30, about 0.0778 seconds.
            EXPECT_NEAR(r.time, (frame + static_cast<double>(k) / subframes) / 30.0, 1e-12);
            EXPECT_EQ(r.object, "fluid");
            // A frame without a usable mesh still has one entry per time, with no file and no
            // points. `at` has already moved past that entry, so continuing keeps the later frames
            // aligned.
            if (std::find(missing.begin(), missing.end(), frame) != missing.end()) {
                EXPECT_EQ(r.file, "");
                EXPECT_TRUE(r.points.empty());
                continue;
            }
            EXPECT_EQ(r.file, meshFramePath(folder, "fluid", frame));
            ASSERT_EQ(r.points.size(), 4u);
            // For k = 2 of 3 and a blur of 0.5 the offset is 2/3 / 30 x 0.5, about 0.0111, which
            // moves x by 0.0333. At k = 0 it is zero and the file's own points are expected.
            const double offset = static_cast<double>(k) / subframes / 30.0 * blur;
            for (std::size_t i = 0; i < 4; ++i) {
                // Point i of a frame's file lies at x = frame + i, so geometry taken from a
                // neighbouring frame would be off by a whole unit, far outside the tolerance.
                EXPECT_NEAR(r.points[i][0], frame + static_cast<double>(i) + offset * 3.0, 1e-5);
                EXPECT_NEAR(r.points[i][1], static_cast<double>(i % 2) + offset * static_cast<double>(i), 1e-5);
            }
        }
}

TEST(MeshRender, LayoutRendersEveryFrameThroughTheReplacementHandler) {
    TempFolder folder;
    writeMeshSequence(folder, "fluid", {1, 2, 3, 4});
    Host host;
    setUp(host, folder, 1, 4, true, {"BlurLength 0.5"});
    // Of the three times in a frame the first has no offset to apply, so 4 frames x 2 blurred
    // times give the 8 mesh accesses counted below.
    host.render(1, 4, 3);
    expectFramesRendered(host, folder, {1, 2, 3, 4}, 3, 0.5);
    // The importer leaves the object to the replacement handler: one null at
    // render init, and never a replacement of its own.
    const std::vector<std::string> sent = host.commands().texts();
    // rfind from position 0 can match at the start of the text alone, so this counts the commands
    // beginning with that word, whatever follows it.
    EXPECT_EQ(std::count_if(sent.begin(), sent.end(),
                            [](const std::string &c) { return c.rfind("ReplaceWithNull", 0) == 0; }),
              1);
    EXPECT_EQ(std::count_if(sent.begin(), sent.end(),
                            [](const std::string &c) { return c.rfind("ReplaceWithObject", 0) == 0; }),
              0);
    // One mesh access per blurred time, each given back.
    EXPECT_EQ(host.objects().meshAccessesMade(), 8u);
    EXPECT_EQ(host.objects().openMeshAccesses(), 0u);
    EXPECT_FALSE(host.scene().rendering());
}

TEST(MeshRender, ARenderNodeRendersTheSameWithoutAnyInterface) {
    TempFolder folder;
    writeMeshSequence(folder, "fluid", {1, 2, 3});
    Host host(HostKind::ScreamerNet);
    setUp(host, folder, 1, 3, true);
    host.render(1, 3, 2);
    // No BlurLength line was given, so the expected factor of 1.0 is the importer's default.
    expectFramesRendered(host, folder, {1, 2, 3}, 2, 1.0);
    // Only the replacement handler's own steps send anything: the surface saves.
    for (const std::string &command : host.commands().texts())
        EXPECT_TRUE(command.rfind("Surf_SetSurf ", 0) == 0 || command.rfind("Surf_Save ", 0) == 0) << command;
}

TEST(MeshRender, AnUnsetObjectFolderIsNeverPrintedIntoTheSurfacePath) {
    TempFolder folder;
    writeMeshSequence(folder, "fluid", {1, 2});
    Host host(HostKind::ScreamerNet);
    // The last argument leaves the ObjDir line out of the block, while Dir is still given.
    setUp(host, folder, 1, 2, true, {}, false);
    // The bare surface file name lands in the content folder.
    host.scene().setContentDirectory(folder.path().generic_string());
    host.render(1, 2, 1);
    // With one time per frame k stays 0, so the blur factor passed here has no effect on the
    // expected points.
    expectFramesRendered(host, folder, {1, 2}, 1, 1.0);
    std::size_t saves = 0;
    for (const std::string &command : host.commands().texts())
        if (command.rfind("Surf_Save ", 0) == 0) {
            // The whole command is compared, so text printed in place of the absent folder would
            // show up as a different path.
            EXPECT_EQ(command, "Surf_Save \"" + folder.path().generic_string() + "/fluid.srf\"");
            ++saves;
        }
    // The first frame finds a null without surfaces to save; the second saves.
    EXPECT_EQ(saves, 1u);
}

TEST(MeshRender, LayoutWithoutTheReplacementHandlerRendersThroughTheImporter) {
    TempFolder folder;
    writeMeshSequence(folder, "fluid", {1, 2, 3});
    Host host;
    // The expectations are the same as with the replacement handler, so here the importer has to
    // bring in each frame's geometry by itself.
    setUp(host, folder, 1, 3, false);
    host.render(1, 3, 2);
    expectFramesRendered(host, folder, {1, 2, 3}, 2, 1.0);
}

TEST(MeshRender, MissingFramesRenderAsANullAndTheNextFrameBringsTheMeshBack) {
    TempFolder folder;
    // Files exist for frames 1 and 4 while the range runs from 1 to 4, so a single render goes
    // through mesh, null, null and mesh again.
    writeMeshSequence(folder, "fluid", {1, 4});
    Host host(HostKind::ScreamerNet);
    setUp(host, folder, 1, 4, true);
    host.render(1, 4, 1);
    expectFramesRendered(host, folder, {1, 2, 3, 4}, 1, 1.0, {2, 3});
}

TEST(MeshRender, DamagedFramesRenderNoMeshAndNoBlurAndOpenNoBox) {
    struct Case {
        const char *label;
        HostKind kind;
        bool replacement;
    } cases[] = {
        {"Layout with the replacement handler", HostKind::Layout, true},
        {"Layout, the importer alone", HostKind::Layout, false},
        {"a render node", HostKind::ScreamerNet, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        TempFolder folder;
        // The returned paths count from 0, so frames[1] and frames[2] belong to the damaged frames
        // 2 and 3. Frame 4 has to render its mesh again.
        const std::vector<std::string> frames = testing::writeDamagedMeshSequence(folder, "fluid");
        Host host(c.kind);
        setUp(host, folder, 1, 4, c.replacement, {"BlurLength 0.5"});
        host.render(1, 4, 3);
        expectFramesRendered(host, folder, {1, 2, 3, 4}, 3, 0.5, {2, 3});
        const KhItemId object = host.scene().findByName("fluid")->id;
        // Frame 4 has rendered normally by now, yet the description still names frame 3, the later
        // of the two damaged ones.
        const std::string line = std::string("DisplacementHandler 1 VX_MeshImport: VX Mesh Importer Damaged frame: "
                                             "fluid0003.bin: ") +
                                 testing::kCutAt40Reason + "\n";
        EXPECT_NE(host.instances().describe(object).find(line), std::string::npos) << host.instances().describe(object);
        // Only a render node keeps notes that need no closing: one per damaged file.
        std::vector<std::string> said;
        for (const Message &m : host.messages().entries()) {
            EXPECT_EQ(m.kind, MessageKind::Warning) << m.first;
            said.push_back(m.first);
        }
        const std::vector<std::string> notes = {"VX Mesh Importer: frame file \"" + frames[1] + "\" is damaged (" +
                                                    testing::kZeroedIdentifierReason + "); the frame shows no mesh.",
                                                "VX Mesh Importer: frame file \"" + frames[2] + "\" is damaged (" +
                                                    testing::kCutAt40Reason + "); the frame shows no mesh."};
        // Each frame was rendered at three times, so a note per attempt would give six. Two are
        // expected on the render node and none in Layout.
        EXPECT_EQ(said, c.kind == HostKind::ScreamerNet ? notes : std::vector<std::string>{});
    }
}

TEST(MeshRender, TheReplacementNamesTheMappedFileOnlyWhileRendering) {
    TempFolder folder;
    // `frames` has to outlive the table of cases, which keeps a pointer into frames[0].
    const std::vector<std::string> frames = writeMeshSequence(folder, "fluid", {10});
    Host host;
    setUp(host, folder, 10, 10, true, {"Offset 2"});
    const KhItemId object = host.scene().findByName("fluid")->id;
    struct Case {
        bool rendering;
        const char *file;
        int force;
    } cases[] = {{false, nullptr, 0}, {true, frames[0].c_str(), 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.rendering);
        host.scene().setRendering(c.rendering);
        // The record starts zeroed, so a null file name and a force of 0 afterwards mean that the
        // handler left them alone.
        KhObjectReplacementAccess access{};
        access.object = object;
        // With an Offset of 2, scene frame 12 maps to file frame 10, the one file in the sequence.
        access.newFrame = 12;
        ASSERT_TRUE(host.instances().replaceObject(object, access));
        EXPECT_EQ(access.newFileName ? std::string(access.newFileName) : "", c.file ? c.file : "");
        EXPECT_EQ(access.force, c.force);
    }
}

TEST(MeshRender, AReplacementHandlerWithoutAnImporterLeavesTheObjectAlone) {
    TempFolder folder;
    Host host;
    host.loadModule(KESTRANO_MODULE_PATH);
    const KhItemId object = host.scene().addObject("alone");
    host.scene().select(object);
    ASSERT_EQ(host.runCommand("ApplyServer ObjReplacementHandler VX_MeshReplacement"), KH_COMMAND_OK);
    host.scene().setRendering(true);
    KhObjectReplacementAccess access{};
    access.object = object;
    access.newFrame = 3;
    // The name is set beforehand so that a handler that cleared or replaced it would be noticed.
    // The call still has to succeed.
    access.newFileName = "kept";
    ASSERT_TRUE(host.instances().replaceObject(object, access));
    EXPECT_STREQ(access.newFileName, "kept");
    EXPECT_EQ(access.force, 0);
}

TEST(MeshRender, RenderVerbsPrintEachFrameAndTime) {
    TempFolder folder;
    writeMeshSequence(folder, "fluid", {1, 2});
    std::ostringstream out;
    ScriptRunner runner(HostKind::Layout, out);
    setUp(runner.host(), folder, 1, 2, true);
    std::istringstream script("render 1 2 2\nrendered\n");
    runner.run(script, "render.script");
    std::vector<std::string> lines;
    std::istringstream printed(out.str());
    for (std::string line; std::getline(printed, line);)
        lines.push_back(line);
    // Two frames at two times print four lines, so lines[1] is frame 1 at its second time, (1 +
    // 1/2) / 30 = 0.05. The offset is 0.5 / 30, about 0.0167: x moves by 0.05, and point 1's y
    // goes from 1 to 1.0167.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(
        lines[1],
        "{\"schema\": \"kestrano.rendered/1\", \"frame\": 1, \"time\": 0.05, \"object\": \"fluid\", \"file\": \"" +
            meshFramePath(folder, "fluid", 1) +
            "\", \"points\": [[1.05, 0, 0], [2.05, 1.0166666666666666, 0], [3.05, 0.03333333333333334, 0], "
            "[4.05, 1.05, 0]]}");
    // A range whose start lies after its end has to throw instead of rendering nothing.
    std::istringstream bad("render 3 1\n");
    EXPECT_THROW(runner.run(bad, "bad.script"), HostError);
}

}  // namespace
}  // namespace kestrano::headless
