// The only file that knows how each platform loads a library.
#include "headless/shared_library.h"

#include <utility>

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace kestrano::headless {

// The source is left with a null handle, so its destructor unloads nothing and the library keeps
// one owner.
SharedLibrary::SharedLibrary(SharedLibrary &&other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}

SharedLibrary &SharedLibrary::operator=(SharedLibrary &&other) noexcept {
    // Without this test, moving an object onto itself would unload its own library.
    if (this != &other) {
        close();
        handle_ = std::exchange(other.handle_, nullptr);
    }
    return *this;
}

SharedLibrary::~SharedLibrary() { close(); }

#ifdef _WIN32

bool SharedLibrary::open(const std::string &path, std::string &error) {
    // A library already held is unloaded first, so a failed open leaves the object closed, not on
    // its former library.
    close();
    HMODULE module = LoadLibraryA(path.c_str());
    if (!module) {
        error = "LoadLibrary failed with error " + std::to_string(GetLastError());
        return false;
    }
    handle_ = reinterpret_cast<void *>(module);
    return true;
}

void *SharedLibrary::symbol(const char *name) const {
    if (!handle_)
        return nullptr;
    return reinterpret_cast<void *>(GetProcAddress(static_cast<HMODULE>(handle_), name));
}

void SharedLibrary::close() {
    if (handle_)
        FreeLibrary(static_cast<HMODULE>(std::exchange(handle_, nullptr)));
}

#else

bool SharedLibrary::open(const std::string &path, std::string &error) {
    close();
    // A bare file name would make dlopen search the library path instead of the folder given.
    std::string file = path.find('/') == std::string::npos ? "./" + path : path;
    // RTLD_NOW resolves undefined symbols here, so a missing one fails the open and not a later
    // call. RTLD_LOCAL keeps the library's symbols from resolving references in libraries loaded
    // afterwards.
    handle_ = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
        const char *why = dlerror();
        error = why ? why : "dlopen failed";
        return false;
    }
    return true;
}

// The null test matters: on Linux dlsym takes a null handle as RTLD_DEFAULT and would search the
// whole process.
void *SharedLibrary::symbol(const char *name) const { return handle_ ? dlsym(handle_, name) : nullptr; }

void SharedLibrary::close() {
    // The handle is nulled as it is passed on, which makes a second close do nothing.
    if (handle_)
        dlclose(std::exchange(handle_, nullptr));
}

#endif

}  // namespace kestrano::headless
