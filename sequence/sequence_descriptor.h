#pragma once
// What an importer stores about a frame-file sequence: one picked file, its
// split parts and the rules that turn a scene frame into a file frame. Every
// other frame path is rebuilt from it on demand.

#include <cstdint>

#include "core/string_setting.h"

namespace kestrano::sequence {

/// One frame-file sequence. Field names are the keys the importers save them
/// under (LevelOfDetail is not saved). The owner sets the defaults.
struct SequenceDescriptor {
    std::int32_t Type = 0;           ///< FrameFileType code; any value may come from a scene
    core::StringSetting File;        ///< the picked frame file, as stored
    core::StringSetting Dir;         ///< folder part of File with its separator; "" without folder
    core::StringSetting Name;        ///< base name: no folder, frame digits or extension
    std::int32_t Padding = 0;        ///< frame digits in a name; 0: names carry no number
    std::int32_t StartFrame = 0;     ///< first scene frame (before invert and offset)
    std::int32_t EndFrame = 0;       ///< last scene frame
    std::int32_t Core = 0;           ///< "Core Frames" cache mode holds 2*Core+1 frames
    std::int32_t Offset = 0;         ///< subtracted from the (inverted) scene frame
    std::int32_t LevelOfDetail = 0;  ///< percent of particles kept on reading; 100 keeps all
    std::int32_t InvertSeq = 0;      ///< flag: play backwards
    std::int32_t LockCurrent = 0;    ///< flag: freeze on the frame shown now
    std::int32_t LockLast = 0;       ///< flag: after EndFrame keep the last frame
};

}  // namespace kestrano::sequence
