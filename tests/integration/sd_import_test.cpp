// The manager's SD Import tab through the headless host and the built module:
// its form and list, the summary and checks of picked files, and the import of
// cameras and objects (found, loaded or built from the stored geometry), with
// their textures, handlers and motion keys.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#if !defined(_WIN32)
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>
#endif

#include "headless/fifo.h"
#include "headless/host.h"
#include "headless/item_motion.h"
#include "headless/item_numbers.h"
#include "mesh_format/lwo_writer.h"
#include "tests/support/long_path.h"
#include "tests/support/sd_anim_files.h"
#include "tests/support/sd_scene_file.h"
#include "tests/support/temp_folder.h"

namespace kestrano::headless {
namespace {

namespace fs = std::filesystem;
using testing::SdSceneObject;

// expectAnimated compares against this name, but the expected command texts spell "VX_SDAnim" out
// in full, so a rename of the handler has to reach both.
constexpr const char *kAnim = "VX_SDAnim";

/// A cube named `name`, moved to (k + 1, 2k, -k) * `step` at frame index k.
SdSceneObject movingCube(const std::string &name, float step = 1.0f, const std::string &texture = {}) {
    // The step is captured by value because the record function outlives this call: it runs later,
    // when the SD file is written. At k = 0 the cube is already moved by (step, 0, 0), so a
    // handler that does nothing is caught on the first frame too. With step 1.5 and k = 2 the
    // offset is (4.5, 6, -3).
    SdSceneObject o;
    o.name = name;
    o.texture = texture;
    testing::makeCube(o);
    o.record = [step](int k) {
        const float f = static_cast<float>(k);
        return testing::scaledAt(1, (f + 1) * step, 2 * f * step, -f * step);
    };
    return o;
}

// Repeats the path of movingCube in double precision, as the expected place of rest point `p` at
// frame index k. The two formulas must change together. A plain sum is enough because the cube's
// scale is 1 and it does not turn.
std::array<double, 3> moved(const sd::SdTriple &p, int k, float step) {
    const double f = k;
    return {p.x + (f + 1) * step, p.y + 2 * f * step, p.z - f * step};
}

// Declared ahead of its definition beside the camera tests, because the test of cut files needs
// camera records earlier.
sd::SdCameraFrame cameraFrame(int k, double heading);

// A file that cannot be opened gives an empty vector, just like an empty file, so a comparison
// proves something only against content known not to be empty.
std::vector<char> bytesOf(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Gives each test a new host with the module loaded and the SD Import tab open. Helpers that use
// ASSERT return only from themselves on failure, so the test body still runs on after them.
class SdImport : public ::testing::Test {
public:
    // Each step needs the one before: the handler can be applied once the module is loaded,
    // EditServer opens its panel, and the form is looked up by one of its labels after the tab is
    // chosen. A failed ASSERT here keeps the test body from running with null pointers.
    void SetUp() override {
        folder = testing::freshTestFolder();
        // Object files get a folder of their own, apart from the SD files written to `folder`, so
        // that a test can prove nothing was created by finding this one empty.
        objects = folder / "objects";
        fs::create_directories(objects);
        host.loadModule(KESTRANO_MODULE_PATH);
        ASSERT_EQ(host.runCommand("ApplyServer MasterHandler RERevezuv"), KH_COMMAND_OK);
        ASSERT_EQ(host.runCommand("EditServer MasterHandler 1"), KH_COMMAND_OK);
        panel = host.classicPanels().openPanel();
        ASSERT_NE(panel, nullptr);
        ASSERT_EQ(panel->chooseTab("SD Import"), ClickResult::Applied);
        form = panel->formWith("Objects...");
        ASSERT_NE(form, nullptr);
    }

    // Writes the objects to an SD file and returns its path with forward slashes, the form in
    // which tests compare paths. The defaults cover frames 1 to 3, which expectFollows counts on.
    // EXPECT is used because ASSERT cannot be used in a function that returns a value.
    std::string sdFile(const std::string &name, const std::vector<SdSceneObject> &list, int first = 1, int frames = 3) {
        const std::string path = (folder / name).generic_string();
        EXPECT_TRUE(testing::writeSdSceneFile(path, list, first, frames));
        return path;
    }

    /// Picks the objects file and the settings, then presses "Import".
    void import(const std::string &path, int missing = 2, std::string objectFolder = {}) {
        // An empty argument stands for the fixture's own folder.
        if (objectFolder.empty())
            objectFolder = objects.generic_string();
        // The mode is set before the folder, because the folder field is disabled while the mode
        // is 0 (Skip). For the same reason the folder is left alone in that mode.
        ASSERT_EQ(form->set("Missing Objects", missing), PanelAction::Applied);
        if (missing != 0) {
            ASSERT_EQ(form->set("Object Folder", objectFolder), PanelAction::Applied);
        }
        // Picking a file fills the folder field if that has no value yet. The folder is set by
        // now, so the pick leaves it as it is.
        ASSERT_EQ(form->set("Objects...", path), PanelAction::Applied);
        // Taken just before the press, so that commandsSinceImport leaves out what the set-up, the
        // form settings and earlier imports logged.
        firstCommand = host.commandLog().size();
        ASSERT_EQ(form->press("Import"), PanelAction::Applied);
    }

    // Looks up the name the object has in the scene, which can differ from the stored one:
    // "rig:arm/left" is found as "rig_arm_left". KH_NO_ITEM means that no such object came in.
    KhItemId item(const std::string &name) {
        const SceneItem *found = host.scene().findByName(name);
        return found ? found->id : KH_NO_ITEM;
    }

    // Copies the texts from the mark up to the present end of the log. Commands logged after the
    // import count as well, so a test should ask before it runs commands of its own.
    std::vector<std::string> commandsSinceImport() const {
        std::vector<std::string> out;
        for (std::size_t i = firstCommand; i < host.commandLog().size(); ++i)
            out.push_back(host.commandLog()[i].text);
        return out;
    }

    // Matches the whole command text, quotes included. Tests that care only about the kind of
    // command compare its beginning instead.
    bool sent(const std::string &command) const {
        const std::vector<std::string> texts = commandsSinceImport();
        return std::find(texts.begin(), texts.end(), command) != texts.end();
    }

    // Messages pile up in the host until they are cleared, so a test that counts them case by case
    // clears them first.
    std::vector<Message> messagesOf(MessageKind kind) { return host.messages().ofKind(kind); }

    // Checks that the object has the animation handler at position 1 and nothing at position 2.
    // The second check catches an import that adds a handler on top of an earlier one instead of
    // replacing it.
    void expectAnimated(KhItemId object) {
        const AppliedServer *server = host.scene().server(object, KH_CLASS_DISPLACEMENT_HANDLER, 1);
        ASSERT_NE(server, nullptr);
        EXPECT_EQ(server->name, kAnim);
        EXPECT_EQ(host.scene().server(object, KH_CLASS_DISPLACEMENT_HANDLER, 2), nullptr);
    }

    // Compares each displaced point with the path of movingCube. It holds only for cubes made by
    // movingCube with the same `step`, in a file that starts at frame 1 and has at least three
    // frames.
    void expectFollows(KhItemId object, const SdSceneObject &o, float step) {
        for (int k = 0; k < 3; ++k) {
            // Frame index k of the file is scene frame 1 + k, since sdFile starts at frame 1 by
            // default.
            host.goToFrame(1 + k);
            const std::vector<std::array<double, 3>> points = host.displacedPoints(object);
            ASSERT_EQ(points.size(), o.rest.size());
            for (std::size_t p = 0; p < points.size(); ++p) {
                const std::array<double, 3> want = moved(o.rest[p], k, step);
                for (std::size_t c = 0; c < 3; ++c)
                    EXPECT_NEAR(points[p][c], want[c], 1e-5) << o.name << " frame " << k << " point " << p;
            }
        }
    }

    fs::path folder;
    fs::path objects;
    // Held by value, so every test starts with a scene, command log and message list of its own.
    Host host;
    // Both pointers come from the host and are set in SetUp. After a scene is loaded the panel has
    // to be opened and looked up again, as SettingsAreSavedAndLoadedWithTheScene does.
    ClassicPanelModel *panel = nullptr;
    FormPanelModel *form = nullptr;
    // Length of the command log when "Import" was last pressed through a helper. A test that
    // presses the button itself must set it first.
    std::size_t firstCommand = 0;
};

// ---- The form and the checks of picked files

TEST_F(SdImport, FormOffersItsControlsInOrder) {
    // The rows stand in the order the form must show. The row with the empty label is the
    // information line, which other tests read with stringValue("").
    struct Row {
        const char *label;
        const char *type;
    } rows[] = {{"Camera...", "sFileName"},        {"Objects...", "sFileName"},        {"", "sInfo"},
                {"Missing Objects", "iPopChoice"}, {"Object Folder", "sFileName"},     {"Add Texture", "iBoolean"},
                {"Invert Normals", "iBoolean"},    {"Create Motion Keys", "iBoolean"}, {"Import", "vButton"}};
    const std::vector<FormControl> &controls = form->controls();
    // Fatal on purpose: the loop runs over the form's controls and indexes `rows` with the same
    // number, so a longer form would read past the table.
    ASSERT_EQ(controls.size(), std::size(rows));
    for (std::size_t i = 0; i < controls.size(); ++i) {
        EXPECT_EQ(controls[i].label, rows[i].label) << i;
        EXPECT_EQ(controls[i].type, rows[i].type) << i;
    }
    EXPECT_EQ(form->title(), "Voluxa SD Import");
    struct Requester {
        const char *label, *title, *filter;
        int kind;
    } requesters[] = {{"Camera...", "Camera SD File Import", "*.sd", KH_REQUESTER_LOAD},
                      {"Objects...", "Object SD File Import", "*.sd", KH_REQUESTER_LOAD},
                      {"Object Folder", "Object Folder", "", KH_REQUESTER_FOLDER}};
    for (const Requester &r : requesters) {
        const FormControl *control = form->control(r.label);
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->requesterTitle, r.title);
        EXPECT_EQ(control->requesterFilter, r.filter);
        EXPECT_EQ(control->requesterKind, r.kind);
    }
    // The position in this list is the value of the control: 0 skips, 1 loads or creates, 2
    // creates. These are the numbers passed as `missing` to import().
    EXPECT_EQ(form->control("Missing Objects")->choices, (std::vector<std::string>{"Skip", "Load / Create", "Create"}));
    EXPECT_EQ(form->intValue("Missing Objects"), 1);
    EXPECT_EQ(form->intValue("Add Texture"), 1);
    EXPECT_EQ(form->intValue("Invert Normals"), 0);
    EXPECT_EQ(form->intValue("Create Motion Keys"), 0);

    // The folder matters only while missing objects are loaded or made.
    EXPECT_TRUE(form->enabled("Object Folder"));
    // Moves from the default 1 to 0, the one choice that needs no folder, and so must disable the
    // field and give the reason.
    ASSERT_EQ(form->set("Missing Objects", 0), PanelAction::Applied);
    EXPECT_FALSE(form->enabled("Object Folder"));
    EXPECT_EQ(form->control("Object Folder")->disabledMessage,
              "Folder of the object files. Enable missing object creation first.");

    // The list and the "Edit" button belong to the panel, not to the form, so they are looked up
    // through `panel`.
    const ClassicControl *list = panel->control("Imported Objects");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(panel->rows(*list).size(), 0u);
    EXPECT_NE(panel->control("Edit"), nullptr);
}

TEST_F(SdImport, PickedObjectsFileShowsItsSummary) {
    // Up to three names are listed in full. Five names show the first three followed by dots,
    // while the count still tells the full number. A single object takes the singular "1 object".
    struct Case {
        std::vector<std::string> names;
        std::string info;
    } cases[] = {
        {{"solo"}, "1 object: solo"},
        {{"a", "b"}, "2 objects: a, b"},
        {{"a", "b", "c"}, "3 objects: a, b, c"},
        {{"a", "b", "c", "d", "e"}, "5 objects: a, b, c..."},
    };
    int n = 0;
    for (const Case &c : cases) {
        std::vector<SdSceneObject> list;
        for (const std::string &name : c.names)
            list.push_back(movingCube(name));
        // Each case gets a file name of its own, summary1.sd to summary4.sd, so the path read back
        // below proves that the new file was taken.
        const std::string path = sdFile("summary" + std::to_string(++n) + ".sd", list);
        ASSERT_EQ(form->set("Objects...", path), PanelAction::Applied);
        // The empty label addresses the information line below the two file fields.
        EXPECT_EQ(form->stringValue(""), c.info);
        EXPECT_EQ(form->stringValue("Objects..."), path);
    }
    // The folder came from the first file picked, and stays.
    EXPECT_EQ(form->stringValue("Object Folder"), folder.generic_string() + "/");
    // Picking files that can be read gives no message of either kind.
    EXPECT_TRUE(messagesOf(MessageKind::Error).empty());
    EXPECT_TRUE(messagesOf(MessageKind::Warning).empty());
}

TEST_F(SdImport, PickedFilesThatDoNotServeAreReported) {
    // A file written with an empty object list and without camera records. It can be opened, so it
    // serves for both warnings, while the path that does not exist serves for both errors.
    const std::string empty = sdFile("empty.sd", {});
    const std::string missing = (folder / "missing.sd").generic_string();
    const std::string one = sdFile("one.sd", {movingCube("solo")});
    // A good file is picked first so that there is a summary to keep. Without it the check for "1
    // object: solo" in the loop could not hold.
    ASSERT_EQ(form->set("Objects...", one), PanelAction::Applied);
    struct Case {
        const char *control;
        std::string path;
        MessageKind kind;
        const char *text;
    } cases[] = {
        {"Objects...", empty, MessageKind::Warning, "The file does not contain any objects."},
        {"Objects...", missing, MessageKind::Error, "Could not open SD file."},
        {"Camera...", missing, MessageKind::Error, "Could not open camera SD file."},
        {"Camera...", empty, MessageKind::Warning, "The file does not contain camera information."},
    };
    // The messages are cleared before each pick, so exactly one message must come from that pick
    // alone.
    for (const Case &c : cases) {
        host.messages().clear();
        ASSERT_EQ(form->set(c.control, c.path), PanelAction::Applied);
        const std::vector<Message> shown = messagesOf(c.kind);
        ASSERT_EQ(shown.size(), 1u) << c.text;
        EXPECT_EQ(shown[0].first, c.text);
        // The path is kept; the summary of the last good file stays.
        EXPECT_EQ(form->stringValue(c.control), c.path);
        EXPECT_EQ(form->stringValue(""), "1 object: solo");
    }
    host.messages().clear();
    // This file has an object but no camera records, and it is still accepted as a camera file
    // without a message. On import its first object is used as the camera, as
    // WithoutCameraRecordsTheFirstObjectBecomesTheCamera shows.
    ASSERT_EQ(form->set("Camera...", one), PanelAction::Applied);
    EXPECT_TRUE(host.messages().entries().empty());
}

// ---- Objects

TEST_F(SdImport, MissingObjectsAreBuiltFromTheStoredGeometry) {
    // Both rounds share one host, so the objects need different names: a second "crate" would be
    // found in the scene and not be built.
    for (const bool invert : {false, true}) {
        SCOPED_TRACE(invert ? "inverted" : "as stored");
        const std::string name = invert ? "flipped" : "crate";
        const SdSceneObject cube = movingCube(name, 1.5f);
        const std::string path = sdFile(name + ".sd", {cube});
        ASSERT_EQ(form->set("Invert Normals", invert ? 1 : 0), PanelAction::Applied);
        import(path);
        // The file takes the object's name plus ".lwo" inside the chosen folder, and the load
        // command must carry that same path in quotes.
        const std::string objectFile = (objects / (name + ".lwo")).generic_string();
        EXPECT_TRUE(fs::exists(objectFile));
        EXPECT_TRUE(sent("LoadObject \"" + objectFile + "\""));
        const KhItemId object = item(name);
        ASSERT_NE(object, KH_NO_ITEM);
        // Read back by the host's own object reader.
        const ObjectGeometry *geometry = host.objects().geometry(object);
        ASSERT_NE(geometry, nullptr);
        // The counts are compared fatally before the loop, which indexes the points by the cube's
        // own numbers. The coordinates are then compared exactly, since floats must pass through
        // the object file unchanged.
        ASSERT_EQ(geometry->points.size(), cube.rest.size());
        for (std::size_t p = 0; p < cube.rest.size(); ++p)
            EXPECT_EQ(geometry->points[p], (std::array<float, 3>{cube.rest[p].x, cube.rest[p].y, cube.rest[p].z}));
        ASSERT_EQ(geometry->polygons.size(), cube.faces.size());
        for (std::size_t f = 0; f < cube.faces.size(); ++f) {
            const auto &c = cube.faces[f].corners;
            // Inverting swaps the first and third corner, so (0, 1, 2) becomes (2, 1, 0). That
            // turns the winding, and with it the side the face looks to, while the points stay in
            // place.
            const std::vector<std::uint32_t> want =
                invert ? std::vector<std::uint32_t>{std::uint32_t(c[2]), std::uint32_t(c[1]), std::uint32_t(c[0])}
                       : std::vector<std::uint32_t>{std::uint32_t(c[0]), std::uint32_t(c[1]), std::uint32_t(c[2])};
            EXPECT_TRUE(geometry->polygons[f].points == want) << f;
        }
        // No texture name: no UV map.
        EXPECT_TRUE(geometry->vmaps.empty());
        // The object must also be animated, along the same path in both rounds: inverted faces
        // must not change the motion.
        expectAnimated(object);
        expectFollows(object, cube, 1.5f);
    }
    EXPECT_TRUE(messagesOf(MessageKind::Error).empty());
}

TEST_F(SdImport, LoadOrCreateLoadsTheObjectFileFromTheFolder) {
    // A file in the folder that differs from the stored geometry: the host loads this one.
    const std::string objectFile = (objects / "crate.lwo").generic_string();
    // A triangle with three points, so that the point count alone tells which geometry was used: 3
    // for this file, 8 for a cube built from the SD file.
    const float points[] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    const mesh::MeshFace triangle[] = {{{0, 1, 2}}};
    ASSERT_TRUE(mesh::writeObjectFile(objectFile, points, std::nullopt, {}, triangle));
    // Kept to show that the import did not write over the file; a cube in its place would have
    // another size.
    const auto size = fs::file_size(objectFile);
    // The folder without a trailing separator.
    import(sdFile("crate.sd", {movingCube("crate")}), 1, objects.generic_string());
    EXPECT_TRUE(sent("LoadObject \"" + objectFile + "\""));
    EXPECT_EQ(fs::file_size(objectFile), size);
    const KhItemId object = item("crate");
    ASSERT_NE(object, KH_NO_ITEM);
    ASSERT_NE(host.objects().geometry(object), nullptr);
    EXPECT_EQ(host.objects().geometry(object)->points.size(), 3u);
    expectAnimated(object);

    // Without a file there, the object is built.
    import(sdFile("box.sd", {movingCube("box")}), 1, objects.generic_string());
    EXPECT_TRUE(fs::exists(objects / "box.lwo"));
    // The same mode now has to fall back to building, and the eight points show that the cube was
    // made from the stored geometry.
    ASSERT_NE(item("box"), KH_NO_ITEM);
    EXPECT_EQ(host.objects().geometry(item("box"))->points.size(), 8u);
}

// An object file the host cannot load is the artist's: it is kept byte for
// byte, the failed load is reported with its path, and the import goes on
// with the next object.
TEST_F(SdImport, LoadOrCreateKeepsAnObjectFileTheHostCannotLoad) {
    // A valid object file outside the import folder. It only supplies the bytes that the first
    // case cuts short.
    const std::string good = (folder / "good.lwo").generic_string();
    const float points[] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    const mesh::MeshFace triangle[] = {{{0, 1, 2}}};
    ASSERT_TRUE(mesh::writeObjectFile(good, points, std::nullopt, {}, triangle));
    // Sized from the file before reading, so the single read fills it completely.
    std::vector<unsigned char> whole(fs::file_size(good));
    std::ifstream(good, std::ios::binary)
        .read(reinterpret_cast<char *>(whole.data()), static_cast<std::streamsize>(whole.size()));
    // Three files the host must refuse: the first 30 bytes of a valid file, a FORM header whose
    // length of 4 covers only the type letters, and a file without any bytes. None of them may be
    // taken for a missing file and written anew.
    struct Case {
        const char *what;
        std::vector<unsigned char> bytes;
    } cases[] = {
        {"cut short", {whole.begin(), whole.begin() + 30}},
        {"a newer layout", {'F', 'O', 'R', 'M', 0, 0, 0, 4, 'L', 'W', 'O', '3'}},
        {"empty", {}},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A new name in each round (kept0, kept1, kept2) keeps objects imported by earlier rounds
        // from being found in the scene.
        const std::string name = "kept" + std::to_string(n++);
        const std::string objectFile = (objects / (name + ".lwo")).generic_string();
        std::ofstream(objectFile, std::ios::binary)
            .write(reinterpret_cast<const char *>(c.bytes.data()), static_cast<std::streamsize>(c.bytes.size()));
        host.messages().clear();
        import(sdFile(name + ".sd", {movingCube(name), movingCube(name + "_next")}), 1);
        // The buffer takes the size the file has now, so the comparison also fails if the file
        // became shorter or longer.
        std::vector<unsigned char> after(fs::file_size(objectFile));
        std::ifstream(objectFile, std::ios::binary)
            .read(reinterpret_cast<char *>(after.data()), static_cast<std::streamsize>(after.size()));
        EXPECT_EQ(after, c.bytes);
        const std::vector<Message> errors = messagesOf(MessageKind::Error);
        // The SD file holds two objects and only the first may fail, so exactly one error is
        // expected.
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0].first, "Could not load object from ");
        EXPECT_EQ(errors[0].second, objectFile);
        const std::vector<std::string> sentNow = commandsSinceImport();
        // The load is sent once: after the host refuses the file, the import must not send the
        // same command again.
        EXPECT_EQ(std::count(sentNow.begin(), sentNow.end(), "LoadObject \"" + objectFile + "\""), 1);
        EXPECT_EQ(item(name), KH_NO_ITEM);
        // The next object is built from the file's geometry as before.
        const KhItemId next = item(name + "_next");
        ASSERT_NE(next, KH_NO_ITEM);
        EXPECT_TRUE(fs::exists(objects / (name + "_next.lwo")));
        expectAnimated(next);
    }
}

