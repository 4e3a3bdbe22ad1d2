#include "host/command_text.h"

#include <cstdio>
#include <string_view>

namespace kestrano::host {
namespace {

bool isControl(unsigned char c) { return c < 0x20 || c == 0x7F; }

std::size_t quotesIn(std::string_view text) {
    std::size_t n = 0;
    for (const char c : text)
        n += c == '"';
    return n;
}

// Read from the format, not the formed text, so it is known even when forming fails: "save %s"
// gives "save".
std::string verbOf(std::string_view format) {
    const std::size_t end = format.find_first_of(" %");
    return std::string(format.substr(0, end));
}

}  // namespace

CommandText formCommandList(const char *format, std::va_list arguments) {
    CommandText result;
    if (format == nullptr) {
        result.fault = CommandFault::BadFormat;
        return result;
    }
    result.verb = verbOf(format);
    char text[kMaxCommandLength + 1];
    const int length = std::vsnprintf(text, sizeof text, format, arguments);
    if (length < 0) {
        result.fault = CommandFault::BadFormat;
        return result;
    }
    if (static_cast<std::size_t>(length) > kMaxCommandLength) {
        result.fault = CommandFault::TooLong;
        return result;
    }
    const std::string_view formed(text, static_cast<std::size_t>(length));
    for (const char c : formed) {
        if (isControl(static_cast<unsigned char>(c))) {
            result.fault = CommandFault::ControlCharacter;
            return result;
        }
    }
    // The format's own quotes enclose names; any more came from an argument.
    if (quotesIn(formed) != quotesIn(format)) {
        result.fault = CommandFault::Quote;
        return result;
    }
    result.text.assign(formed);
    return result;
}

const char *commandFaultReason(CommandFault fault) {
    switch (fault) {
    case CommandFault::None: return "";
    case CommandFault::TooLong: return "It would be longer than the 511 characters the host reads.";
    case CommandFault::ControlCharacter: return "A name in it holds a line break or another control character.";
    case CommandFault::Quote: return "A name in it holds a double quote, which the host cannot read inside a name.";
    case CommandFault::BadFormat: return "Its text could not be formed.";
    }
    return "";
}

CommandText formCommand(const char *format, ...) {
    std::va_list arguments;
    va_start(arguments, format);
    CommandText result = formCommandList(format, arguments);
    va_end(arguments);
    return result;
}

}  // namespace kestrano::host
