#include "particle_system/particle_system_record.h"

#include <atomic>
#include <climits>
#include <cstdint>

#include "host/host_services.h"
#include "host/item_info.h"
#include "host/particles.h"
#include "host/ring.h"
#include "host/time_info.h"

namespace kestrano::particle_system {
namespace {

constexpr const char *kRingTopic = "psystem_ring";
constexpr int kRingAsk = 100;
constexpr int kRingAnswer = 101;

std::string cut(std::string text, std::size_t max) {
    if (text.size() > max)
        text.resize(max);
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

/// A buffer every system has: a standard one got by its flag, or a named one
/// added; with the channel-table row it fills (-1: none).
struct FixedBuffer {
    KhParticleBuffer *ParticleSystemRecord::*member;
    int standardFlag;  // 0: a named buffer
    const char *bufferName;
    int dataType;
    int components;
    int row;
};

using R = ParticleSystemRecord;

// In the order the host is asked for them, which differs from the rows' order.
constexpr FixedBuffer kFixedBuffers[] = {
    {&R::idBuffer, KH_PARTICLE_ID, nullptr, KH_BUFFER_INT, 1, kRowId},
    {&R::positionBuffer, KH_PARTICLE_POSITION, nullptr, KH_BUFFER_FLOAT, 3, kRowPosition},
    {&R::velocityBuffer, KH_PARTICLE_VELOCITY, nullptr, KH_BUFFER_FLOAT, 3, kRowVelocity},
    {&R::forceBuffer, 0, "force", KH_BUFFER_FLOAT, 3, kRowForce},
    {&R::vorticityBuffer, 0, "vorticity", KH_BUFFER_FLOAT, 3, kRowVorticity},
    {&R::normalBuffer, 0, "normal", KH_BUFFER_FLOAT, 3, kRowNormal},
    {&R::neighborsBuffer, 0, "num_of_neighbors", KH_BUFFER_INT, 1, kRowNeighbors},
    {&R::textureBuffer, 0, "texture", KH_BUFFER_FLOAT, 3, kRowTexture},
    {&R::infoBuffer, 0, "info", KH_BUFFER_INT, 1, kRowInfo},
    {&R::ageBuffer, KH_PARTICLE_AGE, nullptr, KH_BUFFER_FLOAT, 1, kRowAge},
    {&R::isolationBuffer, 0, "isolation", KH_BUFFER_FLOAT, 1, kRowIsolation},
    {&R::viscosityBuffer, 0, "viscosity", KH_BUFFER_FLOAT, 1, kRowViscosity},
    {&R::densityBuffer, 0, "density", KH_BUFFER_FLOAT, 1, kRowDensity},
    {&R::pressureBuffer, KH_PARTICLE_PRESSURE, nullptr, KH_BUFFER_FLOAT, 1, kRowPressure},
    {&R::temperatureBuffer, KH_PARTICLE_TEMPERATURE, nullptr, KH_BUFFER_FLOAT, 1, kRowTemperature},
    {&R::massBuffer, KH_PARTICLE_MASS, nullptr, KH_BUFFER_FLOAT, 1, kRowMass},
    {&R::colorBuffer, KH_PARTICLE_RGBA, nullptr, KH_BUFFER_BYTE, 4, kRowColor},
    {&R::enableBuffer, KH_PARTICLE_ENABLE, nullptr, KH_BUFFER_BYTE, 1, -1},
};

constexpr bool everyFixedRowOnce() {
    int seen[kFirstExtraRow] = {};
    for (const FixedBuffer &b : kFixedBuffers)
        if (b.row >= 0)
            ++seen[b.row];
    for (int count : seen)
        if (count != 1)
            return false;
    return true;
}
static_assert(everyFixedRowOnce(), "each fixed channel row has exactly one buffer");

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
    system = host::createParticleSystem(kSystemBufferFlags, KH_PARTICLE_TYPE_POINT);
    host::attachParticleSystem(system, item);
    channels.assign(kFirstExtraRow, ChannelTableRow{});
    for (const FixedBuffer &b : kFixedBuffers) {
        KhParticleBuffer *buffer = b.standardFlag != 0
                                       ? host::standardParticleBuffer(system, b.standardFlag)
                                       : host::addParticleBuffer(system, b.bufferName, b.dataType, b.components);
        this->*b.member = buffer;
        if (b.row >= 0)
            channels[static_cast<std::size_t>(b.row)] = {kFixedRowNames[b.row], buffer, b.dataType, b.components};
    }
}

void ParticleSystemRecord::destroySystem() {
    host::destroyParticleSystem(system);
    system = nullptr;
    channels.clear();
    channels.shrink_to_fit();
    currentFrame = nullptr;
}

std::uint64_t ParticleSystemRecord::bytesPerParticle() const {
    if (system == nullptr)
        return 0;
    constexpr std::uint64_t kEnableBytes = 1;  // the one buffer without a row
    std::uint64_t bytes = kEnableBytes;
    for (const ChannelTableRow &row : channels)
        bytes += static_cast<std::uint64_t>(row.components) * (row.dataType == KH_BUFFER_BYTE ? 1u : 4u);
    return bytes;
}

KhParticleBuffer *ParticleSystemRecord::bufferForChannel(std::string_view name) const {
    for (const ChannelTableRow &row : channels)
        if (row.name == name)
            return row.buffer;
    return nullptr;
}

ItemMatrix ParticleSystemRecord::takeItemTransform(KhItemId forItem) const {
    if (!host::hasItemInfo())
        return ItemMatrix{};
    const double time = host::currentTime();
    double p[3] = {0, 0, 0}, r[3] = {1, 0, 0}, u[3] = {0, 1, 0}, f[3] = {0, 0, 1};
    host::itemParam(forItem, KH_ITEM_PARAM_WORLD_POSITION, time, p);
    host::itemParam(forItem, KH_ITEM_PARAM_RIGHT, time, r);
    host::itemParam(forItem, KH_ITEM_PARAM_UP, time, u);
    host::itemParam(forItem, KH_ITEM_PARAM_FORWARD, time, f);
    return ItemMatrix::fromAxes(p, r, u, f);
}

void ParticleSystemRecord::refreshItemName() { itemName = cut(host::itemName(item), kMaxItemName); }

void ParticleSystemRecord::setDescription(const sequence::FrameHandle *frame) {
    const std::string count = std::to_string(particleCount());
    const sequence::ParticleBinFrame *bin = frame ? frame->particleBin() : nullptr;
    if (bin == nullptr) {
        description = cut("Particles: " + count, kMaxDescription);
        return;
    }
    std::string text = "Fluid: " + sequence::fluidNameText(bin->header);
    if (const char *type = fluidTypeName(bin->header.fluidType))
        text += std::string(" (") + type + ")";
    text += " Particles: " + count;
    description = cut(std::move(text), kMaxDescription);
}

void ParticleSystemRecord::ringListener(void *data, void *, int eventCode, void *eventData) {
    auto *record = static_cast<ParticleSystemRecord *>(data);
    if (eventCode != kRingAsk || record->system == nullptr || eventData != record->system)
        return;
    host::ringSend(kRingTopic, kRingAnswer, record);
}

int ParticleSystemRecord::particleCount() { return host::particleCount(system); }

void ParticleSystemRecord::clearParticles() {
    markChanged();
    host::keepParticles(system, 0);
}

int ParticleSystemRecord::addParticle() { return host::addParticle(system); }

int ParticleSystemRecord::rowForChannel(std::string_view name, bool vector) {
    for (std::size_t r = 0; r < channels.size(); ++r)
        if (channels[r].name == name)
            return static_cast<int>(r);
    if (name.empty() || name.size() > kMaxChannelName || channels.size() >= kMaxChannelRows)
        return -1;
    if (system == nullptr)
        return -1;
    const std::string text(name);
    const int components = vector ? 3 : 1;
    KhParticleBuffer *buffer = host::addParticleBuffer(system, text.c_str(), KH_BUFFER_FLOAT, components);
    if (buffer == nullptr)
        return -1;
    channels.push_back(ChannelTableRow{text, buffer, KH_BUFFER_FLOAT, components});
    return static_cast<int>(channels.size() - 1);
}

void ParticleSystemRecord::write(int row, int index, const void *value) {
    if (row < 0 || static_cast<std::size_t>(row) >= channels.size() || index < 0)
        return;
    host::setParticleValue(channels[static_cast<std::size_t>(row)].buffer, index, value);
}

// The host copies as many values as the buffer holds, at most four; every
// write hands four, so that no buffer shape reads past the value.
void ParticleSystemRecord::writeVector(int row, int index, const float value[3]) {
    if (row >= 0 && static_cast<std::size_t>(row) < channels.size() &&
        channels[static_cast<std::size_t>(row)].dataType == KH_BUFFER_INT) {
        const auto whole3 = [](float v) -> std::int32_t {
            if (!(v > -2147483648.0f))
                return v != v ? 0 : INT32_MIN;
            if (!(v < 2147483648.0f))
                return INT32_MAX;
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
    if (system && enableBuffer && index >= 0) {
        const unsigned char alive[4] = {1, 0, 0, 0};
        host::setParticleValue(enableBuffer, index, alive);
    }
}

}  // namespace kestrano::particle_system
