#pragma once
// The command line of `kestrano-host inspect`, shared by every file kind it
// prints.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kestrano::headless {

struct InspectOptions {
    std::string path;
    std::int64_t records = 5;  ///< negative: all
    std::int32_t levelOfDetail = 100;
    std::optional<std::int64_t> frame;  ///< SD files only
};

/// The option values as typed, before they are checked against the file's kind.
struct InspectArguments {
    std::string path;
    std::optional<std::string> records;
    std::optional<std::string> levelOfDetail;
    std::optional<std::string> frame;
};

/// True when `path` names an SD file (".sd"), which takes "--frame" where
/// frame files take "--lod".
bool isSdPath(std::string_view path);

/// The options for the given file's kind; throws UsageError, naming the
/// value given, for a bad value or an option the kind does not take.
InspectOptions inspectOptions(const InspectArguments &arguments);

/// A percentage from 0 to 100 for `option`; throws UsageError naming the value.
std::int32_t percentageValue(std::string_view option, std::string_view text);

}  // namespace kestrano::headless
