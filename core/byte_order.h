#pragma once
// Fixed-width loads and stores in a stated byte order, through std::memcpy, so
// that no pointer into a byte buffer is ever cast to a wider type. The
// simulator's formats are little-endian; IFF object and surface files are
// big-endian.

#include <bit>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace kestrano::core {

enum class ByteOrder { Little, Big };

// Kept by hand: clang-format 14 runs the operands of a concept together.
// clang-format off
template <typename T>
concept FixedScalar = (std::is_integral_v<T> || std::is_floating_point_v<T>) &&
                      (sizeof(T) == 1 || sizeof(T) == 2 || sizeof(T) == 4 || sizeof(T) == 8);
// clang-format on

namespace detail {
template <typename U>
constexpr U byteSwap(U value) {
#if defined(__GNUC__)
    // One instruction, where the loop below is not always seen as one.
    if constexpr (sizeof(U) == 2)
        return __builtin_bswap16(value);
    else if constexpr (sizeof(U) == 4)
        return __builtin_bswap32(value);
    else if constexpr (sizeof(U) == 8)
        return __builtin_bswap64(value);
#endif
    U swapped = 0;
    for (unsigned i = 0; i < sizeof(U); ++i) {
        swapped = static_cast<U>((swapped << 8) | (value & 0xFFu));
        value = static_cast<U>(value >> 8);
    }
    return swapped;
}

template <std::size_t N>
struct UnsignedOfSize;
template <>
struct UnsignedOfSize<1> {
    using type = std::uint8_t;
};
template <>
struct UnsignedOfSize<2> {
    using type = std::uint16_t;
};
template <>
struct UnsignedOfSize<4> {
    using type = std::uint32_t;
};
template <>
struct UnsignedOfSize<8> {
    using type = std::uint64_t;
};

template <ByteOrder Order>
constexpr bool isNative() {
    return (Order == ByteOrder::Little) == (std::endian::native == std::endian::little);
}
}  // namespace detail

/// The value stored in `Order` in the sizeof(T) bytes at `bytes`.
template <ByteOrder Order, FixedScalar T>
inline T loadOrdered(const unsigned char *bytes) {
    T value;
    if constexpr (detail::isNative<Order>() || sizeof(T) == 1) {
        std::memcpy(&value, bytes, sizeof(T));
    } else {
        using U = typename detail::UnsignedOfSize<sizeof(T)>::type;
        U raw;
        std::memcpy(&raw, bytes, sizeof(T));
        raw = detail::byteSwap(raw);
        std::memcpy(&value, &raw, sizeof(T));
    }
    return value;
}

/// Stores `value` in `Order` into the sizeof(T) bytes at `bytes`.
template <ByteOrder Order, FixedScalar T>
inline void storeOrdered(unsigned char *bytes, T value) {
    if constexpr (detail::isNative<Order>() || sizeof(T) == 1) {
        std::memcpy(bytes, &value, sizeof(T));
    } else {
        using U = typename detail::UnsignedOfSize<sizeof(T)>::type;
        U raw;
        std::memcpy(&raw, &value, sizeof(T));
        raw = detail::byteSwap(raw);
        std::memcpy(bytes, &raw, sizeof(T));
    }
}

template <FixedScalar T>
inline T loadLittle(const unsigned char *bytes) {
    return loadOrdered<ByteOrder::Little, T>(bytes);
}
template <FixedScalar T>
inline void storeLittle(unsigned char *bytes, T value) {
    storeOrdered<ByteOrder::Little>(bytes, value);
}
template <FixedScalar T>
inline T loadBig(const unsigned char *bytes) {
    return loadOrdered<ByteOrder::Big, T>(bytes);
}
template <FixedScalar T>
inline void storeBig(unsigned char *bytes, T value) {
    storeOrdered<ByteOrder::Big>(bytes, value);
}

}  // namespace kestrano::core
