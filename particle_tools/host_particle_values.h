/*
 * Gives drawing code the position, velocity, pressure and temperature of one host particle system,
 * each getter passing its own buffer to one of two shared readers.
 */
#pragma once
// ParticleValues read from a host particle system's buffers.

#include "hostapi/particles.h"
#include "particle_tools/particle_display_draw.h"

namespace kestrano::particle_tools {

/// Reads through "Particle Services"; a null buffer reads as zeros.
class HostParticleValues final : public ParticleValues {
public:
    // Callers fill this in braces by position, and the four members share one type, so a changed
    // order would still compile and swap the attributes.
    struct Buffers {
        KhParticleBuffer *position = nullptr;
        KhParticleBuffer *velocity = nullptr;
        KhParticleBuffer *pressure = nullptr;
        KhParticleBuffer *temperature = nullptr;
    };

    // Copies the pointers and owns nothing: the system and its buffers must outlive this object.
    HostParticleValues(KhParticleSystem *system, const Buffers &buffers) : system_(system), buffers_(buffers) {}

    int count() override;
    void position(int index, float out[3]) override { vector(buffers_.position, index, out); }
    void velocity(int index, float out[3]) override { vector(buffers_.velocity, index, out); }
    float pressure(int index) override { return scalar(buffers_.pressure, index); }
    float temperature(int index) override { return scalar(buffers_.temperature, index); }

private:
    void vector(KhParticleBuffer *buffer, int index, float out[3]);
    float scalar(KhParticleBuffer *buffer, int index);

    KhParticleSystem *system_;
    Buffers buffers_;
};

}  // namespace kestrano::particle_tools
