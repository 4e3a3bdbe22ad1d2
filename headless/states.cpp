/*
 * Turns a handler's save calls into a list of text lines and feeds such a list back through the
 * matching load calls. Each constructor fills a record of C function pointers whose data field is
 * the object itself, and the static functions cast that pointer back to reach it. Saving appends
 * one line per call, while loading moves a single cursor, next_, forward through the lines. A
 * block runs from a line opening with "{ " to a line holding only "}", and depth_ counts the
 * blocks entered and not yet left.
 */
#include "headless/states.h"
#include "headless/text_scan.h"

#include <charconv>
#include <cstring>
#include <limits>
#include <string_view>
#include <type_traits>

namespace kestrano::headless {
namespace {

constexpr std::string_view kBlockOpen = "{ ";
constexpr std::string_view kBlockClose = "}";

// The writer and the parser both choose the base by this one constant, so numbers are read in the
// base they were written in.
template <typename T>
constexpr bool kHexadecimal = std::is_integral_v<T> &&std::is_unsigned_v<T>;

// Unsigned 255 and 16 give "ff 10", int -3 and 7 give "-3 7". A null array or a count of zero
// gives an empty line, which the caller still adds.
template <typename T>
std::string numberLine(const T *values, int count) {
    std::string line;
    for (int i = 0; values && i < count; ++i) {
        char text[64];
        // The error code needs no check: 64 characters are more than the longest shortest-form
        // double (24) or 64-bit integer (20) takes.
        std::to_chars_result done{};
        // Without a precision, to_chars gives the fewest digits that read back as the same value
        // of type T, so 0.1f becomes "0.1" and not its longer double expansion.
        if constexpr (std::is_floating_point_v<T>)
            done = std::to_chars(text, text + sizeof text, values[i]);
        else if constexpr (kHexadecimal<T>)
            done = std::to_chars(text, text + sizeof text, static_cast<unsigned long long>(values[i]), 16);
        else
            done = std::to_chars(text, text + sizeof text, static_cast<long long>(values[i]));
        if (i > 0)
            line += ' ';
        line.append(text, done.ptr);
    }
    return line;
}

// One number at the start of `text`, which must end at a blank or the end.
template <typename T>
bool parseNumber(std::string_view &text, T &value) {
    // Working on a copy leaves `text` as it was on failure. `value` may already be written by
    // then, so it must not be used after false.
    std::string_view rest = text;
    // from_chars accepts a minus sign but no plus sign, so a leading plus is dropped first.
    if (!rest.empty() && rest.front() == '+')
        rest.remove_prefix(1);
    const char *end = nullptr;
    if constexpr (std::is_floating_point_v<T>) {
        // from_chars needs a digit, sign or special word where a number begins.
        const auto done = std::from_chars(rest.data(), rest.data() + rest.size(), value);
        if (done.ec != std::errc())
            return false;
        end = done.ptr;
    } else {
        using Wide = std::conditional_t<kHexadecimal<T>, unsigned long long, long long>;
        // Parsing into the widest type lets the range be checked before narrowing: "12c" for an
        // unsigned char is 300, above 255, and is refused instead of being cut to 44.
        Wide wide = 0;
        const auto done = std::from_chars(rest.data(), rest.data() + rest.size(), wide, kHexadecimal<T> ? 16 : 10);
        if (done.ec != std::errc() || wide < static_cast<Wide>(std::numeric_limits<T>::min()) ||
            wide > static_cast<Wide>(std::numeric_limits<T>::max()))
            return false;
        value = static_cast<T>(wide);
        end = done.ptr;
    }
    // A number running into other text is refused as a whole: "1.5" read as an int stops at the
    // point and fails rather than giving 1.
    if (end != rest.data() + rest.size() && !isBlank(*end))
        return false;
    text = rest.substr(static_cast<std::size_t>(end - rest.data()));
    return true;
}

// The result counts the characters without the terminator. With no usable buffer it is 0, though
// the callers have already moved past the line.
int copyOut(std::string_view text, char *buffer, int size) {
    if (!buffer || size <= 0)
        return 0;
    // One place is kept for the terminator: a size of 4 leaves room for 3, so "hello" is stored as
    // "hel" and 3 is returned.
    const std::size_t room = static_cast<std::size_t>(size < KH_LOAD_STRING_MAX ? size : KH_LOAD_STRING_MAX) - 1;
    const std::size_t length = text.size() < room ? text.size() : room;
    std::memcpy(buffer, text.data(), length);
    buffer[length] = '\0';
    return static_cast<int>(length);
}

// The table ends at the entry with code 0, which is why 0 can also mean that no token matched. The
// first match wins.
KhBlockCode codeOf(const KhBlockIdent *idents, std::string_view token) {
    for (const KhBlockIdent *ident = idents; ident && ident->code != 0; ++ident)
        if (ident->token && token == ident->token)
            return ident->code;
    return 0;
}

const char *tokenOf(const KhBlockIdent *ident) { return ident && ident->token ? ident->token : ""; }

}  // namespace

// The C calls of LineSaveState's service records, each a named function.
struct LineSaveStateCalls {
    static LineSaveState &self(void *data) { return *static_cast<LineSaveState *>(data); }
    static void add(void *data, std::string line) { self(data).lines_.push_back(std::move(line)); }

