#pragma once
// Commands sent from callbacks that run while the artist scrubs or the host
// renders, where a box that needs closing would stop the scrub or the render
// at every frame.

#include <set>
#include <string>
#include <utility>

#include "host/command_text.h"

namespace kestrano::host {

/// Issues commands for one handler instance (`owner` names it in notes). A
/// command that cannot be formed is not sent; it is told once per verb and
/// fault through logMessage (never a box), and nothing else is changed.
class FrameCommands {
public:
    explicit FrameCommands(std::string owner) : owner_(std::move(owner)) {}

    /// As issueCommand: the host's result code, or KH_COMMAND_BAD_ARGUMENTS.
#if defined(__GNUC__)
    __attribute__((format(printf, 2, 3)))
#endif
    int
    issue(const char *format, ...);

    /// Tells of a command the caller formed and could not send (it forms
    /// two that go together, say), under the same once-per-verb rule.
    void tellUnsent(const CommandText &command);

private:
    std::string owner_;
    std::set<std::pair<std::string, CommandFault>> told_;
};

}  // namespace kestrano::host
