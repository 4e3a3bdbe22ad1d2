#include "host/host_messages.h"

#include <string>

#include "host/host_services.h"

namespace kestrano::host {

void HostMessageSink::show(core::MessageKind kind, std::string_view first, std::string_view second) {
    const KhMessageService *m = hostServices().messages;
    if (m == nullptr) return;
    const std::string a(first);
    const std::string b(second);
    const char *secondLine = second.empty() ? nullptr : b.c_str();
    switch (kind) {
    case core::MessageKind::Error: m->error(m->host, a.c_str(), secondLine); break;
    case core::MessageKind::Warning: m->warning(m->host, a.c_str(), secondLine); break;
    case core::MessageKind::Info: m->info(m->host, a.c_str(), secondLine); break;
    }
}

core::MessageSink &hostMessages() {
    static HostMessageSink sink;
    return sink;
}

}  // namespace kestrano::host
