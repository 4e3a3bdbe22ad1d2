#pragma once
// An importer's host particle system: its buffers, the channel table that
// names them, and how computed particles are written into it.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "hostapi/particles.h"
#include "hostapi/scene.h"
#include "particle_system/item_matrix.h"
#include "particle_system/particle_channels.h"
#include "particle_system/particle_output.h"
#include "sequence/frame_handle.h"

namespace kestrano::particle_system {

/// Buffer flags of the system: the channels' standard buffers.
inline constexpr int kSystemBufferFlags = systemBufferFlags();
/// The channel table holds at most this many rows.
inline constexpr std::size_t kMaxChannelRows = 100;
/// Channel names longer than this get no row (a cut name could name another channel).
inline constexpr std::size_t kMaxChannelName = 31;
/// Texts are kept to what the records of other tools show: 63 and 255 characters.
inline constexpr std::size_t kMaxItemName = 63;
inline constexpr std::size_t kMaxDescription = 255;

/// One row of the channel table.
struct ChannelTableRow {
    std::string name;
    KhParticleBuffer *buffer = nullptr;
    int dataType = KH_BUFFER_FLOAT;
    int components = 1;
};

/// The record other tools find through the registry. Owned by its importer;
/// tools only read it. Without "Particle Services" the system stays null and
/// every write is dropped.
class ParticleSystemRecord final : public ParticleOutput {
public:
    ParticleSystemRecord() = default;
    ParticleSystemRecord(const ParticleSystemRecord &) = delete;
    ParticleSystemRecord &operator=(const ParticleSystemRecord &) = delete;
    ~ParticleSystemRecord() override { destroySystem(); }

    /// Creates and attaches the system for `item`, gets and adds its buffers
    /// and fills the 17 fixed rows of the channel table.
    void build(KhItemId item);
    /// Destroys the host system and releases the channel table; safe twice.
    void destroySystem();

    /// Bytes the system's buffers take for one particle; 0 without a system.
    std::uint64_t bytesPerParticle() const;
    /// The buffer that holds channel `c`; null without a system or when the host gave none.
    KhParticleBuffer *buffer(Channel c) const { return buffers_[static_cast<std::size_t>(c)]; }
    /// The buffer of the first row named `name`; null when there is none.
    KhParticleBuffer *bufferForChannel(std::string_view name) const;
    /// The item's world transform at the host's current time.
    ItemMatrix takeItemTransform(KhItemId item) const;
    /// Reads the item's name from the host again.
    void refreshItemName();
    /// The description text for the frame now in the system (none: no frame).
    void setDescription(const sequence::FrameHandle *frame);
    /// Gives `changeStamp` a value no record has had before; the importer
    /// calls it whenever it has written particles.
    void markChanged();

    /// "psystem_ring" listener: answers event 100 naming this record's system
    /// with event 101 carrying the record's address. `data` is the record.
    static void ringListener(void *data, void *portData, int eventCode, void *eventData);

    // ParticleOutput
    int particleCount() override;
    /// Removes the particles one by one from the last: the host has no call
    /// that empties a system, and its buffers must stay.
    void clearParticles() override;
    int addParticle() override;
    int rowForChannel(std::string_view name, bool vector) override;
    void writeVector(int row, int index, const float value[3]) override;
    void writeScalar(int row, int index, float value) override;
    void writeInteger(int row, int index, std::int32_t value) override;
    void writeEnabled(int index) override;

    KhParticleSystem *system = nullptr;
    /// The frame whose particles are in the system; not owned. Always a frame
    /// one of the importer's caches holds, or null.
    const sequence::FrameHandle *currentFrame = nullptr;
    KhItemId item = KH_NO_ITEM;
    /// Changes whenever the particles may have changed (module-wide unique
    /// values), so that readers can keep what they derived from them.
    std::uint64_t changeStamp = 0;
    std::string itemName;
    std::string description;
    std::vector<ChannelTableRow> channels;

private:
    void write(int row, int index, const void *value);

    std::array<KhParticleBuffer *, kChannelCount> buffers_{};
};

}  // namespace kestrano::particle_system
