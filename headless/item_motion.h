// An item's motion keys: twelve channels (position, rotation in degrees,
// scale, pivot), each followed linearly between its keys when the scene moves.
#ifndef KESTRANO_HEADLESS_ITEM_MOTION_H
#define KESTRANO_HEADLESS_ITEM_MOTION_H

#include <array>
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
    std::array<double, 3> rotation{};  ///< heading, pitch, bank in degrees
    std::array<double, 3> scale{1.0, 1.0, 1.0};
    std::array<double, 3> pivot{};

    double channel(int c) const;
    double &channel(int c);
};

/// A key: time in seconds and value.
using MotionKey = std::pair<double, double>;

class ItemMotion {
public:
    /// Keys every channel at `time` with `values`; a key already at that
    /// time is replaced.
    void createKey(double time, const MotionValues &values);
    /// Keys one channel (0 .. kMotionChannels - 1); a key already at that time is replaced.
    void addKey(int channel, double time, double value);
    /// Deletes every channel's key at `time`; false when there was none.
    bool deleteKey(double time);
    /// `values` with each channel that has keys following them at `time`:
    /// linear between two keys, the nearest key's value before the first and
    /// after the last.
    MotionValues at(double time, MotionValues values) const;

    bool hasKeys() const;
    const std::vector<MotionKey> &keys(int channel) const { return keys_[static_cast<size_t>(channel)]; }

private:
    std::array<std::vector<MotionKey>, kMotionChannels> keys_;
};

/// The row-major 4 x 4 transform of `values` alone (no parent): a point p of
/// the item goes to position + R·S·(p − pivot), R = Ry(heading) Rx(pitch)
/// Rz(bank) as the scene composes rotations.
std::array<double, 16> motionMatrix(const MotionValues &values);
/// a · b, both row-major 4 x 4.
std::array<double, 16> multiplyMatrices(const std::array<double, 16> &a, const std::array<double, 16> &b);

}  // namespace kestrano::headless

#endif
