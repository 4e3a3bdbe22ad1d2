// The module's bridges to the surface, texture, image, envelope and node
// services, against the headless host and against tables with empty slots.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "headless/host.h"
#include "headless/states.h"
#include "headless/vertex_map_ids.h"
#include "host/envelopes.h"
#include "host/host_services.h"
#include "host/nodes.h"
#include "host/surfaces.h"
#include "hostapi/services.h"
#include "tests/support/temp_folder.h"

namespace kestrano {
namespace {

// The fixture gives a test its own headless host and binds the bridges to it. The host:: calls
// take no host argument, so the tables they use are state shared by the whole test program; that
// is why the fixture drops them both before and after a test. A test then builds or reads models
// directly through the headless member and makes the same request through the bridges, comparing
// the two views.
class BridgesInHost : public ::testing::Test {
protected:
    // Resetting first means a binding left by an earlier test cannot answer for this one. A fatal
    // failure here makes gtest skip the test body, so the bodies may take a bound host for
    // granted.
    void SetUp() override {
        host::resetHostServices();
        ASSERT_TRUE(host::acquireHostServices(headless::Host::globalFunction()));
    }
    // gtest runs this before it destroys the fixture, so the bridges let go of the tables while
    // the host that supplied them still exists.
    void TearDown() override { host::resetHostServices(); }

