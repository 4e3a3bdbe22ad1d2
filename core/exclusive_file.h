#pragma once
// The platform half of writing a file safely: a new file that only this
// writer can have made, and the one-step replacement of a name.

#include <string>

#include "core/file_stream.h"
#include "core/write_status.h"

namespace kestrano::core {

/// Creates `path` as a new regular file open for writing binary bytes. An
/// existing name of any kind (a file, a link, a FIFO) is never opened:
/// NameTaken, so that nothing planted there is followed or waited on.
/// DidNotCreate when the folder refuses. `likeFile`, when it names a regular
/// file, lends the new file its permissions.
FileStream createExclusiveFile(const std::string &path, const std::string &likeFile, WriteStatus &why);

/// Written when `path` may be replaced by a rename: missing, a regular file,
/// or a symbolic link (the rename replaces the link, never what it points
/// to); NotRegularFile for a FIFO, device, socket or folder.
WriteStatus replaceableStatus(const std::string &path);

/// Gives the file `from` the name `to` in one step, replacing what `to` held.
bool replaceFile(const std::string &from, const std::string &to);

/// Removes the name `path` (a link itself, never what it points to).
void removeName(const std::string &path);

}  // namespace kestrano::core
