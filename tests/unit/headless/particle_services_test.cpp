/*
 * Drives the host's particle service the way a module would, through opaque system and buffer
 * handles and raw value pointers. A test creates a system from flags, fetches or adds buffers,
 * adds particles, and then moves values in and out by particle index. Results are read back
 * through the service or from the host's own models, which show the same systems. Much of the
 * checking concerns refusals: indexes outside the particles, handles of destroyed systems and
 * calls made after the host is gone must change nothing and answer with null, 0 or -1.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "headless/host.h"
#include "headless/host_error.h"
#include "headless/states.h"

using namespace kestrano::headless;

namespace {

// GoogleTest builds a new fixture for each test, so each starts with a host of its own and
// systems().front() is the first system that test made. The host is declared first because the
// other members are taken from it.
class ParticleServicesTest : public ::testing::Test {
protected:
    Host host;
    KhParticleService &ps = *static_cast<KhParticleService *>(host.service(KH_SERVICE_PARTICLES));
    // A real scene item that happens to be called "Null", not a null handle. KH_NO_ITEM stands for
    // the absent item.
    KhItemId null = host.scene().addObject("Null");

    // The service answers with an array ended by a null pointer, or with null itself, and both
    // ends are handled by the loop condition. Copying into a vector lets the tests compare the
    // list and its order.
    std::vector<KhParticleSystem *> systemsOf(KhItemId item) {
        std::vector<KhParticleSystem *> found;
        for (KhParticleSystem **at = ps.systemsOf(item); at && *at; ++at)
            found.push_back(*at);
        return found;
    }
    KhParticleBuffer *added(KhParticleSystem *system, const char *name, int dataType, int components) {
        return ps.addBuffer(system, KhParticleBufferDesc{name, dataType, components});
    }
};

}  // namespace

// Each row pairs a flag with the buffer it must bring, looked up twice: by flag through the
// service and by name in the host's model.
TEST_F(ParticleServicesTest, StandardBuffersFollowTheFlagsWithTheirSizes) {
    struct Row {
        int flag;
        const char *name;
        int dataType, components;
    } rows[] = {
        {KH_PARTICLE_POSITION, "position", KH_BUFFER_FLOAT, 3}, {KH_PARTICLE_VELOCITY, "velocity", KH_BUFFER_FLOAT, 3},
        {KH_PARTICLE_AGE, "age", KH_BUFFER_FLOAT, 1},           {KH_PARTICLE_ID, "id", KH_BUFFER_INT, 1},
        {KH_PARTICLE_ENABLE, "enable", KH_BUFFER_BYTE, 1},      {KH_PARTICLE_RGBA, "rgba", KH_BUFFER_BYTE, 4},
    };
    KhParticleSystem *system = ps.create(0x3BB1, KH_PARTICLE_TYPE_POINT);
    ASSERT_NE(system, nullptr);
    const ParticleSystemModel *model = host.particles().systems().front();
    EXPECT_EQ(model->buffers.size(), 9u);  // the nine bits of 0x3BB1
    for (const Row &row : rows) {
        ASSERT_NE(ps.buffer(system, row.flag), nullptr) << row.name;
        const ParticleBufferModel *buffer = model->buffer(row.name);
        ASSERT_NE(buffer, nullptr) << row.name;
        EXPECT_EQ(buffer->dataType, row.dataType) << row.name;
        EXPECT_EQ(buffer->components, row.components) << row.name;
    }
    EXPECT_EQ(ps.buffer(system, KH_PARTICLE_FORCE), nullptr);  // not in the flags
    // A flag of 0 names no buffer, so it must not match one.
    EXPECT_EQ(ps.buffer(system, 0), nullptr);
}

TEST_F(ParticleServicesTest, ParticlesAreAddedZeroedSetReadAndRemoved) {
    KhParticleSystem *system = ps.create(KH_PARTICLE_POSITION | KH_PARTICLE_ID | KH_PARTICLE_ENABLE, 0);
    KhParticleBuffer *position = ps.buffer(system, KH_PARTICLE_POSITION);
    KhParticleBuffer *id = ps.buffer(system, KH_PARTICLE_ID);
    KhParticleBuffer *enable = ps.buffer(system, KH_PARTICLE_ENABLE);
    // The answer is the new particle's index, so the first is 0 and the next 1.
    EXPECT_EQ(ps.addParticle(system), 0);
    KhParticleBuffer *force = added(system, "force", KH_BUFFER_FLOAT, 3);  // added with particles present
    EXPECT_EQ(ps.addParticle(system), 1);
    EXPECT_EQ(ps.count(system), 2);

    // The array read into starts at 9, so the zeros expected from the force buffer can only come
    // from the service having written them.
    float p[3] = {1.5f, -2.0f, 3.25f}, read[3] = {9, 9, 9};
    std::int32_t value = 77;
    unsigned char on = 1;
    ps.setParticle(position, 1, p);
    // Values pass through untyped pointers, so the variable's size has to match the buffer: 32
    // bits for the id, one byte for enable and three floats for position.
    ps.setParticle(id, 1, &value);
    ps.setParticle(enable, 1, &on);
    ps.getParticle(position, 1, read);
    // Compares bytes rather than rounded values, since a stored float must come back unchanged.
    EXPECT_EQ(std::memcmp(read, p, sizeof p), 0);
    ps.getParticle(force, 0, read);
    EXPECT_EQ(read[0], 0.0f);
    EXPECT_EQ(read[2], 0.0f);

    // Outside the particles nothing is written or read.
    float untouched[3] = {4, 5, 6};
    // With two particles the valid indexes are 0 and 1, so 2 and -1 fall just outside at either
    // end.
    ps.setParticle(position, 2, p);
    ps.setParticle(position, -1, p);
    ps.getParticle(position, 2, untouched);
    EXPECT_EQ(untouched[0], 4.0f);

    const ParticleSystemModel &model = *host.particles().systems().front();
    // The lines come in the order the names are given, not the order the buffers were made. Force
    // was never set for particle 1, so it prints zeros.
    EXPECT_EQ(ParticleSystems::printParticle(model, 1, {"position", "id", "enable", "force"}),
              "position 1.5 -2 3.25\nid 77\nenable 1\nforce 0 0 0\n");
    // Unlike the service calls, which ignore a bad index, printing throws for a particle or a
    // buffer name that does not exist.
    EXPECT_THROW(ParticleSystems::printParticle(model, 2, {}), std::out_of_range);
    EXPECT_THROW(ParticleSystems::printParticle(model, 0, {"mass"}), std::out_of_range);

    // Removing the first moves the second down; the buffers stay.
    ps.removeParticle(system, 5);  // no such particle
    ps.removeParticle(system, -1);
    ps.removeParticle(system, 0);
    EXPECT_EQ(ps.count(system), 1);
    // The particle that had index 1 is now 0 and brings its values along in the buffers, here
    // position and id 77. An index kept from before a removal may therefore mean another particle.
    EXPECT_EQ(ParticleSystems::printParticle(model, 0, {"position", "id"}), "position 1.5 -2 3.25\nid 77\n");
    ps.removeParticle(system, 0);
    EXPECT_EQ(ps.count(system), 0);
    // Three buffers from the flags plus the added force: removing the last particle empties them
    // but does not drop them.
    EXPECT_EQ(model.buffers.size(), 4u);
    EXPECT_EQ(ps.addParticle(system), 0);
    ps.getParticle(position, 0, read);
    EXPECT_EQ(read[0], 0.0f);  // a particle added after removals starts zeroed again
}

TEST_F(ParticleServicesTest, WholeBuffersInitAndCleanup) {
    KhParticleSystem *system = ps.create(KH_PARTICLE_ID, 0);
    KhParticleBuffer *id = ps.buffer(system, KH_PARTICLE_ID);
    EXPECT_EQ(ps.init(system, 3), 1);
    EXPECT_EQ(ps.count(system), 3);
    // The array read into has one slot more than there are particles. Its -1 would be overwritten
    // if the copy ran past the third value.
    std::int32_t ids[3] = {10, 20, 30}, back[4] = {-1, -1, -1, -1};
    ps.setBufferData(id, ids);
    ps.getBufferData(id, back);
    EXPECT_EQ(back[2], 30);
    EXPECT_EQ(back[3], -1);            // nothing past the particles
    EXPECT_EQ(ps.init(system, 2), 1);  // a fresh start: zeros
    ps.getBufferData(id, back);
    EXPECT_EQ(back[0], 0);
    // A negative particle count is refused with 0, where the valid calls above answer 1.
    EXPECT_EQ(ps.init(system, -1), 0);
    ps.cleanup(system);
    EXPECT_EQ(ps.count(system), 0);
    // Cleanup drops the particles but keeps the handle valid, so a module need not fetch its
    // buffers again.
    EXPECT_EQ(ps.buffer(system, KH_PARTICLE_ID), id);  // the buffer itself stays
}

TEST_F(ParticleServicesTest, AddedBuffersAreCheckedAndNotStandardOnes) {
    KhParticleSystem *system = ps.create(KH_PARTICLE_POSITION, 0);
    struct Case {
        const char *label;
        const char *name;
        int dataType, components;
        bool made;
    } cases[] = {
        {"float vector", "normal", KH_BUFFER_FLOAT, 3, true},
        {"bytes", "flags", KH_BUFFER_BYTE, 4, true},
        {"no name", nullptr, KH_BUFFER_INT, 1, false},
        {"no values", "none", KH_BUFFER_INT, 0, false},
        {"unknown type", "odd", 7, 1, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(added(system, c.name, c.dataType, c.components) != nullptr, c.made) << c.label;
    EXPECT_EQ(added(nullptr, "x", KH_BUFFER_FLOAT, 1), nullptr);
    EXPECT_EQ(ps.buffer(system, KH_PARTICLE_POSITION), ps.buffer(system, KH_PARTICLE_POSITION));
    // Position from the flags plus the two accepted cases make 3, so the refused requests left
    // nothing behind.
    EXPECT_EQ(host.particles().systems().front()->buffers.size(), 3u);
}

TEST_F(ParticleServicesTest, SystemsAttachToItemsAndDestroyDetaches) {
    KhItemId other = host.scene().addObject("Other");
    KhParticleSystem *a = ps.create(KH_PARTICLE_POSITION, 0);
    KhParticleSystem *b = ps.create(KH_PARTICLE_POSITION, 0);
    KhParticleSystem *c = ps.create(KH_PARTICLE_POSITION, 0);
    ps.attach(a, null);
    ps.attach(b, other);
    ps.attach(c, null);
    ps.attach(c, null);  // once is enough
    // Attaching c twice must list it once, otherwise it would show up here as a, c, c.
    EXPECT_EQ(systemsOf(null), (std::vector<KhParticleSystem *>{a, c}));
    EXPECT_TRUE(systemsOf(KH_NO_ITEM).empty());

    ps.addParticle(a);
    // The numbers count within the item's own list: c was the third system made, yet it prints as
    // system 2 because b belongs to another item.
    EXPECT_EQ(host.particles().printSystemsOf(null),
              "system 1: 1 particles: position(float x3)\nsystem 2: 0 particles: position(float x3)\n");

    // One system may go with several items.
    ps.attach(b, null);
    // The list follows the order in which the systems were made: b was attached last but stands
    // between a and c.
    EXPECT_EQ(systemsOf(null), (std::vector<KhParticleSystem *>{a, b, c}));
    // Detaching names one item, so b's tie to the other item must survive.
    ps.detach(b, null);
    EXPECT_EQ(systemsOf(other), (std::vector<KhParticleSystem *>{b}));

    // Destroying also takes the system out of its item's list, without a separate detach.
    EXPECT_EQ(ps.destroy(a), 1);
    EXPECT_EQ(systemsOf(null), (std::vector<KhParticleSystem *>{c}));
    // A destroyed system's handles are refused, not used.
    EXPECT_EQ(ps.destroy(a), 0);
    EXPECT_EQ(ps.count(a), 0);
    // The refusal is -1 because 0 would be a valid index, that of a first particle.
    EXPECT_EQ(ps.addParticle(a), -1);
    EXPECT_EQ(ps.buffer(a, KH_PARTICLE_POSITION), nullptr);

    ASSERT_TRUE(host.removeItem(null));
    EXPECT_TRUE(systemsOf(null).empty());
    EXPECT_EQ(ps.count(c), 0);                                                // still the module's to destroy
    EXPECT_THROW(host.particles().printParticleOf(other, 0, {}), HostError);  // b has no particles
}

TEST_F(ParticleServicesTest, ABufferJustWrittenIsRefusedOnceItsSystemIsDestroyed) {
    KhParticleSystem *system = ps.create(KH_PARTICLE_POSITION, 0);
    ps.addParticle(system);
    KhParticleBuffer *position = ps.buffer(system, KH_PARTICLE_POSITION);
    float written[3] = {1.0f, 2.0f, 3.0f};
    ps.setParticle(position, 0, written);
    float read[3] = {};
    ps.getParticle(position, 0, read);
    EXPECT_EQ(read[2], 3.0f);
    EXPECT_EQ(ps.destroy(system), 1);
    // Starts at -1, a value the buffer never held, so a read through the old handle would show.
    float untouched[3] = {-1.0f, -1.0f, -1.0f};
    ps.getParticle(position, 0, untouched);
    ps.setParticle(position, 0, written);
    EXPECT_EQ(untouched[0], -1.0f);
    // A buffer made afterwards, wherever it lands, is taken.
    KhParticleSystem *next = ps.create(KH_PARTICLE_POSITION, 0);
    ps.addParticle(next);
    KhParticleBuffer *again = ps.buffer(next, KH_PARTICLE_POSITION);
    ps.setParticle(again, 0, written);
    ps.getParticle(again, 0, read);
    EXPECT_EQ(read[1], 2.0f);
    ps.destroy(next);
}

TEST_F(ParticleServicesTest, SavedSystemsLoadBackTheirParticlesAndBuffers) {
    KhParticleSystem *system = ps.create(KH_PARTICLE_POSITION | KH_PARTICLE_ENABLE, 0);
    // This buffer comes from no flag, so the saved form has to describe it for a load to bring it
    // back.
    KhParticleBuffer *neighbours = added(system, "num_of_neighbors", KH_BUFFER_INT, 1);
    for (int i = 0; i < 2; ++i) {
        ps.addParticle(system);
        // 1e-7 is small enough to become 0 in text with six fixed decimals, so it checks that
        // saving keeps a float's precision.
        float p[3] = {0.5f * static_cast<float>(i), 1e-7f, -3.0f};
        int n = 40 + i;
        unsigned char alive = 1;
        ps.setParticle(ps.buffer(system, KH_PARTICLE_POSITION), i, p);
        ps.setParticle(neighbours, i, &n);
        ps.setParticle(ps.buffer(system, KH_PARTICLE_ENABLE), i, &alive);
    }
    LineSaveState saved;
    ps.save(system, saved.state());
    // Two particles and three buffers: position, enable and the added one.
    EXPECT_EQ(saved.lines().front(), "2 3");

    // The copy is made without the added buffer, so loading has to create it before the printed
    // particles can match.
    KhParticleSystem *copy = ps.create(KH_PARTICLE_POSITION | KH_PARTICLE_ENABLE, 0);
    LineLoadState load(saved.lines());
    ps.load(copy, load.state());
    // Loading must use up exactly the lines that saving wrote; one left over would be misread by
    // whatever is loaded next from the same state.
    EXPECT_EQ(load.remaining(), 0u);
    const auto systems = host.particles().systems();
    ASSERT_EQ(systems.size(), 2u);
    EXPECT_EQ(ps.count(copy), 2);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(ParticleSystems::printParticle(*systems[1], i, {}),
                  ParticleSystems::printParticle(*systems[0], i, {}));

    // A cut saved form loads what it holds and stops.
    std::vector<std::string> cut = saved.lines();
    // Drops only the last line. The first, with the count of particles, is still there, so both
    // particles are expected.
    cut.resize(cut.size() - 1);
    KhParticleSystem *partial = ps.create(KH_PARTICLE_POSITION | KH_PARTICLE_ENABLE, 0);
    LineLoadState cutLoad(cut);
    ps.load(partial, cutLoad.state());
    EXPECT_EQ(ps.count(partial), 2);
    // A null state must be put up with by load and save alike; reaching the end of the test is the
    // check.
    ps.load(partial, nullptr);
    ps.save(partial, nullptr);
}

TEST(ParticleServices, WithoutAHostTheCallsAnswerNothing) {
    KhParticleService ps{};
    KhParticleSystem *system = nullptr;
    KhParticleBuffer *position = nullptr;
    {
        Host host;
        // Copies the whole service struct, so the calls can still be made through it after the
        // host in this block has been destroyed. Both handles outlive their host as well.
        ps = *static_cast<KhParticleService *>(host.service(KH_SERVICE_PARTICLES));
        system = ps.create(KH_PARTICLE_POSITION, 0);
        position = ps.buffer(system, KH_PARTICLE_POSITION);
        ASSERT_EQ(ps.addParticle(system), 0);
    }
    float value[3] = {1, 2, 3};
    EXPECT_EQ(ps.create(KH_PARTICLE_POSITION, 0), nullptr);
    EXPECT_EQ(ps.count(system), 0);
    EXPECT_EQ(ps.addParticle(system), -1);
    // The address of a local variable serves as an item handle that belongs to no scene.
    EXPECT_EQ(ps.systemsOf(reinterpret_cast<KhItemId>(&value)), nullptr);
    ps.getParticle(position, 0, value);
    ps.setParticle(position, 0, value);
    ps.removeParticle(system, 0);
    // value started at 1, 2, 3 and was passed to getParticle with the old handle, so an unchanged
    // 1 means nothing was copied into it.
    EXPECT_EQ(value[0], 1.0f);
}
