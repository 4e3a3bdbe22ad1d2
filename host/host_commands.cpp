#include "host/host_commands.h"

#include <cstdarg>
#include <string>

#include "host/command_text.h"
#include "host/host_messages.h"
#include "host/host_services.h"
#include "hostapi/commands.h"

namespace kestrano::host {

int sendFormedCommand(const CommandText &command) {
    const KhCommandFunc commands = hostServices().commands;
    if (commands == nullptr || !command.ok())
        return KH_COMMAND_BAD_ARGUMENTS;
    return commands(command.text.c_str());
}

std::string unsentCommandLine(const CommandText &command) {
    return "Could not send the command \"" + command.verb + "\" to the host.";
}

int issueCommand(const char *format, ...) {
    if (hostServices().commands == nullptr)
        return KH_COMMAND_BAD_ARGUMENTS;
    std::va_list arguments;
    va_start(arguments, format);
    const CommandText command = formCommandList(format, arguments);
    va_end(arguments);
    if (!command.ok())
        hostMessages().error(unsentCommandLine(command), commandFaultReason(command.fault));
    return sendFormedCommand(command);
}

}  // namespace kestrano::host
