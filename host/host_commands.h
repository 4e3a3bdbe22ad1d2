#pragma once
// Driving the host with text commands.

#include <cstdint>
#include <span>
#include <string_view>

#include "hostapi/scene.h"

namespace kestrano::host {

/// Forms a command printf-style (formCommand) and runs it through "LW Command
/// Interface". Returns the host's result code unchanged. A command that cannot
/// be formed is not sent and gives KH_COMMAND_BAD_ARGUMENTS: longer than 511
/// characters (a cut command could name another file or item), or holding a
/// control character, which the artist is told of; so does a host without the
/// service.
#if defined(__GNUC__)
__attribute__((format(printf, 1, 2)))
#endif
int issueCommand(const char *format, ...);

/// The index (from 1) of the named server of a class on an item, 0 when absent.
int serverIndexOnItem(KhItemId item, const char *className, std::string_view serverName);

/// Selects the items in order; only in a host with "LW Interface Info 7".
void selectItems(std::span<const KhItemId> items);

/// The first item of a type whose name is exactly `name`, or KH_NO_ITEM.
KhItemId findItemByName(int itemType, std::string_view name);

}  // namespace kestrano::host
