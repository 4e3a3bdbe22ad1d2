/*
 * Makes FIFOs with POSIX mkfifo, readable and writable by their owner, where zero means success;
 * Windows builds answer false instead.
 */
#include "headless/fifo.h"

#if !defined(_WIN32)
#include <sys/stat.h>
#include <sys/types.h>
#endif

namespace kestrano::headless {

bool fifosSupported() {
#if defined(_WIN32)
    return false;
#else
    return true;
#endif
}

bool makeFifo(const std::string &path) {
#if defined(_WIN32)
    (void)path;
    return false;
#else
    return ::mkfifo(path.c_str(), 0600) == 0;
#endif
}

}  // namespace kestrano::headless
