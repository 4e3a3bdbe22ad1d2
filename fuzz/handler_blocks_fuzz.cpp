// The handlers' own saved blocks (particle import, display, info node) from
// arbitrary lines, through a load state with typed readers as a host gives
// them, in both the tagged and the older positional form. Input: one byte that
// picks the block, then the lines, split at '\n'. Reading must end, and what
// was loaded must save and load back to the same block.

#include <charconv>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "hostapi/states.h"
#include "particle_import/particle_import_block.h"
#include "particle_tools/particle_display_block.h"
#include "particle_tools/particle_node_block.h"

namespace {

using namespace kestrano;

// Plays the host's side of a load: each read callback uses up one whole line, whatever type it
// asks for. The load state points back at this object, so a copied or moved Lines would still read
// from the old one.
struct Lines {
    std::vector<std::string> lines;
    std::size_t next = 0;
    int readsAfterEnd = 0;
    KhLoadState load = [this] {
        KhLoadState state{};
        state.ioMode = KH_IO_ASCII;
        state.data = this;
        state.read = readString;
        state.readI4 = readInts;
        state.readFloats = readFloats;
        state.readDoubles = readDoubles;
        return state;
    }();

    const std::string *take() {
        if (next >= lines.size()) {
            // Counted so that roundTrip can tell a loader that stops at the end from one that
            // keeps asking.
            ++readsAfterEnd;
            return nullptr;
        }
        return &lines[next++];
    }
    static int readString(void *self, char *buffer, int size) {
        const std::string *line = static_cast<Lines *>(self)->take();
        if (line == nullptr)
            return -1;
        // Leaves room for the closing zero, so `size` must be at least 1. With a size of 8, a line
        // of 10 characters gives 7, and the other 3 are lost, not kept for the next read.
        const std::size_t n = std::min(line->size(), static_cast<std::size_t>(size - 1));
        std::memcpy(buffer, line->data(), n);
        buffer[n] = '\0';
        return static_cast<int>(n);
    }
    template <typename T>
    static int readNumbers(void *self, T *values, int count) {
        const std::string *line = static_cast<Lines *>(self)->take();
        if (line == nullptr)
            return -1;
        const char *at = line->data(), *end = at + line->size();
        int read = 0;
        // Returns how many numbers were read: "1 2 x" with a count of 4 stores 1 and 2 and returns
        // 2, leaving the other values untouched. A line without a number gives 0, while -1 means
        // that no line was left.
        while (read < count) {
            // from_chars does not skip blanks itself.
            while (at < end && *at == ' ')
                ++at;
            T value{};
            const auto [stop, error] = std::from_chars(at, end, value);
            // A number too large for the type ends the line just as text that is no number does.
            if (error != std::errc() || stop == at)
                break;
            values[read++] = value;
            at = stop;
        }
        return read;
    }
    static int readInts(void *self, int *values, int count) { return readNumbers(self, values, count); }
    static int readFloats(void *self, float *values, int count) { return readNumbers(self, values, count); }
    static int readDoubles(void *self, double *values, int count) { return readNumbers(self, values, count); }
};

// The save side: each write becomes one line, in the form that Lines reads back. Its state also
// points at this object, so it must stay where it was built.
struct Saved {
    std::vector<std::string> lines;
    KhSaveState save = [this] {
        KhSaveState state{};
        state.ioMode = KH_IO_ASCII;
        state.data = this;
        state.write = [](void *self, const char *text, int) {
            // A longer line would not fit, with its closing zero, in a buffer of
            // KH_LOAD_STRING_MAX characters when loaded again.
            KESTRANO_FUZZ_CHECK(std::strlen(text) < KH_LOAD_STRING_MAX);
            static_cast<Saved *>(self)->lines.emplace_back(text);
        };
        return state;
    }();
};

// Loads `input`, saves, loads that into fresh settings and saves again: the
// two saves must be the same lines.
template <typename Settings, typename Load, typename Save>
void roundTrip(const std::vector<std::string> &input, Load load, Save save) {
    Lines first{input};
    Settings loaded{};
    load(loaded, first.load);
    // Up to two reads past the end are accepted; more means that the loader did not stop when its
    // lines ran out.
    KESTRANO_FUZZ_CHECK(first.readsAfterEnd <= 2);
    Saved once;
    save(loaded, once.save);
    Lines second{once.lines};
    Settings reloaded{};
    load(reloaded, second.load);
    Saved twice;
    save(reloaded, twice.save);
    // The saves are compared with each other, not with the input: arbitrary lines need not be in
    // saved form, but what one save writes must survive a load unchanged.
    KESTRANO_FUZZ_CHECK(once.lines == twice.lines);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size < 1)
        return 0;
    // A first byte of 7 picks block 1, the display settings, as 7 % 3 = 1.
    const std::uint8_t which = data[0] % 3;
    std::vector<std::string> lines;
    std::string_view text(reinterpret_cast<const char *>(data + 1), size - 1);
    // The cap bounds the work per run; lines beyond 4096 are ignored.
    while (!text.empty() && lines.size() < 4096) {
        const std::size_t end = text.find('\n');
        // Without a newline, `end` is npos and substr takes all the rest. Empty lines in the
        // middle are kept, but a final newline adds none: "a\n\nb\n" gives "a", "" and "b".
        lines.emplace_back(text.substr(0, end));
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
    switch (which) {
    case 0:
        roundTrip<particle_import::ParticleImportSettings>(
            lines,
            [](particle_import::ParticleImportSettings &s, const KhLoadState &state) {
                // The import block's functions take a further callback. An empty one is passed,
                // which gives roundTrip the two-argument form it calls.
                particle_import::loadParticleImportBlock(s, state, [] {});
            },
            [](const particle_import::ParticleImportSettings &s, const KhSaveState &state) {
                particle_import::saveParticleImportBlock(s, state, [] {});
            });
        break;
    case 1:
        roundTrip<particle_tools::ParticleDisplaySettings>(lines, particle_tools::loadParticleDisplayBlock,
                                                           particle_tools::saveParticleDisplayBlock);
        break;
    default:
        // This block's settings are a single float, which starts at 0 in both loads.
        roundTrip<float>(lines, particle_tools::loadParticleNodeBlock, particle_tools::saveParticleNodeBlock);
        break;
    }
    return 0;
}