    // As a member it is constructed before SetUp and destroyed after TearDown, which encloses the
    // whole time the bridges are bound.
    headless::Host headless;
};

// Follows one chain from object name to surface, texture, layer and image, each handle coming from
// the call before it. Steps whose result is used later are ASSERTs, so a missing handle ends the
// test instead of being passed on.
TEST_F(BridgesInHost, SurfacesTexturesAndImagesTravelThroughTheHostsTables) {
    testing::TempFolder folder;
    const std::string path = folder.file("paint.png");
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before loadImage looks for it. The content is plain text, so the headless host must
    // accept a file without decoding it as a picture.
    std::ofstream(path) << "pixels";
    // Both references are turned into handles after the second addSurface, so adding a surface
    // must not move the models added earlier.
    headless::SurfaceModel &skin = headless.surfaces().addSurface("/objects/drop.lwo", "Skin");
    headless::SurfaceModel &core = headless.surfaces().addSurface("/objects/drop.lwo", "Core");
    const std::vector<KhSurface *> surfaces = host::surfacesOfObject("/objects/drop.lwo");
    // Surfaces are expected in the order they were added. The check is fatal because surfaces[0]
    // and surfaces[1] are indexed below.
    ASSERT_EQ(surfaces, (std::vector<KhSurface *>{headless::Surfaces::handle(skin), headless::Surfaces::handle(core)}));
    EXPECT_TRUE(host::surfacesOfObject("/objects/none.lwo").empty());
    EXPECT_STREQ(host::surfaceName(surfaces[1]), "Core");
    EXPECT_NE(host::surfaceChannelGroup(surfaces[0]), nullptr);
    EXPECT_NE(host::surfaceNodeEditor(surfaces[0]), nullptr);

    KhTexture *color = host::surfaceTexture(surfaces[0], "BaseColor");
    ASSERT_NE(color, nullptr);
    // Layers are appended: the procedural one, added first, must be the head of the list and the
    // image layer its successor. A null successor marks the end of the walk.
    KhTextureLayer *procedural = host::addTextureLayer(color, KH_LAYER_PROCEDURAL);
    KhTextureLayer *image = host::addTextureLayer(color, KH_LAYER_IMAGE);
    EXPECT_EQ(host::firstTextureLayer(color), procedural);
    EXPECT_EQ(host::nextTextureLayer(color, procedural), image);
    EXPECT_EQ(host::nextTextureLayer(color, image), nullptr);
    EXPECT_EQ(host::textureLayerType(image), KH_LAYER_IMAGE);

    KhImage *loaded = host::loadImage(path.c_str());
    ASSERT_NE(loaded, nullptr);
    EXPECT_STREQ(host::imageFileName(loaded), path.c_str());
    host::setTextureLayerImage(image, loaded);
    EXPECT_EQ(host::textureLayerImage(image), loaded);
    host::setTextureLayerProjection(image, KH_PROJECTION_UV);
    EXPECT_EQ(host::textureLayerProjection(image), KH_PROJECTION_UV);
    // The map handle is built from a type and a name, with no mesh involved.
    KhVertexMap *map = headless::vertexMapId("TXUV", "drop_uv");
    host::setTextureLayerVertexMap(image, map);
    EXPECT_EQ(host::textureLayerVertexMap(image), map);
    // Reads the host's own model instead of asking the bridge again, so a setter and getter that
    // merely agree with each other would not be enough. The model keeps the map by name.
    EXPECT_EQ(headless.textures().layer(image)->uvMap, "drop_uv");

    // The layer was switched to UV projection above; the evaluation below is done with a planar
    // one. No axis has been set, so X is the value a new layer starts with.
    host::setTextureLayerProjection(image, KH_PROJECTION_PLANAR);
    EXPECT_EQ(host::textureLayerAxis(image), KH_AXIS_X);
    // The point has y = z = 0 and the expected pair is (0.5, 0.5). The world position is set far
    // away at 9 so that using it in place of the object position would be likely to show.
    const double object[3] = {0.25, 0.0, 0.0}, world[3] = {9, 9, 9};
    // Starting at -1 makes a call that returns true without writing its output fail the two checks
    // below.
    double uv[2] = {-1, -1};
    EXPECT_TRUE(host::textureLayerUv(image, KH_AXIS_X, object, world, uv));
    EXPECT_DOUBLE_EQ(uv[0], 0.5);
    EXPECT_DOUBLE_EQ(uv[1], 0.5);
}

// Runs an envelope through its whole life: keys, evaluation, saving, loading, the editor and
// destruction along with its group. The last part writes a vector through a node value handle.
TEST_F(BridgesInHost, EnvelopesAndNodeValuesTravelThroughTheHostsTables) {
    // A null parent asks for a group at the top level; the child group further down passes this
    // one instead.
    KhChannelGroup *group = host::createChannelGroup(nullptr, "Voluxa");
    ASSERT_NE(group, nullptr);
    KhEnvelope *envelope = host::createEnvelope(group, "Playback", KH_ENVELOPE_PERCENT);
    ASSERT_NE(envelope, nullptr);
    host::createEnvelopeKey(envelope, 0.0, 0.0);
    // The arguments are time, then value. With keys (0, 0) and (2, 1), time 1 lies halfway between
    // them and evaluates to 0.5.
    host::createEnvelopeKey(envelope, 2.0, 1.0);
    EXPECT_DOUBLE_EQ(host::evaluateEnvelope(envelope, 1.0), 0.5);
    // Passing null as the current key asks for the first one, the same convention that starts a
    // walk over the keys.
    KhEnvelopeKey *first = host::nextEnvelopeKey(envelope, nullptr);
    ASSERT_NE(first, nullptr);
    host::destroyEnvelopeKey(envelope, first);
    // Only the key at time 2 with value 1 is left, so time 0 now lies before the first key and
    // takes that key's value, where it read 0 before.
    EXPECT_DOUBLE_EQ(host::evaluateEnvelope(envelope, 0.0), 1.0);

    headless::LineSaveState saved;
    EXPECT_TRUE(host::saveEnvelope(envelope, *saved.state()));
    KhEnvelope *copy = host::createEnvelope(group, "Copy", KH_ENVELOPE_PERCENT);
    // The lines written by the save state are the input of the load state, so the copy is built
    // from the saved text alone. Evaluating it to 1.0 shows that the remaining key survived the
    // round trip.
    headless::LineLoadState load(saved.lines());
    EXPECT_TRUE(host::loadEnvelope(copy, *load.state()));
    EXPECT_DOUBLE_EQ(host::evaluateEnvelope(copy, 0.0), 1.0);
    // The block is opened and never closed, which the headless host refuses; the bridge has to
    // pass that refusal on as false.
    headless::LineLoadState damaged(std::vector<std::string>{"{ envelope x"});
    EXPECT_FALSE(host::loadEnvelope(copy, *damaged.state())) << "the host's refusal is a failure";
    EXPECT_TRUE(host::copyEnvelope(copy, envelope));
    host::editEnvelope(group, envelope);
    // The headless editor opens no window; it logs the group and envelope names joined by a slash.
    EXPECT_EQ(headless.envelopes().editorLog(), std::vector<std::string>{"Voluxa/Playback"});
    KhChannelGroup *child = host::createChannelGroup(group, "Child");
    EXPECT_EQ(host::channelGroupParent(child), group);
    // Two envelopes were created in this group. One is destroyed here by hand and the other, the
    // copy, goes with the group on the next line, so the host's list must end up empty. None of
    // these handles may be used afterwards.
    host::destroyEnvelope(envelope);
    host::destroyChannelGroup(group);
    EXPECT_TRUE(headless.envelopes().envelopes().empty()) << "the group takes its envelopes";

    // The model stands behind the opaque handle the bridge takes, which is why its address is
    // simply cast. Its connection type is set before the write, to match the three doubles passed.
    headless::NodeValueModel value;
    value.connectionType = KH_CONNECTION_VECTOR;
    const double v[3] = {1.0, -2.0, 0.5};
    host::setNodeOutputValue(reinterpret_cast<KhNodeValue *>(&value), v);
    ASSERT_TRUE(value.set);
    // The model stores raw bytes, so they are copied into real doubles instead of being read
    // through a cast pointer. Checking the middle component, -2.0, shows that more than the first
    // double arrived.
    double back[3];
    std::memcpy(back, value.bytes, sizeof back);
    EXPECT_EQ(back[1], -2.0);
}

// A host whose tables have every slot empty, and one answering NULL for an id.
KhSurfaceService noSurfaces{};
// Empty braces set the function pointers of a table to null. The tables are not const because
// emptyTables hands them out as void pointers.
KhTextureService noTextures{};
KhImageService noImages{};
KhEnvelopeService noEnvelopes{};
KhChannelService noChannels{};
KhNodeService noNodes{};
KhNodeOutputService noOutputs{};
KhNodeEditorService noEditors{};
KhNodeInputService noInputs{};
KhVParmService noVParms{};
// Gives a non-null answer to service names without a table of their own. It is an int, not a
// table, so nothing may be called through it: a bridge to a further service needs its own empty
// table and a branch below.
int anyOther = 0;

// Has the shape of the host's global function, so it can be passed to acquireHostServices. The
// second argument is ignored. The name is copied into a std::string so that == compares characters
// and not addresses.
void *emptyTables(const char *name, int) {
    const std::string n = name;
    // The one name answered with null. Acquiring is still expected to succeed in the test below,
    // so this service has to stay optional.
    if (n == KH_SERVICE_SYSTEM_ID)
        return nullptr;
    if (n == KH_SERVICE_SURFACES)
        return &noSurfaces;
    if (n == KH_SERVICE_TEXTURES)
        return &noTextures;
    if (n == KH_SERVICE_IMAGES)
        return &noImages;
    if (n == KH_SERVICE_ENVELOPES)
        return &noEnvelopes;
    if (n == KH_SERVICE_CHANNELS)
        return &noChannels;
    if (n == KH_SERVICE_NODES)
        return &noNodes;
    if (n == KH_SERVICE_NODE_OUTPUTS)
        return &noOutputs;
    if (n == KH_SERVICE_NODE_EDITOR)
        return &noEditors;
    if (n == KH_SERVICE_NODE_INPUTS)
        return &noInputs;
    if (n == KH_SERVICE_VPARMS)
        return &noVParms;
    return &anyOther;
}

// Every bridge call, each answering what it answers without a host.
void expectNothing(const char *where) {
    // The function runs twice in one test; the label tells a failure's reader which run it came
    // from.
    SCOPED_TRACE(where);
    // Its address serves as every non-null handle below. The handles are never valid objects of
    // their types: a bridge may compare them with null or pass them on, but not look inside.
    int junk = 0;
    auto *surface = reinterpret_cast<KhSurface *>(&junk);
    auto *layer = reinterpret_cast<KhTextureLayer *>(&junk);
    auto *texture = reinterpret_cast<KhTexture *>(&junk);
    auto *envelope = reinterpret_cast<KhEnvelope *>(&junk);
    auto *node = reinterpret_cast<KhNode *>(&junk);
    EXPECT_TRUE(host::surfacesOfObject("/objects/drop.lwo").empty());
    EXPECT_EQ(host::surfaceName(surface), nullptr);
    EXPECT_EQ(host::surfaceChannelGroup(surface), nullptr);
    EXPECT_EQ(host::surfaceTexture(surface, "BaseColor"), nullptr);
    EXPECT_EQ(host::surfaceNodeEditor(surface), nullptr);
    EXPECT_EQ(host::firstTextureLayer(texture), nullptr);
    EXPECT_EQ(host::nextTextureLayer(texture, layer), nullptr);
    EXPECT_EQ(host::addTextureLayer(texture, KH_LAYER_IMAGE), nullptr);
    // Type and projection report -1 when nothing answers, whereas the axis falls back to X, a
    // value callers can use as it is.
    EXPECT_EQ(host::textureLayerType(layer), -1);
    EXPECT_EQ(host::textureLayerProjection(layer), -1);
    EXPECT_EQ(host::textureLayerAxis(layer), KH_AXIS_X);
    EXPECT_EQ(host::textureLayerImage(layer), nullptr);
    EXPECT_EQ(host::textureLayerVertexMap(layer), nullptr);
    // Setters return nothing, so what is tested is that they come back without calling an empty
    // slot, and that junk is still 0 at the end.
    host::setTextureLayerProjection(layer, KH_PROJECTION_UV);
    host::setTextureLayerImage(layer, nullptr);
    host::setTextureLayerVertexMap(layer, nullptr);
    const double at[3] = {1, 2, 3};
    // The 7s make the bridge's own write visible: on failure it must store zeros, not leave the
    // caller's old values behind.
    double uv[2] = {7, 7};
    EXPECT_FALSE(host::textureLayerUv(layer, KH_AXIS_X, at, at, uv));
    EXPECT_EQ(uv[0], 0.0) << "nothing evaluated reads as the origin";
    EXPECT_EQ(host::loadImage("/images/paint.png"), nullptr);
    EXPECT_EQ(host::imageFileName(reinterpret_cast<KhImage *>(&junk)), nullptr);
    EXPECT_EQ(host::createChannelGroup(nullptr, "Voluxa"), nullptr);
    EXPECT_EQ(host::createEnvelope(nullptr, "Playback", KH_ENVELOPE_PERCENT), nullptr);
    EXPECT_EQ(host::evaluateEnvelope(envelope, 1.0), 0.0);
    EXPECT_FALSE(host::copyEnvelope(envelope, envelope));
    EXPECT_EQ(host::createEnvelopeKey(envelope, 0.0, 1.0), nullptr);
    EXPECT_EQ(host::nextEnvelopeKey(envelope, nullptr), nullptr);
    EXPECT_EQ(host::channelGroupParent(reinterpret_cast<KhChannelGroup *>(&junk)), nullptr);
    host::editEnvelope(nullptr, envelope);
    host::destroyEnvelopeKey(envelope, nullptr);
    host::destroyEnvelope(envelope);
    host::destroyChannelGroup(nullptr);
    EXPECT_EQ(host::createNodeOutput(node, KH_CONNECTION_SCALAR, "Age"), nullptr);
    EXPECT_EQ(host::nodeChannelGroup(node), nullptr);
    host::setNodePreviewType(node, KH_NODE_PREVIEW_OFF);
    const double value = 1.0;
    host::setNodeOutputValue(reinterpret_cast<KhNodeValue *>(&junk), &value);
    host::nodeEditorNewTime(reinterpret_cast<KhNodeEditor *>(&junk), 1, 0.0);
    EXPECT_EQ(junk, 0) << "nothing was written through a handle";
}

// Covers two ways of having no answer: no tables at all, and tables that are present with null
// slots. A bridge therefore has to check both the table and the slot before it calls. Being a
// plain TEST, it resets the shared binding itself.
TEST(Bridges, AnswerSafelyWithoutServicesOrWithEmptySlots) {
    host::resetHostServices();
    expectNothing("no services");
    // Acquiring accepts tables without looking for filled slots, so the second run really reaches
    // the slot checks.
    ASSERT_TRUE(host::acquireHostServices(emptyTables));
    expectNothing("empty slots");
    // Unbinds the empty tables so that they do not answer for a later test.
    host::resetHostServices();
}

// The reverse case of the test above: the services are complete and the handles are null, so the
// refusal may come from the bridge or from the headless host behind it.
TEST(Bridges, NullHandlesAreAnsweredSafelyByTheHost) {
    // Declared first, so it outlives the binding that the last line of the test removes.
    headless::Host headless;
    host::resetHostServices();
    ASSERT_TRUE(host::acquireHostServices(headless::Host::globalFunction()));
    EXPECT_EQ(host::surfaceName(nullptr), nullptr);
    EXPECT_EQ(host::surfaceTexture(nullptr, "BaseColor"), nullptr);
    EXPECT_EQ(host::firstTextureLayer(nullptr), nullptr);
    EXPECT_EQ(host::textureLayerProjection(nullptr), -1);
    EXPECT_EQ(host::surfacesOfObject(nullptr).size(), 0u);
    EXPECT_EQ(host::evaluateEnvelope(nullptr, 0.0), 0.0);
    // The temporary load state lives until the end of the full expression, so the state it hands
    // out stays valid during the call.
    EXPECT_FALSE(host::loadEnvelope(nullptr, *headless::LineLoadState({}).state()));
    EXPECT_EQ(host::nodeChannelGroup(nullptr), nullptr);
    host::setNodeOutputValue(nullptr, nullptr);
    host::resetHostServices();
}

}  // namespace
}  // namespace kestrano
