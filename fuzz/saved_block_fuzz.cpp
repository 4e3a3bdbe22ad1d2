// Saved settings blocks from arbitrary lines, read through a load state the
// way a handler reads its block (with a nested block), then written and read
// back. Input: one byte of host behaviour, then the lines, split at '\n'.
// Reading must end, parsers that fail must leave their setting alone, and
// whatever was loaded must survive a save and a load unchanged.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "core/number_text.h"
#include "core/string_setting.h"
#include "fuzz_support.h"
#include "host/saved_block.h"
#include "hostapi/states.h"

namespace {

using namespace kestrano;
using host::BlockReader;
using host::BlockWriter;

// Stands in for the host on both sides of the test. It deals out one line per call and counts the
// calls, and the save callback appends to the same kind of object, so that written lines can be
// replayed through `load`.
struct Lines {
    std::vector<std::string> lines;
    std::size_t next = 0;
    int reads = 0;
    int readsAfterEnd = 0;
    bool terminate = true;  ///< false: a host that fills the whole buffer and ends no line
    // The state keeps a pointer to this very object, so a Lines has to stay where it was
    // constructed for as long as `load` is used; a copy would carry the address of the original.
    KhLoadState load = [this] {
        KhLoadState state{};
        state.ioMode = KH_IO_ASCII;
        state.data = this;
        state.read = readString;
        return state;
    }();

