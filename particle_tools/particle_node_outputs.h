#pragma once
// The info node's outputs, in the order the node creates them, and the
// importer buffer each one reads.

#include <array>

#include "hostapi/nodes.h"
#include "particle_import/particle_system_record.h"

namespace kestrano::particle_tools {

/// How a buffer's values become the output's value.
enum class OutputForm {
    Vector,   ///< 3 floats widened to 3 doubles
    Scalar,   ///< 1 float widened to a double
    Integer,  ///< 1 int
    Byte,     ///< 1 byte, zero-extended to an int
};

struct NodeOutputDef {
    const char *name;
    int connectionType;
    OutputForm form;
    KhParticleBuffer *particle_import::ParticleSystemRecord::*buffer;
};

inline constexpr std::size_t kNodeOutputCount = 17;

inline constexpr std::array<NodeOutputDef, kNodeOutputCount> kNodeOutputs = {{
    {"Position", KH_CONNECTION_VECTOR, OutputForm::Vector, &particle_import::ParticleSystemRecord::positionBuffer},
    {"Velocity", KH_CONNECTION_VECTOR, OutputForm::Vector, &particle_import::ParticleSystemRecord::velocityBuffer},
    {"Force", KH_CONNECTION_VECTOR, OutputForm::Vector, &particle_import::ParticleSystemRecord::forceBuffer},
    {"Vorticity", KH_CONNECTION_VECTOR, OutputForm::Vector, &particle_import::ParticleSystemRecord::vorticityBuffer},
    {"Normal", KH_CONNECTION_VECTOR, OutputForm::Vector, &particle_import::ParticleSystemRecord::normalBuffer},
    {"Neighbor", KH_CONNECTION_INTEGER, OutputForm::Integer, &particle_import::ParticleSystemRecord::neighborsBuffer},
    {"Texture", KH_CONNECTION_VECTOR, OutputForm::Vector, &particle_import::ParticleSystemRecord::textureBuffer},
    {"Info", KH_CONNECTION_INTEGER, OutputForm::Integer, &particle_import::ParticleSystemRecord::infoBuffer},
    {"Age", KH_CONNECTION_SCALAR, OutputForm::Scalar, &particle_import::ParticleSystemRecord::ageBuffer},
    {"Isolation", KH_CONNECTION_SCALAR, OutputForm::Scalar, &particle_import::ParticleSystemRecord::isolationBuffer},
    {"Viscosity", KH_CONNECTION_SCALAR, OutputForm::Scalar, &particle_import::ParticleSystemRecord::viscosityBuffer},
    {"Density", KH_CONNECTION_SCALAR, OutputForm::Scalar, &particle_import::ParticleSystemRecord::densityBuffer},
    {"Pressure", KH_CONNECTION_SCALAR, OutputForm::Scalar, &particle_import::ParticleSystemRecord::pressureBuffer},
    {"Mass", KH_CONNECTION_SCALAR, OutputForm::Scalar, &particle_import::ParticleSystemRecord::massBuffer},
    {"Temperature", KH_CONNECTION_SCALAR, OutputForm::Scalar, &particle_import::ParticleSystemRecord::temperatureBuffer},
    {"Id", KH_CONNECTION_INTEGER, OutputForm::Integer, &particle_import::ParticleSystemRecord::idBuffer},
    {"State", KH_CONNECTION_INTEGER, OutputForm::Byte, &particle_import::ParticleSystemRecord::enableBuffer},
}};

}  // namespace kestrano::particle_tools
