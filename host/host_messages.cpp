/*
 * Carries messages from the module to the host, either as boxes the artist sees or as single lines
 * in the log. Both paths look their service up in the shared table on each call, so a message sent
 * while that service is absent is dropped.
 */
#include "host/host_messages.h"

#include <string>

#include "host/host_services.h"

namespace kestrano::host {

void HostMessageSink::show(core::MessageKind kind, std::string_view first, std::string_view second) {
    const KhMessageService *m = hostServices().messages;
    if (m == nullptr)
        return;
    // The host takes C strings and a view need not end in a null, so both texts are copied first.
    const std::string a(first);
    const std::string b(second);
    // A null pointer, not an empty string, tells the host there is no second line.
    const char *secondLine = second.empty() ? nullptr : b.c_str();
    switch (kind) {
    case core::MessageKind::Error: m->error(m->host, a.c_str(), secondLine); break;
    case core::MessageKind::Warning: m->warning(m->host, a.c_str(), secondLine); break;
    case core::MessageKind::Info: m->info(m->host, a.c_str(), secondLine); break;
    }
}

void logMessage(core::MessageKind kind, std::string_view text) {
    const KhMessageLogService *log = hostServices().messageLog;
    if (log == nullptr || log->post == nullptr)
        return;
    std::string line(text);
    for (char &c : line)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = ' ';
    const int code = kind == core::MessageKind::Error     ? KH_LOG_ERROR
                     : kind == core::MessageKind::Warning ? KH_LOG_WARNING
                                                          : KH_LOG_INFO;
    log->post(log->host, code, line.c_str());
}

core::MessageSink &hostMessages() {
    static HostMessageSink sink;
    return sink;
}

}  // namespace kestrano::host
