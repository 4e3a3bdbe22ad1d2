// `kestrano-host inspect` for SD animation files: the header, the objects with
// their rest geometry, the camera header and frame records, as one JSON object.
#ifndef KESTRANO_HEADLESS_SD_FILE_DUMP_H
#define KESTRANO_HEADLESS_SD_FILE_DUMP_H

#include <iosfwd>

namespace kestrano::headless {

/// True when the file operand among the inspect arguments names an SD file (".sd").
bool inspectsSdFile(int argc, char **argv);

/// Runs `inspect FILE.sd [--records N|all] [--frame K]` with the arguments
/// after the word "inspect". `--records` (default 5) limits the frames,
/// vertices, faces and points shown; `--frame K` shows only file frame K,
/// read where the record arithmetic puts it. Prints the JSON object to
/// `out`, problems to `err`; returns 0, or 1 on any failure.
int inspectSdCommand(int argc, char **argv, std::ostream &out, std::ostream &err);

}  // namespace kestrano::headless

#endif
