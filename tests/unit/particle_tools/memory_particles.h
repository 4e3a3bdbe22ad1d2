/*
 * Supplies both ends of the display's drawing code for tests: particle values from a plain vector
 * instead of a host, and a sink that keeps each call as a kind and its numbers. A test passes both
 * to a drawing function and then compares the recorded list, whose order is the order of the
 * calls.
 */
#pragma once
// Particles held in memory and a sink that records every drawing call, for
// tests of the display's drawing.

#include <array>
#include <string>
#include <vector>

#include "particle_tools/particle_display_draw.h"

namespace kestrano::testing {

struct MemoryParticle {
    std::array<float, 3> position{};
    std::array<float, 3> velocity{};
    float pressure = 0.0f;
    float temperature = 0.0f;
};

class MemoryParticles final : public particle_tools::ParticleValues {
public:
    explicit MemoryParticles(std::vector<MemoryParticle> particles) : particles_(std::move(particles)) {}
    int count() override { return static_cast<int>(particles_.size()); }
    // An index outside the vector throws from at(), and so does a negative one, which turns into a
    // huge size_t.
    void position(int i, float out[3]) override { copy(particles_.at(static_cast<std::size_t>(i)).position, out); }
    void velocity(int i, float out[3]) override { copy(particles_.at(static_cast<std::size_t>(i)).velocity, out); }
    float pressure(int i) override { return particles_.at(static_cast<std::size_t>(i)).pressure; }
    float temperature(int i) override { return particles_.at(static_cast<std::size_t>(i)).temperature; }

private:
    static void copy(const std::array<float, 3> &from, float out[3]) {
        out[0] = from[0], out[1] = from[1], out[2] = from[2];
    }
    std::vector<MemoryParticle> particles_;
};

/// One drawing call: "color", "point", "line" or "circle" with its numbers.
struct DrawCall {
    std::string kind;
    std::vector<double> values;
};

class RecordingSink final : public particle_tools::DrawSink {
public:
    void setColor(const float c[4]) override { calls.push_back({"color", {c[0], c[1], c[2], c[3]}}); }
    void point(const double p[3]) override { calls.push_back({"point", {p[0], p[1], p[2]}}); }
    void line(const double a[3], const double b[3]) override {
        calls.push_back({"line", {a[0], a[1], a[2], b[0], b[1], b[2]}});
    }
    void circle(const double c[3], double r) override { calls.push_back({"circle", {c[0], c[1], c[2], r}}); }
    // Grows over all drawing done with this sink and is never cleared, so positions in it count
    // from the first call.
    std::vector<DrawCall> calls;
};

}  // namespace kestrano::testing
