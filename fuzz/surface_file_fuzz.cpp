// Surface files from arbitrary bytes. Everything handed over lies inside the
// input: names without zero bytes, surface data inside the file, no more
// surfaces or images than the bytes could hold.

#include <cstdint>
#include <span>
#include <string_view>

#include "fuzz_support.h"
#include "mesh_format/surface_file.h"

namespace {

using namespace kestrano::mesh;
using kestrano::core::ReadStatus;

class CheckingSink : public SurfaceFileSink {
public:
    CheckingSink(const std::uint8_t *data, std::size_t size) : data_(data), size_(size) {}
    void image(std::string_view fileName) override {
        KESTRANO_FUZZ_CHECK(fileName.find('\0') == std::string_view::npos && fileName.size() <= size_);
        ++calls;
    }
    void tagPolygons(std::string_view surfaceName) override {
        KESTRANO_FUZZ_CHECK(surfaceName.find('\0') == std::string_view::npos);
        lastTag = surfaceName;
        ++calls;
    }
    void surface(std::string_view name, std::string_view source, std::uint32_t subChunkSize,
                 std::span<const unsigned char> bytes) override {
        KESTRANO_FUZZ_CHECK(name == lastTag);
        KESTRANO_FUZZ_CHECK(source.find('\0') == std::string_view::npos);
        KESTRANO_FUZZ_CHECK(bytes.size() <= subChunkSize && subChunkSize <= size_);
        KESTRANO_FUZZ_CHECK(bytes.empty() || (bytes.data() >= data_ && bytes.data() + bytes.size() <= data_ + size_));
        ++calls;
    }
    std::size_t calls = 0;

private:
    const std::uint8_t *data_;
    std::size_t size_;
    std::string lastTag;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    CheckingSink sink(data, size);
    const auto fault = parseSurfaceFile(std::span<const unsigned char>(data, size), sink);
    KESTRANO_FUZZ_CHECK(fault.ok() || fault.status == ReadStatus::CutShort);
    KESTRANO_FUZZ_CHECK(fault.offset <= size);
    // Every call costs at least six bytes of the file (a sub-chunk header).
    KESTRANO_FUZZ_CHECK(sink.calls <= size / 3 + 1);
    return 0;
}
