/*
 * Answers questions about a saved type code from its row in the format table; a code without a row
 * gives an empty extension and belongs to neither family.
 */
#include "sequence/frame_file_type.h"

#include "sequence/frame_format.h"

namespace kestrano::sequence {

const char *frameFileExtension(std::int32_t type) {
    const FrameFormat *format = frameFormatOfType(type);
    // Extensions are literals, so their data end with a zero.
    return format ? format->extensions[0].data() : "";
}

bool isParticleFrameType(std::int32_t type) {
    const FrameFormat *format = frameFormatOfType(type);
    return format && format->family == FrameFamily::Particle;
}

bool isMeshFrameType(std::int32_t type) {
    const FrameFormat *format = frameFormatOfType(type);
    return format && format->family == FrameFamily::Mesh;
}

}  // namespace kestrano::sequence
