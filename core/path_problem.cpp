// Large-file sizes for 32-bit POSIX builds; must precede every include.
#if !defined(_WIN32) && !defined(_FILE_OFFSET_BITS)
#define _FILE_OFFSET_BITS 64
#endif

#include "core/path_problem.h"

#include <sys/stat.h>
#include <cerrno>
#include <system_error>

#if !defined(_WIN32)
#include <unistd.h>
#endif

#include "core/input_file.h"

namespace kestrano::core {

namespace {

#if defined(_WIN32)
using FileStatus = struct _stat64;
int statusOf(const std::string &path, FileStatus &out) { return _stat64(path.c_str(), &out); }
// A folder's read-only attribute does not stop new files there (the shell
// marks customised folders with it), so only a file's own creation can tell.
int writable(const std::string &) { return 0; }
#else
using FileStatus = struct stat;
int statusOf(const std::string &path, FileStatus &out) { return stat(path.c_str(), &out); }
int writable(const std::string &folder) { return access(folder.c_str(), W_OK | X_OK); }
#endif

bool isFolder(const FileStatus &s) { return (s.st_mode & S_IFMT) == S_IFDIR; }
bool isRegular(const FileStatus &s) { return (s.st_mode & S_IFMT) == S_IFREG; }

// A folder named with a closing separator: Windows' stat refuses "C:\dir\".
std::string withoutClosingSeparators(std::string folder) {
    while (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\') && folder[folder.size() - 2] != ':')
        folder.pop_back();
    return folder;
}

}  // namespace

std::string systemReason(int error) {
    switch (error) {
    case ENOENT: return "no such file or folder";
    case ENOTDIR: return "a part of the path is not a folder";
    case EACCES:
    case EPERM: return "permission denied";
    case EROFS: return "the file system is read-only";
    case ENAMETOOLONG: return "the path is too long";
    case ENOSPC: return "no space left on the disk";
    case 0: return "the system gave no reason";
    default: return std::generic_category().message(error);
    }
}

std::string fileReadProblem(const std::string &path) {
    if (path.empty())
        return "no path was given";
    if (InputFile::open(path).ok())
        return {};
    FileStatus status{};
    errno = 0;
    if (statusOf(path, status) != 0)
        return systemReason(errno);
    if (isFolder(status))
        return "it is a folder";
    if (!isRegular(status))
        return "it is not a regular file";
    // It is there and regular, yet did not open: the open's own reason.
    errno = 0;
    if (FileStream stream = openFileStream(path, "rb"))
        return "it could not be opened";
    return systemReason(errno);
}

std::string folderWriteProblem(const std::string &folder) {
    if (folder.empty())
        return "no folder was given";
    const std::string named = withoutClosingSeparators(folder);
    FileStatus status{};
    errno = 0;
    if (statusOf(named, status) != 0)
        return errno == ENOENT ? "no such folder" : systemReason(errno);
    if (!isFolder(status))
        return "it is not a folder";
    errno = 0;
    if (writable(named) != 0)
        return systemReason(errno);
    return {};
}

}  // namespace kestrano::core
