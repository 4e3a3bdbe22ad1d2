/*
 * Finds a point's table position either by scanning or through an index filled in one pass: a
 * vector for identifiers inside the mesh, a hash map for the rest.
 */
#include "mesh_format/corner_lookup.h"

namespace kestrano::mesh {

std::int32_t searchPointTable(std::span<const std::int32_t> table, std::int32_t point) {
    for (std::size_t i = 0; i < table.size(); ++i)
        if (table[i] == point)
            return static_cast<std::int32_t>(i);
    return 0;
}

CornerLookup::CornerLookup(std::span<const std::int32_t> table, std::int32_t pointCount)
    : byPoint_(pointCount > 0 ? static_cast<std::size_t>(pointCount) : 0, -1) {
    for (std::size_t i = 0; i < table.size(); ++i) {
        const std::int32_t point = table[i];
        const auto at = static_cast<std::int32_t>(i);
        if (point >= 0 && point < pointCount) {
            std::int32_t &slot = byPoint_[static_cast<std::size_t>(point)];
            // Only an empty slot is filled, so the first listing wins as in the scan: table {7, 4,
            // 7} gives 0 for point 7, not 2.
            if (slot < 0)
                slot = at;
        } else {
            outside_.emplace(point, at);  // keeps the first
        }
    }
}

std::int32_t CornerLookup::indexOutside(std::int32_t point) const {
    const auto found = outside_.find(point);
    return found == outside_.end() ? 0 : found->second;
}

}  // namespace kestrano::mesh
