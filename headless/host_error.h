// The one exception type of the headless host's C++ API.
#ifndef KESTRANO_HEADLESS_HOST_ERROR_H
#define KESTRANO_HEADLESS_HOST_ERROR_H

#include <stdexcept>
#include <string>

namespace kestrano::headless {

/// Thrown by the headless host's own API (never across the module boundary)
/// when a request cannot be carried out: a module that does not load, a
/// second Host in the process, a script error. what() is a complete sentence.
class HostError : public std::runtime_error {
public:
    explicit HostError(const std::string &message) : std::runtime_error(message) {}
};

}  // namespace kestrano::headless

#endif
