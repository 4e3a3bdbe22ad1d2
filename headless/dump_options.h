#pragma once
// The command line of `kestrano-host inspect`, shared by every file kind it
// prints.

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

namespace kestrano::headless {

struct InspectOptions {
    std::string path;
    std::int64_t records = 5;  ///< negative: all
    std::int32_t levelOfDetail = 100;
    std::optional<std::int64_t> frame;  ///< SD files only
};

/// The file kind decides the one value option besides "--records": "--lod"
/// for frame files, "--frame" for SD files. False, with the reason on `err`,
/// for a bad option or value; a missing path is left for the caller to tell.
enum class InspectedKind { FrameFile, SdFile };
bool parseInspectOptions(int argc, char **argv, InspectedKind kind, InspectOptions &options, std::ostream &err);

}  // namespace kestrano::headless
