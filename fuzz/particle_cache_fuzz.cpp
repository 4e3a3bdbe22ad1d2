// Compressed particle cache frames from arbitrary bytes, inflated by the real
// zlib, read at several levels of detail directly and through the frame
// handle. A thinned read must keep exactly the particles of the full read
// whose ids the thinning rule keeps, and every element must be readable in
// every form.

#include <cstdint>

#include "fuzz_support.h"
#include "particle_cache_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    static kestrano::fuzz::InputFile file("vpc");
    kestrano::fuzz::checkCacheFile(file.write(data, size), size);
    return 0;
}
