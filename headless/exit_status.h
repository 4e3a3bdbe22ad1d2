// The exit statuses every kestrano-host command ends with, so that a script
// can tell a bad file from a bad command line whatever the command.
#ifndef KESTRANO_HEADLESS_EXIT_STATUS_H
#define KESTRANO_HEADLESS_EXIT_STATUS_H

#include <stdexcept>

namespace kestrano::headless {

enum ExitStatus : int {
    kExitSuccess = 0,
    kExitFault = 1,  ///< a file that is missing, unreadable or damaged, a script line that failed
    kExitUsage = 2,  ///< a command, option or value the program does not take
};

/// A command line the program does not take; its text is told as it stands
/// after the program's and the command's name, and the program ends with
/// kExitUsage.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace kestrano::headless

#endif
