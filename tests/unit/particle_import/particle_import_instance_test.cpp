// Importer instances made inside an in-memory host: what create takes over
// from the manager, what copy carries, the description text and the ring.

#include "particle_import/particle_import_instance.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "frame_files.h"
#include "headless/host.h"
#include "host/host_services.h"
#include "host/server_activation.h"
#include "hostapi/handlers.h"
#include "hostapi/module.h"
#include "particle_import/particle_import_server.h"
#include "particle_import/pending_import.h"
#include "sequence/particle_bin.h"
#include "sequence/sequence_path.h"
#include "tests/support/particle_cache_fixture.h"
#include "tests/support/temp_folder.h"

namespace kestrano::particle_import {
namespace {

namespace fs = std::filesystem;
using Keys = std::vector<std::pair<double, double>>;

/// Two nulls in a host with this test's own copy of the importer activated
/// in it. The host services are looked up at the first activation only, so
/// every test shares one host.
class ImporterInHost : public ::testing::Test {
public:
    // Creates the shared host and activates the importer against a handler record kept among that
    // host's own server records. The instances made by the tests reach envelopes, scene and ring
    // through the services this activation looks up, so it has to come before the first create.
    static void SetUpTestSuite() {
        host = new headless::Host();
        KhDisplacementHandler &local = headless::newHandlerRecord<KhDisplacementHandler>(host->servers().records());
        using Activation = host::ServerActivation<host::DisplacementHandlerClass, ParticleImportServer>;
        ASSERT_EQ(Activation::activate(headless::Host::offeredVersion("DisplacementHandler"),
                                       headless::Host::globalFunction(), &local, nullptr),
                  KH_ACTIVATE_OK);
    }
    static void TearDownTestSuite() {
        delete host;
        host = nullptr;
    }

    // Gives each test an empty folder and two fresh items. The scene is shared and keeps the nulls
    // of earlier tests, so the names come from a counter that runs on across tests; a repeated
    // name could make findByName return an item already used.
    void SetUp() override {
        folder = testing::freshTestFolder();
        for (int k = 0; k < 2; ++k) {
            const std::string name = "Null" + std::to_string(nulls++);
            ASSERT_EQ(host->runCommand("AddNull " + name), KH_COMMAND_OK);
            items.push_back(host->scene().findByName(name)->id);
        }
    }
    // The pending path is global state that the next create would pick up, so a test that set it
    // without using it must not leave it behind.
    void TearDown() override { setPendingImportPath({}); }

    // Pads the number to four digits, so 5 gives "fluid0005.bin" in this test's folder. The
    // Padding of 4 expected below comes from this pattern.
    std::string frame(int f) const {
        char name[32];
        std::snprintf(name, sizeof name, "fluid%04d.bin", f);
        return (folder / name).string();
    }

    // Reads the envelope through the host's service as pairs of time and value. A null key asks
    // for the first one, and a null result ends the walk, so an envelope without keys gives an
    // empty list.
    static Keys keys(const ParticleImportInstance &instance) {
        const KhEnvelopeService &e = *host::hostServices().envelopes;
        Keys out;
        for (KhEnvelopeKey *k = e.nextKey(instance.playbackEnvelope(), nullptr); k != nullptr;
             k = e.nextKey(instance.playbackEnvelope(), k)) {
            double time = 0, value = 0;
            e.keyGet(instance.playbackEnvelope(), k, KH_KEY_TIME, &time);
            e.keyGet(instance.playbackEnvelope(), k, KH_KEY_VALUE, &value);
            out.emplace_back(time, value);
        }
        return out;
    }
    static void addKey(const ParticleImportInstance &instance, double time, double value) {
        const KhEnvelopeService &e = *host::hostServices().envelopes;
        e.createKey(instance.playbackEnvelope(), time, value);
    }

