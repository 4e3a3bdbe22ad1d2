#pragma once
// A path the artist picks that the module will later name in host commands
// is refused at the pick, where the artist can choose another, rather than
// when a frame is shown.

#include <string>

namespace kestrano::host {

/// True when the command `format` (printf-style, one %s for the path) can
/// name `path` whole. Otherwise the artist is told why in a box (too long
/// for the host's buffer, a double quote or a control character in it) and
/// false is returned; the caller keeps what it had.
bool pickedPathFitsCommand(const char *format, const std::string &path);

}  // namespace kestrano::host
