#include "host/saved_block.h"

#include "core/number_text.h"
#include "host/item_ids.h"

#include <array>
#include <cctype>
#include <charconv>
#include <cstdio>

namespace kestrano::host {
namespace {

using core::formatFixed;

constexpr std::size_t kLineMax = KH_LOAD_STRING_MAX - 1;
// A damaged block without "End" must still end; no real block is this long.
constexpr int kMaxLinesPerBlock = 1 << 20;

std::string_view skipBlanks(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    return text.substr(i);
}

template <typename Number>
bool parseNumber(std::string_view text, Number &out, int base = 10) {
    text = skipBlanks(text);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    Number value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (error != std::errc() || end == text.data())
        return false;
    out = value;
    return true;
}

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

}  // namespace

void BlockWriter::line(std::string text) {
    if (text.size() > kLineMax)
        text.resize(kLineMax);
    state_.writeString(state_.host, text.c_str());
}

void BlockWriter::tag(std::string_view blockName) { line(std::string(blockName)); }
void BlockWriter::end() { line("End"); }

void BlockWriter::integer(std::string_view key, std::int32_t value) {
    line(std::string(key) + ' ' + std::to_string(value));
}

void BlockWriter::hex(std::string_view key, std::uint32_t value) {
    char digits[16];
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
    std::array<char, KH_LOAD_STRING_MAX> buffer{};
    const int n = state_.readString(state_.host, buffer.data(), static_cast<int>(buffer.size()));
    if (n < 0)
        return std::nullopt;
    // Trust the terminator, not the count: never read past the buffer.
    buffer.back() = '\0';
    return std::string(buffer.data());
}

bool BlockReader::readInteger(std::int32_t &out) {
    int value = 0;
    if (state_.readInts == nullptr || state_.readInts(state_.host, &value, 1) != 1)
        return false;
    out = value;
    return true;
}

void BlockReader::readSettings(const std::function<void(std::string_view, std::string_view)> &onSetting) {
    for (int lines = 0; lines < kMaxLinesPerBlock; ++lines) {
        const std::optional<std::string> text = readLine();
        if (!text || *text == "End")
            return;
        const auto [key, value] = splitSetting(*text);
        if (key.empty())
            continue;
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
    return {line.substr(0, keyEnd), keyEnd == std::string_view::npos ? std::string_view() : line.substr(keyEnd + 1)};
}

bool parseInteger(std::string_view text, std::int32_t &out) { return parseNumber(text, out); }

bool parseHex(std::string_view text, std::uint32_t &out) {
    text = skipBlanks(text);
    if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        text.remove_prefix(2);
    return parseNumber(text, out, 16);
}

bool parseHex(std::string_view text, KhItemId &out) {
    text = skipBlanks(text);
    if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        text.remove_prefix(2);
    std::uintptr_t number = 0;
    if (!parseNumber(text, number, 16))
        return false;
    out = itemFromNumber(number);
    return true;
}

bool parseReal(std::string_view text, float &out) { return parseFloating(text, out); }
bool parseReal(std::string_view text, double &out) { return parseFloating(text, out); }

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
