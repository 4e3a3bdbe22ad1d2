/*
 * Draws the particle systems of one item through callbacks the host passes in for that draw. Each
 * call looks the systems up afresh and picks a path by display mode: a box needs just the host's
 * position buffer, while points and circles need the registry's record of the system, with its
 * buffers and current frame. The instance also owns its panel.
 */
#include "particle_tools/particle_display_instance.h"

#include <vector>

#include "host/host_services.h"
#include "host/particles.h"
#include "particle_system/particle_system_registry.h"
#include "particle_tools/host_particle_values.h"
#include "particle_tools/particle_display_draw.h"
#include "particle_tools/particle_display_panel.h"

namespace kestrano::particle_tools {
namespace {

/// Drawing through the host's access, in world coordinates. The host's
/// functions take writable arrays: each call gets a copy.
class AccessSink final : public DrawSink {
public:
    // Keeps a reference, so the sink must not outlive the access; draw() makes one on the stack
    // for a single call.
    explicit AccessSink(const KhCustomObjectAccess &access) : a_(access) {}
    void setColor(const float rgba[4]) override {
        float colour[4] = {rgba[0], rgba[1], rgba[2], rgba[3]};
        // A callback the host left null drops this call alone; the other primitives still draw.
        if (a_.setColor)
            a_.setColor(a_.dispData, colour);
    }
    void point(const double position[3]) override {
        double at[3] = {position[0], position[1], position[2]};
        if (a_.point)
            a_.point(a_.dispData, at, KH_DRAW_WORLD);
    }
    void line(const double from[3], const double to[3]) override {
        double start[3] = {from[0], from[1], from[2]};
        double end[3] = {to[0], to[1], to[2]};
        if (a_.line)
            a_.line(a_.dispData, start, end, KH_DRAW_WORLD);
    }
    void circle(const double centre[3], double radius) override {
        double at[3] = {centre[0], centre[1], centre[2]};
        if (a_.circle)
            a_.circle(a_.dispData, at, radius, KH_DRAW_WORLD);
    }

private:
    const KhCustomObjectAccess &a_;
};

}  // namespace

ParticleDisplayInstance::ParticleDisplayInstance(KhItemId item) : item_(item) {}

// Out of line: the panel's type is complete here.
ParticleDisplayInstance::~ParticleDisplayInstance() = default;

void ParticleDisplayInstance::setPanel(std::unique_ptr<ParticleDisplayPanel> panel) {
    // Destroys the old panel before the new one is stored. Plain move assignment would store the
    // new pointer first and destroy the old panel after it.
    panel_.reset();
    panel_ = std::move(panel);
}

void ParticleDisplayInstance::draw(const KhCustomObjectAccess &access) const {
    if (!host::particlesOffered())
        return;
    AccessSink sink(access);
    for (KhParticleSystem *system : host::particleSystemsOf(item_)) {
        if (settings_.displayMode == kDisplayBox) {
            // Any system has a box, whoever made it.
            KhParticleBuffer *position = host::standardParticleBuffer(system, KH_PARTICLE_POSITION);
            if (position == nullptr)
                continue;
            // The box has one colour and needs positions alone, so the other three buffers stay
            // null.
            HostParticleValues values(system, {position, nullptr, nullptr, nullptr});
            drawBoundingBox(settings_, values, sink);
            continue;
        }
        if (settings_.displayMode != kDisplayParticles && settings_.displayMode != kDisplayCircles)
            continue;
        if (host::particleCount(system) < 1)
            continue;
        // Buffers and frame come from the record, so a system the registry does not know is
        // skipped here, though box mode can still draw it.
        const particle_system::ParticleSystemRecord *record = particle_system::findParticleSystem(system);
        if (record == nullptr)
            continue;
        using particle_system::Channel;
        HostParticleValues values(system, {record->buffer(Channel::Position), record->buffer(Channel::Velocity),
                                           record->buffer(Channel::Pressure), record->buffer(Channel::Temperature)});
        // Without a current frame every range has width 0, which turns the gradient off.
        drawParticles(settings_, colorRangesOf(record->currentFrame), values, sink);
    }
}

}  // namespace kestrano::particle_tools
