/*
 * Manages a buffer that is allocated on first use, a null pointer meaning never set. Both writers
 * call createEmpty first and zero whatever the text does not fill, which is how view finds the
 * end.
 */
#include "core/string_setting.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace kestrano::core {

StringSetting::StringSetting(const StringSetting &other) {
    if (other.buffer_) {
        buffer_ = std::make_unique<char[]>(kCapacity);
        std::memcpy(buffer_.get(), other.buffer_.get(), kCapacity);
    }
}

StringSetting &StringSetting::operator=(const StringSetting &other) {
    if (this != &other) {
        // The copy allocates before this setting is touched, so a failed allocation leaves the old
        // text in place.
        StringSetting copy(other);
        *this = std::move(copy);
    }
    return *this;
}

void StringSetting::createEmpty() {
    if (!buffer_)
        buffer_ = std::make_unique<char[]>(kCapacity);  // value-initialised: zeros
}

void StringSetting::assign(std::string_view text) {
    if (text.empty())
        return;
    createEmpty();
    const std::size_t n = std::min(text.size(), kMaxLength);
    std::memcpy(buffer_.get(), text.data(), n);
    // n is at most 511, so at least one zero follows, and no tail of a longer earlier text
    // survives.
    std::memset(buffer_.get() + n, 0, kCapacity - n);
}

void StringSetting::clear() {
    createEmpty();
    std::memset(buffer_.get(), 0, kCapacity);
}

std::string_view StringSetting::view() const {
    if (!buffer_)
        return {};
    const void *zero = std::memchr(buffer_.get(), 0, kCapacity);
    const std::size_t n = zero ? static_cast<std::size_t>(static_cast<const char *>(zero) - buffer_.get()) : kMaxLength;
    return std::string_view(buffer_.get(), n);
}

}  // namespace kestrano::core
