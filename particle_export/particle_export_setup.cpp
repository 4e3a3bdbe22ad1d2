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

}  // namespace

ParticleExportSetup ParticleExportSetup::withHostDefaults() {
    ParticleExportSetup setup;
    setup.Dir.clear();
    setup.Dir.assign(host::contentFolder());
    if (int start = 0, end = 0; host::previewRange(start, end)) {
        setup.StartFrame = start;
        setup.EndFrame = end;
    }
    return setup;
}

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
    record->header = defaultHeaderImage(Name.view());
    settings.push_back(std::move(record));
    return *settings.back();
}

void ParticleExportSetup::save(host::BlockWriter &w) const {
    w.tag(kParticleExportBlock);
    w.string("Dir", Dir);
    w.string("Name", Name);
    w.integer("Padding", Padding);
    w.integer("StartFrame", StartFrame);
    w.integer("EndFrame", EndFrame);
    w.integer("IncFrame", IncFrame);
    w.integer("VertexExport", VertexExport);
    w.hex("VertexItem", VertexExport == 1 && selectedItem != KH_NO_ITEM ? selectedItem : 0);
    w.integer("SettingsNum", static_cast<std::int32_t>(settings.size()));
    for (const auto &record : settings) {
        const sequence::ParticleBinHeader &h = record->header;
        w.hex("Item", record->Item);
        w.string("Name", record->Name);
        w.string("FluidName", sequence::fluidNameText(h));
        w.integer("FluidType", h.fluidType);
        w.integer("Fps", h.fps);
        w.real("Scale", h.scale);
        w.real("Radius", h.radius);
        w.vector("EmitterPos", h.emitterPosition);
        w.vector("EmitterRot", h.emitterRotation);
        w.vector("EmitterScale", h.emitterScale);
        w.end();
    }
    w.end();
}

void ParticleExportSetup::load(host::BlockReader &reader, const KhLoadState &) {
    const std::optional<std::string> tag = reader.readLine();
    if (!tag)
        return;
    if (*tag != kParticleExportBlock) {
        loadPositionalValues(reader);
        return;
    }
    for (int lines = 0; lines < kMostBlockLines; ++lines) {
        const std::optional<std::string> line = reader.readLine();
        if (!line || *line == "End")
            break;
        const auto [key, value] = host::splitSetting(*line);
        if (key == "Dir")
            host::parseString(value, Dir);
        else if (key == "Name")
            host::parseString(value, Name);
        else if (key == "Padding")
            host::parseInteger(value, Padding);
        else if (key == "StartFrame")
            host::parseInteger(value, StartFrame);
        else if (key == "EndFrame")
            host::parseInteger(value, EndFrame);
        else if (key == "IncFrame")
            host::parseInteger(value, IncFrame);
        else if (key == "VertexExport")
            host::parseInteger(value, VertexExport);
        else if (key == "VertexItem")
            host::parseHex(value, selectedItem);
        else if (key == "SettingsNum") {
            std::int32_t groups = 0;
            host::parseInteger(value, groups);
            // A count larger than the groups there are must not read the
            // lines after the block as groups: an "End" where a group would
            // start is the block's own.
            bool blockEnded = false;
            for (std::int32_t g = 0; g < groups && !blockEnded; ++g)
                blockEnded = !loadGroup(reader);
            if (blockEnded)
                break;
        }
    }
    current = findSettings(selectedItem);
}

bool ParticleExportSetup::loadGroup(host::BlockReader &reader) {
    auto record = std::make_unique<ParticleFileSettings>();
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
        sequence::ParticleBinHeader &h = record->header;
        if (key == "Item")
            host::parseHex(value, record->Item);
        else if (key == "Name")
            host::parseString(value, record->Name);
        else if (key == "FluidName")
            sequence::setFluidName(h, value);
        else if (key == "FluidType")
            host::parseInteger(value, h.fluidType);
        else if (key == "Fps")
            host::parseInteger(value, h.fps);
        else if (key == "Scale")
            host::parseReal(value, h.scale);
        else if (key == "Radius")
            host::parseReal(value, h.radius);
        else if (key == "EmitterPos")
            host::parseVector(value, h.emitterPosition);
        else if (key == "EmitterRot")
            host::parseVector(value, h.emitterRotation);
        else if (key == "EmitterScale")
            host::parseVector(value, h.emitterScale);
    }
    // A group cut short by the end of the input keeps what it read.
    if (!empty)
        settings.push_back(std::move(record));
    return false;
}

void ParticleExportSetup::loadPositional(host::BlockReader &reader, const KhLoadState &) {
    if (!reader.readLine())
        return;
    loadPositionalValues(reader);
}

void ParticleExportSetup::loadPositionalValues(host::BlockReader &reader) {
    for (core::StringSetting *text : {&Dir, &Name}) {
        std::optional<std::string> line = reader.readLine();
        if (!line)
            return;
        text->assign(*line);
    }
    for (std::int32_t *value : {&Padding, &StartFrame, &EndFrame, &IncFrame})
        if (!reader.readInteger(*value))
            return;
}

}  // namespace kestrano::particle_export
