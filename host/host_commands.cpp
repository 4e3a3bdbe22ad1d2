#include "host/host_commands.h"

#include <cstdarg>
#include <cstdio>

#include "host/host_services.h"
#include "hostapi/commands.h"

namespace kestrano::host {

int issueCommand(const char *format, ...) {
    const KhCommandService *commands = hostServices().commands;
    if (commands == nullptr) return KH_COMMAND_BAD_ARGUMENTS;
    char text[512];
    va_list arguments;
    va_start(arguments, format);
    const int length = std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    if (length < 0 || length >= static_cast<int>(sizeof text)) return KH_COMMAND_BAD_ARGUMENTS;
    return commands->run(commands->host, text);
}

}  // namespace kestrano::host
