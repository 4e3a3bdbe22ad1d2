#pragma once
// What a VX_SDAnim instance saves in the scene.

#include <cstdint>

#include "core/string_setting.h"

namespace kestrano::sd {

/// The settings of one SD-animated object. StartFrame and EndFrame default to
/// the host's preview range, set by the instance.
struct SdAnimSettings {
    core::StringSetting File;
    std::int32_t StartFrame = 0;
    std::int32_t EndFrame = 60;
    std::int32_t Offset = 0;
    std::int32_t LockLast = 0;
    std::int32_t LockCurrent = 0;
    std::int32_t InvertSeq = 0;
    std::int32_t KeyFrames = 0;  ///< motion keys have been made from the file
};

}  // namespace kestrano::sd
