#pragma once
// The artist's per-attribute overrides: keep the file's value, put one value
// on every particle, or zero it.

#include <cstdint>

namespace kestrano::particle_import {

/// Modes of an override. Any other value (a scene may hold one) writes nothing.
inline constexpr std::int32_t kAttributeKeep = 0;
inline constexpr std::int32_t kAttributeAdd = 1;
inline constexpr std::int32_t kAttributeNo = 2;

struct VectorAttribute {
    std::int32_t mode = kAttributeKeep;
    float value[3] = {};
};

struct FloatAttribute {
    std::int32_t mode = kAttributeKeep;
    float value = 0;
};

struct IntAttribute {
    std::int32_t mode = kAttributeKeep;
    std::int32_t value = 0;
};

/// The overrides; kParticleAttributes (particle_attributes.h) gives their
/// keys, labels and order.
struct AttributeSettings {
    VectorAttribute velocity;
    VectorAttribute force;
    VectorAttribute vorticity;
    VectorAttribute normal;
    IntAttribute neighbors;
    VectorAttribute texture;
    IntAttribute info;
    FloatAttribute age;
    FloatAttribute isolation;
    FloatAttribute viscosity;
    FloatAttribute density;
    FloatAttribute pressure;
    FloatAttribute mass;
    FloatAttribute temperature;
    IntAttribute id;
};

}  // namespace kestrano::particle_import
