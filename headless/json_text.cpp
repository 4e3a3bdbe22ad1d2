/*
 * Builds JSON text by appending to a string the caller owns, and hands that string to a stream in
 * pieces. The string writer walks its input by byte and consults the UTF-8 check only for bytes
 * from 0x80 up: a valid sequence is copied whole, an invalid byte is escaped alone. Both number
 * writers turn non-finite values into null and give the rest to std::to_chars, which ignores the
 * locale.
 */
#include "headless/json_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <ostream>

namespace kestrano::headless {

namespace {

// Length of the valid UTF-8 sequence starting at text[i], or 0.
size_t utf8Length(std::string_view text, size_t i) {
    auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    unsigned char lead = byte(i);
    size_t length;
    unsigned int minimum;
    unsigned int code;
    // 0xC0 and 0xC1 are left out because they could only begin overlong forms of ASCII.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        minimum = 0x80;
        code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        minimum = 0x800;
        code = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        minimum = 0x10000;
        code = lead & 0x07;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text is refused before its missing bytes are read.
    if (i + length > text.size())
        return 0;
    for (size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80)
            return 0;
        // Each continuation byte adds six bits: C3 A9 starts as 3 and becomes (3 << 6) | 0x29 =
        // 0xE9.
        code = (code << 6) | (byte(i + k) & 0x3F);
    }
    // Refuses overlong forms, such as E0 80 80 with code 0 below 0x800, and the surrogate range.
    if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return length;
}

}  // namespace

void appendJsonString(std::string &out, std::string_view text) {
    out += '"';
    for (size_t i = 0; i < text.size();) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        char escape[8];
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c < 0x20 || c == 0x7F) {
            std::snprintf(escape, sizeof escape, "\\u%04x", c);
            out += escape;
        } else if (c >= 0x80) {
            size_t length = utf8Length(text, i);
            if (length == 0) {
                std::snprintf(escape, sizeof escape, "\\u%04x", c);
                out += escape;
            } else {
                out.append(text.substr(i, length));
                // i already stands past the sequence, so the shared ++i must be skipped.
                i += length;
                continue;
            }
        } else {
            out += static_cast<char>(c);
        }
        ++i;
    }
    out += '"';
}

void appendJsonDouble(std::string &out, double value) {
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    char text[64];
    auto [end, error] = std::to_chars(text, text + sizeof text, value);
    if (error != std::errc()) {
        out += "null";
        return;
    }
    out.append(text, end);
}

void appendJsonFloat(std::string &out, float value) {
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    char text[64];
    auto [end, error] = std::to_chars(text, text + sizeof text, value);
    if (error != std::errc()) {
        out += "null";
        return;
    }
    out.append(text, end);
}

void passJsonOn(std::string &text, std::ostream &out, std::size_t atLeast) {
    if (text.empty() || text.size() < atLeast)
        return;
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    text.clear();
}

}  // namespace kestrano::headless
