// Large-file sizes for 32-bit POSIX builds; must precede every include.
#if !defined(_WIN32) && !defined(_FILE_OFFSET_BITS)
#define _FILE_OFFSET_BITS 64
#endif

#include "headless/open_failure.h"

#include <sys/stat.h>
#include <sys/types.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace kestrano::headless {

namespace {

// Maps the common path errors to short fixed wording and leaves the rest to the C library.
// strerror may reuse its text buffer on a later call, so the conversion to std::string on return
// is what makes the result last.
std::string errnoReason(int error) {
    switch (error) {
    case ENOENT: return "no such file";
    case ENOTDIR: return "a part of the path is not a directory";
    case EACCES:
    case EPERM: return "permission denied";
    case ENAMETOOLONG: return "the name is too long";
    default: return std::strerror(error);
    }
}

}  // namespace

std::string openFailureReason(const std::string &path) {
    if (path.empty())
        return "no such file";
#if defined(_WIN32)
    struct _stat64 found;
    if (_stat64(path.c_str(), &found) != 0)
        return errnoReason(errno);
    // The file type is a field of several bits rather than one flag each, so the mask comes first
    // and the result is compared for equality.
    if ((found.st_mode & _S_IFMT) == _S_IFDIR)
        return "a directory";
    if ((found.st_mode & _S_IFMT) != _S_IFREG)
        return "not a regular file";
#else
    struct stat found;
    // The type is settled before fopen because opening a FIFO for reading can block until a writer
    // appears. stat follows symbolic links, so a link is judged by its target and a dangling one
    // gives "no such file".
    if (::stat(path.c_str(), &found) != 0)
        return errnoReason(errno);
    if (S_ISDIR(found.st_mode))
        return "a directory";
    if (S_ISFIFO(found.st_mode))
        return "a FIFO";
    if (S_ISCHR(found.st_mode) || S_ISBLK(found.st_mode))
        return "a device";
    if (S_ISSOCK(found.st_mode))
        return "a socket";
    if (!S_ISREG(found.st_mode))
        return "not a regular file";
#endif
    // It exists and is a regular file: only opening it tells whether it may be read.
    std::FILE *file = std::fopen(path.c_str(), "rb");
    if (!file)
        return errnoReason(errno);
    std::fclose(file);
    return {};
}

std::string describeWithOpenReason(const core::ReadFault &fault, const std::string &path) {
    std::string text = fault.describe();
    if (fault.status != core::ReadStatus::DidNotOpen && fault.status != core::ReadStatus::NotRegularFile)
        return text;
    const std::string reason = openFailureReason(path);
    // The path is looked at afresh here, after the fault. If the file has become readable since,
    // the reason is empty and the description stands alone, without a dangling colon.
    if (!reason.empty())
        text += ": " + reason;
    return text;
}

}  // namespace kestrano::headless
