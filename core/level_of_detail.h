#pragma once
// Percentage thinning shared by the particle, proxy and .md readers. Spreading
// the kept records evenly over the frame keeps a thinned preview faithful.

#include <cstdint>
#include <vector>

namespace kestrano::core {

/// Which records a reader keeps.
struct LevelOfDetailSelection {
    std::int32_t kept = 0;                ///< number of records kept (never negative)
    std::vector<std::int32_t> positions;  ///< when thinning: `kept` ascending record positions
    bool thinning = false;                ///< false: keep records 0 .. kept-1, no list
};

/// Selection of `percent` percent of `total` records, in single precision:
/// 100 or more, or not a number, keeps all; otherwise kept = trunc(total *
/// percent/100) records spread evenly (50 of 10 keeps 0,2,4,6,8; 25 of 10
/// keeps 2,6). A total of 0 or less, or a percentage that keeps nothing,
/// gives kept 0 with no list.
LevelOfDetailSelection selectLevelOfDetail(std::int32_t total, float percent);

}  // namespace kestrano::core
