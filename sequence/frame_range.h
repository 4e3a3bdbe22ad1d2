#pragma once
// Finding which frames of a sequence exist on disk.

#include "sequence/sequence_descriptor.h"

namespace kestrano::sequence {

/// Sets StartFrame and EndFrame to the unbroken run of existing frame files
/// around the picked one (File, Dir, Name, Padding and Type must be set; an
/// unset File changes nothing). The picked frame itself is not tested; the
/// run goes down to 0 at most and up to 9,999,999 at most. With Padding 0 or
/// less every frame has the same name, so one test decides the whole run.
void scanFrameRange(SequenceDescriptor &d);

}  // namespace kestrano::sequence
