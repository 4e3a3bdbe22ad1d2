#pragma once
// Where a stored sequence lies on disk. A picked path inside the host's
// content folder is stored relative to it (so that a scene moves with its
// content); every file access resolves it against that folder again, never
// against the process's working directory.

#include <cstdint>
#include <string>
#include <string_view>

#include "sequence/sequence_descriptor.h"

namespace kestrano::particle_import {

/// `path` joined to the host's "Content" folder when `path` is relative and
/// the host names a folder; `path` unchanged otherwise.
std::string resolveContentPath(std::string_view path);

/// The path file frame `fileFrame` is opened from: frameFileName, resolved.
std::string frameFilePath(const sequence::SequenceDescriptor &d, std::int32_t fileFrame);

/// scanFrameRange on the files as they lie on disk; only StartFrame and
/// EndFrame of `d` change (File and Dir stay as stored).
void scanSequenceRange(sequence::SequenceDescriptor &d);

}  // namespace kestrano::particle_import
