/*
 * Keeps a tab's saved block as raw lines and writes them back through the host. load() fills
 * lines_ from the inner tag to the "End" that closes the block, and save() puts the same lines out
 * again, so both rely on the tag and that "End" being part of lines_. skipPositional() changes no
 * member; it only moves the reader past the older layout's values.
 */
#include "manager/kept_tab_block.h"

#include <cstdint>

namespace kestrano::manager {

namespace {

std::string_view firstWord(std::string_view line) {
    std::size_t end = line.find(' ');
    return end == std::string_view::npos ? line : line.substr(0, end);
}

// Counted groups in a positional layout larger than this are damage, not data.
constexpr std::int32_t kMostPositionalGroups = 4096;

}  // namespace

void KeptTabBlock::save(host::BlockWriter &writer, const KhSaveState &state) const {
    if (lines_.empty()) {
        writer.tag(blockName_);
        writer.end();
        return;
    }
    // The lines already hold their tag and "End", so they go straight to the host; a writer.tag()
    // here would write the tag twice.
    for (const std::string &line : lines_)
        state.writeString(state.host, line.c_str());
}

void KeptTabBlock::load(host::BlockReader &reader) {
    lines_.clear();
    std::optional<std::string> tag = reader.readLine();
    if (!tag || *tag != blockName_)
        return;
    std::vector<std::string> kept{*tag};
    while (std::optional<std::string> line = reader.readLine()) {
        kept.push_back(*line);
        if (*line == "End") {
            lines_ = std::move(kept);
            return;
        }
        std::string_view rest = *line;
        if (*groupCountKey_ == '\0' || firstWord(rest) != groupCountKey_)
            continue;
        // For "SettingsNum 2" the key has 11 characters, so the text from position 12, "2", is
        // parsed. The "End" lines of two groups are then passed over before an "End" can close the
        // block.
        std::int32_t groups = 0;
        if (rest.size() > std::string_view(groupCountKey_).size())
            host::parseInteger(rest.substr(std::string_view(groupCountKey_).size() + 1), groups);
        for (std::int32_t g = 0; g < groups; ++g) {
            bool closed = false;
            while (std::optional<std::string> inner = reader.readLine()) {
                kept.push_back(*inner);
                if (*inner == "End") {
                    closed = true;
                    break;
                }
            }
            if (!closed)
                break;
        }
    }
    // A block cut short is kept as far as it went, closed so that it saves whole.
    kept.emplace_back("End");
    lines_ = std::move(kept);
}

void KeptTabBlock::skipPositional(host::BlockReader &reader, const KhLoadState &state) const {
    const auto readInt = [&](std::int32_t &out) {
        if (state.readInts == nullptr)
            return false;
        int value = 0;
        if (state.readInts(state.host, &value, 1) != 1)
            return false;
        out = value;
        return true;
    };
    for (PositionalItem item : positional_) {
        std::int32_t value = 0;
        switch (item) {
        case PositionalItem::Line:
            if (!reader.readLine())
                return;
            break;
        case PositionalItem::Integer:
            if (!readInt(value))
                return;
            break;
        case PositionalItem::CountedNamedModes:
            if (!readInt(value))
                return;
            // A count from 1 to 4095 reads that many pairs of a line and an integer; with other
            // counts no pair is read.
            for (std::int32_t i = 0, mode = 0; value > 0 && value < kMostPositionalGroups && i < value; ++i)
                if (!reader.readLine() || !readInt(mode))
                    return;
            break;
        }
    }
}

}  // namespace kestrano::manager
