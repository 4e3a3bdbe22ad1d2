/*
 * Writes the import tab's settings as a tagged block of keyed values and reads them back, also
 * accepting an older layout that has no keys. Two tables tie a key to a settings member, and
 * saving and loading both walk them, so the two sides cannot disagree on a name. The first line
 * read decides the layout, and either way the missing-objects choice is range-checked last.
 */
#include "sd/sd_import_settings.h"

#include <optional>
#include <string>
#include <string_view>

namespace kestrano::sd {

namespace {

// Holds a pointer to member, not an address, so the one constant table serves any settings object.
struct StringKey {
    const char *key;
    core::StringSetting SdImportSettings::*field;
};
struct IntegerKey {
    const char *key;
    std::int32_t SdImportSettings::*field;
};

// In saved order.
constexpr StringKey kStringKeys[] = {
    {"CameraPath", &SdImportSettings::cameraPath},
    {"SDPath", &SdImportSettings::objectsPath},
    {"Dir", &SdImportSettings::objectFolder},
};
constexpr IntegerKey kIntegerKeys[] = {
    {"CreateObjects", &SdImportSettings::missingObjects},
    {"AddTexture", &SdImportSettings::addTexture},
    {"InvertNormals", &SdImportSettings::invertNormals},
    {"AddKeys", &SdImportSettings::createKeys},
};

// A stored choice outside the menu would leave the pop-up showing nothing.
void keepChoiceInRange(SdImportSettings &s) {
    // A stored 7 or -1 becomes 1, the default.
    if (s.missingObjects < SkipMissing || s.missingObjects > CreateMissing)
        s.missingObjects = LoadOrCreateMissing;
}

// Position alone gives a value its meaning here, so the reading order is the format and must not
// change. Input that ends early leaves the remaining settings as they were.
void loadPositional(SdImportSettings &s, host::BlockReader &reader) {
    for (core::StringSetting SdImportSettings::*field :
         {&SdImportSettings::cameraPath, &SdImportSettings::objectsPath}) {
        const std::optional<std::string> line = reader.readLine();
        if (!line)
            return;
        (s.*field).assign(*line);
    }
    if (!reader.readInteger(s.missingObjects))
        return;
    const std::optional<std::string> folder = reader.readLine();
    if (!folder)
        return;
    s.objectFolder.assign(*folder);
    for (std::int32_t SdImportSettings::*field :
         {&SdImportSettings::addTexture, &SdImportSettings::invertNormals, &SdImportSettings::createKeys})
        if (!reader.readInteger(s.*field))
            return;
}

}  // namespace

void saveSdImportBlock(const SdImportSettings &s, host::BlockWriter &writer) {
    writer.tag(kSdImportBlockName);
    for (const StringKey &k : kStringKeys)
        writer.string(k.key, s.*(k.field));
    for (const IntegerKey &k : kIntegerKeys)
        writer.integer(k.key, s.*(k.field));
    writer.end();
}

void loadSdImportBlock(SdImportSettings &s, host::BlockReader &reader) {
    const std::optional<std::string> first = reader.readLine();
    if (!first)
        return;
    if (*first != kSdImportBlockName) {
        loadPositional(s, reader);
        keepChoiceInRange(s);
        return;
    }
    // A key found in neither table is passed over. The void cast drops the parse result, so that
    // both returns have the same type, as the lambda's deduced return type requires.
    reader.readSettings([&](std::string_view key, std::string_view value) {
        for (const StringKey &k : kStringKeys)
            if (key == k.key)
                return host::parseString(value, s.*(k.field));
        for (const IntegerKey &k : kIntegerKeys)
            if (key == k.key)
                return void(host::parseInteger(value, s.*(k.field)));
    });
    keepChoiceInRange(s);
}

}  // namespace kestrano::sd
