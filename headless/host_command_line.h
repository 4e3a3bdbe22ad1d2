// kestrano-host's command line: the commands, their options and help, the
// version, and one exit status convention for all of them.
#ifndef KESTRANO_HEADLESS_HOST_COMMAND_LINE_H
#define KESTRANO_HEADLESS_HOST_COMMAND_LINE_H

#include <iosfwd>
#include <string>

namespace kestrano::headless {

/// What `--version` prints: the program's version and the module interface
/// its host speaks.
std::string hostVersionText();

/// Runs the command `argv` names; what it prints goes to `out`, problems to
/// `err`. Returns the exit status (exit_status.h).
int runHostCommandLine(int argc, char **argv, std::ostream &out, std::ostream &err);

}  // namespace kestrano::headless

#endif
