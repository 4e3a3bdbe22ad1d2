#pragma once
// How the display draws one particle system: points or circles coloured along
// a gradient, or the system's bounding box. Host-free: particles come through
// ParticleValues and drawing goes to a DrawSink.

#include <cstdint>

#include "particle_tools/particle_display_settings.h"
#include "sequence/frame_handle.h"

namespace kestrano::particle_tools {

/// Where the display's drawing goes, in world coordinates.
class DrawSink {
public:
    virtual ~DrawSink() = default;
    virtual void setColor(const float rgba[4]) = 0;
    virtual void point(const double position[3]) = 0;
    virtual void line(const double from[3], const double to[3]) = 0;
    virtual void circle(const double centre[3], double radius) = 0;
};

/// One particle system's values. Indices are below count(); a value the
/// system does not hold reads as zeros.
class ParticleValues {
public:
    virtual ~ParticleValues() = default;
    virtual int count() = 0;
    virtual void position(int index, float out[3]) = 0;
    virtual void velocity(int index, float out[3]) = 0;
    virtual float pressure(int index) = 0;
    virtual float temperature(int index) = 0;
};

/// Lower end and width of one coloured attribute; width 0 turns colouring off.
struct ValueRange {
    float low = 0.0f;
    float width = 0.0f;
};

struct ColorRanges {
    ValueRange speed;
    ValueRange pressure;
    ValueRange temperature;
};

/// The ranges a frame's header declares; all widths 0 for no frame or a frame
/// that is not a particle .bin frame.
ColorRanges colorRangesOf(const sequence::FrameHandle *frame);

/// Points (display mode 0) or circles (mode 1), one per particle, each after
/// its colour. Nothing for fewer than one particle or another mode.
void drawParticles(const ParticleDisplaySettings &settings, const ColorRanges &ranges, ParticleValues &values,
                   DrawSink &sink);

/// The twelve edges of the particles' bounding box in MinColor; nothing for
/// fewer than one particle.
void drawBoundingBox(const ParticleDisplaySettings &settings, ParticleValues &values, DrawSink &sink);

/// The gradient colour of `value`, unclamped; `base` unchanged when the width is 0.
void gradientColor(const ParticleDisplaySettings &settings, const ValueRange &range, float value, float rgba[4]);

}  // namespace kestrano::particle_tools
