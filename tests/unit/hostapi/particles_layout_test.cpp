// The particle services, the communication ring and the load and save states
// as the host lays them out.

#include <gtest/gtest.h>

#include "hostapi/particles.h"
#include "hostapi/ring.h"
#include "hostapi/states.h"
#include "tests/support/layout_table.h"

namespace kestrano::test {
namespace {

TEST(ParticlesLayout, ParticleServicesAndTheirBufferDescriptionAreLaidOutAsPublished) {
    const RecordLayout records[] = {
        // LWPSysFuncs: eighteen calls, the particle removal last.
        pointerTable("KhParticleService", sizeof(KhParticleService), 18,
                     {KH_SLOT(KhParticleService, create, 0), KH_SLOT(KhParticleService, destroy, 1),
                      KH_SLOT(KhParticleService, init, 2), KH_SLOT(KhParticleService, cleanup, 3),
                      KH_SLOT(KhParticleService, load, 4), KH_SLOT(KhParticleService, save, 5),
                      KH_SLOT(KhParticleService, count, 6), KH_SLOT(KhParticleService, attach, 7),
                      KH_SLOT(KhParticleService, detach, 8), KH_SLOT(KhParticleService, systemsOf, 9),
                      KH_SLOT(KhParticleService, addBuffer, 10), KH_SLOT(KhParticleService, buffer, 11),
                      KH_SLOT(KhParticleService, setBufferData, 12), KH_SLOT(KhParticleService, getBufferData, 13),
                      KH_SLOT(KhParticleService, addParticle, 14), KH_SLOT(KhParticleService, setParticle, 15),
                      KH_SLOT(KhParticleService, getParticle, 16), KH_SLOT(KhParticleService, removeParticle, 17)}),
        // LWPSBufDesc: the name pointer, then two ints.
        {"KhParticleBufferDesc",
         sizeof(KhParticleBufferDesc),
         {16, 12, 16, 12},
         {KH_FIELD(KhParticleBufferDesc, name, everywhere(0)),
          KH_FIELD(KhParticleBufferDesc, dataType, (PerTarget{8, 4, 8, 4})),
          KH_FIELD(KhParticleBufferDesc, components, (PerTarget{12, 8, 12, 8}))}},
    };
    for (const RecordLayout &record : records)
        expectPublishedLayout(record);
}

TEST(RingLayout, CommunicationRingIsLaidOutAsPublished) {
    expectPublishedLayout(pointerTable(
        "KhRingService", sizeof(KhRingService), 3,
        {KH_SLOT(KhRingService, attach, 0), KH_SLOT(KhRingService, detach, 1), KH_SLOT(KhRingService, send, 2)}));
}

// Both states: an int mode, the data pointer (aligned to a pointer), then
// fourteen calls.
constexpr PerTarget stateCall(std::size_t call) { return {16 + 8 * call, 8 + 4 * call, 16 + 8 * call, 8 + 4 * call}; }

TEST(StatesLayout, LoadAndSaveStatesAndBlockIdentsAreLaidOutAsPublished) {
    const RecordLayout records[] = {
        {"KhSaveState",
         sizeof(KhSaveState),
         {128, 64, 128, 64},
         {KH_FIELD(KhSaveState, ioMode, everywhere(0)), KH_FIELD(KhSaveState, data, (PerTarget{8, 4, 8, 4})),
          KH_FIELD(KhSaveState, write, stateCall(0)), KH_FIELD(KhSaveState, writeI1, stateCall(1)),
          KH_FIELD(KhSaveState, writeI2, stateCall(2)), KH_FIELD(KhSaveState, writeI4, stateCall(3)),
          KH_FIELD(KhSaveState, writeU1, stateCall(4)), KH_FIELD(KhSaveState, writeU2, stateCall(5)),
          KH_FIELD(KhSaveState, writeU4, stateCall(6)), KH_FIELD(KhSaveState, writeFloats, stateCall(7)),
          KH_FIELD(KhSaveState, writeString, stateCall(8)), KH_FIELD(KhSaveState, writeIdent, stateCall(9)),
          KH_FIELD(KhSaveState, beginBlock, stateCall(10)), KH_FIELD(KhSaveState, endBlock, stateCall(11)),
          KH_FIELD(KhSaveState, depth, stateCall(12)), KH_FIELD(KhSaveState, writeDoubles, stateCall(13))}},
        {"KhLoadState",
         sizeof(KhLoadState),
         {128, 64, 128, 64},
         {KH_FIELD(KhLoadState, ioMode, everywhere(0)), KH_FIELD(KhLoadState, data, (PerTarget{8, 4, 8, 4})),
          KH_FIELD(KhLoadState, read, stateCall(0)), KH_FIELD(KhLoadState, readI1, stateCall(1)),
          KH_FIELD(KhLoadState, readI2, stateCall(2)), KH_FIELD(KhLoadState, readI4, stateCall(3)),
          KH_FIELD(KhLoadState, readU1, stateCall(4)), KH_FIELD(KhLoadState, readU2, stateCall(5)),
          KH_FIELD(KhLoadState, readU4, stateCall(6)), KH_FIELD(KhLoadState, readFloats, stateCall(7)),
          KH_FIELD(KhLoadState, readString, stateCall(8)), KH_FIELD(KhLoadState, readIdent, stateCall(9)),
          KH_FIELD(KhLoadState, findBlock, stateCall(10)), KH_FIELD(KhLoadState, endBlock, stateCall(11)),
          KH_FIELD(KhLoadState, depth, stateCall(12)), KH_FIELD(KhLoadState, readDoubles, stateCall(13))}},
        // LWBlockIdent: a 32-bit code, then the token pointer.
        {"KhBlockIdent",
         sizeof(KhBlockIdent),
         {16, 8, 16, 8},
         {KH_FIELD(KhBlockIdent, code, everywhere(0)), KH_FIELD(KhBlockIdent, token, (PerTarget{8, 4, 8, 4}))}},
    };
    for (const RecordLayout &record : records)
        expectPublishedLayout(record);
}

}  // namespace
}  // namespace kestrano::test
