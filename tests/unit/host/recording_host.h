#pragma once
// A host reduced to what the bridge's own tests need: message boxes and the
// command service record what they are given; every other service is a dummy.

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "host/host_services.h"
#include "hostapi/commands.h"
#include "hostapi/messages.h"
#include "hostapi/services.h"

namespace kestrano::testing {

struct RecordingHost {
    static inline std::vector<std::pair<std::string, std::string>> errors;
    static inline std::vector<std::string> commands;

    /// Acquires the services from this host afresh and forgets what was recorded.
    static bool start() {
        errors.clear();
        commands.clear();
        host::resetHostServices();
        return host::acquireHostServices(global);
    }

private:
    static void error(const char *first, const char *second) {
        errors.emplace_back(first ? first : "", second ? second : "");
    }
    static void ignore(const char *, const char *) {}
    static int run(const char *text) {
        commands.emplace_back(text);
        return KH_COMMAND_OK;
    }
    static void *global(const char *name, int) {
        static KhMessageService messages{ignore, error, ignore, nullptr, nullptr, nullptr, nullptr, nullptr};
        // A table of null slots, for every other service the bridge looks up.
        static void *dummy[64] = {};
        // "System ID" answers 0: Layout.
        if (std::strcmp(name, KH_SERVICE_SYSTEM_ID) == 0)
            return nullptr;
        if (std::strcmp(name, KH_SERVICE_MESSAGES) == 0)
            return &messages;
        if (std::strcmp(name, KH_SERVICE_COMMANDS) == 0)
            return reinterpret_cast<void *>(run);
        return dummy;
    }
};

}  // namespace kestrano::testing
