#pragma once
// Whether a folder's permission bits stop this test process from writing:
// the superuser writes anywhere, and Windows folders take new files whatever
// their read-only attribute says.

#if !defined(_WIN32)
#include <unistd.h>
#endif

namespace kestrano::testing {

inline bool permissionBitsDoNotBind() {
#if defined(_WIN32)
    return true;
#else
    return geteuid() == 0;
#endif
}

}  // namespace kestrano::testing
