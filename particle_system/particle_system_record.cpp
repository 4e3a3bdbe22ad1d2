/*
 * Creates a host particle system for one item, keeps its buffers, and writes particle values into
 * them by channel-table row and particle index. build() must run first, since it fills both the
 * buffer array and the table that the later calls look up. Callers then get a row from
 * rowForChannel() and pass it to the write methods, which convert between float and integer where
 * the buffer needs it and end in write(). After destroySystem() the table is empty, so those
 * writes find no row and are dropped.
 */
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

// Counts bytes, not displayed characters; text of exactly max bytes stays whole.
std::string cut(std::string text, std::size_t max) {
    if (text.size() > max)
        text.resize(max);
    return text;
}

// Null for every other code, which makes setDescription() leave out the bracketed type.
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
    // One counter serves all records, and being atomic it hands no two callers the same value. The
    // first stamp is 1, so 0 remains the mark of a record that was not built.
    static std::atomic<std::uint64_t> next{0};
    changeStamp = ++next;
}

// Expects no live system: the pointer is overwritten, so an earlier system must go through
// destroySystem() first.
void ParticleSystemRecord::build(KhItemId forItem) {
    item = forItem;
    markChanged();
    currentFrame = nullptr;
    description.clear();
    // Reads the member item, so item has to be set before this call.
    refreshItemName();
    system = host::createParticleSystem(kSystemBufferFlags, KH_PARTICLE_TYPE_POINT);
    host::attachParticleSystem(system, item);
    // The fixed rows must exist before the loop, because each channel is stored at its own row
    // number, whatever its place in kParticleChannels. Rows added later by rowForChannel() follow
    // them.
    channels.assign(kFirstExtraRow, ChannelTableRow{});
    for (const ParticleChannel &c : kParticleChannels) {
        const int dataType = dataTypeOf(c.form), components = componentsOf(c.form);
        KhParticleBuffer *buffer = c.standardFlag != 0
                                       ? host::standardParticleBuffer(system, c.standardFlag)
                                       : host::addParticleBuffer(system, c.bufferName, dataType, components);
        // Channels without a row are reachable only through this array, as the enable flag is in
        // writeEnabled().
        buffers_[static_cast<std::size_t>(c.channel)] = buffer;
        if (c.row >= 0)
            channels[static_cast<std::size_t>(c.row)] = {c.cacheName, buffer, dataType, components};
    }
}

void ParticleSystemRecord::destroySystem() {
    host::destroyParticleSystem(system);
    system = nullptr;
    // These pointers and those in the table belong to the destroyed system, so both are dropped
    // with it.
    buffers_.fill(nullptr);
    channels.clear();
    channels.shrink_to_fit();
    currentFrame = nullptr;
}

// Adds the channels without a row to the table rows, so a channel that has a row is counted once
// and extra rows are included. Byte components count 1 and others 4: a float vector adds 3 * 4 =
// 12.
std::uint64_t ParticleSystemRecord::bytesPerParticle() const {
    if (system == nullptr)
        return 0;
    std::uint64_t bytes = 0;
    for (const ParticleChannel &c : kParticleChannels)  // the buffers without a row
        if (c.row < 0)
            bytes +=
                static_cast<std::uint64_t>(componentsOf(c.form)) * (dataTypeOf(c.form) == KH_BUFFER_BYTE ? 1u : 4u);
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
    // The starting values describe an unrotated item at the origin.
    double p[3] = {0, 0, 0}, r[3] = {1, 0, 0}, u[3] = {0, 1, 0}, f[3] = {0, 0, 1};
    host::itemParam(forItem, KH_ITEM_PARAM_WORLD_POSITION, time, p);
    host::itemParam(forItem, KH_ITEM_PARAM_RIGHT, time, r);
    host::itemParam(forItem, KH_ITEM_PARAM_UP, time, u);
    host::itemParam(forItem, KH_ITEM_PARAM_FORWARD, time, f);
    return ItemMatrix::fromAxes(p, r, u, f);
}

void ParticleSystemRecord::refreshItemName() { itemName = cut(host::itemName(item), kMaxItemName); }

