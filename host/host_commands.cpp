#include "host/host_commands.h"

#include <cstdarg>
#include <string>

#include "host/command_text.h"
#include "host/host_messages.h"
#include "host/host_services.h"
#include "hostapi/commands.h"

namespace kestrano::host {

int issueCommand(const char *format, ...) {
    const KhCommandFunc commands = hostServices().commands;
    if (commands == nullptr)
        return KH_COMMAND_BAD_ARGUMENTS;
    std::va_list arguments;
    va_start(arguments, format);
    const CommandText command = formCommandList(format, arguments);
    va_end(arguments);
    if (command.fault == CommandFault::ControlCharacter) {
        hostMessages().error("Could not send the command \"" + command.verb + "\" to the host.",
                             "A name in it holds a line break or another control character.");
    }
    if (!command.ok())
        return KH_COMMAND_BAD_ARGUMENTS;
    return commands(command.text.c_str());
}

}  // namespace kestrano::host
