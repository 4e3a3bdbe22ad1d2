#pragma once
// The text of a command the module sends to the host. A host may read command
// text line by line, so a name with a line break in it could run whatever
// follows: no command may hold a control character, and none is cut short.
// The host's commands quote a name with blanks in double quotes and have no
// escape for a quote inside one, so no name may bring a quote in either.

#include <cstdarg>
#include <string>

namespace kestrano::host {

/// The longest command the host's 512-byte buffer holds.
inline constexpr std::size_t kMaxCommandLength = 511;

enum class CommandFault {
    None,
    /// The text would not fit in the host's buffer; a cut command could name another file or item.
    TooLong,
    /// A character below 0x20 or 0x7F (a line break, a tab, ...) came in through an argument.
    ControlCharacter,
    /// A double quote came in through an argument: the host would end the name there.
    Quote,
    /// The format could not be applied.
    BadFormat,
};

/// A formed command, or why none could be formed.
struct CommandText {
    std::string text;  // empty unless fault is None
    CommandFault fault = CommandFault::None;
    /// The command's first word (its verb), for messages; set even when it failed.
    std::string verb;

    bool ok() const { return fault == CommandFault::None; }
};

/// Formats a command printf-style. Every command the module sends is formed
/// here, so that the rule above holds for all of them.
#if defined(__GNUC__)
__attribute__((format(printf, 1, 2)))
#endif
CommandText
formCommand(const char *format, ...);

/// The same with the arguments already gathered.
CommandText formCommandList(const char *format, std::va_list arguments);

/// Why a command could not be formed, as a sentence for the artist; empty for None.
const char *commandFaultReason(CommandFault fault);

}  // namespace kestrano::host