    static inline headless::Host *host = nullptr;
    static inline int nulls = 0;
    fs::path folder;
    std::vector<KhItemId> items;
};

// The path names frame 5, but the sequence must cover every neighbour on disk: files 3 to 7 exist,
// so StartFrame is 3 and EndFrame 7. Name and Padding come from splitting "fluid0005.bin" into
// "fluid" and four digits.
TEST_F(ImporterInHost, CreateTakesThePendingPathOnce) {
    for (int f = 3; f <= 7; ++f)
        ASSERT_TRUE(testing::writeBinFrame(frame(f), {testing::binParticle(f, 0, 0, 0)}));
    setPendingImportPath(frame(5));

    const std::unique_ptr<ParticleImportInstance> first = ParticleImportInstance::create(items[0]);
    const sequence::SequenceDescriptor &d = first->settings().sequence;
    EXPECT_EQ(d.File.view(), frame(5));
    EXPECT_EQ(d.Name.view(), "fluid");
    EXPECT_EQ(d.Padding, 4);
    EXPECT_EQ(d.Type, 0);
    EXPECT_EQ(d.StartFrame, 3);
    EXPECT_EQ(d.EndFrame, 7);
    // Creating an instance uses the path up. The second instance shows the effect: it starts with
    // no file instead of importing the same sequence again.
    EXPECT_FALSE(hasPendingImportPath());

    const std::unique_ptr<ParticleImportInstance> second = ParticleImportInstance::create(items[1]);
    EXPECT_FALSE(second->settings().sequence.File.nonEmpty());
}

TEST_F(ImporterInHost, CopyTakesTheSettingsAndTheEnvelopeOnlyWhenPlayingByIt) {
    for (const int playback : {1, 0}) {
        SCOPED_TRACE(playback);
        const std::unique_ptr<ParticleImportInstance> from = ParticleImportInstance::create(items[0]);
        const std::unique_ptr<ParticleImportInstance> to = ParticleImportInstance::create(items[1]);
        ParticleImportSettings &s = from->settings();
        s.sequence.File.assign(frame(0));
        s.sequence.Core = 3;
        s.cacheMode = kCacheCoreFrames;
        s.motionBlurType = kMotionDeform;
        s.interpolation = 0;
        s.playback = playback;
        s.attributes.velocity = {kAttributeAdd, {1, 2, 3}};
        s.attributes.id = {kAttributeNo, 9};
        // Source and target get different keys, so the result tells whether the target's envelope
        // was replaced, merged or left alone.
        addKey(*from, 0.0, 0.0);
        addKey(*from, 2.0, 1.0);
        addKey(*to, 1.0, 0.5);

        to->copyFrom(*from);
        const ParticleImportSettings &t = to->settings();
        EXPECT_EQ(t.sequence.File.view(), frame(0));
        EXPECT_EQ(t.cacheMode, kCacheCoreFrames);
        EXPECT_EQ(t.motionBlurType, kMotionDeform);
        EXPECT_EQ(t.interpolation, 0);
        EXPECT_EQ(t.playback, playback);
        EXPECT_EQ(t.attributes.velocity.mode, kAttributeAdd);
        EXPECT_EQ(t.attributes.velocity.value[2], 3.0f);
        EXPECT_EQ(t.attributes.id.mode, kAttributeNo);
        // Rebuilt for the copied mode and Core.
        EXPECT_EQ(to->primaryCache().mode(), kCacheCoreFrames);
        // The cache has to match the copied settings and not those the target was created with; a
        // Core of 3 goes with seven slots.
        EXPECT_EQ(to->primaryCache().slotCount(), 7u);
        // With playback 1 the target ends up with exactly the source's two keys and its own at 1.0
        // is gone. With 0 the envelope is not in use, so the target keeps its single key.
        EXPECT_EQ(keys(*to), playback ? keys(*from) : (Keys{{1.0, 0.5}}));
    }
}

TEST_F(ImporterInHost, DescriptionNamesTheFluidAndItsTypeAndTheRingFindsTheRecord) {
    const struct {
        std::int32_t fluidType;
        const char *expected;
    } cases[] = {
        {8, "Fluid: Wave (Liquid) Particles: 1200"}, {1, "Fluid: Wave (Gas) Particles: 1200"},
        {5, "Fluid: Wave (Dumb) Particles: 1200"},   {7, "Fluid: Wave (Elastic) Particles: 1200"},
        {3, "Fluid: Wave Particles: 1200"},
    };
    std::vector<sequence::ParticleRecord> particles;
    for (int id = 0; id < 1200; ++id)
        particles.push_back(testing::binParticle(id, 0, 0, 0));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.fluidType);
        const std::string binPath = frame(0);
        auto bin = std::make_unique<sequence::ParticleBinFrame>();
        ASSERT_NE(bin, nullptr);
        bin->header.identifier = sequence::kParticleBinMagic;
        bin->header.version = 12;
        bin->header.fluidType = c.fluidType;
        sequence::setFluidName(bin->header, "Wave");
        bin->header.count = static_cast<std::int32_t>(particles.size());
        bin->particles = particles;
        ASSERT_TRUE(sequence::writeParticleBin(binPath, *bin).ok());
        bin.reset();

