// `kestrano-host inspect`: one frame file as a JSON object.
#ifndef KESTRANO_HEADLESS_FRAME_DUMP_H
#define KESTRANO_HEADLESS_FRAME_DUMP_H

#include <iosfwd>

#include "headless/dump_options.h"

namespace kestrano::headless {

/// Runs `inspect FILE [--records N|all] [--lod PERCENT]` (or an SD file's
/// form). Prints the JSON object to `out`, problems to `err`; returns the
/// process exit status (0, or 1 when the file cannot be read).
int inspectCommand(const InspectOptions &options, std::ostream &out, std::ostream &err);

}  // namespace kestrano::headless

#endif
