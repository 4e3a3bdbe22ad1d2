/*
 * Writes and reads scene blocks one text line at a time through the host's state callbacks. The
 * writer's methods each build a "Key value" text and pass it to one function that limits its
 * length. The reader either splits lines into key and value for a callback, or fetches typed
 * numbers directly for positional blocks. The parsers then turn value text into numbers, storing a
 * result only after it has parsed, so a setting keeps its earlier value when its line is damaged.
 */
#include "host/saved_block.h"

#include "core/number_text.h"
#include "host/item_ids.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <type_traits>

namespace kestrano::host {
namespace {

using core::formatFixed;

// One byte of the host's buffer is left for the terminator.
constexpr std::size_t kLineMax = KH_LOAD_STRING_MAX - 1;
// A damaged block without "End" must still end; no real block is this long.
constexpr int kMaxLinesPerBlock = 1 << 20;

std::string_view skipBlanks(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    return text.substr(i);
}

// Parses the number at the start of the text and ignores what follows it: "12 abc" gives 12. A
// number too large for the type fails instead of wrapping.
template <typename Number>
bool parseNumber(std::string_view text, Number &out, int base = 10) {
    text = skipBlanks(text);
    // std::from_chars accepts neither leading blanks nor a plus sign, so both are removed first.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    Number value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (error != std::errc() || end == text.data())
        return false;
    out = value;
    return true;
}

// Takes the text by reference and moves it past the number read, so repeated calls walk through a
// list of values. On failure `out` is untouched, though leading blanks and a plus sign may already
// be gone from the text.
template <typename Real>
bool parseFloating(std::string_view &text, Real &out) {
    text = skipBlanks(text);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    Real value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end == text.data())
        return false;
    out = value;
    text.remove_prefix(static_cast<std::size_t>(end - text.data()));
    return true;
}

constexpr int kMaxTypedValues = 16;

// Shared by the three typed readers. The host fills a local array first, so a short read never
// leaves `out` half changed.
template <typename Value, typename Reader>
TypedRead readTyped(const KhLoadState &state, Reader reader, Value *out, int count) {
    if (reader == nullptr || state.ioMode != KH_IO_ASCII)
        return TypedRead::End;
    // The count must fit the local array; one outside 1 to 16 is refused before the host is
    // called, so no input is consumed.
    if (count < 1 || count > kMaxTypedValues)
        return TypedRead::Missing;
    Value values[kMaxTypedValues] = {};
    const int n = reader(state.data, values, count);
    if (n < 0)
        return TypedRead::End;
    // A negative count ended the block above; here any other mismatch, zero included, is a line
    // without its values. Asking for 3 and getting 2 gives Missing.
    if (n != count)
        return TypedRead::Missing;
    if (out != nullptr)
        std::copy(values, values + count, out);
    return TypedRead::Read;
}

}  // namespace

void BlockWriter::line(std::string text) {
    if (state_.write == nullptr || state_.ioMode != KH_IO_ASCII)
        return;
    // The limit covers key, blank and value together: with the key "Name" 506 characters remain
    // for the value.
    if (text.size() > kLineMax)
        text.resize(kLineMax);
    state_.write(state_.data, text.c_str(), static_cast<int>(text.size()));
}

void BlockWriter::tag(std::string_view blockName) { line(std::string(blockName)); }
void BlockWriter::end() { line("End"); }

void BlockWriter::integer(std::string_view key, std::int32_t value) {
    line(std::string(key) + ' ' + std::to_string(value));
}

void BlockWriter::hex(std::string_view key, std::uint32_t value) {
    char digits[16];
    // Written without a "0x" prefix: 255 becomes "ff". The parsers accept it with or without one.
    std::snprintf(digits, sizeof digits, "%x", static_cast<unsigned>(value));
    line(std::string(key) + ' ' + digits);
}

void BlockWriter::hex(std::string_view key, KhItemId value) { line(std::string(key) + ' ' + itemHex(value)); }

void BlockWriter::real(std::string_view key, double value) { line(std::string(key) + ' ' + core::formatFixed(value)); }

void BlockWriter::vector(std::string_view key, const float value[3]) {
    line(std::string(key) + ' ' + core::formatFixed(value[0]) + ' ' + core::formatFixed(value[1]) + ' ' +
         core::formatFixed(value[2]));
}

void BlockWriter::string(std::string_view key, const core::StringSetting &value) { string(key, value.view()); }

void BlockWriter::string(std::string_view key, std::string_view value) {
    line(std::string(key) + ' ' + std::string(value));
}