        // A new instance for each round, because the file at frame 0 is rewritten each time under
        // the same name and a frame still held by an older instance would show the previous type.
        const std::unique_ptr<ParticleImportInstance> instance = ParticleImportInstance::create(items[0]);
        instance->settings().sequence.File.assign(frame(0));
        instance->settings().sequence.Padding = 4;
        // The file is assigned directly here and not through the pending path, so the steps that
        // follow from it are done by hand: the path is split into its parts, and the caches are
        // rebuilt for them before a frame is asked for.
        sequence::splitSequencePath(instance->settings().sequence);
        instance->rebuildCaches(true, true);
        // Before the first newTime no frame is loaded, so the count is 0. The fluid's own
        // description is filled in once frame 0 has been read.
        EXPECT_STREQ(instance->describe(), "VX Particle Importer (Particles: 0)");
        instance->newTime(0, 0.0);
        EXPECT_EQ(instance->record().description, c.expected);
        EXPECT_STREQ(instance->describe(), "VX Particle Importer (Particles: 1200)");
    }

    // Only a question about this record's own system is answered, with the record.
    const std::unique_ptr<ParticleImportInstance> instance = ParticleImportInstance::create(items[0]);
    std::vector<void *> answers;
    // A ring listener is a plain function with a data pointer, so the lambda captures nothing and
    // gets the vector through that pointer. Code 100 asks who owns a system and 101 is the answer,
    // which carries the record.
    const KhRingListener listen = [](void *data, void *, int code, void *eventData) {
        if (code == 101)
            static_cast<std::vector<void *> *>(data)->push_back(eventData);
    };
    host->ring().attach("psystem_ring", &answers, listen);
    // The address of a local variable serves as a system that belongs to nobody, so the importer
    // has to stay silent.
    int other = 0;
    host->ring().send("psystem_ring", 100, &other);
    EXPECT_TRUE(answers.empty());
    host->ring().send("psystem_ring", 100, instance->record().system);
    EXPECT_EQ(answers, std::vector<void *>{&instance->record()});
    // The ring belongs to the shared host and outlives this test, so the listener must go before
    // the vector it writes to does.
    host->ring().detach("psystem_ring", &answers);
}