// An object path whose load command would not fit the host's 511 characters
// is reported before anything is written, so no file is left that the host
// is never told to load.
TEST_F(SdImport, AnObjectPathTooLongForTheLoadCommandWritesNothing) {
    // The command is LoadObject, a space and two quotes around the path, 13 characters more than
    // the path itself. A path of 498 gives exactly 511 and fits, 499 gives 512 and does not, and
    // 555 is well beyond the limit.
    struct Case {
        std::size_t length;  // of the object file path
        bool fits;
    } cases[] = {{498, true}, {499, false}, {555, false}};
    // Both modes that can write an object file are tried, since each of them must check the length
    // before it writes.
    for (const int missing : {1, 2}) {
        for (const Case &c : cases) {
#ifdef _WIN32
            // The module's file layer there opens no path of 260 characters or
            // more, so a long path that fits the command cannot be written.
            if (c.fits)
                continue;
#endif
            SCOPED_TRACE(std::to_string(c.length) + (missing == 1 ? " load / create" : " create"));
            // The name carries the length and the mode, such as "c498_1", so every round works
            // with an object and folder of its own.
            const std::string name = "c" + std::to_string(c.length) + "_" + std::to_string(missing);
            // The folder is given inside the content folder, so the scene keeps
            // it short and only the resolved path is long.
            const std::string objectsFolder =
                testing::pathOfLength(folder / ("content_" + name), c.length - 5 - name.size(), "objects");
            fs::create_directories(objectsFolder);
            // The 5 taken off above are the slash and ".lwo". For a length of 498 and the name
            // "c498_1" the folder gets 487 characters, and 487 + 1 + 6 + 4 is 498 again.
            const std::string objectFile = objectsFolder + "/" + name + ".lwo";
            ASSERT_EQ(objectFile.size(), c.length);
            // Cuts off "/objects", which is 8 characters, so that the relative folder "objects"
            // given to the import resolves to the long folder made above.
            host.scene().setContentDirectory(objectsFolder.substr(0, objectsFolder.size() - 8));
            host.messages().clear();
            import(sdFile(name + ".sd", {movingCube(name)}), missing, "objects");
            // File, scene object and load command must agree: either all three are there or none
            // is. A file without its command is the case to rule out.
            EXPECT_EQ(fs::exists(objectFile), c.fits);
            EXPECT_EQ(item(name) != KH_NO_ITEM, c.fits);
            EXPECT_EQ(sent("LoadObject \"" + objectFile + "\""), c.fits);
            const std::vector<Message> errors = messagesOf(MessageKind::Error);
            if (c.fits) {
                EXPECT_TRUE(errors.empty());
            } else {
                ASSERT_EQ(errors.size(), 1u);
                EXPECT_EQ(errors[0].first, "The object file path is too long to send to the host:");
                // The message names the resolved path, not the short folder typed into the form.
                EXPECT_EQ(errors[0].second, objectFile);
            }
            // Holds in every case, also when the import was refused.
            for (const std::string &text : commandsSinceImport())
                EXPECT_LE(text.size(), 511u);
        }
    }
}

