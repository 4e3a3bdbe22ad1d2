// Making a FIFO, for tests and scripts that check that nothing waits on one.
#ifndef KESTRANO_HEADLESS_FIFO_H
#define KESTRANO_HEADLESS_FIFO_H

#include <string>

namespace kestrano::headless {

/// True where the platform has FIFOs in its file system.
bool fifosSupported();

/// Creates a FIFO at `path`; false where the platform has none or it cannot
/// be made (the path exists, the folder is missing).
bool makeFifo(const std::string &path);

}  // namespace kestrano::headless

#endif
