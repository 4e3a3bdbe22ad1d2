#include "host/host_messages.h"

#include <string>

#include "host/host_services.h"

namespace kestrano::host {

void HostMessageSink::show(core::MessageKind kind, std::string_view first, std::string_view second) {
    const KhMessageService *m = hostServices().messages;
    if (m == nullptr)
        return;
    const std::string a(first);
    const std::string b(second);
    const char *secondLine = second.empty() ? nullptr : b.c_str();
    void (*box)(const char *, const char *) = kind == core::MessageKind::Error     ? m->error
                                              : kind == core::MessageKind::Warning ? m->warning
                                                                                   : m->info;
    if (box != nullptr)
        box(a.c_str(), secondLine);
}

void logMessage(core::MessageKind kind, std::string_view text) {
    // The host keeps no log that needs no closing. A render node shows no box
    // either: it writes what it is told to its own output, so the line goes
    // there. Elsewhere a box could stop a scrub or a render for a note the
    // description line and the panel already carry, so it is dropped.
    if (hostServices().hostKind != KH_HOST_SCREAMERNET)
        return;
    std::string line(text);
    for (char &c : line)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = ' ';
    hostMessages().show(kind, line, {});
}

namespace {

class NoteMessageSink final : public core::MessageSink {
public:
    void show(core::MessageKind kind, std::string_view first, std::string_view second) override {
        std::string line(first);
        if (!second.empty()) {
            line += ": ";
            line += second;
        }
        logMessage(kind, line);
    }
};

}  // namespace

core::MessageSink &noteMessages() {
    static NoteMessageSink sink;
    return sink;
}

std::optional<int> askYesNo(const char *title, const char *first, const char *second) {
    const KhMessageService *m = hostServices().messages;
    if (m == nullptr || m->yesNo == nullptr)
        return std::nullopt;
    return m->yesNo(title, first, second);
}

std::optional<int> askYesNoAll(const char *title, const char *first, const char *second) {
    const KhMessageService *m = hostServices().messages;
    if (m == nullptr || m->yesNoAll == nullptr)
        return std::nullopt;
    return m->yesNoAll(title, first, second);
}

core::MessageSink &hostMessages() {
    static HostMessageSink sink;
    return sink;
}

}  // namespace kestrano::host
