// Storage that the host fills completely right after growing it: growing it
// leaves the new elements uninitialised instead of zeroing tens of megabytes
// that are overwritten at once. Only for trivial element types.
#ifndef KESTRANO_HEADLESS_FILLED_LATER_H
#define KESTRANO_HEADLESS_FILLED_LATER_H

#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace kestrano::headless {

/// An allocator whose value-less construction leaves the element as it is;
/// construction with a value is as usual.
template <typename T>
class FilledLaterAllocator : public std::allocator<T> {
    static_assert(std::is_trivial_v<T>);

public:
    using value_type = T;
    template <typename U>
    struct rebind {
        using other = FilledLaterAllocator<U>;
    };
    FilledLaterAllocator() = default;
    template <typename U>
    FilledLaterAllocator(const FilledLaterAllocator<U> &) noexcept {}

    template <typename U>
    void construct(U *at) noexcept {
        ::new (static_cast<void *>(at)) U;
    }
    template <typename U, typename... Args>
    void construct(U *at, Args &&...args) {
        ::new (static_cast<void *>(at)) U(std::forward<Args>(args)...);
    }
};

template <typename T>
using FilledLaterVector = std::vector<T, FilledLaterAllocator<T>>;

}  // namespace kestrano::headless

#endif
