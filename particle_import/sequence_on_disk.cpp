#include "particle_import/sequence_on_disk.h"

#include <cctype>

#include "core/string_setting.h"
#include "host/host_services.h"
#include "hostapi/services.h"
#include "sequence/frame_range.h"
#include "sequence/sequence_path.h"

namespace kestrano::particle_import {
namespace {

bool isSeparator(char c) { return c == '/' || c == '\\'; }

bool isRelative(std::string_view path) {
    if (path.empty() || isSeparator(path.front()))
        return false;
    // "C:..." names a drive.
    return !(path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0])));
}

std::string contentFolder() {
    const KhDirectoryService *directories = host::hostServices().directories;
    const char *content = directories ? directories->directory(directories->host, "Content") : nullptr;
    return content ? std::string(content) : std::string();
}

std::string joined(const std::string &folder, std::string_view path) {
    if (isSeparator(folder.back()))
        return folder + std::string(path);
    // Keep to the folder's own separator.
    const bool backslashes = folder.find('\\') != std::string::npos && folder.find('/') == std::string::npos;
    return folder + (backslashes ? '\\' : '/') + std::string(path);
}

}  // namespace

std::string resolveContentPath(std::string_view path) {
    if (!isRelative(path))
        return std::string(path);
    const std::string folder = contentFolder();
    return folder.empty() ? std::string(path) : joined(folder, path);
}

std::string frameFilePath(const sequence::SequenceDescriptor &d, std::int32_t fileFrame) {
    return resolveContentPath(sequence::frameFileName(d, fileFrame));
}

void scanSequenceRange(sequence::SequenceDescriptor &d) {
    const std::string folder = contentFolder();
    if (!d.File.isSet() || folder.empty() || !isRelative(d.File.view())) {
        sequence::scanFrameRange(d);
        return;
    }
    // Dir is the start of File, so both gain the same folder and the frame
    // number stays where the scan looks for it.
    const std::string file = joined(folder, d.File.view());
    const std::string dir = joined(folder, d.Dir.view());
    if (file.size() > core::StringSetting::kMaxLength || dir.size() > core::StringSetting::kMaxLength) {
        // Too long for a setting: a cut path would name other files. The
        // range stays as it was.
        return;
    }
    sequence::SequenceDescriptor onDisk = d;
    onDisk.File.assign(file);
    onDisk.Dir.assign(dir);
    sequence::scanFrameRange(onDisk);
    d.StartFrame = onDisk.StartFrame;
    d.EndFrame = onDisk.EndFrame;
}

}  // namespace kestrano::particle_import
