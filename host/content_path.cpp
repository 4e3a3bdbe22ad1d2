#include "host/content_path.h"

#include "host/host_services.h"

namespace kestrano::host {

std::string makeContentRelative(std::string_view path, std::string_view content) {
    if (content.empty() || !path.starts_with(content))
        return std::string(path);
    std::string_view rest = path.substr(content.size());
    const auto isSeparator = [](char c) { return c == '/' || c == '\\'; };
    if (!isSeparator(content.back())) {
        // "/sim/content2/a" lies outside "/sim/content": only a whole folder name counts.
        if (rest.empty() || !isSeparator(rest.front()))
            return std::string(path);
        // With content "/sim/content", the path "/sim/content/a/b" has left "/a/b" so far and
        // becomes "a/b" here.
        rest.remove_prefix(1);
    }
    return std::string(rest);
}

std::string contentFolder() {
    const KhDirectoryFunc directories = hostServices().directories;
    const char *content = directories ? directories("Content") : nullptr;
    return content ? std::string(content) : std::string();
}

std::string contentRelativePath(std::string_view path) { return makeContentRelative(path, contentFolder()); }

// An empty path counts as not relative, so resolveContentPath returns it empty instead of turning
// it into the folder.
bool isRelativePath(std::string_view path) {
    if (path.empty() || path.front() == '/' || path.front() == '\\')
        return false;
    // "C:..." names a drive.
    return !(path.size() >= 2 && path[1] == ':' &&
             ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')));
}

std::string joinedPath(std::string_view folder, std::string_view path) {
    if (folder.empty())
        return std::string(path);
    if (folder.back() == '/' || folder.back() == '\\')
        return std::string(folder) + std::string(path);
    // Keep to the folder's own separator.
    const bool backslashes = folder.find('\\') != std::string_view::npos && folder.find('/') == std::string_view::npos;
    // "C:\sim" takes a backslash; "C:/sim", a mix of both, or a bare "sim" takes a slash.
    return std::string(folder) + (backslashes ? '\\' : '/') + std::string(path);
}

std::string resolveContentPath(std::string_view path) {
    return isRelativePath(path) ? joinedPath(contentFolder(), path) : std::string(path);
}

}  // namespace kestrano::host
