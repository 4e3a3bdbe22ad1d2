#pragma once
// Names and file names read from an SD file go into fixed buffers: the file
// says how long they are, and a length from outside never decides how much
// memory is taken.

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string_view>

namespace kestrano::sd {

/// A zero-terminated text of at most `Capacity - 1` characters. Longer texts
/// are cut there, deliberately; nothing is ever written past the buffer.
template <std::size_t Capacity>
class SdText {
public:
    static_assert(Capacity > 1);
    static constexpr std::size_t kMaxLength = Capacity - 1;

    SdText() = default;
    explicit SdText(std::string_view text) { assign(text); }

    /// Copies `text`, cut at kMaxLength characters and at its first zero byte.
    void assign(std::string_view text) {
        const std::size_t zero = text.find('\0');
        if (zero != std::string_view::npos)
            text = text.substr(0, zero);
        length_ = std::min(text.size(), kMaxLength);
        if (length_)
            std::memcpy(buffer_, text.data(), length_);
        buffer_[length_] = '\0';
    }
    void clear() { assign({}); }

    std::string_view view() const { return {buffer_, length_}; }
    const char *c_str() const { return buffer_; }
    std::size_t size() const { return length_; }
    bool empty() const { return length_ == 0; }

private:
    char buffer_[Capacity] = {};
    std::size_t length_ = 0;
};

/// Object names as kept in memory: 255 characters.
using SdName = SdText<256>;
/// Texture image file names: 511 characters, like every path setting.
using SdFileName = SdText<512>;

}  // namespace kestrano::sd
