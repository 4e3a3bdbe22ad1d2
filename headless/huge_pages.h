// A model of a million-triangle object is tens of megabytes, and its first
// touch, page by page, costs more than filling it; on Linux the host asks for
// huge pages for such arrays. (The host keeps to itself: the module has a
// hint of its own for its frames.)
#ifndef KESTRANO_HEADLESS_HUGE_PAGES_H
#define KESTRANO_HEADLESS_HUGE_PAGES_H

#include <cstddef>
#include <vector>

namespace kestrano::headless {

/// Asks for huge pages for the whole 2 MiB pages inside [data, data + bytes).
/// Only a hint, and nothing where the system has none.
void askForHugePages(void *data, std::size_t bytes);

/// Room for `needed` elements in `v`, growing by at least half; a large new
/// room is asked to be backed by huge pages before it is first written.
template <typename T, typename Allocator>
void growRoom(std::vector<T, Allocator> &v, std::size_t needed) {
    if (needed <= v.capacity())
        return;
    v.reserve(needed > v.capacity() + v.capacity() / 2 ? needed : v.capacity() + v.capacity() / 2);
    askForHugePages(v.data() + v.size(), (v.capacity() - v.size()) * sizeof(T));
}

}  // namespace kestrano::headless

#endif
