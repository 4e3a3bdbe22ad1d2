/*
 * Runs a host with a small drawing module loaded and follows what the module draws and computes.
 * Commands add objects and apply the module's custom object handler to the selected one; a redraw
 * then calls the handler for each viewport, and the recorded calls are checked directly or as
 * pixels of a PNG read back from disk. The node tests attach a node to a surface, which leads to
 * its object through the object's file name, and shade it after a frame change. Two further tests
 * go through the script runner and check its printed text or its image.
 */
#include <gtest/gtest.h>

#include <png.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "headless/bitmap_font.h"
#include "headless/host.h"
#include "headless/host_error.h"
#include "headless/script.h"
#include "headless/snapshot_png.h"
#include "headless/viewport_guides.h"
#include "hostapi/commands.h"
#include "hostapi/services.h"

using namespace kestrano::headless;

namespace {

// Builds a path in the directory named by the environment variable, or in the system's temporary
// directory if it is unset. The directory is created when needed; an existing one is no error. The
// names are fixed, so a test run again writes over its earlier file.
std::string tempPath(const std::string &name) {
    const char *dir = std::getenv("KESTRANO_TEST_TMP");
    std::filesystem::path base = dir ? dir : std::filesystem::temp_directory_path();
    std::filesystem::create_directories(base);
    return (base / name).string();
}

// Decodes a PNG file into tightly packed RGB bytes with libpng's simplified interface, and throws
// if the file cannot be opened or decoded.
RasterImage readPng(const std::string &path) {
    png_image png{};
    // libpng checks this field, so it has to be set before reading begins.
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str()))
        throw std::runtime_error(std::string("cannot read ") + path);
    // Beginning the read fills in the file's own format. Replacing it here asks for conversion to
    // three bytes a pixel, and must come before PNG_IMAGE_SIZE, which computes the buffer size
    // from it.
    png.format = PNG_FORMAT_RGB;
    RasterImage image;
    image.width = static_cast<int>(png.width);
    image.height = static_cast<int>(png.height);
    image.rgb.resize(PNG_IMAGE_SIZE(png));
    // A row stride of 0 means rows without padding, which matches the size the buffer was given.
    if (!png_image_finish_read(&png, nullptr, image.rgb.data(), 0, nullptr))
        throw std::runtime_error(std::string("cannot decode ") + path);
    return image;
}

// Searches the whole message log so far, so a message from an earlier step of the same test also
// counts as found.
bool hasMessage(Host &host, const std::string &text) { return host.messages().print().find(text) != std::string::npos; }

struct DrawingHost : ::testing::Test {
    Host host;
    // googletest calls this before each test body, so the module's servers are known by the time a
    // test applies them.
    void SetUp() override { host.loadModule(DRAWING_TEST_MODULE); }

    // AddNull leaves the new object as the only selected item, so the front of the selection is
    // its id. Tests rely on that selection too: an ApplyServer command right after this call goes
    // to the new object.
    KhItemId addObject(const std::string &name) {
        EXPECT_EQ(host.runCommand("AddNull " + name), KH_COMMAND_OK);
        return host.scene().selection().front();
    }
};

}  // namespace

TEST_F(DrawingHost, ARedrawHandsEveryCustomObjectADrawingAccessPerViewport) {
    KhItemId drop = addObject("Drop");
    host.scene().setPosition(drop, {1, 2, 3});
    ASSERT_EQ(host.runCommand("ApplyServer CustomObjHandler TestDraw"), KH_COMMAND_OK);
    // This moves the selection, so the second ApplyServer reaches Other and not Drop. Each object
    // ends up with one handler.
    KhItemId other = addObject("Other");
    ASSERT_EQ(host.runCommand("ApplyServer CustomObjHandler TestDraw"), KH_COMMAND_OK);
    host.viewport().setViewports(2);

    ASSERT_EQ(host.runCommand("RedrawNow"), KH_COMMAND_OK);
    const std::vector<DrawCall> &calls = host.viewport().drawing().calls();
    // Two viewports times two objects times six calls each is 24. The indices below follow from
    // that: Drop in view 0 has 0 to 5, Other has 6 to 11, and view 1 starts at 12.
    ASSERT_EQ(calls.size(), 2u * 2u * 6u) << host.viewport().drawing().print();
    // Viewports in order, items in scene order within each.
    EXPECT_EQ(calls[0].view, 0);
    EXPECT_EQ(calls[0].item, drop);
    EXPECT_EQ(calls[6].item, other);
    EXPECT_EQ(calls[12].view, 1);
    EXPECT_EQ(calls[1].kind, DrawKind::Point);
    EXPECT_EQ(calls[1].from, (std::array<double, 3>{1, 2, 3}));
    EXPECT_EQ(calls[3].color, (std::array<float, 4>{1, 0, 0, 1}));
    EXPECT_EQ(calls[5].radius, 1.0);
    // Call 17 is the last of Drop's six in view 1 (12 + 5), the counterpart of call 5 in view 0.
    // The same circle has radius 2 here and 1 there.
    EXPECT_EQ(calls[17].radius, 2.0) << "the access tells the viewport";
    int before = host.viewport().drawing().redraws();
    host.viewport().redraw();
    EXPECT_EQ(host.viewport().drawing().redraws(), before + 1);
    EXPECT_EQ(host.viewport().drawing().calls().size(), 24u) << "each redraw starts afresh";
}

