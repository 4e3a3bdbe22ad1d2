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

/// Adds one line to the host's message log, which shows nothing that must be
/// closed (so it is safe while scrubbing or rendering); dropped when the host
/// keeps no log. Control characters in `text` become spaces.
void logMessage(core::MessageKind kind, std::string_view text);

}  // namespace kestrano::host
