// Whether an output stream goes to a person at a terminal.
#ifndef KESTRANO_HEADLESS_TERMINAL_H
#define KESTRANO_HEADLESS_TERMINAL_H

namespace kestrano::headless {

/// True when the process's error output is a terminal (not a file or pipe).
bool errorOutputIsTerminal();

}  // namespace kestrano::headless

#endif
