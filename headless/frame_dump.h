// `kestrano-host inspect`: one frame file as a JSON object.
#ifndef KESTRANO_HEADLESS_FRAME_DUMP_H
#define KESTRANO_HEADLESS_FRAME_DUMP_H

#include <iosfwd>

namespace kestrano::headless {

/// Runs `inspect FILE [--records N|all] [--lod PERCENT]` with the arguments
/// after the word "inspect". Prints the JSON object to `out`, problems to
/// `err`; returns the process exit status (0, or 1 on any failure).
int inspectCommand(int argc, char **argv, std::ostream &out, std::ostream &err);

}  // namespace kestrano::headless

#endif
