// The host's textures of surface channels with their layers, the image list,
// and the commands that choose a surface and switch a server.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>

#include "headless/host.h"
#include "headless/textures.h"
#include "headless/vertex_map_ids.h"
#include "tests/support/temp_folder.h"

using namespace kestrano::headless;
using kestrano::testing::TempFolder;

// The rows without a centre or size of their own show the plain mapping: the coordinate along the
// axis is dropped and 0.5 is added to each of the other two. Planar Z at (0.25, -0.25, 9) gives
// (0.75, 0.25); the 9 would show at once if the wrong coordinate were used.
TEST(Textures, ProjectionsMapPointsAroundTheirCentreAndAxis) {
    struct Case {
        const char *label;
        int projection;
        int axis;
        std::array<double, 3> point;
        // The round projections turn the angle about the axis into u: about Y, +Z gives 0.5, +X
        // gives 0.75 and -X gives 0.25. At the pole the angle has no direction and u is expected
        // to be 0.5. In the cubic rows the axis is set to a different one from the coordinate
        // farthest from the centre, so the result shows that the layer's axis plays no part.
        std::array<double, 2> uv;
    } cases[] = {
        {"planar X", KH_PROJECTION_PLANAR, KH_AXIS_X, {9, 0.25, -0.25}, {0.75, 0.25}},
        {"planar Y", KH_PROJECTION_PLANAR, KH_AXIS_Y, {0.25, 9, -0.25}, {0.75, 0.25}},
        {"planar Z", KH_PROJECTION_PLANAR, KH_AXIS_Z, {0.25, -0.25, 9}, {0.75, 0.25}},
        {"cylindrical Y, on +Z", KH_PROJECTION_CYLINDRICAL, KH_AXIS_Y, {0, 0.25, 1}, {0.5, 0.75}},
        {"cylindrical Y, on +X", KH_PROJECTION_CYLINDRICAL, KH_AXIS_Y, {1, -0.5, 0}, {0.75, 0.0}},
        {"cylindrical Z", KH_PROJECTION_CYLINDRICAL, KH_AXIS_Z, {0, 1, 0.5}, {0.75, 1.0}},
        {"spherical Y, pole", KH_PROJECTION_SPHERICAL, KH_AXIS_Y, {0, 1, 0}, {0.5, 1.0}},
        {"spherical Y, equator on -X", KH_PROJECTION_SPHERICAL, KH_AXIS_Y, {-1, 0, 0}, {0.25, 0.5}},
        {"cubic, farthest along Z", KH_PROJECTION_CUBIC, KH_AXIS_X, {0.25, -0.25, 3}, {0.75, 0.25}},
        {"cubic, farthest along X", KH_PROJECTION_CUBIC, KH_AXIS_Z, {-3, 0.25, -0.25}, {0.75, 0.25}},
    };
    for (const Case &c : cases) {
        TextureLayerModel layer;
        layer.projection = c.projection;
        layer.axis = c.axis;
        const auto uv = projectedUv(layer, c.point);
        // The result is an optional, so it has to be checked before the lines below dereference
        // it.
        ASSERT_TRUE(uv.has_value()) << c.label;
        // The tolerance leaves room for the rounding of the angle functions behind the round
        // projections.
        EXPECT_NEAR((*uv)[0], c.uv[0], 1e-9) << c.label;
        EXPECT_NEAR((*uv)[1], c.uv[1], 1e-9) << c.label;
    }
    // Centre and size move and scale the point first; a size of 0 counts as 1.
    TextureLayerModel placed;
    placed.projection = KH_PROJECTION_PLANAR;
    placed.axis = KH_AXIS_Z;
    // Worked through: x is (11 - 10) / 4 = 0.25 and y is (20.25 - 20) / 1 = 0.25, so both come out
    // as 0.75 once 0.5 is added. Dividing by the size of 0 given for y would give an infinite v
    // instead.
    placed.center = {10, 20, 30};
    placed.size = {4, 0, 1};
    const auto uv = projectedUv(placed, {11, 20.25, 0});
    ASSERT_TRUE(uv.has_value());
    EXPECT_NEAR((*uv)[0], 0.75, 1e-12);
    EXPECT_NEAR((*uv)[1], 0.75, 1e-12);
    // These give an empty optional rather than some default coordinates; 99 stands for a number
    // that is no projection at all.
    for (int projection : {KH_PROJECTION_UV, KH_PROJECTION_FRONT, 99}) {
        TextureLayerModel other;
        other.projection = projection;
        EXPECT_FALSE(projectedUv(other, {1, 2, 3}).has_value()) << projection;
    }
}

