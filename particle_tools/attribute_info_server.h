#pragma once
// VX_ParticleAttr: a layout command whose panel shows the extremes of every
// particle attribute over a range of frames and writes them to a text report.

#include "host/server_classes.h"
#include "hostapi/generic.h"

namespace kestrano::particle_tools {

struct AttributeInfoServer {
    static constexpr const char *kName = "VX_ParticleAttr";
    static constexpr const char *kUserName = "VX Particle Attribute Info";
    static constexpr const char *kOutOfMemory = "Couldn't allocate memory for instance.";

    /// Opens a new tool panel each time the command runs.
    static void run(const KhLayoutGeneric &generic);
};

}  // namespace kestrano::particle_tools

extern template struct kestrano::host::ServerActivation<kestrano::host::LayoutGenericClass,
                                                        kestrano::particle_tools::AttributeInfoServer>;