    // A null text still adds an empty line, so the lines stay in step with the calls.
    static void stateWrite(void *data, const char *text, int) { add(data, text ? text : ""); }
    template <typename T>
    static void stateWriteNumbers(void *data, const T *values, int count) {
        add(data, numberLine(values, count));
    }
    // Quotes inside the text are not escaped. readString removes just the outer pair, so a"b is
    // written as "a"b" and comes back whole.
    static void stateWriteString(void *data, const char *text) {
        add(data, "\"" + std::string(text ? text : "") + "\"");
    }
    static void stateWriteIdent(void *data, const KhBlockIdent *ident) { add(data, tokenOf(ident)); }
    static void stateBeginBlock(void *data, const KhBlockIdent *ident, int) {
        add(data, std::string(kBlockOpen) + tokenOf(ident));
        ++self(data).depth_;
    }
    static void stateEndBlock(void *data) {
        // An end without an open block writes nothing; a stray "}" would make a reader end an
        // enclosing block too early.
        if (self(data).depth_ == 0)
            return;
        --self(data).depth_;
        add(data, std::string(kBlockClose));
    }
    static int stateDepth(void *data) { return self(data).depth_; }
};

LineSaveState::LineSaveState() {
    using C = LineSaveStateCalls;
    state_.ioMode = KH_IO_ASCII;
    // The record points back at this object, so a copied state would write into the one it was
    // copied from; copying is therefore deleted.
    state_.data = this;
    state_.write = C::stateWrite;
    state_.writeI1 = C::stateWriteNumbers<char>;
    state_.writeI2 = C::stateWriteNumbers<short>;
    state_.writeI4 = C::stateWriteNumbers<int>;
    state_.writeU1 = C::stateWriteNumbers<unsigned char>;
    state_.writeU2 = C::stateWriteNumbers<unsigned short>;
    state_.writeU4 = C::stateWriteNumbers<unsigned int>;
    state_.writeFloats = C::stateWriteNumbers<float>;
    state_.writeString = C::stateWriteString;
    state_.writeIdent = C::stateWriteIdent;
    state_.beginBlock = C::stateBeginBlock;
    state_.endBlock = C::stateEndBlock;
    state_.depth = C::stateDepth;
    state_.writeDoubles = C::stateWriteNumbers<double>;
}

// The C calls of LineLoadState's service records, each a named function.
struct LineLoadStateCalls {
    static LineLoadState &self(void *data) { return *static_cast<LineLoadState *>(data); }

