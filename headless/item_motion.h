// An item's motion: twelve channels (position, rotation in degrees, scale,
// pivot), each with its keys, followed linearly between keys when the scene moves.
#ifndef KESTRANO_HEADLESS_ITEM_MOTION_H
#define KESTRANO_HEADLESS_ITEM_MOTION_H

#include <array>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace kestrano::headless {

/// Channels in the order `keys` prints them: "Position.X" .. "Position.Z",
/// "Rotation.H", "Rotation.P", "Rotation.B", "Scale.X" .., "Pivot.X" ...
inline constexpr int kMotionChannels = 12;
std::string_view motionChannelName(int channel);

/// What an item shows at one time.
struct MotionValues {
    std::array<double, 3> position{};
    std::array<double, 3> rotation{}; ///< heading, pitch, bank in degrees
    std::array<double, 3> scale{1.0, 1.0, 1.0};
    std::array<double, 3> pivot{};
};

/// A key: time in seconds and value.
using MotionKey = std::pair<double, double>;

class ItemMotion {
public:
    /// The values at `time`: a value set since the scene last moved, else the
    /// channel's keys (linear between two keys, the nearest key's value
    /// before the first and after the last), else the channel's own value.
    MotionValues at(double time) const;

    /// "Position", "Rotation", "Scale", "PivotPosition": the values the item
    /// shows now, until the scene moves; they are what the next key takes.
    void setPosition(const std::array<double, 3> &value) { set(0, value); }
    void setRotation(const std::array<double, 3> &degrees) { set(3, degrees); }
    void setScale(const std::array<double, 3> &value) { set(6, value); }
    void setPivot(const std::array<double, 3> &value) { set(9, value); }

    /// Keys every channel at `time` with the values shown at that time; a
    /// key already at that time is replaced.
    void createKey(double time);
    /// Deletes every channel's key at `time`; false when there was none.
    bool deleteKey(double time);
    /// The scene moved: values set since are dropped where keys take over.
    void sceneMoved(double time);

    const std::vector<MotionKey> &keys(int channel) const { return keys_[static_cast<size_t>(channel)]; }

private:
    void set(int first, const std::array<double, 3> &value);
    double channelAt(int channel, double time) const;

    std::array<double, kMotionChannels> values_{0, 0, 0, 0, 0, 0, 1, 1, 1, 0, 0, 0};
    std::array<bool, kMotionChannels> setSinceMove_{};
    std::array<std::vector<MotionKey>, kMotionChannels> keys_;
};

/// The row-major 4 x 4 transform of `values` alone (no parent): a point p of
/// the item goes to position + R·S·(p − pivot), R = Ry(heading) Rx(pitch)
/// Rz(bank) as the scene composes rotations.
std::array<double, 16> motionMatrix(const MotionValues &values);

} // namespace kestrano::headless

#endif
