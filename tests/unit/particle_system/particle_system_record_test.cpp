// A record built in an in-memory host: the buffers it gets and adds, the
// channel table that names them, and rows added for channels of cache frames.

#include "particle_system/particle_system_record.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "headless/host.h"
#include "host/host_services.h"

namespace kestrano::particle_system {
namespace {

using R = ParticleSystemRecord;

// Each test starts with a fresh host holding one object and a record that is not built yet, so the
// test decides when to call build. The record is declared after the host, and members are
// destroyed in reverse order, so the host outlives it.
class RecordInHost : public ::testing::Test {
public:
    void SetUp() override {
        host = std::make_unique<headless::Host>();
        // A failed assertion here leaves SetUp before the object is added. GoogleTest then skips
        // the test body but still runs TearDown.
        ASSERT_TRUE(host::acquireHostServices(headless::Host::globalFunction()));
        item = host->scene().addObject("Fluid");
    }
    void TearDown() override {
        // The system goes first, while the host services are still held. Swapping these two calls
        // would have the record destroy its system after the services were reset.
        record.destroySystem();
        host::resetHostServices();
    }

    // Null stands for any count other than one, so a second system made for the same item fails
    // the tests just as a lost one does.
    const headless::ParticleSystemModel *model() const {
        const auto systems = host->particles().systemsOf(item);
        return systems.size() == 1 ? systems.front() : nullptr;
    }
    // Casts the host's own buffer to the handle type the record stores, so the tests can compare
    // the two by address. A missing system and an unknown name both give null, which is why
    // callers also check for null.
    KhParticleBuffer *hostBuffer(const std::string &name) const {
        const headless::ParticleBufferModel *b = model() ? model()->buffer(name) : nullptr;
        return reinterpret_cast<KhParticleBuffer *>(const_cast<headless::ParticleBufferModel *>(b));
    }