TEST_F(SdImport, ObjectsInTheSceneKeepTheirGeometryAndGetOneHandler) {
    const KhItemId crate = host.scene().addObject("crate");
    // Stored names with separators match their scene names.
    const KhItemId part = host.scene().addObject("rig_arm_left");
    // Both objects get the handler beforehand, so the import meets one that is already there and
    // has to replace it.
    for (KhItemId object : {crate, part}) {
        host.scene().select(object);
        ASSERT_EQ(host.runCommand("ApplyServer DisplacementHandler VX_SDAnim"), KH_COMMAND_OK);
    }
    // Taken after both objects were added, so any object created by the import would raise the
    // count.
    const std::size_t objectsBefore = host.scene().items().size();
    import(sdFile("scene.sd", {movingCube("crate"), movingCube("rig:arm/left")}));
    EXPECT_EQ(host.scene().items().size(), objectsBefore);
    for (KhItemId object : {crate, part}) {
        // Item numbers appear in commands as hexadecimal. The text takes at most 21 characters and
        // its end mark for a 32-bit number, so 32 are enough.
        char select[32];
        std::snprintf(select, sizeof select, "SelectItem 0x%x", static_cast<unsigned>(itemNumber(object)));
        const std::vector<std::string> texts = commandsSinceImport();
        const auto at = std::find(texts.begin(), texts.end(), select);
        ASSERT_NE(at, texts.end());
        // Keeps the next two reads inside the list. The order matters: the object is selected, its
        // old handler removed, and only then the new one applied, because the other commands do
        // not name an object and act on the selection.
        ASSERT_LT(at + 2, texts.end());
        EXPECT_EQ(*(at + 1), "RemoveServer DisplacementHandler 1");
        EXPECT_EQ(*(at + 2), "ApplyServer DisplacementHandler VX_SDAnim");
        expectAnimated(object);
    }
    // rfind with position 0 can match only at the very start, so it tests how a command begins.
    // Any result other than 0 means that the command is not a LoadObject.
    for (const std::string &text : commandsSinceImport())
        EXPECT_NE(text.rfind("LoadObject", 0), 0u) << text;
    // Mode 2 is in force here, yet no file may be written for an object that the scene already
    // has.
    EXPECT_TRUE(fs::is_empty(objects));
}

TEST_F(SdImport, SkipLeavesMissingObjectsOut) {
    import(sdFile("skip.sd", {movingCube("crate")}), 0);
    EXPECT_EQ(item("crate"), KH_NO_ITEM);
    EXPECT_TRUE(fs::is_empty(objects));
    // With the only object skipped, no handler may be applied to anything else that happens to be
    // selected.
    for (const std::string &text : commandsSinceImport())
        EXPECT_NE(text.rfind("ApplyServer", 0), 0u) << text;
}

// Stored names come from outside: none may leave the folder, add a command,
// break the command's quoting or act as a format, and each object still
// follows its own records.
TEST_F(SdImport, HostileNamesStayInTheFolderAndInOneCommand) {
    // Pairs a stored name with the name expected in the scene. Slashes, backslashes, colons,
    // quotes and line breaks each become one underscore, so "C:\drive" turns into "C__drive" with
    // two. Dots, spaces and percent signs are kept.
    struct Case {
        std::string stored;
        std::string item;
    } cases[] = {
        {"../escape", ".._escape"},
        {"..\\..\\escape", ".._.._escape"},
        {"/root", "_root"},
        {"C:\\drive", "C__drive"},
        {"two\nSelectItem 0x10000001", "two_SelectItem 0x10000001"},
        {"cr\rApplyServer x", "cr_ApplyServer x"},
        {"quote\" \"other", "quote_ _other"},
        {"%s%n%x%%", "%s%n%x%%"},
    };
    // The decoy comes first in the file and moves with step 3 instead of 0.25. If a renamed object
    // lost its own records and fell back to the first object's, expectFollows would see the wrong
    // path.
    std::vector<SdSceneObject> list{movingCube("decoy", 3.0f)};
    for (const Case &c : cases)
        list.push_back(movingCube(c.stored, 0.25f));
    import(sdFile("hostile.sd", list));
    // Every command must be a single line with its quotes in pairs. An odd number of quotes would
    // mean that a name had ended the quoted path early.
    for (const std::string &text : commandsSinceImport()) {
        EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos) << text;
        EXPECT_EQ(std::count(text.begin(), text.end(), '"') % 2, 0) << text;
    }
    // Goes over the whole log, set-up included. A command that was split or badly quoted would
    // show up as one the host did not accept.
    for (const CommandLogEntry &entry : host.commandLog())
        EXPECT_EQ(entry.result, KH_COMMAND_OK) << entry.text << " " << entry.note;
    // Every object file is in the folder, and nothing was written beside it.
    std::size_t written = 0;
    // Searches from the parent folder down, to find object files that landed beside the right
    // folder. One written outside this tree would not be seen here, but the count below would then
    // be too low. The count also shows that no two names ended up in one file.
    for (const fs::directory_entry &entry : fs::recursive_directory_iterator(folder)) {
        if (entry.path().extension() != ".lwo")
            continue;
        EXPECT_EQ(entry.path().parent_path(), objects) << entry.path();
        ++written;
    }
    EXPECT_EQ(written, list.size());
    // Starts at 1 to pass over the decoy, so entry i of the list belongs to case i - 1.
    for (std::size_t i = 1; i < list.size(); ++i) {
        const Case &c = cases[i - 1];
        const KhItemId object = item(c.item);
        ASSERT_NE(object, KH_NO_ITEM) << c.item;
        expectAnimated(object);
        expectFollows(object, list[i], 0.25f);
    }
    EXPECT_TRUE(messagesOf(MessageKind::Error).empty());
}

