// `kestrano-host inspect` for SD animation files: the header, the objects with
// their rest geometry, the camera header and frame records, as one JSON object.
#ifndef KESTRANO_HEADLESS_SD_FILE_DUMP_H
#define KESTRANO_HEADLESS_SD_FILE_DUMP_H

#include <iosfwd>

#include "headless/dump_options.h"

namespace kestrano::headless {

/// Runs `inspect FILE.sd [--records N|all] [--frame K]`. `--records` (default 5) limits the frames,
/// vertices, faces and points shown; `--frame K` shows only file frame K,
/// read where the record arithmetic puts it. Prints the JSON object to
/// `out`, problems to `err`; returns 0, or 1 on any failure.
int inspectSdCommand(const InspectOptions &options, std::ostream &out, std::ostream &err);

}  // namespace kestrano::headless

#endif
