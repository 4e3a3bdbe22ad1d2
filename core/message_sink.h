#pragma once
// Where format-level code sends the messages an artist must see. The module
// forwards them to the host's message boxes; tests and tools record them.

#include <string>
#include <string_view>
#include <vector>

namespace kestrano::core {

enum class MessageKind { Error, Warning, Info };

/// Receives artist-facing messages: a first line and an optional second line.
class MessageSink {
public:
    virtual ~MessageSink() = default;
    virtual void show(MessageKind kind, std::string_view first, std::string_view second) = 0;

    void error(std::string_view first, std::string_view second = {}) { show(MessageKind::Error, first, second); }
    void warning(std::string_view first, std::string_view second = {}) { show(MessageKind::Warning, first, second); }
    void info(std::string_view first, std::string_view second = {}) { show(MessageKind::Info, first, second); }
};

/// Keeps every message in order; for tools and tests.
class RecordingMessageSink final : public MessageSink {
public:
    struct Message {
        MessageKind kind;
        std::string first;
        std::string second;
    };
    void show(MessageKind kind, std::string_view first, std::string_view second) override {
        messages.push_back({kind, std::string(first), std::string(second)});
    }
    std::vector<Message> messages;
};

}  // namespace kestrano::core
