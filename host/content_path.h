#pragma once
// Paths stored in scenes are kept relative to the host's content folder, so
// that a scene moves with its content.

#include <string>
#include <string_view>

namespace kestrano::host {

/// `path` without the `content` prefix and the one separator after it; `path`
/// whole when `content` is empty or not its prefix.
std::string makeContentRelative(std::string_view path, std::string_view content);

/// The host's "Content" folder ("Directory Info"); "" when it names none.
std::string contentFolder();

/// makeContentRelative against the host's "Content" folder.
std::string contentRelativePath(std::string_view path);

/// Whether `path` names no root and no drive ("C:").
bool isRelativePath(std::string_view path);

/// `path` inside `folder`, with the folder's own separator; `path` when
/// `folder` is empty.
std::string joinedPath(std::string_view folder, std::string_view path);

/// `path` joined to the host's "Content" folder when it is relative and the
/// host names a folder; `path` unchanged otherwise.
std::string resolveContentPath(std::string_view path);

}  // namespace kestrano::host
