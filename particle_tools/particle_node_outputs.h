/*
 * Describes the node's outputs as one constant table that serves two steps: the instance walks it
 * to register each output with the host, and later uses the row number of the requested output to
 * find the buffer to read and the conversion to apply. Row order therefore has to match the order
 * of the stored output handles.
 */
#pragma once
// The info node's outputs, in the order the node creates them, and the
// importer buffer each one reads.

#include <array>

#include "hostapi/nodes.h"
#include "particle_system/particle_system_record.h"

namespace kestrano::particle_tools {

/// How a buffer's values become the output's value.
enum class OutputForm {
    Vector,   ///< 3 floats widened to 3 doubles
    Scalar,   ///< 1 float widened to a double
    Integer,  ///< 1 int
    Byte,     ///< 1 byte, zero-extended to an int
};

// The host is told connectionType, while form decides what evaluation writes, so the two must
// agree: a Vector form writes three doubles, which is too much for an integer output.
struct NodeOutputDef {
    const char *name;
    int connectionType;
    OutputForm form;
    // A pointer to member, not to a buffer: it is applied to whichever record is linked when
    // evaluation runs, so the table stays constant.
    KhParticleBuffer *particle_system::ParticleSystemRecord::*buffer;
};

// Too many rows for this count fail to compile, but too few leave rows with null names at the end,
// so change it together with the table.
inline constexpr std::size_t kNodeOutputCount = 17;

inline constexpr std::array<NodeOutputDef, kNodeOutputCount> kNodeOutputs = {{
    {"Position", KH_CONNECTION_VECTOR, OutputForm::Vector, &particle_system::ParticleSystemRecord::positionBuffer},
    {"Velocity", KH_CONNECTION_VECTOR, OutputForm::Vector, &particle_system::ParticleSystemRecord::velocityBuffer},
    {"Force", KH_CONNECTION_VECTOR, OutputForm::Vector, &particle_system::ParticleSystemRecord::forceBuffer},
    {"Vorticity", KH_CONNECTION_VECTOR, OutputForm::Vector, &particle_system::ParticleSystemRecord::vorticityBuffer},
    {"Normal", KH_CONNECTION_VECTOR, OutputForm::Vector, &particle_system::ParticleSystemRecord::normalBuffer},
    {"Neighbor", KH_CONNECTION_INTEGER, OutputForm::Integer, &particle_system::ParticleSystemRecord::neighborsBuffer},
    {"Texture", KH_CONNECTION_VECTOR, OutputForm::Vector, &particle_system::ParticleSystemRecord::textureBuffer},
    {"Info", KH_CONNECTION_INTEGER, OutputForm::Integer, &particle_system::ParticleSystemRecord::infoBuffer},
    {"Age", KH_CONNECTION_SCALAR, OutputForm::Scalar, &particle_system::ParticleSystemRecord::ageBuffer},
    {"Isolation", KH_CONNECTION_SCALAR, OutputForm::Scalar, &particle_system::ParticleSystemRecord::isolationBuffer},
    {"Viscosity", KH_CONNECTION_SCALAR, OutputForm::Scalar, &particle_system::ParticleSystemRecord::viscosityBuffer},
    {"Density", KH_CONNECTION_SCALAR, OutputForm::Scalar, &particle_system::ParticleSystemRecord::densityBuffer},
    {"Pressure", KH_CONNECTION_SCALAR, OutputForm::Scalar, &particle_system::ParticleSystemRecord::pressureBuffer},
    {"Mass", KH_CONNECTION_SCALAR, OutputForm::Scalar, &particle_system::ParticleSystemRecord::massBuffer},
    {"Temperature", KH_CONNECTION_SCALAR, OutputForm::Scalar,
     &particle_system::ParticleSystemRecord::temperatureBuffer},
    {"Id", KH_CONNECTION_INTEGER, OutputForm::Integer, &particle_system::ParticleSystemRecord::idBuffer},
    {"State", KH_CONNECTION_INTEGER, OutputForm::Byte, &particle_system::ParticleSystemRecord::enableBuffer},
}};

}  // namespace kestrano::particle_tools
