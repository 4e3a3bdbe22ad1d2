#include "particle_import/sequence_on_disk.h"

#include "core/string_setting.h"
#include "host/content_path.h"
#include "sequence/frame_range.h"
#include "sequence/sequence_path.h"

namespace kestrano::particle_import {

std::string frameFilePath(const sequence::SequenceDescriptor &d, std::int32_t fileFrame) {
    return host::resolveContentPath(sequence::frameFileName(d, fileFrame));
}

void scanSequenceRange(sequence::SequenceDescriptor &d) {
    const std::string folder = host::contentFolder();
    if (!d.File.isSet() || folder.empty() || !host::isRelativePath(d.File.view())) {
        sequence::scanFrameRange(d);
        return;
    }
    // Dir is the start of File, so both gain the same folder and the frame
    // number stays where the scan looks for it.
    const std::string file = host::joinedPath(folder, d.File.view());
    const std::string dir = host::joinedPath(folder, d.Dir.view());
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
