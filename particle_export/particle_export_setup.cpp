/*
 * Creates, saves and loads the particle export settings: the values of the whole tab and one
 * ParticleFileSettings record per item. Tables of rows tie each key to a member, and saving and
 * loading go through the same tables, so a key cannot differ between the two. A saved block holds
 * the tab's rows, then a count, then one group per record. load accepts that keyed form or an
 * older-style plain list of values, told apart by the first line. `current` points into `settings`
 * and is looked up again after a keyed load.
 */
#include "particle_export/particle_export_setup.h"

#include <optional>
#include <string>
#include <utility>

#include "host/content_path.h"
#include "host/interface_info.h"

namespace kestrano::particle_export {

namespace {

// More lines than this in one block are damage, not settings.
constexpr int kMostBlockLines = 1 << 20;

constexpr const char *kSettingsNum = "SettingsNum";
constexpr const char *kFluidName = "FluidName";

using host::member;
using sequence::ParticleBinHeader;
using GroupRow = host::SettingRow<ParticleFileSettings>;
// Chains two member pointers, so a row of the record can reach a field inside its header.
template <auto Field>
constexpr auto headerField = member<&ParticleFileSettings::header, Field>;

// One record's group; "FluidName" sits after "Name", written from the header's bytes.
constexpr GroupRow kGroupHead[] = {
    {"Item", member<&ParticleFileSettings::Item>},
    {"Name", member<&ParticleFileSettings::Name>},
};
// Kept apart from the head only for the order of writing. loadGroup matches by key and accepts the
// lines in any order.
constexpr GroupRow kGroupTail[] = {
    {"FluidType", headerField<&ParticleBinHeader::fluidType>},
    {"Fps", headerField<&ParticleBinHeader::fps>},
    {"Scale", headerField<&ParticleBinHeader::scale>},
    {"Radius", headerField<&ParticleBinHeader::radius>},
    {"EmitterPos", headerField<&ParticleBinHeader::emitterPosition>},
    {"EmitterRot", headerField<&ParticleBinHeader::emitterRotation>},
    {"EmitterScale", headerField<&ParticleBinHeader::emitterScale>},
};

}  // namespace

ParticleExportSetup::ParticleExportSetup() {
    host::applyInitialValues<ParticleExportSetup>(export_settings::kRows, *this);
}

ParticleExportSetup ParticleExportSetup::withHostDefaults() {
    ParticleExportSetup setup;
    setup.Dir.clear();
    setup.Dir.assign(host::contentFolder());
    // When the host gives no preview range, the initial start and end frames stay.
    if (int start = 0, end = 0; host::previewRange(start, end)) {
        setup.StartFrame = start;
        setup.EndFrame = end;
    }
    return setup;
}

// Gives the first record of the item, or null. Each record has its own heap allocation, so the
// pointer stays valid when `settings` grows.
ParticleFileSettings *ParticleExportSetup::findSettings(KhItemId item) const {
    for (const auto &record : settings)
        if (record->Item == item)
            return record.get();
    return nullptr;
}

ParticleFileSettings &ParticleExportSetup::settingsFor(KhItemId item) {
    if (ParticleFileSettings *found = findSettings(item))
        return *found;
    auto record = std::make_unique<ParticleFileSettings>();
    record->Item = item;
    // The header takes the export name as it is now; a later change of Name does not reach this
    // record from here.
    record->header = defaultHeaderImage(Name.view());
    settings.push_back(std::move(record));
    return *settings.back();
}

void ParticleExportSetup::save(host::BlockWriter &w) const {
    using namespace export_settings;
    w.tag(kParticleExportBlock);
    host::writeSettings<ParticleExportSetup>(w, kRows, *this);
    // The item is stored only for a vertex export with a selection; otherwise the line holds 0.
    w.hex(kVertexItem.key, VertexExport == 1 && selectedItem != KH_NO_ITEM ? selectedItem : 0);
    // The count must come right before the groups, because load starts reading groups as soon as
    // it meets this key.
    w.integer(kSettingsNum, static_cast<std::int32_t>(settings.size()));
    for (const auto &record : settings) {
        host::writeSettings<ParticleFileSettings>(w, kGroupHead, *record);
        w.string(kFluidName, sequence::fluidNameText(record->header));
        host::writeSettings<ParticleFileSettings>(w, kGroupTail, *record);
        // Closes this group, not the block: two records make three ends, the last one for the
        // block.
        w.end();
    }
    w.end();
}

void ParticleExportSetup::load(host::BlockReader &reader, const KhLoadState &) {
    const std::optional<std::string> tag = reader.readLine();
    if (!tag)
        return;
    // The first line decides the form. In a plain list it has already been consumed, so the values
    // are read from the second line on, as in loadPositional.
    if (*tag != kParticleExportBlock) {
        loadPositionalValues(reader);
        return;
    }
    for (int lines = 0; lines < kMostBlockLines; ++lines) {
        const std::optional<std::string> line = reader.readLine();
        if (!line || *line == "End")
            break;
        const auto [key, value] = host::splitSetting(*line);
        if (host::readSetting<ParticleExportSetup>(export_settings::kRows, *this, key, value) ||
            host::readSetting<ParticleExportSetup>({&export_settings::kVertexItem, 1}, *this, key, value))
            continue;
        if (key == kSettingsNum) {
            // Starts at 0, so a count that sets no number reads no groups.
            std::int32_t groups = 0;
            host::parseInteger(value, groups);
            // A count larger than the groups there are must not read the
            // lines after the block as groups: an "End" where a group would
            // start is the block's own.
            bool blockEnded = false;
            // With a count of 3 but only two groups, the third call meets the block's own "End" at
            // once and returns false, which ends the loading.
            for (std::int32_t g = 0; g < groups && !blockEnded; ++g)
                blockEnded = !loadGroup(reader);
            if (blockEnded)
                break;
        }
    }
    // Done last, since both the selected item and the records come from the lines just read.
    current = findSettings(selectedItem);
}

// Returns true only for a group that had lines and was closed by its own "End". False means that
// the block or the input has ended, and the caller must stop.
bool ParticleExportSetup::loadGroup(host::BlockReader &reader) {
    auto record = std::make_unique<ParticleFileSettings>();
    // Defaults go in first, so a key absent from the group keeps its default. Name is already
    // loaded, as save writes the tab's rows before the groups.
    record->header = defaultHeaderImage(Name.view());
    bool empty = true;
    while (std::optional<std::string> line = reader.readLine()) {
        if (*line == "End") {
            if (empty)
                return false;
            settings.push_back(std::move(record));
            return true;
        }
        empty = false;
        const auto [key, value] = host::splitSetting(*line);
        // The fluid name is not a plain member with a row, so it is handled before the tables are
        // tried.
        if (key == kFluidName)
            sequence::setFluidName(record->header, value);
        else if (!host::readSetting<ParticleFileSettings>(kGroupHead, *record, key, value))
            host::readSetting<ParticleFileSettings>(kGroupTail, *record, key, value);
    }
    // A group cut short by the end of the input keeps what it read.
    if (!empty)
        settings.push_back(std::move(record));
    return false;
}

void ParticleExportSetup::loadPositional(host::BlockReader &reader, const KhLoadState &) {
    // The first line is dropped whatever it says; load, in contrast, compares it with the block's
    // tag.
    if (!reader.readLine())
        return;
    loadPositionalValues(reader);
}

void ParticleExportSetup::loadPositionalValues(host::BlockReader &reader) {
    // The two positions bound the rows a plain list can fill. The records per item are not part of
    // it.
    host::readPositional<ParticleExportSetup>(reader, export_settings::kRows, *this, host::MissingNumber::EndsTheList,
                                              export_settings::kDir.position, export_settings::kIncFrame.position);
}

}  // namespace kestrano::particle_export