TEST_F(ImporterInHost, AllFramesPastTheBudgetLoadOnDemandWithoutABox) {
    for (int f = 0; f <= 5; ++f)
        ASSERT_TRUE(testing::writeBinFrame(frame(f), {testing::binParticle(f, 0, 0, 0)}));
    setPendingImportPath(frame(0));
    const std::unique_ptr<ParticleImportInstance> instance = ParticleImportInstance::create(items[0]);
    ASSERT_EQ(instance->settings().sequence.EndFrame, 5);
    // Drops whatever creation may have reported, so that the check at the end covers just the
    // rebuild and the scrubbing.
    host->messages().clear();

    // Room for two one-particle frames of the six.
    const auto one = sequence::loadFrameHandle(0, frame(0), 100);
    ASSERT_TRUE(one);
    // Two and a half times the size of one frame: two frames fit, a third does not. Measuring a
    // loaded frame keeps the test independent of how much memory a record takes.
    setFrameCacheBudget(2 * (*one)->memoryBytes() + (*one)->memoryBytes() / 2);
    instance->settings().cacheMode = kCacheAllFrames;
    instance->rebuildCaches(true, false);
    // Set back at once, so a failing check below cannot leave the small budget to other tests. The
    // cache still reports being over budget afterwards, so that was settled during the rebuild.
    setFrameCacheBudget(0);
    EXPECT_TRUE(instance->primaryCache().overBudget());
    // Jumps forwards and back, so frames cannot simply be served in the order they were loaded.
    // Each file holds one particle whose identifier is its frame number, which proves that the
    // right frame arrived and not just some frame.
    for (std::int32_t f : {0, 3, 5, 1}) {
        instance->newTime(f, f / 24.0 + 0.001 * f);  // a time of its own for each frame
        EXPECT_EQ(instance->record().particleCount(), 1) << f;
        EXPECT_EQ(sequence::particleIdentifier(instance->record().currentFrame, 0), f) << f;
    }
    // Layout keeps no log that needs no closing, and a box would stop the scrub.
    EXPECT_TRUE(host->messages().entries().empty()) << host->messages().print();
}