TEST_F(DrawingHost, ARedrawAskedForWhileDrawingIsLeftOutAndLosesNothing) {
    addObject("Eager");
    ASSERT_EQ(host.runCommand("ApplyServer CustomObjHandler TestDraw"), KH_COMMAND_OK);
    addObject("After");
    ASSERT_EQ(host.runCommand("ApplyServer CustomObjHandler TestDraw"), KH_COMMAND_OK);
    // The returned number is that of the redraw just made. If a nested one had begun, the
    // recorder's counter would have moved past it, and the calls recorded before it would have
    // been cleared.
    int number = host.viewport().redraw();
    EXPECT_EQ(host.viewport().drawing().redraws(), number) << "no second redraw began";
    EXPECT_EQ(host.viewport().drawing().calls().size(), 12u) << "both objects' calls kept";
}

TEST_F(DrawingHost, CustomObjectsAreAppliedEditedRemovedSavedAndLoadedLikeOtherHandlers) {
    KhItemId drop = addObject("Drop");
    ASSERT_EQ(host.runCommand("ApplyServer CustomObjHandler TestDraw"), KH_COMMAND_OK);
    // The same handler cannot be applied twice to one item. The description below still lists a
    // single instance after the refusal.
    EXPECT_EQ(host.runCommand("ApplyServer CustomObjHandler TestDraw"), KH_COMMAND_FAILED);
    EXPECT_TRUE(hasMessage(host, "TestDraw already added"));
    EXPECT_EQ(host.instances().describe(drop), "CustomObjHandler 1 TestDraw: Test drawing\n");

    // Handlers are numbered from 1 on their item. Editing changes the instance's size, which shows
    // as radius 2 in the only viewport, where an unedited object draws radius 1.
    ASSERT_EQ(host.runCommand("EditServer CustomObjHandler 1"), KH_COMMAND_OK);
    host.viewport().redraw();
    EXPECT_EQ(host.viewport().drawing().calls().back().radius, 2.0) << "the interface got the instance";

    std::string path = tempPath("drawing-scene.lws");
    // The size was changed by the edit before saving, so finding radius 2 after the load proves
    // the value came from the file and not from a new instance's default.
    host.saveScene(path);
    host.loadScene(path);
    EXPECT_TRUE(hasMessage(host, "TestDraw destroy")) << "the old instance went first";
    host.viewport().redraw();
    ASSERT_FALSE(host.viewport().drawing().calls().empty());
    EXPECT_EQ(host.viewport().drawing().calls().back().radius, 2.0) << "the loaded instance has the saved size";

    // The loaded instance is again number 1. With it gone no handler is left in the scene, so the
    // redraw records nothing.
    ASSERT_EQ(host.runCommand("RemoveServer CustomObjHandler 1"), KH_COMMAND_OK);
    host.viewport().redraw();
    EXPECT_TRUE(host.viewport().drawing().calls().empty());
}

