#include "host/frame_commands.h"

#include <cstdarg>

#include "host/host_commands.h"
#include "host/host_messages.h"

namespace kestrano::host {

int FrameCommands::issue(const char *format, ...) {
    std::va_list arguments;
    va_start(arguments, format);
    const CommandText command = formCommandList(format, arguments);
    va_end(arguments);
    if (!command.ok())
        tellUnsent(command);
    return sendFormedCommand(command);
}

void FrameCommands::tellUnsent(const CommandText &command) {
    // Every frame would say it again.
    if (!told_.emplace(command.verb, command.fault).second)
        return;
    logMessage(core::MessageKind::Error,
               owner_ + ": " + unsentCommandLine(command) + " " + commandFaultReason(command.fault));
}

}  // namespace kestrano::host
