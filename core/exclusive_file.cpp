// Large-file offsets for 32-bit POSIX builds; must precede every include.
#if !defined(_WIN32) && !defined(_FILE_OFFSET_BITS)
#define _FILE_OFFSET_BITS 64
#endif

#include "core/exclusive_file.h"

#include <cerrno>
#include <cstdio>

#include <sys/stat.h>
#include <sys/types.h>

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace kestrano::core {

#if defined(_WIN32)

FileStream createExclusiveFile(const std::string &path, const std::string &likeFile, WriteStatus &why) {
    (void)likeFile;  // a new file takes its folder's permissions here
    // CREATE_NEW fails on any existing name, a link included.
    HANDLE handle = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        why = error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS ? WriteStatus::NameTaken
                                                                          : WriteStatus::DidNotCreate;
        return nullptr;
    }
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY);
    if (fd < 0) {
        CloseHandle(handle);
        DeleteFileA(path.c_str());
        why = WriteStatus::DidNotCreate;
        return nullptr;
    }
    FileStream stream(_fdopen(fd, "wb"));
    if (!stream) {
        _close(fd);
        DeleteFileA(path.c_str());
        why = WriteStatus::DidNotCreate;
        return nullptr;
    }
    why = WriteStatus::Written;
    return stream;
}

WriteStatus replaceableStatus(const std::string &path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return WriteStatus::Written;
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
        return WriteStatus::Written;
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 || (attributes & FILE_ATTRIBUTE_DEVICE) != 0)
        return WriteStatus::NotRegularFile;
    return WriteStatus::Written;
}

bool replaceFile(const std::string &from, const std::string &to) {
    // The standard rename refuses an existing target here.
    return MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
}

void removeName(const std::string &path) { DeleteFileA(path.c_str()); }

#else

FileStream createExclusiveFile(const std::string &path, const std::string &likeFile, WriteStatus &why) {
    int flags = O_WRONLY | O_CREAT | O_EXCL | O_NONBLOCK;
#if defined(O_NOFOLLOW)
    flags |= O_NOFOLLOW;
#endif
#if defined(O_CLOEXEC)
    flags |= O_CLOEXEC;
#endif
    const int fd = ::open(path.c_str(), flags, 0666);
    if (fd < 0) {
        why = errno == EEXIST ? WriteStatus::NameTaken : WriteStatus::DidNotCreate;
        return nullptr;
    }
    struct stat made;
    if (::fstat(fd, &made) != 0 || !S_ISREG(made.st_mode)) {
        ::close(fd);
        why = WriteStatus::NotRegularFile;
        return nullptr;
    }
    const int status = ::fcntl(fd, F_GETFL);
    if (status >= 0)
        ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
    // A file written again keeps the permissions its artist gave it.
    struct stat old;
    if (!likeFile.empty() && ::lstat(likeFile.c_str(), &old) == 0 && S_ISREG(old.st_mode))
        (void)::fchmod(fd, old.st_mode & 07777);
    FileStream stream(::fdopen(fd, "wb"));
    if (!stream) {
        ::close(fd);
        ::unlink(path.c_str());
        why = WriteStatus::DidNotCreate;
        return nullptr;
    }
    why = WriteStatus::Written;
    return stream;
}

WriteStatus replaceableStatus(const std::string &path) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0)
        return WriteStatus::Written;
    return S_ISREG(st.st_mode) || S_ISLNK(st.st_mode) ? WriteStatus::Written : WriteStatus::NotRegularFile;
}

bool replaceFile(const std::string &from, const std::string &to) { return std::rename(from.c_str(), to.c_str()) == 0; }

void removeName(const std::string &path) { ::unlink(path.c_str()); }

#endif

}  // namespace kestrano::core
