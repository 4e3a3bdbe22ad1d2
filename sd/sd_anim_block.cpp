/*
 * Saves and loads the settings of one SD-animated object through a single table of rows, which
 * names the settings and gives their places in the older form. Saving writes the tag, then the
 * rows if a file is set, then the end. Loading reads one line first: the tag leads to reading by
 * key, other text to reading by position.
 */
#include "sd/sd_anim_block.h"

#include <optional>
#include <string>
#include <string_view>

#include "host/saved_block.h"
#include "host/setting_rows.h"

namespace kestrano::sd {

namespace {

using host::member;
using Row = host::SettingRow<SdAnimSettings>;

// In saved order, with their places in the older positional block (which
// did not keep KeyFrames).
constexpr Row kRows[] = {
    {"File", member<&SdAnimSettings::File>, {}, {}, {}, 0},
    {"StartFrame", member<&SdAnimSettings::StartFrame>, {}, {}, {}, 1},
    {"EndFrame", member<&SdAnimSettings::EndFrame>, {}, {}, {}, 2},
    {"Offset", member<&SdAnimSettings::Offset>, {}, {}, {}, 3},
    {"InvertSeq", member<&SdAnimSettings::InvertSeq>, {}, {}, {}, 6},
    {"LockCurrent", member<&SdAnimSettings::LockCurrent>, {}, {}, {}, 5},
    {"LockLast", member<&SdAnimSettings::LockLast>, {}, {}, {}, 4},
    {"KeyFrames", member<&SdAnimSettings::KeyFrames>},
};
constexpr int kLastPositional = 6;

void loadTagged(SdAnimSettings &s, host::BlockReader &reader) {
    reader.readSettings(
        [&](std::string_view key, std::string_view value) { host::readSetting<SdAnimSettings>(kRows, s, key, value); });
}

void loadPositional(SdAnimSettings &s, host::BlockReader &reader) {
    const std::optional<std::string> file = reader.readLine();
    // A missing or empty file line ends the load before a setting is touched, so s stays as it
    // was.
    if (!file || file->empty())
        return;
    s.File.assign(*file);
    // Place 0 is the file, read above, so numbers start at 1: StartFrame, EndFrame, Offset,
    // LockLast, LockCurrent, InvertSeq.
    host::readPositional<SdAnimSettings>(reader, kRows, s, host::MissingNumber::KeepsAndReadsOn, 1, kLastPositional);
}

}  // namespace

void saveSdAnimBlock(const SdAnimSettings &s, const KhSaveState &state) {
    host::BlockWriter w(state);
    w.tag(kSdAnimBlockName);
    if (s.File.nonEmpty()) {
        host::writeSettings<SdAnimSettings>(w, kRows, s);
    }
    w.end();
}

void loadSdAnimBlock(SdAnimSettings &s, const KhLoadState &state) {
    host::BlockReader reader(state);
    const std::optional<std::string> first = reader.readLine();
    if (!first)
        return;
    if (*first == kSdAnimBlockName)
        loadTagged(s, reader);
    else
        loadPositional(s, reader);  // the first line is dropped
}

}  // namespace kestrano::sd
