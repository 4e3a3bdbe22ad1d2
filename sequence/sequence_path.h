#pragma once
// Taking a picked frame path apart and building the paths of other frames.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/string_setting.h"
#include "sequence/sequence_descriptor.h"

namespace kestrano::sequence {

/// Number of frame digits before the extension of `path`: the run of digits
/// left of the last '.', except that once a '0' is met (walking left) only
/// further zeros count. "fluid0001.bin" 4, "fluid1000.bin" 3, "fluid.bin" 0.
/// 0 when there is no '.' or it is the first character.
int countFrameDigits(std::string_view path);

/// Fills `d.Dir` (folder with its separator, or "") and `d.Name` (base name
/// without the `d.Padding` frame digits and extension) from `d.File`, creating
/// them when unset. A path whose last separator lies after its last '.' gives
/// Dir = the whole path and Name = "". A Padding beyond the characters
/// before the '.' gives an empty Name; a negative Padding counts as 0.
void splitSequencePath(SequenceDescriptor &d);

/// The base name of `path` (no folder, frame digits or extension) as a new
/// string setting, set even when empty; none when the path has no folder
/// separator or no '.', or its last separator lies after its last '.'.
std::optional<core::StringSetting> sequenceBaseName(std::string_view path);

/// Path of file frame `fileFrame`: Dir, Name, the number zero-filled to
/// Padding digits (wider numbers whole, negatives with '-') and the type's
/// extension, as printf "%s%s%0<Padding>d.%s" prints it. Padding 0 or less
/// gives "Dir Name . ext" without a number. Cut at 511 characters.
std::string frameFileName(const SequenceDescriptor &d, std::int32_t fileFrame);

}  // namespace kestrano::sequence
