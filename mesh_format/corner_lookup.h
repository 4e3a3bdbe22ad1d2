#pragma once
// Which exported vertex a triangle corner's point became. The exporter lists
// the points it writes in a table; a corner's vertex is the position of its
// point there, the first one when a point is listed twice, 0 when it is not
// listed at all (a patch point).

#include <cstdint>
#include <span>
#include <unordered_map>
#include <vector>

namespace kestrano::mesh {

/// The plain answer: a walk of the table from its start. Time grows with the
/// table, so a whole frame costs triangles times points.
std::int32_t searchPointTable(std::span<const std::int32_t> table, std::int32_t point);

/// The same answers from an index built once over the table: time linear in
/// the table to build, constant per corner.
class CornerLookup {
public:
    /// `pointCount`: the mesh's points, whose identifiers are 0 ... pointCount - 1;
    /// an identifier outside them is still answered, from a slower side index.
    CornerLookup(std::span<const std::int32_t> table, std::int32_t pointCount);

    /// Inline for the identifiers inside the mesh: the exporter asks once per corner.
    std::int32_t indexOf(std::int32_t point) const {
        if (point >= 0 && static_cast<std::size_t>(point) < byPoint_.size()) {
            const std::int32_t at = byPoint_[static_cast<std::size_t>(point)];
            return at < 0 ? 0 : at;
        }
        return indexOutside(point);
    }

private:
    std::int32_t indexOutside(std::int32_t point) const;

    /// Table position by identifier; -1 where the identifier is not listed.
    std::vector<std::int32_t> byPoint_;
    std::unordered_map<std::int32_t, std::int32_t> outside_;
};

}  // namespace kestrano::mesh