TEST(Textures, SurfacesHaveAColourTextureThatTakesImageLayers) {
    TempFolder folder;
    const std::string path = folder.file("paint.png");
    // The stream is a temporary, so the file is closed and its content written by the end of this
    // statement, before the image list looks for it. The content is not a real PNG, so the test
    // relies on loading not to decode it.
    std::ofstream(path) << "pixels";
    Host host;
    // This reference is used again after the second surface is added, so adding a surface must not
    // move the ones already there.
    SurfaceModel &skin = host.surfaces().addSurface("/objects/drop.lwo", "Skin");
    SurfaceModel &core = host.surfaces().addSurface("/objects/drop.lwo", "Core");
    // A withheld channel answers with no texture, which the test compares with the same channel of
    // the other surface.
    host.textures().withhold(core, "BaseColor");
    auto *textures = static_cast<KhTextureService *>(host.service(KH_SERVICE_TEXTURES));
    auto *images = static_cast<KhImageService *>(host.service(KH_SERVICE_IMAGES));
    ASSERT_NE(textures, nullptr);
    ASSERT_NE(images, nullptr);

    auto *surfaces = static_cast<KhSurfaceService *>(host.service(KH_SERVICE_SURFACES));
    ASSERT_NE(surfaces, nullptr);

    KhTexture *color = surfaces->getTexture(Surfaces::handle(skin), "BaseColor");
    ASSERT_NE(color, nullptr);
    // Asking again must give the same handle; callers may compare handles or ask anew instead of
    // keeping one.
    EXPECT_EQ(surfaces->getTexture(Surfaces::handle(skin), "BaseColor"), color);
    EXPECT_EQ(surfaces->getTexture(Surfaces::handle(skin), "Bump"), nullptr);
    EXPECT_EQ(surfaces->getTexture(Surfaces::handle(core), "BaseColor"), nullptr);
    // The address of this integer serves as a handle the host did not give out. It is not null, so
    // the services can refuse it only by looking it up among their own, not by a null check.
    int junk = 0;
    EXPECT_EQ(surfaces->getTexture(reinterpret_cast<KhSurface *>(&junk), "BaseColor"), nullptr);
    EXPECT_EQ(textures->firstLayer(color), nullptr);

    KhTextureLayer *bottom = textures->addLayer(color, KH_LAYER_PROCEDURAL);
    KhTextureLayer *top = textures->addLayer(color, KH_LAYER_IMAGE);
    ASSERT_NE(top, nullptr);
    // An unknown layer type gives null and adds nothing: the last layer is still the image layer
    // two lines below.
    EXPECT_EQ(textures->addLayer(color, 17), nullptr);
    // Layers are walked in the order they were added, from the first to the last, and null ends
    // the walk.
    EXPECT_EQ(textures->firstLayer(color), bottom);
    EXPECT_EQ(textures->lastLayer(color), top);
    EXPECT_EQ(textures->nextLayer(color, bottom), top);
    EXPECT_EQ(textures->nextLayer(color, top), nullptr);
    EXPECT_EQ(textures->layerType(top), KH_LAYER_IMAGE);

    KhImage *image = images->load(path.c_str());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(images->load(path.c_str()), image) << "a file is listed once";
    // A file that does not exist must not leave an entry behind either; the walk below still finds
    // one image and then the end.
    EXPECT_EQ(images->load(folder.file("missing.png").c_str()), nullptr);
    EXPECT_EQ(images->first(), image);
    EXPECT_EQ(images->next(image), nullptr);
    EXPECT_STREQ(images->fileName(image, 0), path.c_str());
    // The name is the last part of the path, while fileName gives the whole path that was loaded.
    EXPECT_STREQ(images->name(image), "paint.png");
    EXPECT_EQ(images->fileName(reinterpret_cast<KhImage *>(&junk), 0), nullptr);

    // Parameters go through getParam and setParam, each of its own type.
    EXPECT_EQ(textures->setParam(top, KH_TEXTURE_IMAGE, &image), 1);
    // setParam takes the address of the value, so for a handle it gets a pointer to the pointer.
    // Reading the parameter back below shows that the refused handle did not replace the good one.
    KhImage *stray = reinterpret_cast<KhImage *>(&junk);
    EXPECT_EQ(textures->setParam(top, KH_TEXTURE_IMAGE, &stray), 0) << "stray: ignored";
    KhImage *got = nullptr;
    EXPECT_EQ(textures->getParam(top, KH_TEXTURE_IMAGE, &got), 1);
    EXPECT_EQ(got, image);
    int projection = KH_PROJECTION_UV;
    EXPECT_EQ(textures->setParam(top, KH_TEXTURE_PROJECTION, &projection), 1);
    // The refused 42 must leave the stored projection alone. The -1 in the variable read
    // afterwards makes sure that the value really comes from getParam.
    int notOne = 42;
    EXPECT_EQ(textures->setParam(top, KH_TEXTURE_PROJECTION, &notOne), 0) << "not a projection: ignored";
    int read = -1;
    EXPECT_EQ(textures->getParam(top, KH_TEXTURE_PROJECTION, &read), 1);
    EXPECT_EQ(read, KH_PROJECTION_UV);
    KhVertexMap *map = vertexMapId("TXUV", "drop_uv");
    EXPECT_EQ(textures->setParam(top, KH_TEXTURE_VERTEX_MAP, &map), 1);
    // It has the same name as the UV map and differs in type alone, so the refusal must come from
    // the type.
    KhVertexMap *weights = vertexMapId("WGHT", "drop_uv");
    EXPECT_EQ(textures->setParam(top, KH_TEXTURE_VERTEX_MAP, &weights), 0) << "only UV maps";
    KhVertexMap *gotMap = nullptr;
    EXPECT_EQ(textures->getParam(top, KH_TEXTURE_VERTEX_MAP, &gotMap), 1);
    EXPECT_EQ(gotMap, map);
    EXPECT_EQ(textures->getParam(top, 99, &read), 0) << "a parameter this host does not keep";

    // The -1 values show whether evaluateUv wrote anything: for a UV layer they must still be
    // there after the call.
    double uv[2] = {-1, -1};
    // Projected along X, the 0.25 is dropped and the two zeros give (0.5, 0.5). The world position
    // would give 5.5 instead, so the two sets of coordinates cannot be mistaken for each other.
    double position[3] = {0.25, 0, 0};
    double world[3] = {5, 5, 5};
    textures->evaluateUv(top, KH_AXIS_X, KH_AXIS_X, position, world, uv);
    EXPECT_EQ(uv[0], -1) << "UV layers read their map";
    projection = KH_PROJECTION_PLANAR;
    textures->setParam(top, KH_TEXTURE_PROJECTION, &projection);
    textures->evaluateUv(top, KH_AXIS_X, KH_AXIS_X, position, world, uv);
    EXPECT_EQ(textures->getParam(top, KH_TEXTURE_AXIS, &read), 1);
    EXPECT_EQ(read, KH_AXIS_X);
    EXPECT_DOUBLE_EQ(uv[0], 0.5) << "the object's own coordinates are projected";
    EXPECT_DOUBLE_EQ(uv[1], 0.5);
    EXPECT_EQ(textures->layerType(reinterpret_cast<KhTextureLayer *>(&junk)), -1);
    EXPECT_EQ(textures->getParam(reinterpret_cast<KhTextureLayer *>(&junk), KH_TEXTURE_AXIS, &read), 0);
    // The layer is planar by now, yet its printed line still names the UV map, because changing
    // the projection does not clear the map parameter.
    EXPECT_NE(host.textures().print().find("image " + path + " uv drop_uv"), std::string::npos);
}