std::optional<std::string> BlockReader::readLine() {
    if (state_.read == nullptr || state_.ioMode != KH_IO_ASCII)
        return std::nullopt;
    // One byte more than the host is offered, so that a host writing its
    // terminator after `length` bytes still stays inside the buffer.
    std::array<char, KH_LOAD_STRING_MAX + 1> buffer{};
    const int n = state_.read(state_.data, buffer.data(), KH_LOAD_STRING_MAX);
    if (n < 0)
        return std::nullopt;
    // The text ends at the count or the terminator, whichever comes first.
    std::size_t length = std::min<std::size_t>(static_cast<std::size_t>(n), kLineMax);
    // Covers a host that counts its terminator: for "End" reported as 4 characters the null at
    // index 3 cuts the text to "End", which the block readers compare exactly.
    length = static_cast<std::size_t>(std::find(buffer.data(), buffer.data() + length, '\0') - buffer.data());
    return std::string(buffer.data(), length);
}

bool BlockReader::readInteger(std::int32_t &out) {
    std::int32_t value = 0;
    // End and Missing both become false here; callers that must tell them apart use readIntegers.
    if (readIntegers(&value, 1) != TypedRead::Read)
        return false;
    out = value;
    return true;
}

TypedRead BlockReader::readIntegers(std::int32_t *out, int count) {
    static_assert(std::is_same_v<std::int32_t, int>, "the host reads ints");
    return readTyped(state_, state_.readI4, out, count);
}

TypedRead BlockReader::readFloats(float *out, int count) { return readTyped(state_, state_.readFloats, out, count); }

TypedRead BlockReader::readDoubles(double *out, int count) { return readTyped(state_, state_.readDoubles, out, count); }

void BlockReader::readSettings(const std::function<void(std::string_view, std::string_view)> &onSetting) {
    for (int lines = 0; lines < kMaxLinesPerBlock; ++lines) {
        const std::optional<std::string> text = readLine();
        // The match is exact, so "End" with a blank before or after it does not close the block.
        if (!text || *text == "End")
            return;
        // Both views point into `text`, which lives for this pass only; a callback that keeps a
        // key or value must copy it.
        const auto [key, value] = splitSetting(*text);
        // An empty line, or one that starts with a space or tab, has an empty key and is passed
        // over.
        if (key.empty())
            continue;
        // A nested reader called here consumes its own lines and its "End" from the same host
        // state, so this loop resumes at the next outer setting.
        onSetting(key, value);
    }
}

void BlockReader::skipToEnd() {
    for (int lines = 0; lines < kMaxLinesPerBlock; ++lines) {
        const std::optional<std::string> text = readLine();
        if (!text || *text == "End")
            return;
    }
}

std::pair<std::string_view, std::string_view> splitSetting(std::string_view line) {
    const std::size_t keyEnd = line.find_first_of(" \t");
    // Only one separator is dropped: "Name  rig" gives "Name" and " rig". Numeric parsers skip the
    // extra blank, while a string keeps it. Without a separator the whole line is the key.
    return {line.substr(0, keyEnd), keyEnd == std::string_view::npos ? std::string_view() : line.substr(keyEnd + 1)};
}

bool parseInteger(std::string_view text, std::int32_t &out) { return parseNumber(text, out); }

bool parseHex(std::string_view text, std::uint32_t &out) {
    text = skipBlanks(text);
    // std::from_chars does not take a "0x" prefix even in base 16; it would read the 0 and stop at
    // the x.
    if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        text.remove_prefix(2);
    return parseNumber(text, out, 16);
}

bool parseHex(std::string_view text, KhItemId &out) {
    text = skipBlanks(text);
    if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        text.remove_prefix(2);
    // Parsed at pointer width, so an identifier above 32 bits is not cut on a 64-bit host.
    std::uintptr_t number = 0;
    if (!parseNumber(text, number, 16))
        return false;
    out = itemFromNumber(number);
    return true;
}

bool parseReal(std::string_view text, float &out) { return parseFloating(text, out); }
bool parseReal(std::string_view text, double &out) { return parseFloating(text, out); }

// Each pass continues where the last number ended, so the components must be separated by blanks:
// "1 2 3" parses, while "1,2,3" fails at the first comma. `out` is written only once all three are
// read.
bool parseVector(std::string_view text, float out[3]) {
    float parsed[3] = {};
    for (float &component : parsed)
        if (!parseFloating(text, component))
            return false;
    out[0] = parsed[0];
    out[1] = parsed[1];
    out[2] = parsed[2];
    return true;
}

void parseString(std::string_view text, core::StringSetting &out) { out.assign(text); }

}  // namespace kestrano::host