TEST_F(DrawingHost, ASnapshotWritesTheRedrawOfOneViewport) {
    addObject("Drop");
    ASSERT_EQ(host.runCommand("ApplyServer CustomObjHandler TestDraw"), KH_COMMAND_OK);
    std::string path = tempPath("drawing-snapshot.png");
    RasterOptions options;
    options.direction = ViewDirection::Front;
    // The snapshot is called with no redraw beforehand, so it has to produce the drawing itself.
    host.viewport().snapshot(path, options, 0);
    RasterImage image = readPng(path);
    EXPECT_EQ(image.width, options.width);
    // The item's white dot at the centre, the red line drawn over its middle
    // row, and the green ring (the drawing's extent) around both.
    using Rgb = std::array<std::uint8_t, 3>;
    // The object stands at the origin and lands on the image's centre. One row below the centre
    // the dot is still white, while on the centre row the later red line covers it.
    const int cx = options.width / 2, cy = options.height / 2;
    EXPECT_EQ(image.pixel(cx, cy + 1), (Rgb{255, 255, 255}));
    EXPECT_EQ(image.pixel(cx, cy), (Rgb{255, 0, 0}));
    EXPECT_EQ(image.pixel(cx + 60, cy), (Rgb{255, 0, 0}));
    bool ringAtTop = false;
    // Walks down the centre column from the margin towards the middle and stops at the first pure
    // green pixel, so the test does not depend on the ring's exact row. The pixel 60 rows above
    // the centre lies inside the ring and must be background.
    for (int y = options.margin; y < cy - 60 && !ringAtTop; ++y)
        ringAtTop = image.pixel(cx, y) == Rgb{0, 255, 0};
    EXPECT_TRUE(ringAtTop);
    EXPECT_EQ(image.pixel(cx, cy - 60), (Rgb{48, 48, 48}));
    // A viewport number the host does not have is an error, not an empty picture.
    EXPECT_THROW(host.viewport().snapshot(path, options, 3), HostError);
}

// The label's text where it stands, read back letter by letter against the font.
bool labelReads(const RasterImage &image, const std::string &text, int scale) {
    const GuideColor c = kLabelColor;
    // The label colour is given as fractions from 0 to 1; scaling by 255 and rounding gives the
    // bytes to expect, for example 0.5 becomes 127.5 and then 128.
    const std::array<std::uint8_t, 3> label{static_cast<std::uint8_t>(std::lround(c[0] * 255)),
                                            static_cast<std::uint8_t>(std::lround(c[1] * 255)),
                                            static_cast<std::uint8_t>(std::lround(c[2] * 255))};
    // Only the lit pixels of the text are compared, starting from 6, 6. The first one with another
    // colour ends the search, so a wrong letter, position or scale fails.
    for (const auto &[x, y] : bitmap_font::litPixels(text, 6, 6, scale))
        if (image.pixel(x, y) != label)
            return false;
    return true;
}

TEST_F(DrawingHost, ASnapshotWithGuidesIsLabelledWithTheViewAndTheScenesFrame) {
    addObject("Drop");
    ASSERT_EQ(host.runCommand("ApplyServer CustomObjHandler TestDraw"), KH_COMMAND_OK);
    std::string path = tempPath("drawing-guides.png");
    RasterOptions options;
    options.direction = ViewDirection::Top;
    options.guides = true;
    // Two frames written to the same path show that the label follows the scene. Asking for the
    // next frame's number must fail, which proves that the reader can tell digits apart.
    for (int frame : {7, 42}) {
        ASSERT_EQ(host.runCommand("GoToFrame " + std::to_string(frame)), KH_COMMAND_OK);
        host.viewport().snapshot(path, options, 0);
        RasterImage image = readPng(path);
        EXPECT_TRUE(labelReads(image, "Top  Frame " + std::to_string(frame), 2)) << frame;
        EXPECT_FALSE(labelReads(image, "Top  Frame " + std::to_string(frame + 1), 2)) << frame;
    }
}

TEST(DrawingScript, TheSnapshotVerbShowsTheViewportsGuides) {
    std::ostringstream out;
    ScriptRunner script(HostKind::Layout, out);
    std::string png = tempPath("drawing-script-guides.png");
    // The script sets no option for guides, so the label found below comes from the snapshot
    // verb's own settings. The frame in it is the one set by goto 5.
    std::istringstream lines(std::string("module ") + DRAWING_TEST_MODULE + "\nadd-null Drop\nselect Drop\n" +
                             "command ApplyServer CustomObjHandler TestDraw\ngoto 5\nsnapshot " + png + " front\n");
    script.run(lines, "guides");
    EXPECT_TRUE(labelReads(readPng(png), "Front  Frame 5", 2));
}

