/*
 * Asks the C runtime whether standard error is a terminal, by the Windows or POSIX call.
 */
#include "headless/terminal.h"

#if defined(_WIN32)
#include <io.h>
#include <cstdio>
#else
#include <unistd.h>
#endif

namespace kestrano::headless {

bool errorOutputIsTerminal() {
#if defined(_WIN32)
    return _isatty(_fileno(stderr)) != 0;
#else
    return ::isatty(STDERR_FILENO) != 0;
#endif
}

}  // namespace kestrano::headless
