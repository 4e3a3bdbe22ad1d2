/*
 * Backs the C save and load records with a list of text lines. Each record carries its object's
 * address as host, and the static callbacks cast it back to reach the object. Loading moves one
 * cursor forward, a line per read, whichever kind of read it is.
 */
#include "headless/states.h"
#include "headless/text_scan.h"

#include <charconv>
#include <cstring>
#include <string_view>

namespace kestrano::headless {

// The C calls of LineSaveState's service records, each a named function.
struct LineSaveStateCalls {
    static void stateWriteString(void *host, const char *text) {
        // A null text still adds an empty line, so the lines after it keep their positions for a
        // reader.
        static_cast<LineSaveState *>(host)->lines_.emplace_back(text ? text : "");
    }
};

LineSaveState::LineSaveState() {
    // The record points back at this very object; a copied record would still write to the
    // original.
    state_.host = this;
    state_.writeString = LineSaveStateCalls::stateWriteString;
}

// The C calls of LineLoadState's service records, each a named function.
struct LineLoadStateCalls {
    static int stateReadString(void *host, char *buffer, int size) {
        return static_cast<LineLoadState *>(host)->readString(buffer, size);
    }

    static int stateReadInts(void *host, int *values, int count) {
        return static_cast<LineLoadState *>(host)->readInts(values, count);
    }

    static int stateReadFloats(void *host, float *values, int count) {
        return static_cast<LineLoadState *>(host)->readFloats(values, count);
    }

    static int stateReadDoubles(void *host, double *values, int count) {
        return static_cast<LineLoadState *>(host)->readDoubles(values, count);
    }
};

LineLoadState::LineLoadState(std::vector<std::string> lines) : lines_(std::move(lines)) {
    state_.host = this;
    state_.readString = LineLoadStateCalls::stateReadString;
    state_.readInts = LineLoadStateCalls::stateReadInts;
    state_.readFloats = LineLoadStateCalls::stateReadFloats;
    state_.readDoubles = LineLoadStateCalls::stateReadDoubles;
}

int LineLoadState::readString(char *buffer, int size) {
    if (next_ >= lines_.size())
        return -1;
    const std::string &line = lines_[next_++];
    // The line is already consumed here, so a call without a usable buffer skips it.
    if (!buffer || size <= 0)
        return 0;
    // One character is kept back for the terminator. With size 4 the line "abcdef" stores "abc"
    // and returns 3; the rest is not offered again.
    std::size_t room = static_cast<std::size_t>(size < KH_LOAD_STRING_MAX ? size : KH_LOAD_STRING_MAX) - 1;
    std::size_t length = line.size() < room ? line.size() : room;
    std::memcpy(buffer, line.data(), length);
    buffer[length] = '\0';
    return static_cast<int>(length);
}

namespace {

template <typename T>
bool parseNumber(std::string_view &text, T &value) {
    std::string_view rest = text;
    // from_chars accepts a minus sign but no leading plus, so the plus is dropped first.
    if (!rest.empty() && rest.front() == '+')
        rest.remove_prefix(1);
    // from_chars needs a digit, sign or special word where a number begins.
    auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), value);
    // A number must end at a blank or at the end of the line: "12x" is refused whole, and so is
    // "1.5" when read as an int. On refusal the text is left as it was.
    if (error != std::errc() || (end != rest.data() + rest.size() && !isBlank(*end)))
        return false;
    text = rest.substr(static_cast<std::size_t>(end - rest.data()));
    return true;
}

}  // namespace

template <typename T>
int LineLoadState::readNumbers(T *values, int count) {
    if (next_ >= lines_.size())
        return -1;
    std::string_view text = lines_[next_++];
    int read = 0;
    // For "7 8 x 9" and a count of 4 this stores 7 and 8, stops at x and returns 2; the remaining
    // values stay untouched. A null array reads nothing but still uses up the line.
    while (values && read < count) {
        while (!text.empty() && isBlank(text.front()))
            text.remove_prefix(1);
        T value{};
        if (text.empty() || !parseNumber(text, value))
            break;
        values[read++] = value;
    }
    return read;
}

int LineLoadState::readInts(int *values, int count) { return readNumbers(values, count); }
int LineLoadState::readFloats(float *values, int count) { return readNumbers(values, count); }
int LineLoadState::readDoubles(double *values, int count) { return readNumbers(values, count); }

}  // namespace kestrano::headless