TEST_F(DrawingHost, NodesFindTheirObjectThroughTheSurfaceAndShadeAtWorldPositions) {
    KhItemId drop = addObject("Drop");
    host.scene().setPosition(drop, {10, 0, 0});
    addObject("Bare");
    // Surfaces belong to a file name, not to an item. Giving Drop this name and adding Skin under
    // it makes the surface reachable through Drop; Core was not added, so placing a node on it
    // throws.
    host.surfaces().setObjectFile(drop, "/objects/drop.lwo");
    host.surfaces().addSurface("/objects/drop.lwo", "Skin");
    EXPECT_THROW(host.nodes().add(drop, "Core", "TestNode"), HostError) << "no such surface";
    EXPECT_THROW(host.nodes().add(drop, "Skin", "NoSuchNode"), HostError);
    host.scene().select(drop);
    // The item is selected first, so the failure is due to the handler class and not to a missing
    // selection. The note in the log gives the reason.
    EXPECT_EQ(host.runCommand("ApplyServer NodeHandler TestNode"), KH_COMMAND_FAILED);
    EXPECT_EQ(host.commandLog().back().note, "nodes are placed in a surface's node editor, not applied to items");
    EXPECT_TRUE(host.nodeEditor().nodes().empty());

    NodeModel &node = host.nodes().add(drop, "Skin", "TestNode");
    EXPECT_EQ(node.name, "TestNode-1");
    EXPECT_EQ(node.previewType, 2);
    ASSERT_EQ(node.outputs.size(), 3u);
    // The node learns of its object when the time changes. Until the first goToFrame, shading
    // gives the default even though the surface is already linked.
    EXPECT_EQ(host.nodes().shade("TestNode-1", "Distance", {10, 0, 0}).print(), "default") << "no new time yet";

    host.goToFrame(4);
    EXPECT_TRUE(hasMessage(host, "4 Drop"));
    struct Row {
        const char *output;
        std::array<double, 3> at;
        const char *printed;
    };
    // Drop stands at 10, 0, 0 and the outputs are relative to it. The point 13, 4, 0 is off by 3,
    // 4, 0, so its distance is 5; 9, 0.5, 2 gives the offset -1, 0.5, 2. A point 0.5 away counts
    // as inside, one 2 away does not.
    const Row rows[] = {
        {"Distance", {13, 4, 0}, "5"},
        {"Offset", {9, 0.5, 2}, "-1 0.5 2"},
        {"Inside", {10.5, 0, 0}, "1"},
        {"Inside", {12, 0, 0}, "0"},
    };
    for (const Row &row : rows)
        EXPECT_EQ(host.nodes().shade("TestNode-1", row.output, row.at).print(), row.printed) << row.output;
    EXPECT_THROW(host.nodes().shade("TestNode-1", "Colour", {0, 0, 0}), HostError);
    EXPECT_THROW(host.nodes().shade("TestNode-9", "Distance", {0, 0, 0}), HostError);

    // Another file's name: the node's surface belongs to no object now.
    host.surfaces().setObjectFile(drop, "/objects/other.lwo");
    // The node looks for its object again on this frame change, finds none, and goes back to the
    // default output.
    host.goToFrame(5);
    EXPECT_TRUE(hasMessage(host, "5 none"));
    EXPECT_EQ(host.nodes().shade("TestNode-1", "Distance", {10, 0, 0}).print(), "default");

    EXPECT_EQ(host.nodes().edit("TestNode-1"), KH_COMMAND_OK);
    EXPECT_TRUE(hasMessage(host, "with instance"));
    // Removing the node also destroys the module's instance, seen by its message, and takes the
    // node out of the editor's list.
    host.nodes().remove("TestNode-1");
    EXPECT_TRUE(hasMessage(host, "TestNode destroy"));
    EXPECT_TRUE(host.nodeEditor().nodes().empty());
}

