#pragma once
// The saved block of a manager tab whose own settings this module does not
// edit yet: kept line for line as it was loaded and written back unchanged,
// so that a scene saved again loses nothing of it.

#include <string>
#include <string_view>
#include <vector>

#include "host/saved_block.h"
#include "hostapi/states.h"

namespace kestrano::manager {

/// How the tab's older positional layout reads, item by item, so that the
/// values after it (the next tabs') are read from their own places.
enum class PositionalItem { Line, Integer, CountedNamedModes };

class KeptTabBlock {
public:
    /// `blockName`: the inner block's tag (the wrapper's name too);
    /// `groupCountKey`: the key whose value counts the groups that follow it,
    /// each closed by its own "End" ("" when the block has none);
    /// `positional`: the older layout's items in order.
    KeptTabBlock(const char *blockName, const char *groupCountKey, std::vector<PositionalItem> positional)
        : blockName_(blockName), groupCountKey_(groupCountKey), positional_(std::move(positional)) {}

    const char *blockName() const { return blockName_; }
    /// The lines kept, tag and "End" included; empty for a block never loaded.
    const std::vector<std::string> &lines() const { return lines_; }

    /// Writes the kept block, or an empty one (tag and "End").
    void save(host::BlockWriter &writer, const KhSaveState &state) const;
    /// Reads the inner block: its tag, its lines and its "End". A first line
    /// that is not the tag keeps nothing.
    void load(host::BlockReader &reader);
    /// Reads past the older positional layout; its values are not kept.
    void skipPositional(host::BlockReader &reader, const KhLoadState &state) const;

private:
    const char *blockName_;
    const char *groupCountKey_;
    std::vector<PositionalItem> positional_;
    std::vector<std::string> lines_;
};

}  // namespace kestrano::manager
