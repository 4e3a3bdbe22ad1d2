#pragma once
// Settings blocks in the scene file:
//
//   VX_BlockName          the tag, alone on its line
//   Key value             one line per setting
//   End
//
// Blocks nest: an inner block (tag ... End) may stand among the outer settings.
// Each line is one raw write of a text (ASCII) state, and one raw read gives it
// back; in any other mode nothing is written or read.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/string_setting.h"
#include "hostapi/item_id.h"
#include "hostapi/states.h"

namespace kestrano::host {

/// Writes one block through the host's save state. Every line is at most 511
/// characters: a longer string value is cut there, since the host reads lines
/// back through a 512-byte buffer.
class BlockWriter {
public:
    explicit BlockWriter(const KhSaveState &state) : state_(state) {}

    void tag(std::string_view blockName);
    void end();
    void integer(std::string_view key, std::int32_t value);
    void hex(std::string_view key, std::uint32_t value);
    /// An item identifier, as wide as the host's pointers.
    void hex(std::string_view key, KhItemId value);
    void real(std::string_view key, double value);
    void vector(std::string_view key, const float value[3]);
    void string(std::string_view key, const core::StringSetting &value);
    void string(std::string_view key, std::string_view value);

private:
    void line(std::string text);
    const KhSaveState &state_;
};

/// What one typed read of an older positional block gave.
enum class TypedRead {
    End,      ///< nothing more to read: the block stops here
    Missing,  ///< a line without all the values: they keep what they held
    Read,     ///< every value read and stored
};

/// Reads a block through the host's load state.
class BlockReader {
public:
    explicit BlockReader(const KhLoadState &state) : state_(state) {}

    /// The next line, or none once the host has nothing more to give.
    std::optional<std::string> readLine();
    /// The next integer of an older positional block, read as a number, into
    /// `out`; false, and `out` as it was, when the host has none to give.
    bool readInteger(std::int32_t &out);
    /// The next `count` numbers (1 to 16) of an older positional block, from
    /// one read of the host's integer, float or double reader. `out` changes
    /// only when all of them come; a null `out` reads them and drops them.
    TypedRead readIntegers(std::int32_t *out, int count);
    TypedRead readFloats(float *out, int count);
    TypedRead readDoubles(double *out, int count);

    /// Reads setting lines up to "End" (or the end of the input) and hands each
    /// to `onSetting` with its key and the text one character after the key.
    /// An inner block's reader may read from this reader inside `onSetting`
    /// when its tag comes as a key.
    void readSettings(const std::function<void(std::string_view key, std::string_view value)> &onSetting);

    /// Skips lines up to and including the next "End".
    void skipToEnd();

    const KhLoadState &state() const { return state_; }

private:
    const KhLoadState &state_;
};

/// A setting line's key (up to the first space or tab) and its value (the
/// text one character after the key; empty without one).
std::pair<std::string_view, std::string_view> splitSetting(std::string_view line);

// Value parsers: each leaves `out` as it was when the text does not parse.
bool parseInteger(std::string_view text, std::int32_t &out);
bool parseHex(std::string_view text, std::uint32_t &out);
bool parseHex(std::string_view text, KhItemId &out);
bool parseReal(std::string_view text, float &out);
bool parseReal(std::string_view text, double &out);
bool parseVector(std::string_view text, float out[3]);
/// The rest of the line, spaces included, by the string-setting rule: an empty
/// value leaves the setting as it was.
void parseString(std::string_view text, core::StringSetting &out);

}  // namespace kestrano::host