TEST_F(DrawingHost, ObjectFileNamesTravelWithTheSceneAndNodesFindTheirObjectAfterALoad) {
    KhItemId drop = addObject("Drop");
    KhItemId bare = addObject("Bare");
    // The space and the backslash make the name hard to store in a text scene file; it has to come
    // back character for character.
    host.surfaces().setObjectFile(drop, "/objects/with space\\and slash.lwo");
    host.surfaces().addSurface("/objects/with space\\and slash.lwo", "Skin");
    host.nodes().add(drop, "Skin", "TestNode");
    std::string path = tempPath("drawing-object-files.lws");
    host.saveScene(path);
    // Both names are changed after saving, so the checks below pass only if loading restores the
    // one and drops the other.
    host.surfaces().setObjectFile(drop, "");
    host.surfaces().setObjectFile(bare, "/objects/left-over.lwo");

    host.loadScene(path);
    // Items keep their ids across the load, so drop and bare can still be used. The null check
    // stops the test before the dereference.
    ASSERT_NE(host.surfaces().objectFile(drop), nullptr);
    EXPECT_EQ(*host.surfaces().objectFile(drop), "/objects/with space\\and slash.lwo");
    EXPECT_EQ(host.surfaces().objectFile(bare), nullptr) << "a name the saved scene lacks does not linger";
    // As with a freshly placed node, the object is looked up at a change of time, so a frame has
    // to be set before the message appears.
    host.goToFrame(2);
    EXPECT_TRUE(hasMessage(host, "2 Drop"));
}

TEST_F(DrawingHost, ServicesAnswerWithTheSurfacesNodesAndObjectFiles) {
    KhItemId drop = addObject("Drop");
    host.surfaces().setObjectFile(drop, "/objects/drop.lwo");
    auto *objects = static_cast<KhObjectService *>(host.service(KH_SERVICE_OBJECTS));
    ASSERT_NE(objects, nullptr);
    EXPECT_STREQ(objects->fileName(drop), "/objects/drop.lwo");
    EXPECT_EQ(host.service(KH_SERVICE_SURFACES), host.surfaces().service());
    EXPECT_EQ(host.service(KH_SERVICE_NODES), host.nodeEditor().nodeService());
    EXPECT_EQ(host.service(KH_SERVICE_NODE_OUTPUTS), host.nodeEditor().outputService());
    // After removal the old id is still a valid argument, and the service answers it with null
    // instead of the former name.
    host.removeItem(drop);
    EXPECT_EQ(objects->fileName(drop), nullptr);
}

TEST(DrawingScript, VerbsDrawSnapAndShade) {
    std::ostringstream out;
    ScriptRunner script(HostKind::Layout, out);
    std::string png = tempPath("drawing-script.png");
    std::istringstream lines(std::string("module ") + DRAWING_TEST_MODULE +
                             "\n"
                             "add-null Drop\n"
                             "select Drop\n"
                             "command ApplyServer CustomObjHandler TestDraw\n"
                             "redraw\n"
                             "snapshot " +
                             png +
                             " top\n"
                             "object-file Drop /objects/drop.lwo\n"
                             "surface Drop Skin\n"
                             "add-node Drop Skin TestNode\n"
                             "nodes\n"
                             "goto 1\n"
                             "shade TestNode-1 Distance 3 4 0 0 0 1 0 0 0\n");
    // The lines run in order and depend on each other: select sets the target of ApplyServer,
    // object-file has to name the file before surface and add-node use it, and goto has to come
    // before shade.
    script.run(lines, "drawing");
    std::string text = out.str();
    EXPECT_NE(text.find("redraw 1: 6 calls"), std::string::npos) << text;
    EXPECT_NE(text.find("snapshot " + png), std::string::npos) << text;
    EXPECT_TRUE(std::filesystem::exists(png));
    EXPECT_NE(text.find("node TestNode-1 server TestNode surface /objects/drop.lwo/Skin preview 2"), std::string::npos)
        << text;
    // The shade verb reads its numbers in threes, one point each. Drop is at the origin, so 3 4 0
    // gives 5, 0 0 1 gives 1 and 0 0 0 gives 0.
    EXPECT_NE(text.find("5\n1\n0\n"), std::string::npos) << text;

    // Two numbers do not make up a point, so the verb throws. The same runner is used again, so
    // the node exists and only the arguments are wrong.
    std::istringstream bad("shade TestNode-1 Distance 1 2\n");
    EXPECT_THROW(script.run(bad, "bad"), HostError);
    std::istringstream badView("snapshot " + png + " sideways\n");
    EXPECT_THROW(script.run(badView, "bad"), HostError);
}