// An identifier stands for the pair of type and name: the same pair gives the same pointer, and a
// change in either gives another. vertexMapKey goes the other way and answers null for pointers
// that vertexMapId did not make, null included.
TEST(Textures, VertexMapIdentifiersAreOnePerTypeAndName) {
    KhVertexMap *uv = vertexMapId("TXUV", "Paint");
    EXPECT_EQ(vertexMapId("TXUV", "Paint"), uv);
    EXPECT_NE(vertexMapId("WGHT", "Paint"), uv);
    EXPECT_NE(vertexMapId("TXUV", "Other"), uv);
    ASSERT_NE(vertexMapKey(uv), nullptr);
    EXPECT_EQ(vertexMapKey(uv)->name, "Paint");
    EXPECT_EQ(vertexMapKey(uv)->type, "TXUV");
    int junk = 0;
    EXPECT_EQ(vertexMapKey(reinterpret_cast<KhVertexMap *>(&junk)), nullptr);
    EXPECT_EQ(vertexMapKey(nullptr), nullptr);
}

TEST(Textures, SurfaceCommandsNameTheSurfaceByFileOrByItem) {
    TempFolder folder;
    Host host;
    const KhItemId drop = host.scene().addObject("drop");
    // This ties the item to its file, so that a command can reach the same surfaces through the
    // item name or the path. The path holds a blank and therefore needs quotes in a command.
    host.surfaces().setObjectFile(drop, "/objects/drop file.lwo");
    SurfaceModel &skin = host.surfaces().addSurface("/objects/drop file.lwo", "Outer Skin");
    host.surfaces().addSurface("/objects/drop file.lwo", "Core");
    struct Case {
        const char *command;
        int result;
        // The surface expected to be current after the command. The rows build on each other: a
        // failed one must leave the choice of the row before it, which is why those that name
        // Outer Skin wrongly still expect Core.
        const char *surface;
    } cases[] = {
        {"Surf_SetSurf Core \"/objects/drop file.lwo\"", KH_COMMAND_OK, "Core"},
        {"Surf_SetSurf \"Outer Skin\" \"drop\"", KH_COMMAND_OK, "Outer Skin"},
        {"Surf_SetSurf Core drop", KH_COMMAND_OK, "Core"},
        {"Surf_SetSurf Core \"nobody\"", KH_COMMAND_FAILED, "Core"},
        {"Surf_SetSurf \"Outer Skin drop", KH_COMMAND_BAD_ARGUMENTS, "Core"},
        {"Surf_SetSurf Core", KH_COMMAND_BAD_ARGUMENTS, "Core"},
        {"Surf_SetSurf \"Outer Skin\"\"drop\"", KH_COMMAND_BAD_ARGUMENTS, "Core"},
        {"Surf_SetSurf \"Outer Skin\" \"drop\" extra", KH_COMMAND_BAD_ARGUMENTS, "Core"},
        {"Surf_SetSurf \"Outer Skin\" drop", KH_COMMAND_OK, "Outer Skin"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(host.runCommand(c.command), c.result) << c.command;
        EXPECT_EQ(host.objects().currentSurface().second, c.surface) << c.command;
    }
    // The command acts on the current surface, which the last row left as Outer Skin. The two bad
    // forms after it must leave the 2 in place.
    EXPECT_EQ(host.runCommand("Surf_SetInt BaseColor 2"), KH_COMMAND_OK);
    EXPECT_EQ(host.runCommand("Surf_SetInt BaseColor two"), KH_COMMAND_BAD_ARGUMENTS);
    EXPECT_EQ(host.runCommand("Surf_SetInt 3"), KH_COMMAND_BAD_ARGUMENTS);
    EXPECT_EQ(skin.integers.at("BaseColor"), 2);
}

// Servers are counted from 1 in the order they were applied, and the last argument switches one on
// with 1 or off with 0.
TEST(Textures, EnableServerSwitchesAServerOfTheSelectedItem) {
    Host host;
    const KhItemId item = host.scene().addObject("box");
    ASSERT_TRUE(host.scene().applyServer(item, KH_CLASS_DISPLACEMENT_HANDLER, "First"));
    ASSERT_TRUE(host.scene().applyServer(item, KH_CLASS_DISPLACEMENT_HANDLER, "Second"));
    EXPECT_EQ(host.runCommand("EnableServer DisplacementHandler 2 0"), KH_COMMAND_FAILED) << "nothing selected";
    host.scene().select(item);
    struct Case {
        const char *command;
        int result;
        // Whether each server is enabled after the row. The state carries over: both start
        // enabled, the first three rows end with the second one alone enabled, and the refused
        // rows must keep it so.
        bool first, second;
    } cases[] = {
        {"EnableServer DisplacementHandler 2 0", KH_COMMAND_OK, true, false},
        {"EnableServer DisplacementHandler 1 0", KH_COMMAND_OK, false, false},
        {"EnableServer DisplacementHandler 2 1", KH_COMMAND_OK, false, true},
        {"EnableServer DisplacementHandler 3 1", KH_COMMAND_FAILED, false, true},
        {"EnableServer DisplacementHandler 1 2", KH_COMMAND_BAD_ARGUMENTS, false, true},
        {"EnableServer DisplacementHandler 1", KH_COMMAND_BAD_ARGUMENTS, false, true},
        {"EnableServer DisplacementHandler x 1", KH_COMMAND_BAD_ARGUMENTS, false, true},
        {"EnableServer CustomObjHandler 1 1", KH_COMMAND_FAILED, false, true},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(host.runCommand(c.command), c.result) << c.command;
        // The result is dereferenced unchecked, which holds because both servers were applied
        // above and no command here removes one.
        EXPECT_EQ(host.scene().server(item, KH_CLASS_DISPLACEMENT_HANDLER, 1)->enabled, c.first) << c.command;
        EXPECT_EQ(host.scene().server(item, KH_CLASS_DISPLACEMENT_HANDLER, 2)->enabled, c.second) << c.command;
    }
}
