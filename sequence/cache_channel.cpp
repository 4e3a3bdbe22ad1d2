/*
 * Reads single channel elements as a number, vector, integer or unsigned value. Each method finds
 * the element's bytes and has the converter for elementType decode them; a null element gives zero
 * and never reaches the converter.
 */
#include "sequence/cache_channel.h"

namespace kestrano::sequence {

float CacheChannel::number(std::size_t index) const {
    const unsigned char *e = element(index);
    return e ? cacheElementNumber(elementType, e) : 0.0f;
}

std::array<float, 3> CacheChannel::vector(std::size_t index) const {
    const unsigned char *e = element(index);
    return e ? cacheElementVector(elementType, e) : std::array<float, 3>{};
}

std::int32_t CacheChannel::integer(std::size_t index) const {
    const unsigned char *e = element(index);
    return e ? cacheElementInteger(elementType, e) : 0;
}

std::uint64_t CacheChannel::unsigned64(std::size_t index) const {
    const unsigned char *e = element(index);
    return e ? cacheElementUnsigned64(elementType, e) : 0;
}

}  // namespace kestrano::sequence
