// A tiny bitmap font of our own for the labels the host draws into its
// viewport pictures: capitals, digits and a few signs, 5 x 7 pixels each.
#ifndef KESTRANO_HEADLESS_BITMAP_FONT_H
#define KESTRANO_HEADLESS_BITMAP_FONT_H

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace kestrano::headless::bitmap_font {

constexpr int kGlyphWidth = 5;
constexpr int kGlyphHeight = 7;
/// From one glyph's left edge to the next one's, in font pixels.
constexpr int kAdvance = kGlyphWidth + 1;

/// The glyph's rows, top first; bit 4 is the leftmost column. Small letters
/// look like capitals; a character the font lacks is an empty box.
std::array<std::uint8_t, kGlyphHeight> glyph(char c);

/// The text's width in image pixels at the given scale (font pixels per side).
int textWidth(std::string_view text, int scale);

/// The image pixels the text lights with its top-left corner at (x, y), each
/// font pixel a square of scale image pixels; left to right, one line.
std::vector<std::array<int, 2>> litPixels(std::string_view text, int x, int y, int scale);

}  // namespace kestrano::headless::bitmap_font

#endif