    std::unique_ptr<headless::Host> host;
    KhItemId item = KH_NO_ITEM;
    ParticleSystemRecord record;
};

TEST_F(RecordInHost, BuildGetsTheStandardBuffersAddsTheNamedOnesAndFillsTheSeventeenRows) {
    record.build(item);
    ASSERT_NE(model(), nullptr);
    EXPECT_EQ(model()->bufferFlags, 0x3BB1);
    std::vector<std::string> names;
    for (const auto &b : model()->buffers)
        names.push_back(b->name);
    // Comparing whole vectors checks order and count together. There are eighteen buffers here but
    // only seventeen rows below, because "enable" gets a buffer without a row.
    EXPECT_EQ(names, (std::vector<std::string>{"position", "velocity", "age", "pressure", "temperature", "mass", "id",
                                               "enable", "rgba", "force", "vorticity", "normal", "num_of_neighbors",
                                               "texture", "info", "isolation", "viscosity", "density"}))
        << "standard buffers in flag order, then the named ones in the order they were added";

    // The order matters, since row r of the table is compared with entry r here. Three channels
    // have a name that differs from their buffer's: neighbors, infobit and color.
    const struct {
        const char *channel;
        const char *buffer;
        int dataType;
        int components;
    } rows[] = {
        {"position", "position", KH_BUFFER_FLOAT, 3},
        {"velocity", "velocity", KH_BUFFER_FLOAT, 3},
        {"force", "force", KH_BUFFER_FLOAT, 3},
        {"vorticity", "vorticity", KH_BUFFER_FLOAT, 3},
        {"normal", "normal", KH_BUFFER_FLOAT, 3},
        {"texture", "texture", KH_BUFFER_FLOAT, 3},
        {"neighbors", "num_of_neighbors", KH_BUFFER_INT, 1},
        {"infobit", "info", KH_BUFFER_INT, 1},
        {"age", "age", KH_BUFFER_FLOAT, 1},
        {"isolation", "isolation", KH_BUFFER_FLOAT, 1},
        {"viscosity", "viscosity", KH_BUFFER_FLOAT, 1},
        {"density", "density", KH_BUFFER_FLOAT, 1},
        {"pressure", "pressure", KH_BUFFER_FLOAT, 1},
        {"mass", "mass", KH_BUFFER_FLOAT, 1},
        {"temperature", "temperature", KH_BUFFER_FLOAT, 1},
        {"id", "id", KH_BUFFER_INT, 1},
        {"color", "rgba", KH_BUFFER_BYTE, 4},  // the host's colour is four bytes
    };
    // This has to stop the test, because the loop indexes the channel table by r and a shorter
    // table would be read past its end.
    ASSERT_EQ(record.channels.size(), std::size(rows));
    for (std::size_t r = 0; r < std::size(rows); ++r) {
        SCOPED_TRACE(rows[r].channel);
        const ChannelTableRow &row = record.channels[r];
        EXPECT_EQ(row.name, rows[r].channel);
        // Without this check, a buffer missing on both sides would pass the next comparison as
        // null equal to null.
        EXPECT_NE(row.buffer, nullptr);
        EXPECT_EQ(row.buffer, hostBuffer(rows[r].buffer));
        EXPECT_EQ(row.dataType, rows[r].dataType);
        EXPECT_EQ(row.components, rows[r].components);
        EXPECT_EQ(record.bufferForChannel(rows[r].channel), row.buffer);
    }

    // The buffers the display, the node and the exporter read.
    const struct {
        Channel channel;
        const char *buffer;
    } members[] = {
        {Channel::Id, "id"},
        {Channel::Position, "position"},
        {Channel::Velocity, "velocity"},
        {Channel::Force, "force"},
        {Channel::Vorticity, "vorticity"},
        {Channel::Normal, "normal"},
        {Channel::Neighbors, "num_of_neighbors"},
        {Channel::Texture, "texture"},
        {Channel::Info, "info"},
        {Channel::Age, "age"},
        {Channel::Isolation, "isolation"},
        {Channel::Viscosity, "viscosity"},
        {Channel::Density, "density"},
        {Channel::Pressure, "pressure"},
        {Channel::Mass, "mass"},
        {Channel::Temperature, "temperature"},
        {Channel::Color, "rgba"},
        {Channel::Enable, "enable"},
    };
    // Enable has no row in the table above, so its handle is checked only by this loop.
    for (const auto &m : members) {
        EXPECT_NE(record.buffer(m.channel), nullptr) << m.buffer;
        EXPECT_EQ(record.buffer(m.channel), hostBuffer(m.buffer)) << m.buffer;
    }
}

TEST_F(RecordInHost, ChannelsOfCacheFramesGetARowOnce) {
    record.build(item);
    // Passing true gives the new buffer three components, as checked below. The row lands straight
    // after the seventeen built-in ones, so its index is 17.
    const int curvature = record.rowForChannel("curvature", true);
    EXPECT_EQ(curvature, kFirstExtraRow);
    EXPECT_EQ(record.rowForChannel("curvature", true), curvature) << "the row is found again, not added twice";
    ASSERT_NE(hostBuffer("curvature"), nullptr);
    EXPECT_EQ(model()->buffer("curvature")->components, 3);
    EXPECT_EQ(record.bufferForChannel("curvature"), hostBuffer("curvature"));
    // A built-in channel resolves to its fixed row and adds nothing, so the constant and the
    // lookup by name must agree.
    EXPECT_EQ(record.rowForChannel("density", false), kRowDensity);
    EXPECT_EQ(record.rowForChannel(std::string(32, 'c'), false), -1) << "a name too long for the table";
    EXPECT_EQ(record.rowForChannel("", false), -1);
    // 17 built-in rows plus curvature make 18. The repeated request, the built-in name and the two
    // refused names must not have added any.
    EXPECT_EQ(record.channels.size(), static_cast<std::size_t>(kFirstExtraRow) + 1);
}

TEST_F(RecordInHost, DestroyingTheSystemLeavesNoRowsAndIsSafeTwice) {
    record.build(item);
    ASSERT_NE(model(), nullptr);
    record.destroySystem();
    EXPECT_EQ(model(), nullptr);
    EXPECT_TRUE(record.channels.empty());
    EXPECT_EQ(record.bufferForChannel("position"), nullptr);
    // The second call meets a system that is already gone, and TearDown makes a third, so
    // destroying has to accept an empty record.
    record.destroySystem();
    EXPECT_EQ(record.system, nullptr);
}

/// Notes the indices the host is asked to remove, then removes them.
struct CountedRemovals {
    // The service table holds plain function pointers with no room for context, so the saved
    // function and the list are static. The original must be set before remove is installed,
    // because remove calls through it.
    static inline void (*original)(KhParticleSystem *, int) = nullptr;
    static inline std::vector<int> removed;
    static void remove(KhParticleSystem *system, int index) {
        removed.push_back(index);
        original(system, index);
    }
};

TEST_F(RecordInHost, ClearingRemovesEveryParticleFromTheLastAndKeepsTheBuffers) {
    record.build(item);
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(record.addParticle(), i);
    const float density = 2.5f;
    record.writeScalar(kRowDensity, 2, density);
    KhParticleBuffer *densityBuffer = record.buffer(Channel::Density);
    const std::size_t buffers = model()->buffers.size();
    const std::uint64_t stamp = record.changeStamp;

    KhParticleService &ps = *host->particles().service();
    CountedRemovals::original = ps.removeParticle;
    CountedRemovals::removed.clear();
    // The hook changes the table the host itself hands out, so the record's own calls pass through
    // it. It is in place only for clearParticles and comes out before the checks.
    ps.removeParticle = CountedRemovals::remove;
    record.clearParticles();
    ps.removeParticle = CountedRemovals::original;

    // Going from the end, each index still names the same particle when its turn comes. Starting
    // at 0 could move the others while the loop is running.
    EXPECT_EQ(CountedRemovals::removed, (std::vector<int>{2, 1, 0}));
    EXPECT_EQ(record.particleCount(), 0);
    EXPECT_NE(record.changeStamp, stamp);
    EXPECT_EQ(model()->buffers.size(), buffers);
    // The same address as before the clear means that buffer pointers held elsewhere remain
    // usable.
    EXPECT_EQ(hostBuffer("density"), densityBuffer);
    // A particle added after the clear starts with every value zero.
    ASSERT_EQ(record.addParticle(), 0);
    EXPECT_EQ(headless::ParticleSystems::printParticle(*model(), 0, {"density"}), "density 0\n");
}

TEST_F(RecordInHost, AHostAnsweringNoSystemOrNoBufferDropsTheWrites) {
    struct Case {
        const char *label;
        bool noSystem;
    } cases[] = {{"no system", true}, {"no standard buffers", false}};
    KhParticleService &ps = *host->particles().service();
    // A copy of the whole table, so one assignment at the end of each case undoes whichever
    // function was replaced.
    const KhParticleService original = ps;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        if (c.noSystem)
            ps.create = [](int, int) -> KhParticleSystem * { return nullptr; };
        else
            ps.buffer = [](KhParticleSystem *, int) -> KhParticleBuffer * { return nullptr; };
        // A record local to the loop, so the second case does not inherit anything from the first.
        ParticleSystemRecord built;
        built.build(item);
        EXPECT_EQ(built.system == nullptr, c.noSystem);
        // The table has its seventeen rows even when the host gives nothing, so row constants
        // remain valid indices.
        EXPECT_EQ(built.channels.size(), static_cast<std::size_t>(kFirstExtraRow));
        EXPECT_EQ(built.buffer(Channel::Position), nullptr);
        EXPECT_EQ(built.buffer(Channel::Enable), nullptr);
        const int index = built.addParticle();
        // Without a system there is nothing to add to and the index is -1. Without standard
        // buffers the system still exists, so its first particle gets index 0.
        EXPECT_EQ(index, c.noSystem ? -1 : 0);
        const float p[3] = {1, 2, 3};
        // Position has no buffer in either case, so this write must be dropped rather than go
        // through a null pointer. Without a system, particle 0 does not exist either.
        built.writeVector(kRowPosition, 0, p);
        built.writeEnabled(0);
        built.writeScalar(kRowDensity, 0, 4.0f);
        EXPECT_EQ(built.particleCount(), c.noSystem ? 0 : 1);
        built.clearParticles();
        EXPECT_EQ(built.particleCount(), 0);
        built.destroySystem();
        ps = original;
    }
}

}  // namespace
}  // namespace kestrano::particle_system
