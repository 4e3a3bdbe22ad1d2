/*
 * Finds a particle by its id and converts the header's fixed-size name field to and from text.
 */
#include "sequence/particle_bin.h"

#include <algorithm>
#include <cstring>

namespace kestrano::sequence {

const ParticleRecord *findParticleById(const ParticleBinFrame &frame, std::int64_t id) {
    const auto found = std::find_if(frame.particles.begin(), frame.particles.end(),
                                    [id](const ParticleRecord &r) { return r.id == id; });
    return found == frame.particles.end() ? nullptr : &*found;
}

std::string fluidNameText(const ParticleBinHeader &header) {
    const char *name = header.fluidName;
    // The search stays within the field, so a name with no zero byte gives all 250 characters.
    const void *zero = std::memchr(name, 0, sizeof header.fluidName);
    const std::size_t n =
        zero ? static_cast<std::size_t>(static_cast<const char *>(zero) - name) : sizeof header.fluidName;
    return std::string(name, n);
}

void setFluidName(ParticleBinHeader &header, std::string_view name) {
    // Clearing first supplies the terminator, since at most 249 of the 250 bytes are copied; name
    // must therefore not point into this field.
    std::memset(header.fluidName, 0, sizeof header.fluidName);
    // An empty view may have no data pointer at all.
    if (!name.empty())
        std::memcpy(header.fluidName, name.data(), std::min(name.size(), sizeof header.fluidName - 1));
}

}  // namespace kestrano::sequence
