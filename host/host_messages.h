#pragma once
// Artist-facing messages through the host's "Info Messages 3" boxes.

#include <string_view>

#include "core/message_sink.h"

namespace kestrano::host {

/// Forwards to the host's message boxes; drops messages when the host has none.
class HostMessageSink final : public core::MessageSink {
public:
    void show(core::MessageKind kind, std::string_view first, std::string_view second) override;
};

/// The module's sink, valid for the life of the module.
core::MessageSink &hostMessages();

}  // namespace kestrano::host
