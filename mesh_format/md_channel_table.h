#pragma once
// The .md channel names the reader knows, each with the id it gets.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace kestrano::mesh {

enum MdChannelId : std::int32_t {
    MdPosition = 0,
    MdVelocity,
    MdForce,
    MdNormal,
    MdNeighbors,
    MdTexture,
    MdAge,
    MdIsolation,
    MdViscosity,
    MdDensity,
    MdPressure,
    MdMass,
    MdTemperature,
    MdVorticity,
    MdCurvature,
    MdIdentity,
};

/// The names in id order; a name's position is its id.
inline constexpr std::array<std::string_view, 16> kMdChannelNames = {
    "position",  "velocity", "force",    "normal", "neighbors",   "texture",   "age",       "isolation",
    "viscosity", "density",  "pressure", "mass",   "temperature", "vorticity", "curvature", "identity",
};

/// The id of `name` when it matches an entry exactly (case-sensitive).
std::optional<std::int32_t> mdChannelIdOf(std::string_view name);

}  // namespace kestrano::mesh
