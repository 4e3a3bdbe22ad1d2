// Compressed particle cache frames built from the input, so that their zlib
// blocks are real streams and the fuzzer reaches what lies past inflating:
// element types, channel order, duplicate and missing "id" channels, thinning
// by any id values, and blocks that end a byte early or late. A frame whose
// every block is sound must read back exactly the elements it was built from.
//
// Input (missing bytes read as zero):
//   0      particle count
//   1      channel count (mod 8)
//   2..    per channel 3 bytes: name choice, element type, block form
//   then   the elements of every channel in table order

#include <zlib.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "particle_cache_checks.h"
#include "sequence/cache_element.h"

namespace {

using namespace kestrano::sequence;
using Bytes = std::vector<unsigned char>;

constexpr const char *kNames[] = {"id", "position", "velocity", "age", "id"};

enum class BlockForm { Sound, CutShort, TrailingByte, Stored };

BlockForm formOf(std::uint8_t byte) {
    switch (byte % 8) {
    case 5: return BlockForm::CutShort;
    case 6: return BlockForm::TrailingByte;
    case 7: return BlockForm::Stored;
    default: return BlockForm::Sound;
    }
}

struct Reader {
    const std::uint8_t *data;
    std::size_t size;
    std::size_t at = 0;
    std::uint8_t byte() { return at < size ? data[at++] : 0; }
};

template <typename T>
void append(Bytes &out, T value) {
    const std::size_t at = out.size();
    out.resize(at + sizeof value);
    std::memcpy(out.data() + at, &value, sizeof value);
}

Bytes compress(const Bytes &bytes, int level) {
    uLongf size = compressBound(static_cast<uLong>(bytes.size()));
    Bytes out(size);
    KESTRANO_FUZZ_CHECK(compress2(out.data(), &size, bytes.data(), static_cast<uLong>(bytes.size()), level) == Z_OK);
    out.resize(size);
    return out;
}

struct Channel {
    std::string name;
    std::uint32_t type;
    BlockForm form;
    Bytes elements;
    Bytes block;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    static kestrano::fuzz::InputFile file("vpc");
    Reader in{data, size};
    const std::uint32_t count = in.byte();
    const std::uint32_t channelCount = in.byte() % 8;

    std::vector<Channel> channels(channelCount);
    for (Channel &c : channels) {
        c.name = kNames[in.byte() % std::size(kNames)];
        c.type = 1 + in.byte() % 11;
        c.form = formOf(in.byte());
    }
    bool sound = true;
    for (Channel &c : channels) {
        c.elements.resize(std::size_t{count} * cacheElementSize(c.type));
        for (unsigned char &b : c.elements)
            b = in.byte();
        c.block = compress(c.elements, c.form == BlockForm::Stored ? 0 : Z_DEFAULT_COMPRESSION);
        if (c.form == BlockForm::CutShort)
            c.block.pop_back();
        if (c.form == BlockForm::TrailingByte)
            c.block.push_back(0);
        sound = sound && (c.form == BlockForm::Sound || c.form == BlockForm::Stored);
    }

    Bytes bytes;
    append(bytes, kParticleCacheMagic);
    append(bytes, std::uint32_t{3});
    append(bytes, count);
    append(bytes, channelCount);
    for (int i = 0; i < 6; ++i)
        append(bytes, 0.5f * static_cast<float>(i));
    for (const Channel &c : channels) {
        append(bytes, static_cast<std::uint32_t>(c.name.size() + 1));
        bytes.insert(bytes.end(), c.name.begin(), c.name.end());
        bytes.push_back(0);
        append(bytes, c.type);
        append(bytes, std::uint64_t{0});
        append(bytes, static_cast<std::uint64_t>(c.block.size()));
        const std::uint32_t s = cacheElementSize(c.type);
        bytes.insert(bytes.end(), 3 * s + 2 * (s / cacheElementComponents(c.type)), 0xAB);
    }
    for (const Channel &c : channels)
        bytes.insert(bytes.end(), c.block.begin(), c.block.end());

    const auto full = kestrano::fuzz::checkCacheFile(file.write(bytes.data(), bytes.size()), bytes.size());
    // Without particles no block is inflated, so damaged ones go unnoticed;
    // particles without a channel to hold them are refused.
    const bool backed = count == 0 || !channels.empty();
    KESTRANO_FUZZ_CHECK((full != nullptr) == ((sound || count == 0) && backed));
    if (full) {
        KESTRANO_FUZZ_CHECK(full->count == count && full->channels.size() == channels.size());
        for (std::size_t i = 0; i < channels.size(); ++i) {
            const CacheChannel &read = full->channels[i];
            KESTRANO_FUZZ_CHECK(read.name == channels[i].name && read.elementType == channels[i].type);
            KESTRANO_FUZZ_CHECK(read.elementCount == count);
            if (count > 0)
                KESTRANO_FUZZ_CHECK(
                    std::memcmp(read.data.get(), channels[i].elements.data(), channels[i].elements.size()) == 0);
        }
    }
    return 0;
}