// ---- Textures

TEST_F(SdImport, CreatedObjectsGetTheirTextureThroughTheirOwnUvMap) {
    // The content is no picture at all. The test needs only a file at that path, because the layer
    // is checked by its image path and not by its pixels.
    const std::string image = (folder / "paint.png").generic_string();
    std::ofstream(image) << "not decoded";
    const SdSceneObject cube = movingCube("painted", 1.0f, image);
    import(sdFile("painted.sd", {cube}));
    const KhItemId object = item("painted");
    ASSERT_NE(object, KH_NO_ITEM);
    const ObjectGeometry *geometry = host.objects().geometry(object);
    ASSERT_NE(geometry, nullptr);
    // The map is named after the object with "_uv" added, so each created object refers to a map
    // of its own.
    const VertexMapModel *uv = geometry->vmap("TXUV", "painted_uv");
    ASSERT_NE(uv, nullptr);
    // The map holds one value for each point, and only x and y of the stored triple are used. The
    // check works because the faces that share a corner of the cube give it the same coordinates;
    // at() throws if a point has no value.
    for (const sd::SdFace &face : cube.faces)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(uv->values.at(static_cast<std::uint32_t>(face.corners[c])),
                      (std::vector<float>{face.uvw[c].x, face.uvw[c].y}));
    // The surface is addressed by its name and the object's name, and the value sent for BaseColor
    // must then be found in the surface itself.
    EXPECT_TRUE(sent("Surf_SetSurf \"Default\" \"painted\""));
    EXPECT_TRUE(sent("Surf_SetInt BaseColor 2"));
    SurfaceModel *surface = host.surfaces().find(geometry->file, "Default");
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(surface->integers["BaseColor"], 2);
    const TextureModel *texture = host.textures().find(*surface, "BaseColor");
    ASSERT_NE(texture, nullptr);
    // Exactly one layer must be there. It has to be an image layer projected through the object's
    // UV map, since the map's name alone would have no effect with another projection.
    ASSERT_EQ(texture->layers.size(), 1u);
    const TextureLayerModel &layer = *texture->layers[0];
    EXPECT_EQ(layer.type, KH_LAYER_IMAGE);
    EXPECT_EQ(layer.projection, KH_PROJECTION_UV);
    EXPECT_EQ(layer.uvMap, "painted_uv");
    ASSERT_NE(layer.image, nullptr);
    EXPECT_EQ(layer.image->path, image);
    EXPECT_TRUE(host.messages().entries().empty());
}

TEST_F(SdImport, TextureSetUpWarnsWhatItCannotDo) {
    // A found object whose surface has no colour texture, and a created one
    // whose image file is not there.
    const std::string objectFile = (folder / "found.lwo").generic_string();
    // The triangle becomes the "found" object, loaded before the import so that it is already in
    // the scene when its name is looked up.
    const float points[] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    const mesh::MeshFace triangle[] = {{{0, 1, 2}}};
    ASSERT_TRUE(mesh::writeObjectFile(objectFile, points, std::nullopt, {}, triangle));
    ASSERT_EQ(host.runCommand("LoadObject " + objectFile), KH_COMMAND_OK);
    SurfaceModel *found = host.surfaces().find(objectFile, "Default");
    ASSERT_NE(found, nullptr);
    // Makes the host give no texture for this colour channel, which leaves the import nothing to
    // add a layer to.
    host.textures().withhold(*found, "BaseColor");
    const std::string missingImage = (folder / "gone.png").generic_string();
    import(sdFile("both.sd", {movingCube("found", 1.0f, "any.png"), movingCube("made", 1.0f, missingImage)}));
    const std::vector<Message> warnings = messagesOf(MessageKind::Warning);
    // The warnings come in the order of the objects in the file, so the first belongs to "found"
    // and the second to "made". The first names the object, the second the image path.
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_EQ(warnings[0].first, "Could not create texture surface on object");
    EXPECT_EQ(warnings[0].second, "found");
    EXPECT_EQ(warnings[1].first, "Could not load the texture image");
    EXPECT_EQ(warnings[1].second, missingImage);
    // Both are imported all the same; the made one has its layer without an image.
    expectAnimated(item("found"));
    expectAnimated(item("made"));
    const ObjectGeometry *made = host.objects().geometry(item("made"));
    ASSERT_NE(made, nullptr);
    const TextureModel *texture = host.textures().find(*host.surfaces().find(made->file, "Default"), "BaseColor");
    ASSERT_NE(texture, nullptr);
    ASSERT_EQ(texture->layers.size(), 1u);
    // The layer is kept although its image is missing, and it already refers to the object's UV
    // map.
    EXPECT_EQ(texture->layers[0]->image, nullptr);
    EXPECT_EQ(texture->layers[0]->uvMap, "made_uv");
}

TEST_F(SdImport, AddTextureOffWritesNoUvMapAndTouchesNoSurface) {
    // The object below does name a texture, so the missing UV map is due to this switch and not to
    // an empty name as in the geometry test.
    ASSERT_EQ(form->set("Add Texture", 0), PanelAction::Applied);
    import(sdFile("plain.sd", {movingCube("plain", 1.0f, "paint.png")}));
    const ObjectGeometry *geometry = host.objects().geometry(item("plain"));
    ASSERT_NE(geometry, nullptr);
    EXPECT_TRUE(geometry->vmaps.empty());
    for (const std::string &text : commandsSinceImport())
        EXPECT_NE(text.rfind("Surf_", 0), 0u) << text;
}

// ---- Motion keys

TEST_F(SdImport, CreateMotionKeysStepsThroughTheFileOnceAfterEveryObject) {
    // The file used here starts at frame 5 and holds 4 frames, so frames 5 to 8 have to be keyed.
    ASSERT_EQ(form->set("Create Motion Keys", 1), PanelAction::Applied);
    import(sdFile("keys.sd", {movingCube("one"), movingCube("two", 2.0f)}, 5, 4));
    const std::vector<std::string> texts = commandsSinceImport();
    // Searches from the end for the last handler applied. base() of a reverse iterator points one
    // element further on, so the loop below starts with the command that follows it.
    const auto lastApply = std::find(texts.rbegin(), texts.rend(), "ApplyServer DisplacementHandler VX_SDAnim");
    ASSERT_NE(lastApply, texts.rend());
    std::vector<std::string> steps;
    for (auto at = lastApply.base(); at != texts.end(); ++at)
        if (at->rfind("GoToFrame", 0) == 0)
            steps.push_back(*at);
    // Four steps for two objects: the frames are gone through once for both together. One pass for
    // each object would give eight.
    EXPECT_EQ(steps, (std::vector<std::string>{"GoToFrame 5", "GoToFrame 6", "GoToFrame 7", "GoToFrame 8"}));
    EXPECT_EQ(host.scene().frame(), 8);
    for (const char *name : {"one", "two"}) {
        // Each object must have one key per frame on channel 0, which shows that the single pass
        // keyed both of them and not just the one selected last.
        const SceneItem *object = host.scene().find(item(name));
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->motion.keys(0).size(), 4u) << name;
    }
    // The list of objects to key is gone: a second import keys nothing.
    ASSERT_EQ(form->set("Create Motion Keys", 0), PanelAction::Applied);
    import(sdFile("again.sd", {movingCube("three")}, 5, 4));
    for (const std::string &text : commandsSinceImport())
        EXPECT_NE(text.rfind("CreateKey", 0), 0u) << text;
    // The objects of the first import are still in the scene, so their key count also shows that
    // the second import did not touch them.
    EXPECT_EQ(host.scene().find(item("one"))->motion.keys(0).size(), 4u);
}

// ---- Failures

TEST_F(SdImport, FilesThatCannotBeReadStopTheImportWithOneMessage) {
    const std::string good = sdFile("good.sd", {movingCube("crate")});
    const std::string missing = (folder / "missing.sd").generic_string();
    // Cut inside the rest geometry, and a face that names a vertex the object lacks.
    std::vector<char> bytes;
    {
        std::ifstream in(good, std::ios::binary);
        // The empty braces stand for the end iterator, so this reads the file to its end.
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    const std::string cut = (folder / "cut.sd").generic_string();
    std::ofstream(cut, std::ios::binary).write(bytes.data(), 83 + 29 + 5 + 96 + 100);
    SdSceneObject bad = movingCube("crate");
    // The cube has points 0 to 7, so 8 is the first number that is out of range.
    bad.faces[3].corners[1] = 8;
    const std::string badCorner = sdFile("corner.sd", {bad});
    // The first case pairs a missing camera file with a good objects file. The checks below then
    // show that a camera failure also stops the objects, although their file could be read.
    struct Case {
        std::string camera, objects;
        std::string first, second;
    } cases[] = {
        {missing, good, "Could not read camera SD file: ", missing},
        {"", missing, "Could not read object SD file: ", missing},
        {"", cut, "Could not read SD file: ", cut},
        {"", badCorner, "Could not read SD file: ", badCorner},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.objects);
        host.messages().clear();
        ASSERT_EQ(form->set("Camera...", c.camera), PanelAction::Applied);
        ASSERT_EQ(form->set("Objects...", c.objects), PanelAction::Applied);
        ASSERT_EQ(form->set("Missing Objects", 2), PanelAction::Applied);
        ASSERT_EQ(form->set("Object Folder", objects.generic_string()), PanelAction::Applied);
        // Cleared a second time because picking a missing file already reports an error of its
        // own. Only the messages of the import itself are to be counted.
        host.messages().clear();
        firstCommand = host.commandLog().size();
        ASSERT_EQ(form->press("Import"), PanelAction::Applied);
        const std::vector<Message> errors = messagesOf(MessageKind::Error);
        ASSERT_EQ(errors.size(), 1u);
        // Only the beginning is compared, since the message may go on after it. The path is
        // checked separately in the second part.
        EXPECT_EQ(errors[0].first.substr(0, c.first.size()), c.first);
        EXPECT_EQ(errors[0].second, c.second);
        EXPECT_EQ(item("crate"), KH_NO_ITEM);
        EXPECT_TRUE(fs::is_empty(objects));
        // No command at all may be sent, so the files have to be read and checked before the scene
        // is changed.
        EXPECT_TRUE(commandsSinceImport().empty());
        // An emptied name clears the field.
        ASSERT_EQ(form->set("Camera...", ""), PanelAction::Applied);
        EXPECT_EQ(form->stringValue("Camera..."), "");
    }
}

