/*
 * Turns the option words typed for inspect into checked values, with the file's ending deciding
 * which options apply: an SD file refuses --lod, any other file refuses --frame. Options left out
 * keep the defaults of InspectOptions, and the first bad one throws UsageError.
 */
#include "headless/dump_options.h"

#include "core/path_text.h"
#include "headless/exit_status.h"
#include "headless/text_scan.h"

namespace kestrano::headless {

namespace {

std::string quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

}  // namespace

bool isSdPath(std::string_view path) { return core::endsWithIgnoreCase(path, ".sd"); }

std::int32_t percentageValue(std::string_view option, std::string_view text) {
    std::int32_t value = 0;
    if (!parseWhole(text, value) || value < 0 || value > 100)
        throw UsageError(std::string(option) + " takes a percentage from 0 to 100, not " + quoted(text));
    return value;
}

InspectOptions inspectOptions(const InspectArguments &arguments) {
    InspectOptions options;
    options.path = arguments.path;
    const bool sd = isSdPath(arguments.path);
    if (arguments.records) {
        // The word "all" is stored as -1, but a typed -1 is refused below, so a negative count can
        // only come from the word.
        if (*arguments.records == "all")
            options.records = -1;
        else if (!parseWhole(std::string_view(*arguments.records), options.records) || options.records < 0)
            throw UsageError("--records takes a count or \"all\", not " + quoted(*arguments.records));
    }
    if (arguments.levelOfDetail) {
        if (sd)
            throw UsageError("unexpected argument \"--lod\" for an SD file");
        options.levelOfDetail = percentageValue("--lod", *arguments.levelOfDetail);
    }
    if (arguments.frame) {
        if (!sd)
            throw UsageError("--frame is for SD files only");
        // Parsed into a plain integer first, since options.frame is optional and stays empty
        // unless the text parses.
        std::int64_t frame = 0;
        if (!parseWhole(std::string_view(*arguments.frame), frame))
            throw UsageError("--frame takes a frame number, not " + quoted(*arguments.frame));
        options.frame = frame;
    }
    return options;
}

}  // namespace kestrano::headless
