/*
 * Reads the arguments of the inspect command into InspectOptions in one pass from left to right,
 * stopping with a message at the first one it cannot take. The file kind picks which value option
 * is known, so --lod for an SD file, or --frame for a frame file, ends as an unexpected argument.
 */
#include "headless/dump_options.h"

#include "headless/text_scan.h"

namespace kestrano::headless {

bool parseInspectOptions(int argc, char **argv, InspectedKind kind, InspectOptions &options, std::ostream &err) {
    const std::string_view valueOption = kind == InspectedKind::SdFile ? "--frame" : "--lod";
    for (int i = 0; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (arg == "--records" || arg == valueOption) {
            if (i + 1 >= argc) {
                err << "kestrano-host inspect: " << arg << " needs a value\n";
                return false;
            }
            // Moves i past the value, so it is taken as it stands even when it begins with two
            // dashes.
            std::string_view value = argv[++i];
            if (arg == "--records") {
                // Only the word all yields a negative count; a typed -1 is refused below.
                if (value == "all")
                    options.records = -1;
                else if (!parseWhole(value, options.records) || options.records < 0) {
                    err << "kestrano-host inspect: --records takes a count or \"all\", not \"" << value << "\"\n";
                    return false;
                }
            } else if (kind == InspectedKind::SdFile) {
                // Parsed into a local so that a bad value leaves options.frame as it was.
                std::int64_t frame = 0;
                if (!parseWhole(value, frame)) {
                    err << "kestrano-host inspect: --frame takes a frame number, not \"" << value << "\"\n";
                    return false;
                }
                options.frame = frame;
            } else if (!parseWhole(value, options.levelOfDetail) || options.levelOfDetail < 0 ||
                       options.levelOfDetail > 100) {
                err << "kestrano-host inspect: --lod takes a percentage from 0 to 100, not \"" << value << "\"\n";
                return false;
            }
        } else if (options.path.empty() && !arg.starts_with("--")) {
            // Once a path is set, a second plain word is refused.
            options.path = std::string(arg);
        } else {
            err << "kestrano-host inspect: unexpected argument \"" << arg << "\""
                << (kind == InspectedKind::SdFile ? " for an SD file" : "") << "\n";
            return false;
        }
    }
    return true;
}

}  // namespace kestrano::headless