// A file cut anywhere: the import either reads the whole object table and
// imports every object, or reports the file once and leaves the scene and
// the folder as they were.
TEST_F(SdImport, AFileCutAnywhereIsImportedWholeOrReportedOnce) {
    // Together with the rigid, textured cube and the camera records, this object moved point by
    // point puts different kinds of data into the file, so the cuts fall into each of them.
    SdSceneObject soft = movingCube("soft");
    soft.vertexMode = true;
    soft.point = [](int k, int p) { return sd::SdTriple{static_cast<float>(k), static_cast<float>(p), 1}; };
    const std::string whole = (folder / "whole.sd").generic_string();
    ASSERT_TRUE(testing::writeSdSceneFile(whole, {movingCube("rigid", 1.0f, "paint.png"), soft}, 1, 3,
                                          [](int k) { return cameraFrame(k, 0); }));
    std::vector<char> bytes;
    {
        std::ifstream in(whole, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    // Set once before the loop, because the folder field could not be set while the mode was Skip.
    ASSERT_EQ(form->set("Missing Objects", 2), PanelAction::Applied);
    const std::string cut = (folder / "cut.sd").generic_string();
    // The lengths are 0, 13, 26 and so on, always below the full size, so at least one byte is
    // missing each time. The empty file is covered by the first round.
    for (std::size_t length = 0; length < bytes.size(); length += 13) {
        SCOPED_TRACE(length);
        // The stream is a temporary that closes at the end of the statement, so the bytes are on
        // file before the import opens it.
        std::ofstream(cut, std::ios::binary | std::ios::trunc)
            .write(bytes.data(), static_cast<std::streamsize>(length));
        // A folder for each length, so that files built by an earlier round cannot upset the check
        // for an empty folder.
        const fs::path into = folder / ("objects" + std::to_string(length));
        fs::create_directories(into);
        // The same cut file is used first as the objects file and then as the camera file. The
        // other field is cleared each time, so a message can come from only one of the two.
        for (const bool camera : {false, true}) {
            host.messages().clear();
            const std::size_t itemsBefore = host.scene().items().size();
            ASSERT_EQ(form->set("Object Folder", into.generic_string()), PanelAction::Applied);
            ASSERT_EQ(form->set("Objects...", camera ? "" : cut), PanelAction::Applied);
            ASSERT_EQ(form->set("Camera...", camera ? cut : ""), PanelAction::Applied);
            // Drops what picking the cut file reported, so that only the import's own messages are
            // counted.
            host.messages().clear();
            ASSERT_EQ(form->press("Import"), PanelAction::Applied);
            const std::vector<Message> errors = messagesOf(MessageKind::Error);
            ASSERT_LE(errors.size(), 1u);
            const std::size_t added = host.scene().items().size() - itemsBefore;
            if (!errors.empty()) {
                EXPECT_EQ(errors[0].first.rfind("Could not read SD file: ", 0), 0u) << errors[0].first;
                EXPECT_EQ(added, 0u);
                EXPECT_TRUE(fs::is_empty(into));
            } else if (!camera) {
                // Both objects, built and animated.
                EXPECT_EQ(added, 2u);
            }
            // Remove what came in, so that the next import finds nothing in the scene.
            std::vector<KhItemId> made;
            // The ids are collected first and removed afterwards, because removing an item changes
            // the list this loop walks.
            for (std::size_t i = itemsBefore; i < host.scene().items().size(); ++i)
                made.push_back(host.scene().items()[i].id);
            for (KhItemId id : made)
                host.removeItem(id);
        }
    }
}

TEST_F(SdImport, AnObjectFileThatCannotBeWrittenIsReported) {
    // With a plain file at the folder's path, no object file can be created below it.
    const std::string blocked = (folder / "blocked").generic_string();
    std::ofstream(blocked) << "a file where the folder should be";
    import(sdFile("crate.sd", {movingCube("crate"), movingCube("other")}), 2, blocked);
    const std::vector<Message> errors = messagesOf(MessageKind::Error);
    // Each object reports its own failure, so a failed write does not end the import. That differs
    // from a file that cannot be read, which stops it with one message.
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0].first, "Could not write object to ");
    EXPECT_EQ(errors[0].second, blocked + "/crate.lwo (could not be created)");
    EXPECT_EQ(errors[1].second, blocked + "/other.lwo (could not be created)");
    EXPECT_EQ(item("crate"), KH_NO_ITEM);
}

// What the object folder may hold at an object's name or at its pending
// name: the import never waits, never writes through a link and never
// removes what it did not make; the object is built or the reason is given.
TEST_F(SdImport, PlantedObjectFilesNeitherHangTheImportNorAreWrittenThrough) {
    // Opening a FIFO can block until the other side is opened, which would hang the import.
    // LinkOut is a link to an object outside the folder, and Leftover is an ordinary file from an
    // earlier, broken run.
    enum class Plant { None, Fifo, LinkOut, Leftover };
    struct Case {
        const char *what;
        int missing;  // 1 Load / Create, 2 Create
        Plant atObject;
        Plant atPending;
        bool built;  // from the stored geometry
        // Tells which geometry was loaded: 8 points for the cube built from the SD file, 3 for the
        // triangle behind the link, 0 when no object comes in.
        std::size_t loadedPoints;
    } cases[] = {
        {"FIFO at the object, Create", 2, Plant::Fifo, Plant::None, false, 0},
        {"FIFO at the object, Load / Create", 1, Plant::Fifo, Plant::None, false, 0},
        {"link to a library object, Create", 2, Plant::LinkOut, Plant::None, true, 8},
        {"link to a library object, Load / Create", 1, Plant::LinkOut, Plant::None, false, 3},
        {"FIFO at the pending name", 2, Plant::None, Plant::Fifo, true, 8},
        {"link at the pending name", 2, Plant::None, Plant::LinkOut, true, 8},
        {"leftover at the pending name", 2, Plant::None, Plant::Leftover, true, 8},
    };
    const fs::path library = folder / "library";
    fs::create_directories(library);
    const std::string libraryObject = (library / "shelf.lwo").generic_string();
    const float points[] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    const mesh::MeshFace triangle[] = {{{0, 1, 2}}};
    ASSERT_TRUE(mesh::writeObjectFile(libraryObject, points, std::nullopt, {}, triangle));
    // Compared after every case, so that a write through a link would be noticed at once.
    const std::vector<char> libraryBytes = bytesOf(libraryObject);
    int serial = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
#if defined(_WIN32)
        // Leaves the leftover at the pending name as the one case that runs on Windows.
        if (c.atObject != Plant::None || c.atPending != Plant::Leftover)
            continue;  // no FIFOs, and links need rights a test cannot count on
#endif
        const std::string name = "crate" + std::to_string(++serial);
        const std::string objectFile = (objects / (name + ".lwo")).generic_string();
        // The pending name is the object file's path with ".part" added. It must match the name
        // the import uses, or the cases at that place would test nothing.
        const std::string pending = objectFile + ".part";
        // The ASSERT inside needs a lambda without a return value, and it leaves only the lambda
        // when it fails.
        auto plant = [&](Plant what, const std::string &at) {
            switch (what) {
            case Plant::None: break;
            case Plant::Fifo: ASSERT_TRUE(makeFifo(at)); break;
            case Plant::LinkOut: fs::create_symlink(libraryObject, at); break;
            case Plant::Leftover: std::ofstream(at) << "left by a crash"; break;
            }
        };
        plant(c.atObject, objectFile);
        plant(c.atPending, pending);
        host.messages().clear();
        import(sdFile(name + ".sd", {movingCube(name)}), c.missing);
        const std::vector<Message> errors = messagesOf(MessageKind::Error);
        const KhItemId object = item(name);
        // Both modes give the same error for a FIFO at the object's name, and it must still be a
        // FIFO afterwards: it is neither replaced nor removed.
        if (c.atObject == Plant::Fifo) {
            ASSERT_EQ(errors.size(), 1u);
            EXPECT_EQ(errors[0].first, "Could not write object to ");
            EXPECT_EQ(errors[0].second, objectFile + " (not a regular file)");
            EXPECT_EQ(fs::status(objectFile).type(), fs::file_type::fifo);
            EXPECT_EQ(object, KH_NO_ITEM);
        } else {
            EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors[0].first + errors[0].second);
            ASSERT_NE(object, KH_NO_ITEM);
            ASSERT_NE(host.objects().geometry(object), nullptr);
            // With the link at the object's name, the mode decides the number: Load / Create loads
            // the library's 3 points through it, while Create builds the cube's 8.
            EXPECT_EQ(host.objects().geometry(object)->points.size(), c.loadedPoints);
            // A built object replaces a link at its name by a file of its own.
            EXPECT_EQ(fs::is_symlink(objectFile), !c.built);
        }
        EXPECT_EQ(bytesOf(libraryObject), libraryBytes);
        // Whatever was planted at the pending name must still be there, although the object was
        // built. With nothing planted, no pending file may remain; symlink_status does not follow
        // links, so even a link that leads nowhere would be noticed.
        if (c.atPending == Plant::Fifo)
            EXPECT_EQ(fs::status(pending).type(), fs::file_type::fifo);
        else if (c.atPending == Plant::LinkOut)
            EXPECT_TRUE(fs::is_symlink(pending));
        else if (c.atPending == Plant::Leftover)
            EXPECT_EQ(bytesOf(pending),
                      (std::vector<char>{'l', 'e', 'f', 't', ' ', 'b', 'y', ' ', 'a', ' ', 'c', 'r', 'a', 's', 'h'}));
        else
            EXPECT_FALSE(fs::exists(fs::symlink_status(pending)));
    }
}