// A frame is refused, before any block inflates, once its particles would
// take more than the budget: their channels' bytes and the system's buffers.
TEST_F(ImporterInHost, AFrameWhoseParticlesPassTheBudgetIsRefusedBeforeItIsRead) {
    constexpr std::uint32_t kFits = 1000;
    const auto vpc = [&](int f) {
        char name[32];
        std::snprintf(name, sizeof name, "fluid%04d.vpc", f);
        return (folder / name).string();
    };
    for (int f = 0; f <= 2; ++f) {
        testing::CacheFixture frame;
        // Frame 1 gets 1001 particles and its neighbours 1000, the smallest difference that can
        // decide between fitting and not fitting.
        frame.count = kFits + (f == 1 ? 1 : 0);
        frame.channels.push_back(testing::cacheChannel(
            "density", 6, std::vector<unsigned char>(frame.count, static_cast<unsigned char>(f))));
        const std::vector<unsigned char> bytes = testing::cacheFixtureFile(frame);
        std::ofstream(vpc(f), std::ios::binary)
            .write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    setPendingImportPath(vpc(0));
    const std::unique_ptr<ParticleImportInstance> instance = ParticleImportInstance::create(items[0]);
    ASSERT_EQ(instance->settings().sequence.EndFrame, 2);
    // The 1 is the single density byte that each particle has in the file; the rest is what the
    // particle system's buffers need for it.
    const std::uint64_t perParticle = 1 + instance->record().bytesPerParticle();
    ASSERT_GT(perParticle, 100u) << "the system's eighteen buffers";
    // The budget is exactly what 1000 particles take, so frames 0 and 2 sit right on the limit and
    // must still load, while one more particle goes over it. It is set after create, so setting up
    // the instance is not affected.
    setFrameCacheBudget(kFits * perParticle);
    const struct {
        int frame;
        int count;
        const char *damaged;
    } steps[] = {
        {0, kFits, ""},
        {1, 0, "fluid0001.vpc: too large for the memory budget at byte 8 (particle count)"},
        {2, kFits, "fluid0001.vpc: too large for the memory budget at byte 8 (particle count)"},
    };
    // Frame 1 must leave neither particles nor a current frame from the step before. Frame 2 then
    // loads normally, which shows that a refusal does not stick, while the text goes on describing
    // the last frame that was refused.
    for (const auto &step : steps) {
        SCOPED_TRACE(step.frame);
        instance->newTime(step.frame, step.frame / 24.0);
        EXPECT_EQ(instance->record().particleCount(), step.count);
        EXPECT_EQ(instance->record().currentFrame != nullptr, step.count > 0);
        EXPECT_EQ(instance->lastDamagedText(), step.damaged);
    }
    setFrameCacheBudget(0);
}

// A render node writes what its message functions are told to its output:
// there the notes of the importer go through them, once each.
TEST(ImporterOnARenderNode, NotesGoThroughTheMessageFunctionsOnce) {
    const std::filesystem::path folder = testing::freshTestFolder();
    const auto frame = [&](int f) {
        char name[32];
        std::snprintf(name, sizeof name, "fluid%04d.bin", f);
        return (folder / name).string();
    };
    for (int f = 0; f <= 5; ++f)
        ASSERT_TRUE(testing::writeBinFrame(frame(f), {testing::binParticle(f, 0, 0, 0)}));
    // Replaces the valid third file by text, so the sequence still runs from 0 to 5 without a gap
    // but frame 2 fails at its identifier.
    std::ofstream(frame(2), std::ios::binary | std::ios::trunc) << "not a frame";
    headless::Host node(headless::HostKind::ScreamerNet);
    // Services are looked up at the first activation, so a lookup left from another host has to be
    // dropped before this host's activation can make its own.
    host::resetHostServices();
    // Runs on every way out of the test, early returns from failed assertions included. Being
    // declared after the node and before the instance, it clears the services after the instance
    // is gone but while the node still exists.
    struct Forget {
        ~Forget() { host::resetHostServices(); }
    } forget;
    KhDisplacementHandler &local = headless::newHandlerRecord<KhDisplacementHandler>(node.servers().records());
    using Activation = host::ServerActivation<host::DisplacementHandlerClass, ParticleImportServer>;
    ASSERT_EQ(Activation::activate(headless::Host::offeredVersion("DisplacementHandler"),
                                   headless::Host::globalFunction(), &local, nullptr),
              KH_ACTIVATE_OK);
    ASSERT_EQ(node.runCommand("AddNull Fluid"), KH_COMMAND_OK);
    setPendingImportPath(frame(0));
    std::unique_ptr<ParticleImportInstance> instance =
        ParticleImportInstance::create(node.scene().findByName("Fluid")->id);
    setPendingImportPath({});
    node.messages().clear();

    const auto one = sequence::loadFrameHandle(0, frame(0), 100);
    ASSERT_TRUE(one);
    // Again room for two and a half frames, so loading all six goes over the budget and gives the
    // second of the two expected notes.
    setFrameCacheBudget(2 * (*one)->memoryBytes() + (*one)->memoryBytes() / 2);
    instance->settings().cacheMode = kCacheAllFrames;
    instance->rebuildCaches(true, false);
    setFrameCacheBudget(0);
    // Frame 2 comes up twice, so its damage could be reported twice; the count of two warnings
    // below holds only if the second visit stays quiet.
    for (std::int32_t f : {0, 3, 2, 5, 2, 1})
        instance->newTime(f, f / 24.0);
    const std::vector<headless::Message> warnings = node.messages().ofKind(headless::MessageKind::Warning);
    ASSERT_EQ(warnings.size(), 2u) << node.messages().print();
    // Everything recorded must be a warning, so nothing reached the node as an error or a plain
    // note besides the two.
    EXPECT_EQ(node.messages().entries().size(), warnings.size()) << node.messages().print();
    const std::string damaged = "VX Particle Importer: frame file \"" + frame(2) +
                                "\" is damaged (wrong identifier at byte 0 (identifier)); the frame is skipped.";
    // The order of the two notes is left open: whichever slot holds the damage text, the other one
    // is taken as the budget note. If neither matches, the first is compared with the damage text
    // and the failure shows it.
    const bool damagedFirst = warnings[0].first == damaged;
    const headless::Message &budget = warnings[damagedFirst ? 1 : 0];
    EXPECT_EQ(warnings[damagedFirst ? 0 : 1].first, damaged);
    EXPECT_NE(budget.first.find("memory budget"), std::string::npos) << budget.first;
    EXPECT_NE(budget.first.find("as in \"Current Frame\""), std::string::npos) << budget.first;
    EXPECT_EQ(budget.second, "");
    // Ends the instance while the host and its services are still in place.
    instance.reset();
}

}  // namespace
}  // namespace kestrano::particle_import
