#pragma once
// The info node's outputs: the channels that have one, in table order.

#include <array>
#include <cstddef>

#include "hostapi/nodes.h"
#include "particle_system/particle_channels.h"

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
    particle_system::Channel channel;
};

namespace node_outputs {

constexpr std::size_t count() {
    std::size_t n = 0;
    for (const particle_system::ParticleChannel &c : particle_system::kParticleChannels)
        n += c.nodeOutput != nullptr ? 1 : 0;
    return n;
}

constexpr OutputForm formOf(particle_system::ChannelForm form) {
    switch (form) {
    case particle_system::ChannelForm::Vector: return OutputForm::Vector;
    case particle_system::ChannelForm::Scalar: return OutputForm::Scalar;
    case particle_system::ChannelForm::Integer: return OutputForm::Integer;
    case particle_system::ChannelForm::Byte:
    case particle_system::ChannelForm::Bytes4: break;
    }
    return OutputForm::Byte;
}

constexpr int connectionOf(OutputForm form) {
    switch (form) {
    case OutputForm::Vector: return KH_CONNECTION_VECTOR;
    case OutputForm::Scalar: return KH_CONNECTION_SCALAR;
    case OutputForm::Integer:
    case OutputForm::Byte: break;
    }
    return KH_CONNECTION_INTEGER;
}

// A four-byte colour has no output form: it would show as its first byte.
constexpr bool everyOutputHasAForm() {
    for (const particle_system::ParticleChannel &c : particle_system::kParticleChannels)
        if (c.nodeOutput != nullptr && c.form == particle_system::ChannelForm::Bytes4)
            return false;
    return true;
}
static_assert(everyOutputHasAForm(), "a channel shown on the node holds one value or one vector");

template <std::size_t N>
constexpr std::array<NodeOutputDef, N> build() {
    std::array<NodeOutputDef, N> outputs{};
    std::size_t k = 0;
    for (const particle_system::ParticleChannel &c : particle_system::kParticleChannels)
        if (c.nodeOutput != nullptr) {
            const OutputForm form = formOf(c.form);
            outputs[k++] = {c.nodeOutput, connectionOf(form), form, c.channel};
        }
    return outputs;
}

}  // namespace node_outputs

inline constexpr std::size_t kNodeOutputCount = node_outputs::count();

inline constexpr std::array<NodeOutputDef, kNodeOutputCount> kNodeOutputs = node_outputs::build<kNodeOutputCount>();

// The position output is answered from the spot search, not its buffer.
static_assert(kNodeOutputs[0].channel == particle_system::Channel::Position, "the node's first output is the position");

}  // namespace kestrano::particle_tools