#if !defined(_WIN32)
// A disk that fills while the object file is written, as a file size limit
// in a child process: the earlier object file keeps every byte.
TEST_F(SdImport, AFullDiskKeepsTheLastGoodObjectFile) {
    const std::string objectFile = (objects / "crate.lwo").generic_string();
    const float points[] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    const mesh::MeshFace triangle[] = {{{0, 1, 2}}};
    ASSERT_TRUE(mesh::writeObjectFile(objectFile, points, std::nullopt, {}, triangle));
    const std::vector<char> lastGood = bytesOf(objectFile);
    // Written before the fork, since the size limit set in the child would stop this file as well.
    const std::string sd = sdFile("crate.sd", {movingCube("crate")});
    // The size limit holds for a whole process, so only a child may have it. The child works on
    // its own copy of the host, and only the files on disk are shared with the parent.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        // A write past the limit raises SIGXFSZ, which by default ends the process. It is ignored
        // above, so the write fails with an error instead, as it would on a full disk.
        const rlimit limit{64, 64};  // less than the cube's object file
        ::setrlimit(RLIMIT_FSIZE, &limit);
        import(sd, 2);
        // Test failures recorded in the child never reach the parent, so the outcome is gathered
        // in one value and handed over as the exit status.
        const std::vector<Message> errors = messagesOf(MessageKind::Error);
        const bool reported = errors.size() == 1 && errors[0].first == "Could not write object to " &&
                              errors[0].second == objectFile + " (not every byte reached the disk)";
        // _exit does not flush the C streams and runs neither destructors nor exit handlers. The
        // output is flushed by hand, and the copied test program ends here without cleaning up
        // files the parent still needs.
        std::fflush(nullptr);
        ::_exit(reported && item("crate") == KH_NO_ITEM ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // False if a signal ended the child, in which case the exit status would mean nothing.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "one error naming the file and why, no object";
    EXPECT_EQ(bytesOf(objectFile), lastGood);
    // The failed attempt must also clear away its own pending file.
    EXPECT_FALSE(fs::exists(objectFile + ".part"));
}
#endif

// ---- The list of imported objects

TEST_F(SdImport, ImportedObjectsListSwitchesAndEditsHandlers) {
    // Nothing is selected yet, so "Edit" has no handler to open and has to say so.
    EXPECT_EQ(panel->press("Edit"), ClickResult::Applied);
    ASSERT_EQ(messagesOf(MessageKind::Error).size(), 1u);
    EXPECT_EQ(messagesOf(MessageKind::Error)[0].first, "Please select an object from the table!");

    const SdSceneObject cube = movingCube("crate");
    import(sdFile("listed.sd", {cube}));
    const ClassicControl &list = *panel->control("Imported Objects");
    // A row shows whether the handler is on, the object's name, and the SD file's name without its
    // folder.
    EXPECT_EQ(panel->rows(list), (std::vector<std::vector<std::string>>{{"Yes", "crate", "listed.sd"}}));
    const KhItemId object = item("crate");
    char select[32];
    std::snprintf(select, sizeof select, "SelectItem 0x%x", static_cast<unsigned>(itemNumber(object)));

    // The steps build on each other: the first click switches the handler off and the second
    // switches it on again.
    struct Step {
        const char *anim;
        const char *enable;
        bool moves;
    } steps[] = {{"No", "EnableServer DisplacementHandler 1 0", false},
                 {"Yes", "EnableServer DisplacementHandler 1 1", true}};
    for (const Step &step : steps) {
        // Marks the log before the click. The slice below must then hold exactly two commands: the
        // object is selected first, because EnableServer acts on the selection.
        const std::size_t first = host.commandLog().size();
        ASSERT_EQ(panel->clickList("Imported Objects", 0, 0), ClickResult::Applied);
        EXPECT_EQ(panel->rows(list)[0][0], step.anim);
        const std::vector<std::string> texts = host.commands().texts();
        EXPECT_EQ(std::vector<std::string>(texts.begin() + static_cast<std::ptrdiff_t>(first), texts.end()),
                  (std::vector<std::string>{select, step.enable}));
        // Frame 2 is index 1, where the cube is moved by (2, 2, -1). A point equal to its rest
        // position therefore means that the handler is off.
        host.goToFrame(2);
        const std::vector<std::array<double, 3>> points = host.displacedPoints(object);
        const std::array<double, 3> rest{cube.rest[0].x, cube.rest[0].y, cube.rest[0].z};
        EXPECT_EQ(points[0] != rest, step.moves);
    }

    // A click in another column selects without switching; Edit opens the handler.
    ASSERT_EQ(panel->clickList("Imported Objects", 0, 1), ClickResult::Applied);
    EXPECT_EQ(panel->rows(list)[0][0], "Yes");
    // Marked after the click on the name, so that only the commands sent by "Edit" are compared.
    const std::size_t first = host.commandLog().size();
    EXPECT_EQ(panel->press("Edit"), ClickResult::Applied);
    const std::vector<std::string> texts = host.commands().texts();
    EXPECT_EQ(std::vector<std::string>(texts.begin() + static_cast<std::ptrdiff_t>(first), texts.end()),
              (std::vector<std::string>{select, "EditServer DisplacementHandler 1"}));
    EXPECT_NE(host.openPanel("Voluxa SD Anim"), nullptr);
}

// ---- Saved with the scene

TEST_F(SdImport, SettingsAreSavedAndLoadedWithTheScene) {
    // One file serves both fields; it has no camera records, but picking it as the camera file is
    // accepted.
    const std::string path = sdFile("saved.sd", {movingCube("crate")});
    ASSERT_EQ(form->set("Objects...", path), PanelAction::Applied);
    ASSERT_EQ(form->set("Camera...", path), PanelAction::Applied);
    ASSERT_EQ(form->set("Missing Objects", 2), PanelAction::Applied);
    ASSERT_EQ(form->set("Object Folder", objects.generic_string()), PanelAction::Applied);
    // This switch and the ones below, like the mode above, are set to values other than the
    // defaults. A load that merely left the form as it starts would then fail.
    ASSERT_EQ(form->set("Add Texture", 0), PanelAction::Applied);
    ASSERT_EQ(form->set("Invert Normals", 1), PanelAction::Applied);
    ASSERT_EQ(form->set("Create Motion Keys", 1), PanelAction::Applied);
    const std::string scene = (folder / "saved.lws").generic_string();
    host.saveScene(scene);
    host.loadScene(scene);
    // EditServer works without a new ApplyServer, so the handler itself has come back with the
    // scene. The panel and form are fetched again, and the fixture's earlier pointers are not used
    // after the load.
    ASSERT_EQ(host.runCommand("EditServer MasterHandler 1"), KH_COMMAND_OK);
    ClassicPanelModel *again = host.classicPanels().openPanel();
    ASSERT_NE(again, nullptr);
    FormPanelModel *loaded = again->formWith("Objects...");
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->stringValue("Objects..."), path);
    EXPECT_EQ(loaded->stringValue("Camera..."), path);
    EXPECT_EQ(loaded->stringValue("Object Folder"), objects.generic_string());
    EXPECT_EQ(loaded->intValue("Missing Objects"), 2);
    EXPECT_EQ(loaded->intValue("Add Texture"), 0);
    EXPECT_EQ(loaded->intValue("Invert Normals"), 1);
    EXPECT_EQ(loaded->intValue("Create Motion Keys"), 1);
}

// ---- Cameras

/// Camera records of frame index k: at (k, 10, -5 + k), turned by `heading` degrees.
sd::SdCameraFrame cameraFrame(int k, double heading) {
    // The rotation is stored three numbers to a row and the camera matrix four, hence the two
    // index formulas below. Element 5 of the rotation (row 1, column 2) goes to element 6 of the
    // camera matrix.
    const sd::SdObjectFrame turned = testing::rotated(heading, 0, 0);
    sd::SdCameraFrame c;
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            c.matrix[4 * row + col] = turned.matrix[3 * row + col];
    c.matrix[15] = 1;
    c.eye = {static_cast<float>(k), 10, static_cast<float>(k) - 5};
    // The position fills the last column, elements 3, 7 and 11, and must be the same as the
    // separate eye point.
    c.matrix[3] = c.eye.x;
    c.matrix[7] = c.eye.y;
    c.matrix[11] = c.eye.z;
    // The second row of the rotation is the camera's up direction, and the eye plus the third row
    // is the point it looks at. All of these have to describe the same pose as the matrix.
    c.up = {turned.matrix[3], turned.matrix[4], turned.matrix[5]};
    c.target = {c.eye.x + turned.matrix[6], c.eye.y + turned.matrix[7], c.eye.z + turned.matrix[8]};
    return c;
}

// Adds what the camera tests need: an import from the camera field alone, and a way to read single
// motion keys.
class SdCameraImport : public SdImport {
public:
    void importCamera(const std::string &path) {
        // Frame 7 lies outside the frames of the files imported with this helper, so a test that
        // finds the host on it afterwards knows that the import put the frame back.
        host.goToFrame(7);
        ASSERT_EQ(form->set("Camera...", path), PanelAction::Applied);
        firstCommand = host.commandLog().size();
        ASSERT_EQ(form->press("Import"), PanelAction::Applied);
    }

    /// The item's keyed value of `channel` at frame `frame` (30 frames a second).
    static double keyAt(const SceneItem &item, int channel, int frame) {
        // Keys are stored by time in seconds, so frame 3 is looked up at 0.1. The tolerance takes
        // up rounding and is far smaller than the thirtieth of a second between two frames.
        for (const MotionKey &key : item.motion.keys(channel))
            if (std::fabs(key.first - frame / 30.0) < 1e-6)
                return key.second;
        // A missing key has to fail the test by itself, because the 0 returned below could be just
        // the value the caller expects.
        ADD_FAILURE() << "no key at frame " << frame << " on " << motionChannelName(channel);
        return 0;
    }
};

