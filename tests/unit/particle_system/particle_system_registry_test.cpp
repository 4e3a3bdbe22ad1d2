// The registry the tools find an importer's particles through: lookups by
// system and by position, and records leaving by their number.

#include "particle_system/particle_system_registry.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace kestrano::particle_system {
namespace {

KhParticleSystem *fakeSystem(char &tag) { return reinterpret_cast<KhParticleSystem *>(&tag); }

TEST(ParticleSystemRegistry, FindsRecordsBySystemAndPositionUntilTheyLeave) {
    char a = 0, b = 0, unknown = 0;
    std::array<ParticleSystemRecord, 3> records;
    records[0].system = fakeSystem(a);
    records[1].system = fakeSystem(b);
    records[2].system = fakeSystem(a);  // a second record of the same system
    const std::size_t before = particleSystemCount();
    std::vector<int> numbers;
    for (ParticleSystemRecord &r : records)
        numbers.push_back(registerParticleSystem(r));
    for (int n : numbers)
        EXPECT_GE(n, 0);

    EXPECT_EQ(particleSystemCount(), before + 3);
    EXPECT_EQ(findParticleSystem(fakeSystem(a)), &records[0]) << "the first record of a system";
    EXPECT_EQ(findParticleSystem(fakeSystem(b)), &records[1]);
    EXPECT_EQ(findParticleSystem(fakeSystem(unknown)), nullptr);
    EXPECT_EQ(findParticleSystem(nullptr), nullptr);
    EXPECT_EQ(particleSystemAt(before + 1), &records[1]);
    EXPECT_EQ(particleSystemAt(before + 3), nullptr);

    unregisterParticleSystem(numbers[0]);
    EXPECT_EQ(findParticleSystem(fakeSystem(a)), &records[2]) << "the next record of that system";
    EXPECT_EQ(particleSystemAt(before), &records[1]) << "later records move up";
    unregisterParticleSystem(numbers[0]);  // gone already: nothing
    unregisterParticleSystem(-1);
    EXPECT_EQ(particleSystemCount(), before + 2);

    unregisterParticleSystem(numbers[1]);
    unregisterParticleSystem(numbers[2]);
    EXPECT_EQ(particleSystemCount(), before);
    EXPECT_EQ(findParticleSystem(fakeSystem(a)), nullptr);

    // Usable again once empty.
    const int again = registerParticleSystem(records[1]);
    EXPECT_EQ(findParticleSystem(fakeSystem(b)), &records[1]);
    unregisterParticleSystem(again);
    for (ParticleSystemRecord &r : records)
        r.system = nullptr;  // nothing for the destructors to destroy
}

}  // namespace
}  // namespace kestrano::particle_system
