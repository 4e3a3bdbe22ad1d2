// A shared library opened through the operating system's loader.
#ifndef KESTRANO_HEADLESS_SHARED_LIBRARY_H
#define KESTRANO_HEADLESS_SHARED_LIBRARY_H

#include <string>

namespace kestrano::headless {

/// Owns one loaded library; closing happens once, at close() or destruction.
class SharedLibrary {
public:
    SharedLibrary() = default;
    SharedLibrary(const SharedLibrary &) = delete;
    SharedLibrary &operator=(const SharedLibrary &) = delete;
    SharedLibrary(SharedLibrary &&other) noexcept;
    SharedLibrary &operator=(SharedLibrary &&other) noexcept;
    ~SharedLibrary();

    /// Loads the file at `path`. On failure returns false and sets `error` to
    /// the loader's explanation.
    bool open(const std::string &path, std::string &error);
    /// The address of an exported symbol, or nullptr.
    void *symbol(const char *name) const;
    /// Unloads the library; safe to call twice.
    void close();
    bool isOpen() const { return handle_ != nullptr; }

private:
    void *handle_ = nullptr;
};

}  // namespace kestrano::headless

#endif
