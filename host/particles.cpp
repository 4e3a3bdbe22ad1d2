/*
 * Each function looks the service up anew, then tests the service, the one entry it needs and its
 * own pointers before calling the host. When a test fails it returns null, 0, -1 or an empty list,
 * or does nothing, so callers need no check of their own first. Emptying or trimming a system
 * combines the host's count with its single-particle removal.
 */
#include "host/particles.h"

namespace kestrano::host {
namespace {

const KhParticleService *service() { return hostServices().particles; }

// A host list that never ends is cut here rather than read without end.
constexpr std::size_t kMaxSystemsPerItem = 4096;

}  // namespace

bool particlesOffered() { return service() != nullptr; }

KhParticleSystem *createParticleSystem(int bufferFlags, int particleType) {
    const KhParticleService *ps = service();
    return ps && ps->create ? ps->create(bufferFlags, particleType) : nullptr;
}

void destroyParticleSystem(KhParticleSystem *system) {
    const KhParticleService *ps = service();
    if (ps && ps->destroy && system)
        ps->destroy(system);
}

void attachParticleSystem(KhParticleSystem *system, KhItemId item) {
    const KhParticleService *ps = service();
    if (ps && ps->attach && system)
        ps->attach(system, item);
}

KhParticleBuffer *standardParticleBuffer(KhParticleSystem *system, int flag) {
    const KhParticleService *ps = service();
    return ps && ps->buffer && system ? ps->buffer(system, flag) : nullptr;
}

KhParticleBuffer *addParticleBuffer(KhParticleSystem *system, const char *name, int dataType, int components) {
    const KhParticleService *ps = service();
    if (!ps || !ps->addBuffer || !system || !name)
        return nullptr;
    return ps->addBuffer(system, KhParticleBufferDesc{name, dataType, components});
}

int particleCount(KhParticleSystem *system) {
    const KhParticleService *ps = service();
    // A negative count from the host becomes 0 as well, so the result can bound a loop directly.
    const int count = ps && ps->count && system ? ps->count(system) : 0;
    return count > 0 ? count : 0;
}

int addParticle(KhParticleSystem *system) {
    const KhParticleService *ps = service();
    return ps && ps->addParticle && system ? ps->addParticle(system) : -1;
}

void keepParticles(KhParticleSystem *system, int keep) {
    const KhParticleService *ps = service();
    if (!ps || !ps->removeParticle || !system)
        return;
    if (keep < 0)
        keep = 0;
    // The count is read once, before anything is removed. With 5 particles and `keep` 2 the
    // indices 4, 3 and 2 go, in that order; a `keep` at or above the count removes nothing.
    for (int last = particleCount(system) - 1; last >= keep; --last)
        ps->removeParticle(system, last);
}

std::vector<KhParticleSystem *> particleSystemsOf(KhItemId item) {
    std::vector<KhParticleSystem *> systems;
    const KhParticleService *ps = service();
    KhParticleSystem **list = ps && ps->systemsOf && item != KH_NO_ITEM ? ps->systemsOf(item) : nullptr;
    // The host's list ends at a null entry. Only the pointers are copied, so the vector owns no
    // system.
    for (std::size_t i = 0; list != nullptr && i < kMaxSystemsPerItem && list[i] != nullptr; ++i)
        systems.push_back(list[i]);
    return systems;
}

}  // namespace kestrano::host
