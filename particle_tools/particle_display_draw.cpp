/*
 * Turns particle values and display settings into calls on a draw sink. colorRangesOf takes the
 * ranges from a frame's header, and drawParticles passes the one that matches colorBy to
 * gradientColor, then sends the colour before the shape. drawBoundingBox needs no ranges: it goes
 * over the positions once and draws the edges in one colour.
 */
#include "particle_tools/particle_display_draw.h"

#include <cmath>

namespace kestrano::particle_tools {
namespace {

// Reads the first two numbers as low and high end and does not use the third: 2 and 10 give low 2
// and width 8.
ValueRange rangeOf(const float triple[3]) { return ValueRange{triple[0], triple[1] - triple[0]}; }

// Sum in single precision, root in double, kept as single: the speeds the
// frame header's range was made from are taken the same way.
float speedOf(const float v[3]) {
    const float sum = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
    return static_cast<float>(std::sqrt(static_cast<double>(sum)));
}

}  // namespace

ColorRanges colorRangesOf(const sequence::FrameHandle *frame) {
    ColorRanges ranges;
    const sequence::ParticleBinFrame *bin = frame ? frame->particleBin() : nullptr;
    if (bin == nullptr)
        return ranges;
    // These ranges are what the header states, not measured from the particles drawn, so a
    // particle's value can fall outside them.
    ranges.speed = rangeOf(bin->header.speed);
    ranges.pressure = rangeOf(bin->header.pressure);
    ranges.temperature = rangeOf(bin->header.temperature);
    return ranges;
}

void gradientColor(const ParticleDisplaySettings &s, const ValueRange &range, float value, float rgba[4]) {
    // Keeps the division below from dividing by zero; the caller goes on with the colour it passed
    // in.
    if (range.width == 0.0f)
        return;
    // With low 2 and width 8, a value of 4 lies a quarter of the way from minColor to maxColor,
    // while 12 gives a factor of 1.25 and goes past maxColor.
    for (int c = 0; c < 3; ++c)
        rgba[c] = s.minColor[c] + (s.maxColor[c] - s.minColor[c]) * (value - range.low) / range.width;
    rgba[3] = 1.0f;
}

void drawParticles(const ParticleDisplaySettings &s, const ColorRanges &ranges, ParticleValues &values,
                   DrawSink &sink) {
    if (s.displayMode != kDisplayParticles && s.displayMode != kDisplayCircles)
        return;
    const int n = values.count();
    if (n < 1)
        return;
    // The working colour carries over from particle to particle.
    float rgba[4] = {s.minColor[0], s.minColor[1], s.minColor[2], 1.0f};
    for (int i = 0; i < n; ++i) {
        float p[3];
        values.position(i, p);
        switch (s.colorBy) {
        case kColorByVelocity: {
            float v[3];
            values.velocity(i, v);
            gradientColor(s, ranges.speed, speedOf(v), rgba);
            break;
        }
        case kColorByPressure: gradientColor(s, ranges.pressure, values.pressure(i), rgba); break;
        case kColorByTemperature: gradientColor(s, ranges.temperature, values.temperature(i), rgba); break;
        // No case has touched the colour, so every particle keeps the minColor set before the
        // loop.
        default: break;
        }
        sink.setColor(rgba);
        const double at[3] = {p[0], p[1], p[2]};
        if (s.displayMode == kDisplayParticles)
            sink.point(at);
        else
            sink.circle(at, s.circleRadius);
    }
}

void drawBoundingBox(const ParticleDisplaySettings &s, ParticleValues &values, DrawSink &sink) {
    const int n = values.count();
    if (n < 1)
        return;
    float lo[3], hi[3];
    // Starting from particle 0 rather than from zeros keeps the origin out of the box unless the
    // particles enclose it.
    values.position(0, lo);
    hi[0] = lo[0], hi[1] = lo[1], hi[2] = lo[2];
    for (int i = 1; i < n; ++i) {
        float p[3];
        values.position(i, p);
        for (int a = 0; a < 3; ++a) {
            // lo never exceeds hi, so a component below lo cannot also be above hi and the else
            // loses nothing. A NaN in a later particle fails both tests and leaves the box as it
            // was.
            if (lo[a] > p[a])
                lo[a] = p[a];
            else if (p[a] > hi[a])
                hi[a] = p[a];
        }
    }
    const float rgba[4] = {s.minColor[0], s.minColor[1], s.minColor[2], 1.0f};
    sink.setColor(rgba);
    // A to D go round the face at the low y, and E to H lie above them in the same order at the
    // high y. The edge table lists four edges for each face, then the four that join them.
    const double A[3] = {lo[0], lo[1], lo[2]}, B[3] = {hi[0], lo[1], lo[2]};
    const double C[3] = {hi[0], lo[1], hi[2]}, D[3] = {lo[0], lo[1], hi[2]};
    const double E[3] = {lo[0], hi[1], lo[2]}, F[3] = {hi[0], hi[1], lo[2]};
    const double G[3] = {hi[0], hi[1], hi[2]}, H[3] = {lo[0], hi[1], hi[2]};
    const double *edges[12][2] = {{A, B}, {A, D}, {B, C}, {C, D}, {E, F}, {E, H},
                                  {F, G}, {G, H}, {A, E}, {B, F}, {C, G}, {D, H}};
    for (const auto &edge : edges)
        sink.line(edge[0], edge[1]);
}

}  // namespace kestrano::particle_tools