// Call it after the particles are written, because the count is read from the system. With type 8,
// a fluid named Water and 1200 particles the text is "Fluid: Water (Liquid) Particles: 1200";
// without a particle bin frame it is "Particles: 1200".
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
    // Several records can listen on the topic, so each compares the asked pointer with its own
    // system and just the owner answers. The null test keeps a null question from matching a
    // record without a system.
    if (eventCode != kRingAsk || record->system == nullptr || eventData != record->system)
        return;
    host::ringSend(kRingTopic, kRingAnswer, record);
}

int ParticleSystemRecord::particleCount() { return host::particleCount(system); }

// Leaves the channel table alone, so row numbers a caller already holds stay valid.
void ParticleSystemRecord::clearParticles() {
    markChanged();
    host::keepParticles(system, 0);
}

int ParticleSystemRecord::addParticle() { return host::addParticle(system); }

int ParticleSystemRecord::rowForChannel(std::string_view name, bool vector) {
    // The search comes before the limits, so existing names are still found in a full table. A
    // match is returned whatever its shape; the vector argument matters just for a new row.
    for (std::size_t r = 0; r < channels.size(); ++r)
        if (channels[r].name == name)
            return static_cast<int>(r);
    if (name.empty() || name.size() > kMaxChannelName || channels.size() >= kMaxChannelRows)
        return -1;
    if (system == nullptr)
        return -1;
    // A string_view need not end in a zero byte, which the host's C string does need.
    const std::string text(name);
    const int components = vector ? 3 : 1;
    KhParticleBuffer *buffer = host::addParticleBuffer(system, text.c_str(), KH_BUFFER_FLOAT, components);
    if (buffer == nullptr)
        return -1;
    channels.push_back(ChannelTableRow{text, buffer, KH_BUFFER_FLOAT, components});
    return static_cast<int>(channels.size() - 1);
}

// Stops negative and past-the-end rows, such as the -1 from rowForChannel(), and negative indices.
// The upper end of index is not checked here, so callers pass indices of existing particles.
void ParticleSystemRecord::write(int row, int index, const void *value) {
    if (row < 0 || static_cast<std::size_t>(row) >= channels.size() || index < 0)
        return;
    host::setParticleValue(channels[static_cast<std::size_t>(row)].buffer, index, value);
}

// The host copies as many values as the buffer holds, at most four; every
// write hands four, so that no buffer shape reads past the value.
void ParticleSystemRecord::writeVector(int row, int index, const float value[3]) {
    // An integer buffer would take the raw bits of a float as a number, so the values are
    // converted first.
    if (row >= 0 && static_cast<std::size_t>(row) < channels.size() &&
        channels[static_cast<std::size_t>(row)].dataType == KH_BUFFER_INT) {
        // Casting a float outside the int32 range is undefined, so the ends are clamped before the
        // cast. NaN fails every ordered comparison, lands in the first branch and becomes 0. Other
        // values are cut toward zero: 2.9 gives 2 and -2.9 gives -2.
        const auto whole3 = [](float v) -> std::int32_t {
            if (!(v > -2147483648.0f))
                return v != v ? 0 : INT32_MIN;
            // The bound is 2^31 because INT32_MAX has no exact float; the largest float below it
            // is 2147483520.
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

// Goes through writeVector() for its integer conversion; that reads three values, hence the
// padding.
void ParticleSystemRecord::writeScalar(int row, int index, float value) {
    const float padded[4] = {value, 0.0f, 0.0f, 0.0f};
    writeVector(row, index, padded);
}

// For a buffer that is not integer the value travels as a float, which is exact up to 16777216;
// 16777217 arrives as 16777216. An invalid row takes the integer path and is dropped in write().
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
    KhParticleBuffer *enable = buffer(Channel::Enable);
    // The enable flag bypasses write() and its checks, so the system, buffer and index are tested
    // here.
    if (system && enable && index >= 0) {
        const unsigned char alive[4] = {1, 0, 0, 0};
        host::setParticleValue(enable, index, alive);
    }
}

}  // namespace kestrano::particle_system