TEST_F(SdCameraImport, CameraRecordsKeyTheAddedCameraFrameByFrame) {
    // A heading of 30 degrees read by each layout code's formula.
    struct Case {
        // The file holds the same 30 degree turn in both cases. Code 1 must read it as a pitch of
        // -30 and code 6 as a heading of 30, so the angles depend on the code and not on the
        // matrix alone.
        std::int32_t layoutCode;
        double heading, pitch, bank;
    } cases[] = {{1, 0, -30, 0}, {6, 30, 0, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.layoutCode);
        const std::string path = (folder / ("camera" + std::to_string(c.layoutCode) + ".sd")).generic_string();
        ASSERT_TRUE(testing::writeSdSceneFile(
            path, {movingCube("prop")}, 3, 4, [](int k) { return cameraFrame(k, 30); }, c.layoutCode));
        // Another object is selected before the import. If the new camera were not selected, the
        // keys would go to this one.
        host.scene().select(host.scene().addObject("bystander"));
        importCamera(path);
        const SceneItem *camera = nullptr;
        // Keeps the last camera found. There is only one, because each round removes its camera at
        // the end.
        for (const SceneItem &candidate : host.scene().items())
            if (candidate.type == KH_ITEM_CAMERA)
                camera = &candidate;
        ASSERT_NE(camera, nullptr);
        EXPECT_EQ(camera->name, "VX_Camera");
        char select[32];
        std::snprintf(select, sizeof select, "SelectItem 0x%x", static_cast<unsigned>(itemNumber(camera->id)));
        const std::vector<std::string> texts = commandsSinceImport();
        ASSERT_GE(texts.size(), 2u);
        // The camera is added and then selected before anything else is sent, and the last command
        // returns to the frame that was shown before.
        EXPECT_EQ(texts[0], "AddCamera VX_Camera");
        EXPECT_EQ(texts[1], select);
        EXPECT_EQ(texts.back(), "GoToFrame 7");
        EXPECT_EQ(host.scene().frame(), 7);
        for (int k = 0; k < 4; ++k) {
            const sd::SdCameraFrame want = cameraFrame(k, 30);
            // In channel order: three for the position, then heading, pitch and bank. Index k of
            // the records belongs to frame 3 + k, as the file starts at frame 3.
            const double expected[] = {want.eye.x, want.eye.y, want.eye.z, c.heading, c.pitch, c.bank};
            for (int channel = 0; channel < 6; ++channel)
                EXPECT_NEAR(keyAt(*camera, channel, 3 + k), expected[channel], 1e-4) << k << " " << channel;
        }
        // The objects of a camera file are not imported.
        EXPECT_EQ(item("prop"), KH_NO_ITEM);
        // The next round must find only the camera that it added itself.
        host.removeItem(camera->id);
    }
    EXPECT_TRUE(host.messages().entries().empty());
}

TEST_F(SdCameraImport, WithoutCameraRecordsTheFirstObjectBecomesTheCamera) {
    // Radians in the file, degrees in the keys; the second object's records are passed over.
    SdSceneObject lens;
    // The colon becomes an underscore, as in object names, so the camera is called "lens_main".
    lens.name = "lens:main";
    lens.vertexMode = true;
    testing::makeCube(lens);
    lens.record = [](int k) {
        // The matrix carries the scale of 2 but no movement, while the origin set below is not
        // zero. The position keys can therefore be right only if they are taken from the origin.
        sd::SdObjectFrame r = testing::scaledAt(2, 0, 0, 0);
        r.origin = {static_cast<float>(k) + 0.5f, 1, -2};
        r.rotation = {0.5f * static_cast<float>(k + 1), -0.25f, 0.125f};
        return r;
    };
    lens.point = [](int k, int p) { return sd::SdTriple{static_cast<float>(k), static_cast<float>(p), 0}; };
    // Its path is quite different, so records taken from the second object would show up in the
    // keys.
    SdSceneObject other = movingCube("other", 9.0f);
    const std::string path = sdFile("lens.sd", {lens, other}, 1, 3);
    importCamera(path);
    const KhItemId cameraId = host.scene().findByName("lens_main") ? host.scene().findByName("lens_main")->id : 0;
    ASSERT_NE(cameraId, KH_NO_ITEM);
    const SceneItem &camera = *host.scene().find(cameraId);
    EXPECT_EQ(camera.type, KH_ITEM_CAMERA);
    EXPECT_EQ(commandsSinceImport().front(), "AddCamera lens_main");
    for (int k = 0; k < 3; ++k) {
        const sd::SdObjectFrame want = lens.record(k);
        // At k = 1 the first angle is 1 radian in the file and must become about 57.2958 degrees
        // in the key.
        const double degrees = 180.0 / 3.14159265358979323846;
        const double expected[] = {want.origin.x,
                                   want.origin.y,
                                   want.origin.z,
                                   want.rotation.x * degrees,
                                   want.rotation.y * degrees,
                                   want.rotation.z * degrees,
                                   2,
                                   2,
                                   2};
        // Nine channels here, because an object's record also gives the scale on channels 6 to 8.
        for (int channel = 0; channel < 9; ++channel)
            EXPECT_NEAR(keyAt(camera, channel, 1 + k), expected[channel], 1e-4) << k << " " << channel;
    }
    EXPECT_EQ(host.scene().frame(), 7);
}

TEST_F(SdCameraImport, HostileCameraNameMakesOneCommand) {
    // The line break in the name must become an underscore, so that the rest stays part of the
    // camera's name and no RemoveServer command is sent.
    SdSceneObject lens = movingCube("eye\nRemoveServer DisplacementHandler 1");
    importCamera(sdFile("hostile-camera.sd", {lens}));
    EXPECT_EQ(commandsSinceImport().front(), "AddCamera eye_RemoveServer DisplacementHandler 1");
    for (const CommandLogEntry &entry : host.commandLog())
        EXPECT_EQ(entry.result, KH_COMMAND_OK) << entry.text;
}

// ---- The round trip

// A scene's motion written to an SD file (a rigid object turning and growing,
// a deforming one and a camera), imported into an empty scene: the objects are
// rebuilt from the stored geometry and follow the same paths, and the camera
// is keyed along its own.
TEST_F(SdCameraImport, ExportedSceneImportsIntoAnEmptySceneAlongTheSamePaths) {
    SdSceneObject rigid;
    rigid.name = "spinner";
    testing::makeCube(rigid);
    rigid.record = [](int k) {
        // Turn and size both change with k; the scale along x is 1 at the start and 2 at k = 2.
        // The movement is then written into elements 9 to 11 of the matrix and repeated in the
        // origin.
        sd::SdObjectFrame r = testing::rotated(20.0 * k, 10.0 * k, -5.0 * k, {1.0f + 0.5f * k, 1, 2});
        const float m[3] = {static_cast<float>(k), 1.5f, -0.5f * static_cast<float>(k)};
        for (int c = 0; c < 3; ++c)
            r.matrix[9 + c] = m[c];
        r.origin = {m[0], m[1], m[2]};
        return r;
    };
    SdSceneObject soft;
    soft.name = "blob";
    soft.vertexMode = true;
    testing::makeCube(soft);
    soft.record = [](int) { return testing::scaledAt(1, 0, 0, 0); };
    // Captures `soft` by reference because it reads the rest points. The copies of the object
    // passed to the writer still refer to this one, so it has to live until the test ends. At k =
    // 2 a point is its rest position times 1.5, raised by 2.
    soft.point = [&soft](int k, int p) {
        const sd::SdTriple rest = soft.rest[static_cast<std::size_t>(p)];
        const float grow = 1.0f + 0.25f * static_cast<float>(k);
        return sd::SdTriple{rest.x * grow, rest.y * grow + static_cast<float>(k), rest.z * grow};
    };
    // Starts at frame 2 instead of the usual 1, so a mix-up of frame index and scene frame would
    // show.
    const int first = 2, frames = 4;
    const std::string path = (folder / "scene.sd").generic_string();
    ASSERT_TRUE(testing::writeSdSceneFile(path, {rigid, soft}, first, frames, [](int k) { return cameraFrame(k, 0); }));

    // The helper sets only the objects field, so the camera field is filled here and one press
    // imports both from the same file.
    ASSERT_EQ(form->set("Camera...", path), PanelAction::Applied);
    import(path);
    EXPECT_TRUE(host.messages().entries().empty());

    for (const SdSceneObject *o : {&rigid, &soft}) {
        const KhItemId object = item(o->name);
        ASSERT_NE(object, KH_NO_ITEM) << o->name;
        const ObjectGeometry *geometry = host.objects().geometry(object);
        ASSERT_NE(geometry, nullptr);
        ASSERT_EQ(geometry->points.size(), o->rest.size());
        for (std::size_t p = 0; p < o->rest.size(); ++p)
            EXPECT_EQ(geometry->points[p], (std::array<float, 3>{o->rest[p].x, o->rest[p].y, o->rest[p].z}));
        ASSERT_EQ(geometry->polygons.size(), o->faces.size());
        for (std::size_t f = 0; f < o->faces.size(); ++f) {
            const auto &c = o->faces[f].corners;
            EXPECT_TRUE(geometry->polygons[f].points ==
                        (std::vector<std::uint32_t>{std::uint32_t(c[0]), std::uint32_t(c[1]), std::uint32_t(c[2])}));
        }
        for (int k = 0; k < frames; ++k) {
            host.goToFrame(first + k);
            const std::vector<std::array<double, 3>> points = host.displacedPoints(object);
            const sd::SdObjectFrame r = o->record(k);
            for (std::size_t p = 0; p < points.size(); ++p) {
                const sd::SdTriple v = o->rest[p];
                std::array<double, 3> want{};
                // A deforming object stores its points for every frame, and these are compared as
                // they stand. For a rigid one the expected place is worked out from the rest point
                // and the frame's matrix.
                if (o->vertexMode) {
                    const sd::SdTriple q = o->point(k, static_cast<int>(p));
                    want = {q.x, q.y, q.z};
                } else {
                    // The point is multiplied from the left: coordinate c takes elements c, 3 + c
                    // and 6 + c for x, y and z, and 9 + c for the movement.
                    for (int c = 0; c < 3; ++c)
                        want[static_cast<std::size_t>(c)] =
                            r.matrix[c] * v.x + r.matrix[3 + c] * v.y + r.matrix[6 + c] * v.z + r.matrix[9 + c];
                }
                for (std::size_t c = 0; c < 3; ++c)
                    EXPECT_NEAR(points[p][c], want[c], 1e-5) << o->name << " frame " << k << " point " << p;
            }
        }
    }
    const SceneItem *camera = host.scene().findByName("VX_Camera");
    ASSERT_NE(camera, nullptr);
    for (int k = 0; k < frames; ++k) {
        const sd::SdCameraFrame want = cameraFrame(k, 0);
        // The camera was written with a heading of 0, so its three angle channels must stay at
        // zero.
        const double expected[] = {want.eye.x, want.eye.y, want.eye.z, 0, 0, 0};
        for (int channel = 0; channel < 6; ++channel)
            EXPECT_NEAR(keyAt(*camera, channel, first + k), expected[channel], 1e-4) << k << " " << channel;
    }
}

