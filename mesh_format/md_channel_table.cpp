/*
 * Finds a channel's id by linear search of the name table, the match's index being the id:
 * "normal" gives 3.
 */
#include "mesh_format/md_channel_table.h"

namespace kestrano::mesh {

std::optional<std::int32_t> mdChannelIdOf(std::string_view name) {
    for (std::size_t i = 0; i < kMdChannelNames.size(); ++i)
        if (kMdChannelNames[i] == name)
            return static_cast<std::int32_t>(i);
    return std::nullopt;
}

}  // namespace kestrano::mesh
