#include "headless/item_motion.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kestrano::headless {

namespace {

// Two keys closer than this are at the same time.
constexpr double kSameTime = 1e-9;

bool sameTime(double a, double b) { return std::fabs(a - b) <= kSameTime; }

} // namespace

std::string_view motionChannelName(int channel)
{
    static constexpr std::string_view kNames[kMotionChannels] = {
        "Position.X", "Position.Y", "Position.Z", "Rotation.H", "Rotation.P", "Rotation.B",
        "Scale.X",    "Scale.Y",    "Scale.Z",    "Pivot.X",    "Pivot.Y",    "Pivot.Z",
    };
    return channel >= 0 && channel < kMotionChannels ? kNames[channel] : std::string_view();
}

void ItemMotion::set(int first, const std::array<double, 3> &value)
{
    for (int k = 0; k < 3; ++k) {
        values_[static_cast<size_t>(first + k)] = value[static_cast<size_t>(k)];
        setSinceMove_[static_cast<size_t>(first + k)] = true;
    }
}

double ItemMotion::channelAt(int channel, double time) const
{
    const auto c = static_cast<size_t>(channel);
    const std::vector<MotionKey> &keys = keys_[c];
    if (setSinceMove_[c] || keys.empty())
        return values_[c];
    if (time <= keys.front().first)
        return keys.front().second;
    if (time >= keys.back().first)
        return keys.back().second;
    const auto after = std::upper_bound(keys.begin(), keys.end(), time,
                                        [](double t, const MotionKey &key) { return t < key.first; });
    const MotionKey &a = *(after - 1);
    const MotionKey &b = *after;
    return a.second + (b.second - a.second) * (time - a.first) / (b.first - a.first);
}

MotionValues ItemMotion::at(double time) const
{
    MotionValues out;
    std::array<double, 3> *triples[] = {&out.position, &out.rotation, &out.scale, &out.pivot};
    for (int c = 0; c < kMotionChannels; ++c)
        (*triples[c / 3])[static_cast<size_t>(c % 3)] = channelAt(c, time);
    return out;
}

void ItemMotion::createKey(double time)
{
    for (int c = 0; c < kMotionChannels; ++c) {
        const double value = channelAt(c, time);
        std::vector<MotionKey> &keys = keys_[static_cast<size_t>(c)];
        auto at = std::lower_bound(keys.begin(), keys.end(), time - kSameTime,
                                   [](const MotionKey &key, double t) { return key.first < t; });
        if (at != keys.end() && sameTime(at->first, time))
            at->second = value;
        else
            keys.insert(at, MotionKey{time, value});
        values_[static_cast<size_t>(c)] = value;
    }
}

bool ItemMotion::deleteKey(double time)
{
    bool deleted = false;
    for (std::vector<MotionKey> &keys : keys_) {
        const auto removed = std::remove_if(keys.begin(), keys.end(),
                                            [time](const MotionKey &key) { return sameTime(key.first, time); });
        deleted = deleted || removed != keys.end();
        keys.erase(removed, keys.end());
    }
    return deleted;
}

void ItemMotion::sceneMoved(double time)
{
    for (int c = 0; c < kMotionChannels; ++c) {
        const auto i = static_cast<size_t>(c);
        if (!keys_[i].empty()) {
            setSinceMove_[i] = false;
            values_[i] = channelAt(c, time);
        }
    }
}

std::array<double, 16> motionMatrix(const MotionValues &v)
{
    const double k = std::numbers::pi / 180.0;
    const double ch = std::cos(v.rotation[0] * k), sh = std::sin(v.rotation[0] * k);
    const double cp = std::cos(v.rotation[1] * k), sp = std::sin(v.rotation[1] * k);
    const double cb = std::cos(v.rotation[2] * k), sb = std::sin(v.rotation[2] * k);
    // Columns: the item's right, up and forward axes.
    const double right[3] = {ch * cb + sh * sp * sb, cp * sb, -sh * cb + ch * sp * sb};
    const double up[3] = {-ch * sb + sh * sp * cb, cp * cb, sh * sb + ch * sp * cb};
    const double forward[3] = {sh * cp, -sp, ch * cp};
    std::array<double, 16> m{};
    for (int r = 0; r < 3; ++r) {
        const auto row = static_cast<size_t>(4 * r);
        m[row + 0] = right[r] * v.scale[0];
        m[row + 1] = up[r] * v.scale[1];
        m[row + 2] = forward[r] * v.scale[2];
        m[row + 3] = v.position[static_cast<size_t>(r)] - (m[row + 0] * v.pivot[0] + m[row + 1] * v.pivot[1] +
                                                           m[row + 2] * v.pivot[2]);
    }
    m[15] = 1.0;
    return m;
}

} // namespace kestrano::headless
