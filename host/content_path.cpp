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
        rest.remove_prefix(1);
    }
    return std::string(rest);
}

std::string contentRelativePath(std::string_view path) {
    const KhDirectoryService *directories = hostServices().directories;
    const char *content = directories ? directories->directory(directories->host, "Content") : nullptr;
    return makeContentRelative(path, content ? std::string_view(content) : std::string_view());
}

std::string resolveContentPath(std::string_view path) {
    const auto isSeparator = [](char c) { return c == '/' || c == '\\'; };
    const bool drive = path.size() >= 2 && path[1] == ':' &&
                       ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
    if (path.empty() || isSeparator(path.front()) || drive)
        return std::string(path);
    const KhDirectoryService *directories = hostServices().directories;
    const char *content = directories ? directories->directory(directories->host, "Content") : nullptr;
    if (content == nullptr || *content == '\0')
        return std::string(path);
    const std::string folder(content);
    return isSeparator(folder.back()) ? folder + std::string(path) : folder + '/' + std::string(path);
}

}  // namespace kestrano::host
