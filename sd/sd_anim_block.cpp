#include "sd/sd_anim_block.h"

#include <optional>
#include <string>
#include <string_view>

#include "host/saved_block.h"

namespace kestrano::sd {

namespace {

struct IntegerKey {
    const char *key;
    std::int32_t SdAnimSettings::*field;
};

// In saved order, after "File".
constexpr IntegerKey kIntegerKeys[] = {
    {"StartFrame", &SdAnimSettings::StartFrame},   {"EndFrame", &SdAnimSettings::EndFrame},
    {"Offset", &SdAnimSettings::Offset},           {"InvertSeq", &SdAnimSettings::InvertSeq},
    {"LockCurrent", &SdAnimSettings::LockCurrent}, {"LockLast", &SdAnimSettings::LockLast},
    {"KeyFrames", &SdAnimSettings::KeyFrames},
};

// The positional layout's integers, in their order (KeyFrames was not kept then).
constexpr std::int32_t SdAnimSettings::*kPositionalIntegers[] = {
    &SdAnimSettings::StartFrame, &SdAnimSettings::EndFrame,    &SdAnimSettings::Offset,
    &SdAnimSettings::LockLast,   &SdAnimSettings::LockCurrent, &SdAnimSettings::InvertSeq,
};

void loadTagged(SdAnimSettings &s, host::BlockReader &reader) {
    reader.readSettings([&](std::string_view key, std::string_view value) {
        if (key == "File")
            return host::parseString(value, s.File);
        for (const IntegerKey &k : kIntegerKeys)
            if (key == k.key)
                return void(host::parseInteger(value, s.*(k.field)));
    });
}

void loadPositional(SdAnimSettings &s, host::BlockReader &reader) {
    const std::optional<std::string> file = reader.readLine();
    if (!file || file->empty())
        return;
    s.File.assign(*file);
    for (std::int32_t SdAnimSettings::*field : kPositionalIntegers)
        if (reader.readIntegers(&(s.*field), 1) == host::TypedRead::End)
            return;
}

}  // namespace

void saveSdAnimBlock(const SdAnimSettings &s, const KhSaveState &state) {
    host::BlockWriter w(state);
    w.tag(kSdAnimBlockName);
    if (s.File.nonEmpty()) {
        w.string("File", s.File);
        for (const IntegerKey &k : kIntegerKeys)
            w.integer(k.key, s.*(k.field));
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