// The round trip through the SD Export tab: a scene with a rigid and a
// deforming object and a camera is exported at scene scale 2, the file
// imported into an empty scene. The objects are rebuilt from the stored
// geometry, follow the exported paths frame by frame (twice as large and as
// far), and the camera is keyed along its path.
TEST(SdRoundTrip, ExportedSceneComesBackInAnEmptyScene) {
    // Uses no fixture because it needs two hosts, one after the other. The first ends with its
    // block, so the SD file is the only thing that carries the scene over to the second.
    const fs::path folder = testing::freshTestFolder();
    fs::create_directories(folder / "objects");
    const std::string sdPath = (folder / "round.sd").generic_string();
    constexpr int kFirst = 1, kLast = 4;
    constexpr double kScale = 2.0;
    // Holds copies of what the first host showed, since that host no longer exists when the
    // comparison is made.
    struct Exported {
        std::string name;
        std::vector<std::array<float, 3>> rest;
        std::vector<std::vector<std::uint32_t>> triangles;
        std::vector<std::vector<std::array<double, 3>>> world;  // per frame
    };
    std::vector<Exported> exported;
    std::vector<std::array<double, 3>> cameraPath;
    {
        Host host;
        host.loadModule(KESTRANO_MODULE_PATH);
        SdSceneObject cube;
        testing::makeCube(cube);
        // Gives the object its geometry directly instead of through a LoadObject command. Its file
        // name points to `folder` itself, so the path checked at the end, inside "objects", can
        // only come from the import.
        const auto addObject = [&](const std::string &name) {
            const KhItemId id = host.scene().addObject(name);
            ObjectGeometry g;
            g.file = (folder / (name + ".lwo")).generic_string();
            for (const sd::SdTriple &v : cube.rest)
                g.points.push_back({v.x, v.y, v.z});
            for (const sd::SdFace &f : cube.faces) {
                PolygonModel p;
                for (int c = 0; c < 3; ++c)
                    p.points.push_back(static_cast<std::uint32_t>(f.corners[c]));
                g.polygons.push_back(p);
            }
            host.objects().setGeometry(id, g);
            return id;
        };
        const KhItemId spinner = addObject("spinner");
        const KhItemId blob = addObject("blob");
        const KhItemId camera = host.scene().addCamera("Main");
        // Keys along a path: the spinner turns at a scale of its own (the
        // host's axes are unit vectors), the blob and the camera travel.
        for (int frame = kFirst; frame <= kLast; ++frame) {
            // CreateKey takes seconds, while the paths below are worked out from the frame number.
            const double t = frame / 30.0, f = frame;
            const auto key = [&](KhItemId item, const std::string &position, const std::string &rotation,
                                 const std::string &scale) {
                char select[32];
                std::snprintf(select, sizeof select, "SelectItem 0x%x", static_cast<unsigned>(itemNumber(item)));
                // The commands that follow name no item and act on the selected one. CreateKey
                // comes last, because it keeps the position, rotation and scale set just before
                // it.
                ASSERT_EQ(host.runCommand(select), KH_COMMAND_OK);
                ASSERT_EQ(host.runCommand("Position " + position), KH_COMMAND_OK);
                ASSERT_EQ(host.runCommand("Rotation " + rotation), KH_COMMAND_OK);
                ASSERT_EQ(host.runCommand("Scale " + scale), KH_COMMAND_OK);
                ASSERT_EQ(host.runCommand("CreateKey " + std::to_string(t)), KH_COMMAND_OK);
            };
            // At frame 2 the spinner stands at (2, 1.5, -1), turned by 40, 20 and -10 degrees,
            // with a scale that differs on each axis.
            key(spinner, std::to_string(f) + " 1.5 " + std::to_string(-0.5 * f),
                std::to_string(20 * f) + " " + std::to_string(10 * f) + " " + std::to_string(-5 * f), "1.5 0.75 1.25");
            key(blob, "0 " + std::to_string(f) + " 3", "0 0 0", "1 1 1");
            key(camera, std::to_string(0.5 * f) + " 10 " + std::to_string(f - 5), "0 0 0", "1 1 1");
        }
        // The expected paths are read from the host before the export, frame by frame, instead of
        // being worked out from the keys a second time.
        for (KhItemId id : {spinner, blob}) {
            Exported e;
            e.name = host.scene().find(id)->name;
            const ObjectGeometry *g = host.objects().geometry(id);
            e.rest = g->points;
            for (const PolygonView &p : g->polygons)
                e.triangles.emplace_back(p.points.begin(), p.points.end());
            for (int frame = kFirst; frame <= kLast; ++frame) {
                host.goToFrame(frame);
                e.world.push_back(host.displacedPoints(id));
            }
            exported.push_back(e);
        }
        for (int frame = kFirst; frame <= kLast; ++frame) {
            host.goToFrame(frame);
            // Elements 3, 7 and 11 hold the position in this matrix.
            const std::array<double, 16> m = host.scene().worldMatrix(camera);
            cameraPath.push_back({m[3], m[7], m[11]});
        }
        // Leaves the host on a frame outside the exported range of 1 to 4, so the export has to
        // visit the frames by itself.
        host.goToFrame(0);

        ASSERT_EQ(host.runCommand("ApplyServer MasterHandler RERevezuv"), KH_COMMAND_OK);
        ASSERT_EQ(host.runCommand("EditServer MasterHandler 1"), KH_COMMAND_OK);
        ClassicPanelModel *panel = host.classicPanels().openPanel();
        ASSERT_NE(panel, nullptr);
        ASSERT_EQ(panel->chooseTab("SD Export"), ClickResult::Applied);
        FormPanelModel *form = panel->formWith("SD File...");
        ASSERT_NE(form, nullptr);
        ASSERT_EQ(panel->press("Add All"), ClickResult::Applied);
        const auto rows = panel->rows(*panel->control("Objects"));
        // "Add All" lists the two objects but not the camera. The row order is checked as well,
        // because the click below goes by row number.
        ASSERT_EQ(rows.size(), 2u);
        ASSERT_EQ(rows[1][1], "blob");
        ASSERT_EQ(panel->clickList("Objects", 1, 0), ClickResult::Applied);  // the blob goes point by point
        // Confirms that the click in the first column switched the blob. Without it both objects
        // would go out in the same way and half of the test would be lost.
        ASSERT_EQ(panel->rows(*panel->control("Objects"))[1][0], "Vertex");
        ASSERT_EQ(form->set("SD File...", sdPath), PanelAction::Applied);
        ASSERT_EQ(form->set("Start Frame", kFirst), PanelAction::Applied);
        ASSERT_EQ(form->set("End Frame", kLast), PanelAction::Applied);
        ASSERT_EQ(form->set("Scene Scale", kScale), PanelAction::Applied);
        ASSERT_EQ(panel->press("Export"), ClickResult::Applied);
        // Fatal, because everything below reads this file; the host's printout is added to explain
        // a failed export.
        ASSERT_TRUE(fs::exists(sdPath)) << host.print();
        EXPECT_TRUE(host.messages().ofKind(MessageKind::Error).empty());
    }

    Host host;
    host.loadModule(KESTRANO_MODULE_PATH);
    ASSERT_EQ(host.runCommand("ApplyServer MasterHandler RERevezuv"), KH_COMMAND_OK);
    ASSERT_EQ(host.runCommand("EditServer MasterHandler 1"), KH_COMMAND_OK);
    ClassicPanelModel *panel = host.classicPanels().openPanel();
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(panel->chooseTab("SD Import"), ClickResult::Applied);
    FormPanelModel *form = panel->formWith("Objects...");
    ASSERT_NE(form, nullptr);
    ASSERT_EQ(form->set("Camera...", sdPath), PanelAction::Applied);
    ASSERT_EQ(form->set("Objects...", sdPath), PanelAction::Applied);
    // The names come from the file in the order of the export list.
    EXPECT_EQ(form->stringValue(""), "2 objects: spinner, blob");
    // The mode goes first, as in the fixture's helper, because the folder field depends on it.
    ASSERT_EQ(form->set("Missing Objects", 2), PanelAction::Applied);
    ASSERT_EQ(form->set("Object Folder", (folder / "objects").generic_string()), PanelAction::Applied);
    ASSERT_EQ(form->press("Import"), PanelAction::Applied);
    EXPECT_TRUE(host.messages().entries().empty()) << host.messages().print();

    for (const Exported &e : exported) {
        SCOPED_TRACE(e.name);
        const SceneItem *item = host.scene().findByName(e.name);
        ASSERT_NE(item, nullptr);
        // Built from the stored geometry and read back by the host's own reader.
        const ObjectGeometry *g = host.objects().geometry(item->id);
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->file, (folder / "objects" / (e.name + ".lwo")).generic_string());
        // The rest points come back in their original size. The scene scale of 2 must show only in
        // the displaced points compared below.
        EXPECT_EQ(g->points, e.rest);
        ASSERT_EQ(g->polygons.size(), e.triangles.size());
        for (std::size_t t = 0; t < e.triangles.size(); ++t)
            EXPECT_TRUE(g->polygons[t].points == e.triangles[t]) << t;
        for (int frame = kFirst; frame <= kLast; ++frame) {
            host.goToFrame(frame);
            const std::vector<std::array<double, 3>> points = host.displacedPoints(item->id);
            // The recorded frames start at index 0, so frame 1 is entry 0.
            const auto &want = e.world[static_cast<std::size_t>(frame - kFirst)];
            ASSERT_EQ(points.size(), want.size());
            for (std::size_t p = 0; p < points.size(); ++p)
                for (std::size_t c = 0; c < 3; ++c)
                    EXPECT_NEAR(points[p][c], kScale * want[p][c], 1e-4) << "frame " << frame << " point " << p;
        }
    }
    const SceneItem *camera = host.scene().findByName("VX_Camera");
    ASSERT_NE(camera, nullptr);
    for (int frame = kFirst; frame <= kLast; ++frame)
        for (int c = 0; c < 3; ++c) {
            // At frame 4 the camera stood at (2, 10, -1), so its keys must be (4, 20, -2).
            const double want =
                kScale * cameraPath[static_cast<std::size_t>(frame - kFirst)][static_cast<std::size_t>(c)];
            // Without this flag a frame that has no key would pass unnoticed, because the
            // comparison runs only when a key is found.
            bool keyed = false;
            for (const MotionKey &key : camera->motion.keys(c))
                if (std::fabs(key.first - frame / 30.0) < 1e-6) {
                    EXPECT_NEAR(key.second, want, 1e-4) << "frame " << frame << " axis " << c;
                    keyed = true;
                }
            EXPECT_TRUE(keyed) << "frame " << frame << " axis " << c;
        }
}

}  // namespace
}  // namespace kestrano::headless
