#pragma once
// What a VX_ParticleDisplay instance draws and how it colours it.

#include <cstdint>

namespace kestrano::particle_tools {

inline constexpr std::int32_t kDisplayParticles = 0;
inline constexpr std::int32_t kDisplayCircles = 1;
inline constexpr std::int32_t kDisplayBox = 2;

inline constexpr std::int32_t kColorByNone = 0;
inline constexpr std::int32_t kColorByVelocity = 1;
inline constexpr std::int32_t kColorByPressure = 2;
inline constexpr std::int32_t kColorByTemperature = 3;

struct ParticleDisplaySettings {
    std::int32_t displayMode = kDisplayParticles;
    double circleRadius = 0.01;
    std::int32_t colorBy = kColorByNone;
    /// Low end of the gradient; also the uniform colour and the box colour.
    float minColor[3] = {1.0f, 1.0f, 1.0f};
    float maxColor[3] = {0.0f, 0.0f, 0.0f};
};

}  // namespace kestrano::particle_tools
