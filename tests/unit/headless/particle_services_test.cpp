/*
 * Exercises the particle service through the function table a module would use, then checks the
 * outcome in the host's own models and printed text. The fixture holds one Host, the table, the
 * host pointer that goes first into each call, and an item to attach to. The flags given at
 * creation decide a system's standard buffers; particles are then added and addressed by index.
 * Systems can be attached to items, and the handle of a destroyed one must be refused from then
 * on.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "headless/host.h"
#include "headless/host_error.h"

using namespace kestrano::headless;

namespace {

class ParticleServicesTest : public ::testing::Test {
protected:
    // Declared first because the members below are initialised from it, in the order they stand.
    Host host;
    KhParticleService &ps = *static_cast<KhParticleService *>(host.service(KH_SERVICE_PARTICLES));
    void *h = ps.host;
    KhItemId null = host.scene().addObject("Null");
};

}  // namespace

TEST_F(ParticleServicesTest, StandardBuffersFollowTheFlagsWithTheirSizes) {
    struct Row {
        unsigned int flag;
        const char *name;
        int dataType, components;
    } rows[] = {
        {KH_PARTICLE_POSITION, "position", KH_BUFFER_FLOAT, 3}, {KH_PARTICLE_VELOCITY, "velocity", KH_BUFFER_FLOAT, 3},
        {KH_PARTICLE_AGE, "age", KH_BUFFER_FLOAT, 1},           {KH_PARTICLE_ID, "id", KH_BUFFER_INT, 1},
        {KH_PARTICLE_ENABLE, "enable", KH_BUFFER_BYTE, 1},      {KH_PARTICLE_RGBA, "rgba", KH_BUFFER_FLOAT, 4},
    };
    // The four hex digits of 0x3BB1 have 2 + 3 + 3 + 1 bits set, and each bit must give one
    // buffer.
    KhParticleSystem *system = ps.create(h, 0x3BB1u, KH_PARTICLE_TYPE_POINT);
    ASSERT_NE(system, nullptr);
    const ParticleSystemModel *model = host.particles().systems().front();
    EXPECT_EQ(model->buffers.size(), 9u);  // the nine bits of 0x3BB1
    for (const Row &row : rows) {
        ASSERT_NE(ps.standardBuffer(h, system, row.flag), nullptr) << row.name;
        const ParticleBufferModel *buffer = model->buffer(row.name);
        ASSERT_NE(buffer, nullptr) << row.name;
        EXPECT_EQ(buffer->dataType, row.dataType) << row.name;
        EXPECT_EQ(buffer->components, row.components) << row.name;
    }
    EXPECT_EQ(ps.standardBuffer(h, system, KH_PARTICLE_FORCE), nullptr);  // not in the flags
    EXPECT_EQ(ps.standardBuffer(h, system, 0), nullptr);
}

TEST_F(ParticleServicesTest, ParticlesAreAddedZeroedSetReadAndCleared) {
    KhParticleSystem *system = ps.create(h, KH_PARTICLE_POSITION | KH_PARTICLE_ID | KH_PARTICLE_ENABLE, 0);
    KhParticleBuffer *position = ps.standardBuffer(h, system, KH_PARTICLE_POSITION);
    KhParticleBuffer *id = ps.standardBuffer(h, system, KH_PARTICLE_ID);
    KhParticleBuffer *enable = ps.standardBuffer(h, system, KH_PARTICLE_ENABLE);
    EXPECT_EQ(ps.addParticle(h, system), 0);
    // The new buffer has to cover particle 0, which was there before it; the zeros read from index
    // 0 further down depend on that.
    KhParticleBuffer *force = ps.addBuffer(h, system, "force", KH_BUFFER_FLOAT, 3);  // added with particles present
    EXPECT_EQ(ps.addParticle(h, system), 1);
    EXPECT_EQ(ps.count(h, system), 2);

    // read starts at 9 so that a get which writes nothing cannot pass for one that returned the
    // right values.
    float p[3] = {1.5f, -2.0f, 3.25f}, read[3] = {9, 9, 9};
    std::int32_t value = 77;
    unsigned char on = 1;
    // The value pointer carries no type. The buffer decides how it is read, so the variable behind
    // it has to match: three floats, a 32-bit int or one byte.
    ps.setParticle(h, position, 1, p);
    ps.setParticle(h, id, 1, &value);
    ps.setParticle(h, enable, 1, &on);
    ps.getParticle(h, position, 1, read);
    EXPECT_EQ(std::memcmp(read, p, sizeof p), 0);
    ps.getParticle(h, force, 0, read);
    EXPECT_EQ(read[0], 0.0f);
    EXPECT_EQ(read[2], 0.0f);
    EXPECT_EQ(ps.namedBuffer(h, system, "force"), force);
    EXPECT_EQ(ps.namedBuffer(h, system, "position"), nullptr);  // standard buffers are not named ones

    // Outside the particles nothing is written or read.
    float untouched[3] = {4, 5, 6};
    ps.setParticle(h, position, 2, p);
    ps.setParticle(h, position, -1, p);
    ps.getParticle(h, position, 2, untouched);
    EXPECT_EQ(untouched[0], 4.0f);

    const ParticleSystemModel &model = *host.particles().systems().front();
    // One line for each buffer, in the order the names are given.
    EXPECT_EQ(ParticleSystems::printParticle(model, 1, {"position", "id", "enable", "force"}),
              "position 1.5 -2 3.25\nid 77\nenable 1\nforce 0 0 0\n");
    EXPECT_THROW(ParticleSystems::printParticle(model, 2, {}), std::out_of_range);
    EXPECT_THROW(ParticleSystems::printParticle(model, 0, {"mass"}), std::out_of_range);

    ps.clear(h, system);
    EXPECT_EQ(ps.count(h, system), 0);
    EXPECT_NE(ps.namedBuffer(h, system, "force"), nullptr);  // the buffers stay
    EXPECT_EQ(ps.addParticle(h, system), 0);
    ps.getParticle(h, position, 0, read);
    EXPECT_EQ(read[0], 0.0f);  // a particle after a clear starts zeroed again
}

TEST_F(ParticleServicesTest, SystemsAttachToItemsAndDestroyDetaches) {
    KhItemId other = host.scene().addObject("Other");
    KhParticleSystem *a = ps.create(h, KH_PARTICLE_POSITION, 0);
    KhParticleSystem *b = ps.create(h, KH_PARTICLE_POSITION, 0);
    KhParticleSystem *c = ps.create(h, KH_PARTICLE_POSITION, 0);
    // b goes to another item between a and c, so the query has to filter by item and still keep
    // creation order.
    ps.attach(h, a, null);
    ps.attach(h, b, other);
    ps.attach(h, c, null);
    KhParticleSystem *found[4] = {};
    EXPECT_EQ(ps.systemsOfItem(h, null, found, 4), 2);
    EXPECT_EQ(found[0], a);
    EXPECT_EQ(found[1], c);
    // A caller can ask with no array first, as in the next line, and then make room for the count
    // returned.
    EXPECT_EQ(ps.systemsOfItem(h, null, found, 1), 2);  // the count, whatever the room
    EXPECT_EQ(ps.systemsOfItem(h, null, nullptr, 0), 2);

    ps.addParticle(h, a);
    // System numbers count from 1 within the item: c is system 2 here though it was created third.
    EXPECT_EQ(host.particles().printSystemsOf(null),
              "system 1: 1 particles: position(float x3)\nsystem 2: 0 particles: position(float x3)\n");

    ps.destroy(h, a);
    EXPECT_EQ(ps.systemsOfItem(h, null, found, 4), 1);
    EXPECT_EQ(found[0], c);
    // A destroyed system's handles are refused, not used.
    EXPECT_EQ(ps.count(h, a), 0);
    EXPECT_EQ(ps.addParticle(h, a), -1);
    EXPECT_EQ(ps.standardBuffer(h, a, KH_PARTICLE_POSITION), nullptr);

    ASSERT_TRUE(host.removeItem(null));
    EXPECT_EQ(ps.systemsOfItem(h, null, found, 4), 0);
    EXPECT_EQ(ps.count(h, c), 0);                                             // still the module's to destroy
    // A missing particle is reported as HostError here, where printParticle threw
    // std::out_of_range.
    EXPECT_THROW(host.particles().printParticleOf(other, 0, {}), HostError);  // b has no particles
}
