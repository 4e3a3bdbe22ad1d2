// kestrano-host check: the format library's check of the sequence around a
// picked frame file, as text or JSON, with a progress bar for a person watching.
#ifndef KESTRANO_HEADLESS_SEQUENCE_CHECK_H
#define KESTRANO_HEADLESS_SEQUENCE_CHECK_H

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>

#include "sequence/sequence_check.h"

namespace kestrano::headless {

/// The check as plain text: one line per frame, the gaps, a summary line.
std::string sequenceCheckText(const sequence::SequenceCheck &check);
/// The check as one JSON object (docs/schemas/check.schema.json gives its keys).
std::string sequenceCheckJson(const sequence::SequenceCheck &check);

/// One progress line: a bar, frames done of all, frames per second and the
/// time left, for `seconds` spent so far.
std::string checkProgressLine(std::size_t done, std::size_t total, double seconds);

struct CheckOptions {
    std::string path;
    bool json = false;
    std::int32_t levelOfDetail = 100;
};

/// kestrano-host check FRAME-FILE [--json] [--lod P]. Exit status 0 when
/// every frame of the range reads, 1 when one is damaged or missing or the
/// given file cannot be used.
int checkCommand(const CheckOptions &options, std::ostream &out, std::ostream &err);

}  // namespace kestrano::headless

#endif
