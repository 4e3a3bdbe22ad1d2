#include "particle_system/particle_system_record.h"

#include <atomic>
#include <climits>
#include <cstdint>

#include "host/host_services.h"

namespace kestrano::particle_system {
namespace {

constexpr const char *kRingTopic = "psystem_ring";
constexpr int kRingAsk = 100;
constexpr int kRingAnswer = 101;

std::string cut(std::string text, std::size_t max) {
    if (text.size() > max) text.resize(max);
    return text;
}

const char *fluidTypeName(std::int32_t type) {
    switch (type) {
    case 1: return "Gas";
    case 5: return "Dumb";
    case 7: return "Elastic";
    case 8: return "Liquid";
    default: return nullptr;
    }
}

}  // namespace

void ParticleSystemRecord::markChanged() {
    static std::atomic<std::uint64_t> next{0};
    changeStamp = ++next;
}

void ParticleSystemRecord::build(KhItemId forItem) {
    item = forItem;
    markChanged();
    currentFrame = nullptr;
    description.clear();
    refreshItemName();
    const KhParticleService *ps = host::hostServices().particles;
    if (ps != nullptr) {
        system = ps->create(ps->host, kSystemBufferFlags, KH_PARTICLE_TYPE_POINT);
        if (system != nullptr) ps->attach(ps->host, system, item);
    }
    const auto standard = [&](unsigned int flag) -> KhParticleBuffer * {
        return system ? ps->standardBuffer(ps->host, system, flag) : nullptr;
    };
    const auto named = [&](const char *name, int type, int components) -> KhParticleBuffer * {
        return system ? ps->addBuffer(ps->host, system, name, type, components) : nullptr;
    };
    idBuffer = standard(KH_PARTICLE_ID);
    positionBuffer = standard(KH_PARTICLE_POSITION);
    velocityBuffer = standard(KH_PARTICLE_VELOCITY);
    forceBuffer = named("force", KH_BUFFER_FLOAT, 3);
    vorticityBuffer = named("vorticity", KH_BUFFER_FLOAT, 3);
    normalBuffer = named("normal", KH_BUFFER_FLOAT, 3);
    neighborsBuffer = named("num_of_neighbors", KH_BUFFER_INT, 1);
    textureBuffer = named("texture", KH_BUFFER_FLOAT, 3);
    infoBuffer = named("info", KH_BUFFER_INT, 1);
    ageBuffer = standard(KH_PARTICLE_AGE);
    isolationBuffer = named("isolation", KH_BUFFER_FLOAT, 1);
    viscosityBuffer = named("viscosity", KH_BUFFER_FLOAT, 1);
    densityBuffer = named("density", KH_BUFFER_FLOAT, 1);
    pressureBuffer = standard(KH_PARTICLE_PRESSURE);
    temperatureBuffer = standard(KH_PARTICLE_TEMPERATURE);
    massBuffer = standard(KH_PARTICLE_MASS);
    colorBuffer = standard(KH_PARTICLE_RGBA);
    enableBuffer = standard(KH_PARTICLE_ENABLE);

    const ChannelTableRow rows[kFirstExtraRow] = {
        {"position", positionBuffer, KH_BUFFER_FLOAT, 3},    {"velocity", velocityBuffer, KH_BUFFER_FLOAT, 3},
        {"force", forceBuffer, KH_BUFFER_FLOAT, 3},          {"vorticity", vorticityBuffer, KH_BUFFER_FLOAT, 3},
        {"normal", normalBuffer, KH_BUFFER_FLOAT, 3},        {"texture", textureBuffer, KH_BUFFER_FLOAT, 3},
        {"neighbors", neighborsBuffer, KH_BUFFER_INT, 1},    {"infobit", infoBuffer, KH_BUFFER_INT, 1},
        {"age", ageBuffer, KH_BUFFER_FLOAT, 1},              {"isolation", isolationBuffer, KH_BUFFER_FLOAT, 1},
        {"viscosity", viscosityBuffer, KH_BUFFER_FLOAT, 1},  {"density", densityBuffer, KH_BUFFER_FLOAT, 1},
        {"pressure", pressureBuffer, KH_BUFFER_FLOAT, 1},    {"mass", massBuffer, KH_BUFFER_FLOAT, 1},
        {"temperature", temperatureBuffer, KH_BUFFER_FLOAT, 1}, {"id", idBuffer, KH_BUFFER_INT, 1},
        {"color", colorBuffer, KH_BUFFER_FLOAT, 4},
    };
    channels.assign(std::begin(rows), std::end(rows));
}

void ParticleSystemRecord::destroySystem() {
    const KhParticleService *ps = host::hostServices().particles;
    if (system != nullptr && ps != nullptr) ps->destroy(ps->host, system);
    system = nullptr;
    channels.clear();
    channels.shrink_to_fit();
    currentFrame = nullptr;
}

KhParticleBuffer *ParticleSystemRecord::bufferForChannel(std::string_view name) const {
    for (const ChannelTableRow &row : channels)
        if (row.name == name) return row.buffer;
    return nullptr;
}

ItemMatrix ParticleSystemRecord::takeItemTransform(KhItemId forItem) const {
    const host::HostServices &services = host::hostServices();
    if (services.items == nullptr) return ItemMatrix{};
    const double time = services.time ? services.time->time(services.time->host) : 0.0;
    double p[3] = {0, 0, 0}, r[3] = {1, 0, 0}, u[3] = {0, 1, 0}, f[3] = {0, 0, 1};
    const KhItemService &items = *services.items;
    items.param(items.host, forItem, KH_ITEM_PARAM_WORLD_POSITION, time, p);
    items.param(items.host, forItem, KH_ITEM_PARAM_RIGHT, time, r);
    items.param(items.host, forItem, KH_ITEM_PARAM_UP, time, u);
    items.param(items.host, forItem, KH_ITEM_PARAM_FORWARD, time, f);
    return ItemMatrix::fromAxes(p, r, u, f);
}

void ParticleSystemRecord::refreshItemName() {
    const KhItemService *items = host::hostServices().items;
    const char *name = items ? items->name(items->host, item) : nullptr;
    itemName = cut(name ? name : "", kMaxItemName);
}

void ParticleSystemRecord::setDescription(const sequence::FrameHandle *frame) {
    const std::string count = std::to_string(particleCount());
    const sequence::ParticleBinFrame *bin = frame ? frame->particleBin() : nullptr;
    if (bin == nullptr) {
        description = cut("Particles: " + count, kMaxDescription);
        return;
    }
    std::string text = "Fluid: " + sequence::fluidNameText(bin->header);
    if (const char *type = fluidTypeName(bin->header.fluidType)) text += std::string(" (") + type + ")";
    text += " Particles: " + count;
    description = cut(std::move(text), kMaxDescription);
}

void ParticleSystemRecord::ringListener(void *data, int eventCode, void *eventData) {
    auto *record = static_cast<ParticleSystemRecord *>(data);
    if (eventCode != kRingAsk || record->system == nullptr || eventData != record->system) return;
    const KhRingService *ring = host::hostServices().ring;
    if (ring != nullptr) ring->send(ring->host, kRingTopic, kRingAnswer, record);
}

int ParticleSystemRecord::particleCount() {
    const KhParticleService *ps = host::hostServices().particles;
    return system && ps ? ps->count(ps->host, system) : 0;
}

void ParticleSystemRecord::clearParticles() {
    markChanged();
    const KhParticleService *ps = host::hostServices().particles;
    if (system && ps) ps->clear(ps->host, system);
}

int ParticleSystemRecord::addParticle() {
    const KhParticleService *ps = host::hostServices().particles;
    return system && ps ? ps->addParticle(ps->host, system) : -1;
}

int ParticleSystemRecord::rowForChannel(std::string_view name, bool vector) {
    for (std::size_t r = 0; r < channels.size(); ++r)
        if (channels[r].name == name) return static_cast<int>(r);
    if (name.empty() || name.size() > kMaxChannelName || channels.size() >= kMaxChannelRows) return -1;
    const KhParticleService *ps = host::hostServices().particles;
    if (system == nullptr || ps == nullptr) return -1;
    const std::string text(name);
    const int components = vector ? 3 : 1;
    KhParticleBuffer *buffer = ps->addBuffer(ps->host, system, text.c_str(), KH_BUFFER_FLOAT, components);
    if (buffer == nullptr) return -1;
    channels.push_back(ChannelTableRow{text, buffer, KH_BUFFER_FLOAT, components});
    return static_cast<int>(channels.size() - 1);
}

void ParticleSystemRecord::write(int row, int index, const void *value) {
    if (row < 0 || static_cast<std::size_t>(row) >= channels.size() || index < 0) return;
    KhParticleBuffer *buffer = channels[static_cast<std::size_t>(row)].buffer;
    const KhParticleService *ps = host::hostServices().particles;
    if (buffer && ps) ps->setParticle(ps->host, buffer, index, value);
}

// The host copies as many values as the buffer holds, at most four; every
// write hands four, so that no buffer shape reads past the value.
void ParticleSystemRecord::writeVector(int row, int index, const float value[3]) {
    if (row >= 0 && static_cast<std::size_t>(row) < channels.size() &&
        channels[static_cast<std::size_t>(row)].dataType == KH_BUFFER_INT) {
        const auto whole3 = [](float v) -> std::int32_t {
            if (!(v > -2147483648.0f)) return v != v ? 0 : INT32_MIN;
            if (!(v < 2147483648.0f)) return INT32_MAX;
            return static_cast<std::int32_t>(v);
        };
        const std::int32_t whole[4] = {whole3(value[0]), whole3(value[1]), whole3(value[2]), 0};
        write(row, index, whole);
        return;
    }
    const float padded[4] = {value[0], value[1], value[2], 0.0f};
    write(row, index, padded);
}

void ParticleSystemRecord::writeScalar(int row, int index, float value) {
    const float padded[4] = {value, 0.0f, 0.0f, 0.0f};
    writeVector(row, index, padded);
}

void ParticleSystemRecord::writeInteger(int row, int index, std::int32_t value) {
    if (row >= 0 && static_cast<std::size_t>(row) < channels.size() &&
        channels[static_cast<std::size_t>(row)].dataType != KH_BUFFER_INT) {
        writeScalar(row, index, static_cast<float>(value));
        return;
    }
    const std::int32_t padded[4] = {value, 0, 0, 0};
    write(row, index, padded);
}

void ParticleSystemRecord::writeEnabled(int index) {
    const KhParticleService *ps = host::hostServices().particles;
    if (system && ps && enableBuffer && index >= 0) {
        const unsigned char enabled[4] = {1, 0, 0, 0};
        ps->setParticle(ps->host, enableBuffer, index, enabled);
    }
}

}  // namespace kestrano::particle_system
