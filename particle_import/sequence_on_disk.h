#pragma once
// Where a stored sequence lies on disk. A picked path inside the host's
// content folder is stored relative to it (so that a scene moves with its
// content); every file access resolves it against that folder again, never
// against the process's working directory.

#include <cstdint>
#include <string>

#include "sequence/sequence_descriptor.h"

namespace kestrano::particle_import {

/// The path file frame `fileFrame` is opened from: frameFileName, resolved.
std::string frameFilePath(const sequence::SequenceDescriptor &d, std::int32_t fileFrame);

/// scanFrameRange on the files as they lie on disk; only StartFrame and
/// EndFrame of `d` change (File and Dir stay as stored).
void scanSequenceRange(sequence::SequenceDescriptor &d);

}  // namespace kestrano::particle_import
