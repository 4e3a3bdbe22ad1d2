/*
 * Tests a picked path by forming the real command with it, so the answer follows the same rules as
 * the command sent later, and turns each fault into a message for the artist.
 */
#include "host/picked_path.h"

#include "host/command_text.h"
#include "host/host_messages.h"

namespace kestrano::host {

bool pickedPathFitsCommand(const char *format, const std::string &path) {
    const CommandText command = formCommand(format, path.c_str());
    switch (command.fault) {
    case CommandFault::None: return true;
    case CommandFault::TooLong:
        hostMessages().error("The selected path is too long.",
                             "The host's commands that name it would be longer than 511 characters.");
        return false;
    case CommandFault::Quote:
        hostMessages().error("The selected path holds a double quote (\").",
                             "The host's commands cannot name it whole; rename the files without it.");
        return false;
    case CommandFault::ControlCharacter:
        hostMessages().error("The selected path holds a control character.",
                             "The host's commands cannot name it whole; rename the files without it.");
        return false;
    // A bad format is no fault of the path, so it is refused without telling the artist to change
    // anything.
    case CommandFault::BadFormat: return false;
    }
    // Reached only by a value outside the listed faults, which counts as refused.
    return false;
}

}  // namespace kestrano::host
