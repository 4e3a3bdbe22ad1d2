#pragma once
// Artist-facing messages through the host's "Info Messages 3" boxes.

#include <optional>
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

/// A note for the artist that must show no box that needs closing, so that it
/// is safe while scrubbing or rendering. The host keeps no such log: on a
/// render node (ScreamerNet), whose message functions write to its output,
/// the note goes through them; elsewhere it is dropped, and the caller shows
/// the reason where the artist looks (a description line, a panel field).
/// Control characters in `text` become spaces.
void logMessage(core::MessageKind kind, std::string_view text);

/// A sink that makes every message a logMessage note (its two lines joined),
/// for work that must open no box, such as a render.
core::MessageSink &noteMessages();

/// A yes/no question through the host's box: 1 for yes, 0 for no; none
/// without the service.
std::optional<int> askYesNo(const char *title, const char *first, const char *second);
/// A yes/no/all question: a KH_ANSWER_ code; none without the service.
std::optional<int> askYesNoAll(const char *title, const char *first, const char *second);

}  // namespace kestrano::host
