#pragma once
// Driving the host with text commands.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "host/command_text.h"
#include "hostapi/scene.h"

namespace kestrano::host {

/// Forms a command printf-style (formCommand) and runs it through "LW Command
/// Interface". Returns the host's result code unchanged. A command that cannot
/// be formed is not sent and gives KH_COMMAND_BAD_ARGUMENTS: longer than 511
/// characters (a cut command could name another file or item), or with a
/// control character or a double quote in a name; the artist is told which
/// command and why in a box, so this is for what the artist just asked for,
/// not for callbacks that run while scrubbing or rendering (FrameCommands).
/// A host without the service gives KH_COMMAND_BAD_ARGUMENTS too.
#if defined(__GNUC__)
__attribute__((format(printf, 1, 2)))
#endif
int issueCommand(const char *format, ...);

/// Runs a formed command; KH_COMMAND_BAD_ARGUMENTS, sending nothing, for one
/// that failed to form or a host without the service.
int sendFormedCommand(const CommandText &command);

/// "Could not send the command "VERB" to the host.", the first line of every
/// report of a command that could not be formed.
std::string unsentCommandLine(const CommandText &command);

/// The index (from 1) of the named server of a class on an item, 0 when absent.
int serverIndexOnItem(KhItemId item, const char *className, std::string_view serverName);

/// Selects the items in order; only in a host with "LW Interface Info 7".
void selectItems(std::span<const KhItemId> items);

/// The first item of a type whose name is exactly `name`, or KH_NO_ITEM.
KhItemId findItemByName(int itemType, std::string_view name);

}  // namespace kestrano::host
