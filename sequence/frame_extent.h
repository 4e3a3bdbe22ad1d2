#pragma once
// Whether a frame that read is the whole of what its header states. The
// readers forgive a file cut short after a whole record or followed by
// stray bytes (an importer plays what is there); a farm's check must not.

#include <string>

#include "core/read_result.h"
#include "sequence/frame_format.h"
#include "sequence/frame_value.h"

namespace kestrano::sequence {

/// For `frame`, read by `format` from the file at `path`: CutShort when the
/// file holds fewer whole records or elements than the header's counts
/// (where the first missing one starts), ExtraBytes when bytes follow all
/// that the header accounts for (where they start), Ok otherwise and where
/// the format states nothing to hold it to. A particle .bin may end without
/// its trailer, and may go on with further frame records after it; a mesh
/// .bin may end without its end marker.
core::ReadFault frameExtentFault(const FrameFormat &format, const FrameValue &frame, const std::string &path);

}  // namespace kestrano::sequence