    static int stateRead(void *data, char *buffer, int size) { return self(data).read(buffer, size); }
    template <typename T>
    static int stateReadNumbers(void *data, T *values, int count) {
        return self(data).readNumbers(values, count);
    }
    static int stateReadString(void *data, char *buffer, int size) { return self(data).readString(buffer, size); }
    static KhBlockCode stateReadIdent(void *data, const KhBlockIdent *idents) { return self(data).readIdent(idents); }
    static KhBlockCode stateFindBlock(void *data, const KhBlockIdent *idents) { return self(data).findBlock(idents); }
    static void stateEndBlock(void *data) { self(data).endBlock(); }
    static int stateDepth(void *data) { return self(data).depth(); }
};

LineLoadState::LineLoadState(std::vector<std::string> lines) : lines_(std::move(lines)) {
    using C = LineLoadStateCalls;
    state_.ioMode = KH_IO_ASCII;
    state_.data = this;
    state_.read = C::stateRead;
    state_.readI1 = C::stateReadNumbers<char>;
    state_.readI2 = C::stateReadNumbers<short>;
    state_.readI4 = C::stateReadNumbers<int>;
    state_.readU1 = C::stateReadNumbers<unsigned char>;
    state_.readU2 = C::stateReadNumbers<unsigned short>;
    state_.readU4 = C::stateReadNumbers<unsigned int>;
    state_.readFloats = C::stateReadNumbers<float>;
    state_.readString = C::stateReadString;
    state_.readIdent = C::stateReadIdent;
    state_.findBlock = C::stateFindBlock;
    state_.endBlock = C::stateEndBlock;
    state_.depth = C::stateDepth;
    state_.readDoubles = C::stateReadNumbers<double>;
}

// -1 marks the end of the lines, as 0 is the proper answer for an empty line.
int LineLoadState::read(char *buffer, int size) {
    if (next_ >= lines_.size())
        return -1;
    return copyOut(lines_[next_++], buffer, size);
}

int LineLoadState::readString(char *buffer, int size) {
    if (next_ >= lines_.size())
        return -1;
    std::string_view text = lines_[next_++];
    // The length test keeps a lone quote from counting as both ends. A line without the pair is
    // copied as it stands.
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
        text = text.substr(1, text.size() - 2);
    return copyOut(text, buffer, size);
}

// One call uses up one line whatever it holds: "1 2 x" with a count of 4 stores two values and
// returns 2, and numbers beyond `count` are dropped with the line.
template <typename T>
int LineLoadState::readNumbers(T *values, int count) {
    if (next_ >= lines_.size())
        return -1;
    std::string_view text = lines_[next_++];
    int read = 0;
    while (values && read < count) {
        while (!text.empty() && isBlank(text.front()))
            text.remove_prefix(1);
        // Parsing into a local leaves the caller's array untouched from the first text that is not
        // a number.
        T value{};
        if (text.empty() || !parseNumber(text, value))
            break;
        values[read++] = value;
    }
    return read;
}

// The template's body is in this source file, so code elsewhere can link only to the types
// instantiated here; a new element type needs its own line.
template int LineLoadState::readNumbers(char *, int);
template int LineLoadState::readNumbers(short *, int);
template int LineLoadState::readNumbers(int *, int);
template int LineLoadState::readNumbers(unsigned char *, int);
template int LineLoadState::readNumbers(unsigned short *, int);
template int LineLoadState::readNumbers(unsigned int *, int);
template int LineLoadState::readNumbers(float *, int);
template int LineLoadState::readNumbers(double *, int);

// 0 stands both for the end and for an unknown token, but an unknown token's line has been
// consumed.
KhBlockCode LineLoadState::readIdent(const KhBlockIdent *idents) {
    if (next_ >= lines_.size())
        return 0;
    // Only the first word is matched, so a line may carry values after its token; they are dropped
    // with it.
    const std::string_view line = trim(lines_[next_++]);
    return codeOf(idents, line.substr(0, line.find_first_of(" \t")));
}

KhBlockCode LineLoadState::findBlock(const KhBlockIdent *idents) {
    while (next_ < lines_.size()) {
        const std::string_view line = trim(lines_[next_]);
        // The closing line is looked at but not consumed, because endBlock must still find it. Had
        // it been taken here, endBlock would run on into the enclosing block.
        if (line == kBlockClose)
            return 0;  // the current block ends first
        ++next_;
        if (line.starts_with(kBlockOpen)) {
            if (const KhBlockCode code = codeOf(idents, trim(line.substr(kBlockOpen.size())))) {
                ++depth_;
                return code;
            }
            // Not one we look for: step over it whole.
            ++depth_;
            // The depth is raised just before because endBlock does nothing at depth 0; it lowers
            // the depth again, so a skipped block leaves it unchanged.
            endBlock();
        }
    }
    return 0;
}

void LineLoadState::endBlock() {
    if (depth_ == 0)
        return;
    // Counts blocks opened during the skip. For "{ A", "}", "}" it goes to 1, back to 0, and the
    // second "}" finds 0 and ends the loop.
    int open = 0;
    while (next_ < lines_.size()) {
        const std::string_view line = trim(lines_[next_++]);
        if (line.starts_with(kBlockOpen))
            ++open;
        else if (line == kBlockClose && open-- == 0)
            break;
    }
    --depth_;
}

}  // namespace kestrano::headless