    static int readString(void *self, char *buffer, int size) {
        auto *s = static_cast<Lines *>(self);
        ++s->reads;
        KESTRANO_FUZZ_CHECK(size > 0 && size <= KH_LOAD_STRING_MAX);
        if (s->next >= s->lines.size()) {
            // Requests after the last line are counted apart, which lets the target tell a reader
            // that stops at the end from one that keeps asking.
            ++s->readsAfterEnd;
            return -1;
        }
        // The line is used up even if it does not fit: the next call gives the following line, not
        // the remainder of this one.
        const std::string &line = s->lines[s->next++];
        const auto room = static_cast<std::size_t>(size);
        // A line that does not fit fills the buffer without a final zero. With size 4, "abcdef"
        // gives "abcd" and returns 4, while the terminating host gives "abc" plus the zero and
        // returns 3. The reader must therefore go by the returned length.
        if (!s->terminate && line.size() >= room) {
            std::memcpy(buffer, line.data(), room);
            return size;
        }
        const std::size_t n = std::min(line.size(), room - 1);
        std::memcpy(buffer, line.data(), n);
        buffer[n] = '\0';
        return static_cast<int>(n);
    }
};

// The numeric defaults are all non-zero, so a parser that cleared its setting on failure would be
// noticed.
struct Settings {
    std::int32_t start = 7;
    std::uint32_t item = 0xdeadbeef;
    float radius = 1.0f;
    double scale = 2.0;
    float colour[3] = {0.25f, 0.5f, 0.75f};
    core::StringSetting file;
    std::int32_t innerCount = 3;
    core::StringSetting innerName;
    bool sawTag = false;
};

template <typename T>
bool sameBits(const T &a, const T &b) {
    // Compares bytes because a NaN must count as unchanged, which == would deny.
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Runs `parse` and checks that a failure leaves `value` as it was.
template <typename T, typename Parse>
void parseChecked(T &value, Parse parse) {
    // The copy has to be taken before parsing, as `parse` works on `value` itself.
    const T before = value;
    if (!parse(value))
        KESTRANO_FUZZ_CHECK(sameBits(before, value));
}

// Runs inside the callback of the outer readSettings and shares its reader, so the lines of the
// nested block are consumed here and the outer loop goes on behind them.
void readInner(BlockReader &reader, Settings &s) {
    reader.readSettings([&](std::string_view key, std::string_view value) {
        if (key == "Count")
            parseChecked(s.innerCount, [&](std::int32_t &v) { return host::parseInteger(value, v); });
        else if (key == "Name")
            host::parseString(value, s.innerName);
    });
}

void readBlock(const KhLoadState &state, Settings &s) {
    BlockReader reader(state);
    const auto tag = reader.readLine();
    if (!tag)
        return;
    KESTRANO_FUZZ_CHECK(tag->size() < KH_LOAD_STRING_MAX);
    // A missing or different tag leaves `sawTag` false and the defaults in place, which makes the
    // target stop before the save.
    if (*tag != "VX_Fuzz")
        return;
    s.sawTag = true;
    reader.readSettings([&](std::string_view key, std::string_view value) {
        KESTRANO_FUZZ_CHECK(!key.empty() && key.size() < KH_LOAD_STRING_MAX && value.size() < KH_LOAD_STRING_MAX);
        // Only the key is barred from holding blanks; a value may contain them, as a path with a
        // space in a folder name does.
        KESTRANO_FUZZ_CHECK(key.find_first_of(" \t") == std::string_view::npos);
        if (key == "StartFrame") {
            parseChecked(s.start, [&](std::int32_t &v) { return host::parseInteger(value, v); });
        } else if (key == "Item") {
            parseChecked(s.item, [&](std::uint32_t &v) { return host::parseHex(value, v); });
        } else if (key == "Radius") {
            parseChecked(s.radius, [&](float &v) { return host::parseReal(value, v); });
        } else if (key == "Scale") {
            parseChecked(s.scale, [&](double &v) { return host::parseReal(value, v); });
        } else if (key == "Color") {
            // An array cannot go through parseChecked by value, so it is saved by hand. All three
            // components are compared: a vector with two good numbers and a missing third must not
            // store the first two.
            float before[3];
            std::memcpy(before, s.colour, sizeof before);
            if (!host::parseVector(value, s.colour))
                KESTRANO_FUZZ_CHECK(std::memcmp(before, s.colour, sizeof before) == 0);
        } else if (key == "File") {
            // Once a file name has been set, a later "File" line may replace it but may not leave
            // it empty.
            const bool wasSet = s.file.nonEmpty();
            host::parseString(value, s.file);
            KESTRANO_FUZZ_CHECK(!wasSet || s.file.nonEmpty());
        } else if (key == "VX_Inner") {
            readInner(reader, s);
        } else if (key == "VX_Other") {
            reader.skipToEnd();
        }
    });
}

// The names must match those compared in readBlock and readInner, since a setting saved under
// another name would come back as its default and fail the comparison after the reload.
void writeBlock(const KhSaveState &state, const Settings &s) {
    BlockWriter writer(state);
    writer.tag("VX_Fuzz");
    writer.integer("StartFrame", s.start);
    writer.hex("Item", s.item);
    writer.real("Radius", s.radius);
    writer.real("Scale", s.scale);
    writer.vector("Color", s.colour);
    writer.string("File", s.file);
    writer.tag("VX_Inner");
    writer.integer("Count", s.innerCount);
    writer.string("Name", s.innerName);
    // The first end closes VX_Inner and the second closes VX_Fuzz; the reload needs both to return
    // from the nested reader and then stop.
    writer.end();
    writer.end();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    // Without this exit there would be no host byte to read, and size - 1 would wrap around to a
    // huge length.
    if (size == 0)
        return 0;
    Lines input;
    // Only the lowest bit of the first byte matters: even values terminate every line, odd ones
    // leave lines that are too long unterminated.
    input.terminate = (data[0] & 1) == 0;
    std::string_view text(reinterpret_cast<const char *>(data) + 1, size - 1);
    while (!text.empty()) {
        // For the last line find gives npos and substr takes the rest. The text "a\n\nb" becomes
        // "a", "" and "b", while a newline at the very end adds no empty line.
        const std::size_t end = text.find('\n');
        input.lines.emplace_back(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    }

    Settings loaded;
    readBlock(input.load, loaded);
    // Reading ends: every line at most once, and the end of the input asked
    // for only by the readers it stops (the outer, inner and skipping ones).
    KESTRANO_FUZZ_CHECK(static_cast<std::size_t>(input.reads) <= input.lines.size() + 3);
    KESTRANO_FUZZ_CHECK(input.readsAfterEnd <= 2);
    KESTRANO_FUZZ_CHECK(loaded.file.view().size() <= core::StringSetting::kMaxLength);
    KESTRANO_FUZZ_CHECK(loaded.innerName.view().size() <= core::StringSetting::kMaxLength);
    // Without the tag no setting was read, so there is nothing to carry through a save.
    if (!loaded.sawTag)
        return 0;

    Lines saved;
    KhSaveState save{};
    save.ioMode = KH_IO_ASCII;
    save.data = &saved;
    save.write = [](void *self, const char *line, int) {
        // A line has to fit the largest load buffer together with its final zero, or reading it
        // back would cut it short.
        KESTRANO_FUZZ_CHECK(std::strlen(line) < KH_LOAD_STRING_MAX);
        static_cast<Lines *>(self)->lines.emplace_back(line);
    };
    writeBlock(save, loaded);

    Settings reloaded;
    readBlock(saved.load, reloaded);
    KESTRANO_FUZZ_CHECK(reloaded.sawTag);
    // The reload must use up exactly what was written: a line left over would mean that a block
    // ended too early.
    KESTRANO_FUZZ_CHECK(saved.next == saved.lines.size());
    KESTRANO_FUZZ_CHECK(reloaded.start == loaded.start);
    KESTRANO_FUZZ_CHECK(reloaded.item == loaded.item);
    KESTRANO_FUZZ_CHECK(reloaded.innerCount == loaded.innerCount);
    KESTRANO_FUZZ_CHECK(reloaded.file.view() == loaded.file.view() || !loaded.file.nonEmpty());
    KESTRANO_FUZZ_CHECK(reloaded.innerName.view() == loaded.innerName.view() || !loaded.innerName.nonEmpty());
    // Reals come back as their six-decimal text reads: that text must parse.
    float radius = -1.0f;
    // The expected value is not the loaded one, because the text rounds: 0.1234567 is saved as
    // 0.123457. Formatting and parsing again gives the value the reload must match, and the parse
    // comes first since it fills `radius`.
    KESTRANO_FUZZ_CHECK(host::parseReal(core::formatFixed(loaded.radius), radius) && sameBits(radius, reloaded.radius));
    double scale = -1.0;
    KESTRANO_FUZZ_CHECK(host::parseReal(core::formatFixed(loaded.scale), scale) && sameBits(scale, reloaded.scale));
    for (int k = 0; k < 3; ++k) {
        float component = -1.0f;
        KESTRANO_FUZZ_CHECK(host::parseReal(core::formatFixed(loaded.colour[k]), component) &&
                            sameBits(component, reloaded.colour[k]));
    }
    return 0;
}
