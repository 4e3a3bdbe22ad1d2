/*
 * Stores keyed motion for an item and turns it into matrices. Each channel has its own list of
 * keys sorted by time; adding and deleting treat nearly equal times as one, and `at` interpolates
 * the keyed channels over values the caller supplies. motionMatrix builds a matrix from such
 * values, and multiplyMatrices chains two of them. Channel numbers run through position, rotation,
 * scale and pivot, three each.
 */
#include "headless/item_motion.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kestrano::headless {

namespace {

// Two keys closer than this are at the same time.
constexpr double kSameTime = 1e-9;

bool sameTime(double a, double b) { return std::fabs(a - b) <= kSameTime; }

// Needs at least one key. Outside the keyed range the end value holds. The two early returns
// guarantee that `after` is neither the first key nor the end, and that b is later than a, so the
// division is not by zero. Keys (0, 10) and (2, 20) at time 0.5 give 12.5.
double follow(const std::vector<MotionKey> &keys, double time) {
    if (time <= keys.front().first)
        return keys.front().second;
    if (time >= keys.back().first)
        return keys.back().second;
    const auto after =
        std::upper_bound(keys.begin(), keys.end(), time, [](double t, const MotionKey &key) { return t < key.first; });
    const MotionKey &a = *(after - 1);
    const MotionKey &b = *after;
    return a.second + (b.second - a.second) * (time - a.first) / (b.first - a.first);
}

}  // namespace

std::string_view motionChannelName(int channel) {
    static constexpr std::string_view kNames[kMotionChannels] = {
        "Position.X", "Position.Y", "Position.Z", "Rotation.H", "Rotation.P", "Rotation.B",
        "Scale.X",    "Scale.Y",    "Scale.Z",    "Pivot.X",    "Pivot.Y",    "Pivot.Z",
    };
    return channel >= 0 && channel < kMotionChannels ? kNames[channel] : std::string_view();
}

double MotionValues::channel(int c) const { return const_cast<MotionValues &>(*this).channel(c); }

// No range check, so c must be 0 to 11. Channel 7 gives triple 2 and element 1, which is scale[1],
// matching "Scale.Y" in the name table; both orders must change together.
double &MotionValues::channel(int c) {
    std::array<double, 3> *triples[] = {&position, &rotation, &scale, &pivot};
    return (*triples[c / 3])[static_cast<size_t>(c % 3)];
}

void ItemMotion::addKey(int channel, double time, double value) {
    if (channel < 0 || channel >= kMotionChannels)
        return;
    std::vector<MotionKey> &keys = keys_[static_cast<size_t>(channel)];
    // Searching from slightly before `time` also finds a key just below it. With a key at 1.0,
    // adding one at 1.0000000005 replaces its value and keeps the time 1.0. Otherwise `at` is the
    // place that keeps the list sorted, as follow requires.
    auto at = std::lower_bound(keys.begin(), keys.end(), time - kSameTime,
                               [](const MotionKey &key, double t) { return key.first < t; });
    if (at != keys.end() && sameTime(at->first, time))
        at->second = value;
    else
        keys.insert(at, MotionKey{time, value});
}

void ItemMotion::createKey(double time, const MotionValues &values) {
    for (int c = 0; c < kMotionChannels; ++c)
        addKey(c, time, values.channel(c));
}

bool ItemMotion::deleteKey(double time) {
    bool deleted = false;
    for (std::vector<MotionKey> &keys : keys_) {
        const auto removed = std::remove_if(keys.begin(), keys.end(),
                                            [time](const MotionKey &key) { return sameTime(key.first, time); });
        // Must be read before erase, which invalidates `removed`.
        deleted = deleted || removed != keys.end();
        keys.erase(removed, keys.end());
    }
    return deleted;
}

MotionValues ItemMotion::at(double time, MotionValues values) const {
    // Channels without keys keep the value passed in; the test also meets follow's need for at
    // least one key.
    for (int c = 0; c < kMotionChannels; ++c)
        if (!keys_[static_cast<size_t>(c)].empty())
            values.channel(c) = follow(keys_[static_cast<size_t>(c)], time);
    return values;
}

bool ItemMotion::hasKeys() const {
    return std::any_of(keys_.begin(), keys_.end(), [](const std::vector<MotionKey> &keys) { return !keys.empty(); });
}

std::array<double, 16> motionMatrix(const MotionValues &v) {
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
        // Places the pivot at the position, using the row just filled. With no rotation, scale 2,
        // pivot x 1 and position x 5, the offset is 3, and x = 1 lands on 5.
        m[row + 3] = v.position[static_cast<size_t>(r)] -
                     (m[row + 0] * v.pivot[0] + m[row + 1] * v.pivot[1] + m[row + 2] * v.pivot[2]);
    }
    m[15] = 1.0;
    return m;
}

// For column vectors, b acts first and a second, so the order of arguments matters.
std::array<double, 16> multiplyMatrices(const std::array<double, 16> &a, const std::array<double, 16> &b) {
    std::array<double, 16> out{};
    for (size_t r = 0; r < 4; ++r)
        for (size_t c = 0; c < 4; ++c)
            for (size_t k = 0; k < 4; ++k)
                out[4 * r + c] += a[4 * r + k] * b[4 * k + c];
    return out;
}

}  // namespace kestrano::headless
